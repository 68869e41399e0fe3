#pragma once
// The memory module's arrival stream: every block from the first to the end
// marker, as the module sends it. Both readouts (the "TRV" race file and the
// race readout behind the report and the WinSpeed file) read it here, so a
// lost reply stops them both the same way.
#include <QByteArray>
#include <QList>

namespace tarvel {

class ClockLink;
class Progress;

// A module never holds more blocks than this; a stream that runs past it is
// not a module's.
constexpr int kMaxModuleBlocks = 1010;
// One-byte replies in a row (the stream's start, refusals) before a module
// that sends no blocks counts as failed.
constexpr int kMaxIdleReplies = 16;

enum class StreamEnd {
    Complete,   // the end-of-data marker came
    NoModule,   // "E2": no memory module answered
    Failed,     // a reply was lost (an error code, a failed check), or no blocks came
    TooLong,    // more blocks than any module holds
};

struct ArrivalStream {
    QList<QByteArray> blocks;  // the blocks of two or more characters, in module order
    StreamEnd end = StreamEnd::Complete;
};

// Reads the arrival stream from its first block to its end marker, counting
// "Blocks Transferred" on the progress window. It stops at the first lost
// reply: the module would go on with the next block, and a race file without
// one of its clockings must not be saved as if complete. One-byte replies are
// no blocks and are passed over.
ArrivalStream readArrivalStream(ClockLink& link, Progress& progress,
                                int maxBlocks = kMaxModuleBlocks);

}  // namespace tarvel
