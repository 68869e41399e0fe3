// Fuzzes the receive's reading of the administration stream: the input becomes the
// module's replies (ACK, EOT, raw bytes, or blocks framed with a correct check pair, so
// that any block content reaches the reader). The read must end within its bound of
// requests, keep no more birds than the store holds, keep only complete bird records,
// and never crash.
#include <cstdint>
#include <cstdlib>

#include "ClockLink.h"
#include "FakePort.h"
#include "Progress.h"
#include "Protocol.h"
#include "ReceiveInventory.h"
#include "ScriptedPrompts.h"

using namespace tarvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ManualClock clock;
    test::FakePort port(clock);
    ScriptedPrompts prompts;
    ClockLink link(port, prompts, clock);

    // Each reply: a kind byte; for raw bytes and blocks a length byte and the bytes.
    // A short input repeats so that long streams are reached too.
    int replies = 0;
    size_t i = 0;
    while (size > 0 && replies < kMaxAdminBlocks + 10) {
        const uint8_t kind = data[i++ % size];
        QByteArray bytes;
        if (kind % 4 >= 2) {
            const size_t want = data[i++ % size];
            for (size_t k = 0; k < want; ++k) bytes += char(data[i++ % size]);
        }
        switch (kind % 4) {
            case 0: port.queueReply(QByteArray(1, ACK)); break;
            case 1: port.queueReply(QByteArray(1, EOT)); break;
            case 2: port.queueReply(bytes); break;
            default: {
                const QByteArray payload = "X" + bytes;
                port.queueReply(QByteArray(1, STX) + payload + FrameChecksum(payload) + QByteArray(1, ETX));
            }
        }
        ++replies;
        if (i >= 4 * size && replies > 8) break;
    }

    NullProgress progress;
    ReceivedInventory inventory;
    const StreamResult r = readAdministrationStream(link, progress, inventory);
    if (port.written.size() > size_t(kMaxAdminBlocks + 2)) std::abort();
    if (inventory.birds.size() > kMaxReceivedBirds) std::abort();
    for (const QByteArray& b : inventory.birds)
        if (!parseBirdBlock(b)) std::abort();
    if (inventory.ownerName().size() > 20) std::abort();
    if (r.fault && r.block < 1) std::abort();
    return 0;
}
