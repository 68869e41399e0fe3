// The model on its own, byte by byte: framing, routing and stream stepping.
#include "Protocol.h"
#include "SimTestSupport.h"

using namespace tarvel;
using namespace tarvel::sim;
using namespace tarvel::sim::test;

namespace {

const QByteArray kAck(1, ACK), kNak(1, NAK), kEot(1, EOT);
// Module commands carry the module address byte; base-unit commands carry none.
QByteArray toModule(const QByteArray& cmd) { return FrameCommand(cmd, moduleAddress()); }
QByteArray toBase(const QByteArray& cmd) { return FrameCommand(cmd, {}); }
// Builds the reply frame the model sends: STX, a filler character before the data, the check pair
// over both, and ETX.
QByteArray framed(char filler, const QByteArray& data) {
    const QByteArray payload = filler + data;
    return STX + payload + FrameChecksum(payload) + ETX;
}

// Two arrival blocks and one admin block, so stream cases reach the EOT after the last block.
Scenario small() {
    Scenario s;
    s.arrivalBlocks = {"first", "second"};
    s.adminBlocks = {"S1 admin"};
    return s;
}

}  // namespace

TEST(ClockModelTest, AnswersOnlyWhenAFrameIsComplete) {
    ClockModel model(small());
    const QByteArray frame = toModule("W");
    // Every byte but the last yields nothing; the reply comes only when ETX completes the frame.
    for (qsizetype i = 0; i + 1 < frame.size(); ++i) EXPECT_EQ(model.receive(frame[i]), "") << i;
    EXPECT_EQ(model.receive(frame.back()), kAck);
}

TEST(ClockModelTest, RequestsAndReplies) {
    struct Case {
        const char* what;
        std::vector<std::pair<QByteArray, QByteArray>> steps;  // request, reply
    };
    const QByteArray serialReply = framed('e', "e00" + Identity().baseSerial);
    // Replies depend on order, since the model remembers its last reply and its place in a stream;
    // before any reply, a NAK is answered with NAK.
    const Case cases[] = {
        {"bad check pair", {{QByteArray("\x02\x81v\x01\x80\x03"), kNak}}},
        {"frame too short", {{QByteArray("\x02v\x03"), kNak}}},
        {"overlong frame", {{STX + QByteArray(600, 'a') + ETX, kNak}}},
        {"stray bytes before a frame", {{"zz\x81" + toBase("e00"), serialReply}}},
        {"a new STX drops the broken frame", {{QByteArray("\x02\x81W") + toModule("X"), kAck}}},
        {"unknown commands", {{toModule("Q"), kNak}, {toBase("W"), kNak}, {toModule("e00"), kNak}}},
        {"ACK outside a stream", {{kAck, kEot}}},
        {"NAK repeats the last reply",
         {{kNak, kNak}, {toBase("e00"), serialReply}, {kNak, serialReply}}},
        {"stream to its end",
         {{toModule("W"), kAck},
          {kAck, framed('W', "first")},
          {kAck, framed('W', "second")},
          {kAck, kEot},
          {kAck, kEot}}},
        {"W restarts the stream",
         {{toModule("W"), kAck},
          {kAck, framed('W', "first")},
          {toModule("W"), kAck},
          {kAck, framed('W', "first")}}},
        {"EOT ends a read early", {{toModule("X"), kAck}, {kEot, kAck}, {kAck, kEot}}},
        {"a status read between blocks",
         {{toModule("W"), kAck}, {toBase("e00"), serialReply}, {kAck, framed('W', "first")}}},
    };
    for (const Case& c : cases) {
        // A fresh model per case, so no stream position or last reply carries over.
        ClockModel model(small());
        for (const auto& [request, reply] : c.steps)
            EXPECT_EQ(model.receive(request), reply)
                << c.what << ": " << escapeBytes(request).toStdString();
    }
}

// Each received frame and each reply adds one log line, six for three inputs, with non-printing
// bytes shown as escapes.
TEST(ClockModelTest, LogsFramesReadably) {
    ClockModel model(small());
    QStringList log;
    model.setLogSink([&](const QString& line) { log << line; });
    model.receive(toModule("v"));
    // A bad check pair is logged with its raw bytes and answered with NAK.
    model.receive(QByteArray("\x02\x81v\x01\x80\x03"));
    // An ACK outside any stream is answered with EOT.
    model.receive(kAck);
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[0], "RX module \"v\"");
    EXPECT_EQ(log[1], "TX frame \"vR0123015000000012ABCD\"");
    EXPECT_EQ(log[2], "RX bad check \"\\x02\\x81v\\x01\\x80\\x03\"");
    EXPECT_EQ(log[3], "TX NAK");
    EXPECT_EQ(log[4], "RX ACK");
    EXPECT_EQ(log[5], "TX EOT");
}
