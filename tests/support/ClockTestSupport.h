#pragma once
#include "ClockLink.h"
#include "FakePort.h"
#include "Protocol.h"
#include "Progress.h"
#include "ScriptedPrompts.h"

namespace tarvel::test {

// A reply as the clock frames it: the payload's first byte is not data.
inline QByteArray replyFrame(const QByteArray& data, char first = 'x') {
    const QByteArray payload = QByteArray(1, first) + data;
    return QByteArray(1, STX) + payload + FrameChecksum(payload) + QByteArray(1, ETX);
}

struct LinkFixture {
    ManualClock clock;
    FakePort port{clock};
    ScriptedPrompts prompts;
    ClockLink link{port, prompts, clock};
};

}  // namespace tarvel::test
