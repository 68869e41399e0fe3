// Fuzzes the handling of whatever the serial line brings back: the input is
// cut into timed chunks that arrive as the clock's replies to a status read
// and an owner-name read. The exchange must end within its time limits, keep
// replies bounded and never crash.
#include <cstdint>
#include <cstdlib>

#include "ClockLink.h"
#include "FakePort.h"
#include "FuzzedReplies.h"
#include "Progress.h"
#include "ScriptedPrompts.h"

using namespace tarvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ManualClock clock;
    test::FakePort port(clock);
    ScriptedPrompts prompts;
    ClockLink link(port, prompts, clock);

    queueFuzzedReplies(port, data, size);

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
