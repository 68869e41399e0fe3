// Fuzzes the handling of whatever the serial line brings back: the input is
// cut into timed chunks that arrive as the clock's replies to a status read
// and an owner-name read. The exchange must end within its time limits, keep
// replies bounded and never crash.
#include <cstdint>
#include <cstdlib>

#include "ClockLink.h"
#include "FakePort.h"
#include "Progress.h"
#include "ScriptedPrompts.h"

using namespace tarvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ManualClock clock;
    test::FakePort port(clock);
    ScriptedPrompts prompts;
    ClockLink link(port, prompts, clock);

    // Each reply: a count of chunks, then per chunk a delay byte (x16 ms), a
    // length byte and the bytes.
    size_t i = 0;
    while (i < size) {
        std::vector<test::Chunk> reply;
        const int chunks = data[i++] % 8;
        for (int c = 0; c < chunks && i + 1 < size; ++c) {
            const qint64 delay = qint64(data[i++]) * 16;
            const size_t want = data[i++];
            const size_t len = std::min(want, size - i);
            reply.push_back({delay, QByteArray(reinterpret_cast<const char*>(data + i), qsizetype(len))});
            i += len;
        }
        port.queueReply(reply);
    }

    const qint64 worstExchange = 2 * (ClockLink::kDrainMs + ClockLink::kFirstByteMs +
                                      ClockLink::kSecondByteMs + ClockLink::kEtxMs) + 2 * 255 * 16;
    auto check = [&](const QByteArray& r, qint64 started) {
        if (r.size() > ClockLink::kMaxReply) std::abort();
        if (clock.nowMs() - started > worstExchange) std::abort();
    };
    qint64 t = clock.nowMs();
    const QByteArray status = link.ReadClockStatus();
    check(status, t);
    statusPanelTexts(link.status());
    NullProgress progress;
    t = clock.nowMs();
    const std::optional<QString> owner = link.ReadOwnerName(progress);
    if (owner && owner->size() > 20) std::abort();
    return 0;
}
