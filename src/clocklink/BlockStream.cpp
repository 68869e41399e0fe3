#include "BlockStream.h"

#include "ClockLink.h"
#include "Progress.h"
#include "Protocol.h"

namespace tarvel {

ArrivalStream readArrivalStream(ClockLink& link, Progress& progress, int maxBlocks) {
    ArrivalStream out;
    // A stream left half-read by an earlier command would go on from where it
    // stopped; a readout must begin at the module's first block.
    link.ArrivalAckMode = false;
    progress.setProgress(0, 0);
    int idle = 0;
    for (;;) {
        const QByteArray reply = link.ReadArrivalBlock();
        if (reply == "E2") {
            out.end = StreamEnd::NoModule;
            return out;
        }
        progress.repaint();
        if (reply == QByteArray(1, EOT)) return out;
        // A failed exchange or check means a block the module has handed out
        // never arrived: the module goes on with the next one.
        if (reply.isEmpty() || isErrorCode(reply) || link.portUnavailable()) {
            out.end = StreamEnd::Failed;
            return out;
        }
        if (reply.size() == 1) {
            // One-byte replies (the stream's start, a refusal) carry no block.
            if (++idle > kMaxIdleReplies) {
                out.end = StreamEnd::Failed;
                return out;
            }
            continue;
        }
        idle = 0;
        if (out.blocks.size() == maxBlocks) {
            out.end = StreamEnd::TooLong;
            return out;
        }
        out.blocks << reply;
        progress.setCountText(QString::number(out.blocks.size()) +
                              QStringLiteral(" Blocks Transferred"));
        progress.repaint();
    }
}

}  // namespace tarvel
