/*
 * Drives ClockLink::ClockExchange against a fake port, a manual millisecond clock and a recorded
 * prompt list, all from LinkFixture. A command is written framed with the module address, except a
 * lone ACK, which is written raw. The reply is read in timed steps, checked, and returned without
 * its first byte. Failures either return a code such as "E0" to "E5" with exactly one message and
 * a closed port, or return empty data or a NAK silently when the check fails. The tests pin the
 * per-step time-outs, the single resend on NAK, bounded buffering under floods, and the port state
 * after each outcome.
 */
#include <gtest/gtest.h>

#include "ClockTestSupport.h"

using namespace tarvel;
using namespace tarvel::test;

namespace {
// One-byte arrays of the control characters, used as both commands and replies.
const QByteArray kAck(1, ACK), kNak(1, NAK), kEot(1, EOT), kEsc(1, ESC);

// Each TEST_F gets a fresh port, clock and prompt list through LinkFixture. Tests that need
// several fresh links build a local LinkFixture instead.
class ClockExchangeTest : public ::testing::Test, public LinkFixture {};
}  // namespace

// replyFrame("AB") comes back as "AB", with one framed write, no message, and the port left open.
TEST_F(ClockExchangeTest, ReturnsCheckedDataWithoutItsFirstByte) {
    port.queueReply(replyFrame("AB"));
    EXPECT_EQ(link.ClockExchange("v"), "AB");
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], FrameCommand("v", moduleAddress()));
    EXPECT_TRUE(prompts.prompts().empty());
    EXPECT_TRUE(port.isOpen());
}

TEST_F(ClockExchangeTest, BytesAbove127PassUnchanged) {
    QByteArray data;
    // Holds all 128 bytes from 128 to 255.
    for (int c = 128; c < 256; ++c) data.append(char(c));
    port.queueReply(replyFrame(data));
    EXPECT_EQ(link.ClockExchange("X"), data);
}

TEST_F(ClockExchangeTest, OneByteRepliesAndRawCommands) {
    // Each one-byte reply is returned as it came, unchecked.
    for (const QByteArray& reply : {kAck, kEsc, kEot, QByteArray("?")}) {
        port.queueReply(reply);
        EXPECT_EQ(link.ClockExchange(kAck), reply);
        EXPECT_EQ(port.written.back(), kAck);  // raw, no frame, no prefix
    }
    EXPECT_EQ(port.written.size(), 4u);
}

// The first NAK triggers one resend of the same bytes. A second NAK is itself returned, and the
// queued ACK is never read, so there are only two writes.
TEST_F(ClockExchangeTest, NakCausesExactlyOneResend) {
    port.queueReply(kNak);
    port.queueReply(replyFrame("ok"));
    EXPECT_EQ(link.ClockExchange("S1"), "ok");
    ASSERT_EQ(port.written.size(), 2u);
    EXPECT_EQ(port.written[0], port.written[1]);

    port.written.clear();
    port.queueReply(kNak);
    port.queueReply(kNak);
    port.queueReply(kAck);  // never asked for
    EXPECT_EQ(link.ClockExchange("S1"), kNak);
    EXPECT_EQ(port.written.size(), 2u);
}

TEST_F(ClockExchangeTest, FailedCheckGivesEmptyOrNakSilently) {
    QByteArray bad = replyFrame("AB");
    // Flipping one bit in the byte before the last makes the check fail. Alone it gives empty
    // data; after a NAK and a resend, the NAK is returned.
    bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 1);
    port.queueReply(bad);
    EXPECT_EQ(link.ClockExchange("v"), "");
    port.queueReply(kNak);
    port.queueReply(bad);
    EXPECT_EQ(link.ClockExchange("v"), kNak);
    port.queueReply(QByteArray("\x02x\x03"));  // too short to split
    EXPECT_EQ(link.ClockExchange("v"), "");
    EXPECT_TRUE(prompts.prompts().empty());
    EXPECT_TRUE(port.isOpen());
}

// Each failure yields its code, one untitled-icon message and a closed port. The manual clock
// shows the time spent: 125 ms for a stuck transmit, 2500 ms with no reply, and 10 + 5000 ms when
// a reply starts but never ends.
TEST_F(ClockExchangeTest, ErrorCodesMessagesAndPortState) {
    const QString title = "Communications Error!";
    struct Case {
        const char* name;
        std::function<void(LinkFixture&)> arrange;
        QByteArray command;
        QByteArray code;
        QString text;  // first line of the message; empty: no message
        QString title;
        bool portOpen;
        qint64 elapsedMs;  // on the manual clock, -1: not checked
    };
    const Case cases[] = {
        {"E0", [](LinkFixture&) {}, "", "E0", "Output string format error", title, false, 0},
        {"E1", [](LinkFixture& f) { f.port.stuckTransmit = true; }, "v", "E1",
         "Transmission Failure, Check Connection", title, false, 125},
        {"E2", [](LinkFixture& f) { f.port.queueSilence(); }, "v", "E2",
         "No Tarvel detected. Please check connection.", title, false, 2500},
        {"E3", [](LinkFixture& f) { f.port.queueReply({{10, "\x02xAB"}}); }, "v", "E3",
         "Communication Timeout, Check Connection", title, false, 10 + 5000},
        {"E5", [](LinkFixture& f) { f.port.openResult = PortError::InvalidPort; }, "v", "E5",
         "Invalid comport number, check system configuration.", "", false, 0},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so the clock and the prompt list start from zero.
        LinkFixture f;
        c.arrange(f);
        EXPECT_EQ(f.link.ClockExchange(c.command), c.code) << c.name;
        ASSERT_EQ(f.prompts.prompts().size(), 1u) << c.name;
        const Prompt& p = f.prompts.prompts()[0];
        // Only E1, E2 and E3 append the connection help text to their message.
        const bool withHelp = c.code == "E1" || c.code == "E2" || c.code == "E3";
        EXPECT_EQ(p.text, withHelp ? c.text + connectionHelpText() : c.text) << c.name;
        EXPECT_EQ(p.title, c.title) << c.name;
        EXPECT_EQ(p.icon, PromptIcon::None) << c.name;
        EXPECT_EQ(f.port.isOpen(), c.portOpen) << c.name;
        if (c.elapsedMs >= 0) {
            EXPECT_EQ(f.clock.nowMs(), c.elapsedMs) << c.name;
        }
    }
}

// An empty command fails as E0 before anything is written.
TEST_F(ClockExchangeTest, EmptyCommandWritesNothing) {
    EXPECT_EQ(link.ClockExchange(""), "E0");
    EXPECT_TRUE(port.written.empty());
}

TEST_F(ClockExchangeTest, TimeOutsAreMeasuredPerStep) {
    // The first byte may come just inside 2.5 s, the second within 0.1 s of it,
    // and the ETX up to 5 s after the first read.
    port.queueReply({{2499, "\x02"}, {99, "x"}, {4999, "AB"}, {0, FrameChecksum("xAB") + "\x03"}});
    EXPECT_EQ(link.ClockExchange("v"), "AB");
    // 2499 + 99 + 4999 = 7597 ms: each step stays just inside its own limit.
    EXPECT_EQ(clock.nowMs(), 2499 + 99 + 4999);

    // A second byte later than 0.1 s makes a one-byte reply.
    port.queueReply({{1, "\x02"}, {150, "xAB"}});
    // The second byte comes at 150 ms, beyond 100 ms, so only the STX is returned, with no
    // message.
    EXPECT_EQ(link.ClockExchange("v"), "\x02");
    EXPECT_TRUE(prompts.prompts().empty());
}

TEST_F(ClockExchangeTest, AReplyAfter2500msIsE2) {
    port.queueReply({{2501, replyFrame("late")}});
    EXPECT_EQ(link.ClockExchange("v"), "E2");
}

TEST_F(ClockExchangeTest, StaleBytesAreDiscardedBeforeTheNextExchange) {
    // Trailing junk shifts the frame positions, so this reply fails the check.
    port.queueReply(replyFrame("one") + "junk");
    EXPECT_EQ(link.ClockExchange("v"), "");  // the junk spoils the positions: a failed check
    port.queueReply({{1, "\x02"}, {1, "x"}, {1, "one"}, {1, FrameChecksum("xone") + "\x03"}, {200, "late"}});
    EXPECT_EQ(link.ClockExchange("v"), "one");
    // "late" is still buffered after the 200 ms wait. It must be discarded before the next
    // command, or it would spoil "two".
    clock.advance(300);  // "late" arrives between the exchanges
    port.queueReply(replyFrame("two"));
    EXPECT_EQ(link.ClockExchange("v"), "two");
}

TEST_F(ClockExchangeTest, FloodWithoutEtxStaysBoundedAndEndsInE3) {
    std::vector<Chunk> flood;
    // 6000 chunks of 64 'Z' bytes, 1 ms apart and with no ETX. The wait must stop at about 125 +
    // 2500 + 100 + 5000 ms, and no more than two chunks may sit in the buffer.
    for (int i = 0; i < 6000; ++i) flood.push_back({1, QByteArray(64, 'Z')});
    port.queueReply(flood);
    EXPECT_EQ(link.ClockExchange("W"), "E3");
    EXPECT_LE(clock.nowMs(), 125 + 2500 + 100 + 5000 + 1);
    EXPECT_EQ(prompts.prompts().size(), 1u);
    EXPECT_LE(port.maxBuffered, 2 * 64);
}

TEST_F(ClockExchangeTest, OversizedReplyIsGarbageNotData) {
    // A 5000-byte payload is over the limit and is returned as empty data without a message.
    const QByteArray big = replyFrame(QByteArray(5000, 'a'));
    port.queueReply(big);
    EXPECT_EQ(link.ClockExchange("W"), "");
    EXPECT_TRUE(prompts.prompts().empty());
}

TEST_F(ClockExchangeTest, VanishedDeviceIsReportedOnceAsNoClock) {
    // The device disappears at 50 ms. The link reports E2 at once and closes the port.
    port.loseDeviceAtMs = 50;
    port.queueReply({{100, replyFrame("never")}});
    EXPECT_EQ(link.ClockExchange("v"), "E2");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(prompts.prompts().size(), 1u);
    EXPECT_LT(clock.nowMs(), 2500);  // no waiting out the time-out on a dead device

    // Reopening a device that is gone is an invalid port.
    port.openResult = PortError::InvalidPort;
    EXPECT_EQ(link.ClockExchange("v"), "E5");
}

// A busy port returns empty data, writes nothing, and shows a one-line message naming the device
// path.
TEST_F(ClockExchangeTest, BusyPortReturnsEmptyWithAMessage) {
    port.openResult = PortError::Busy;
    EXPECT_EQ(link.ClockExchange("v"), "");
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_TRUE(prompts.prompts()[0].text.contains("/dev/fake1"));
    EXPECT_FALSE(prompts.prompts()[0].text.contains('\n'));
    EXPECT_TRUE(port.written.empty());
}

// A device the user may not open: the port's cure follows the message on a line of its own.
TEST_F(ClockExchangeTest, PortRefusedForPermissionGetsItsCureAfterTheMessage) {
    port.openResult = PortError::Busy;
    port.cure = QStringLiteral("Join the group.");
    EXPECT_EQ(link.ClockExchange("v"), "");
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text,
              "The serial port /dev/fake1 cannot be opened: it is in use by another program or "
              "not accessible.\nJoin the group.");
}

TEST_F(ClockExchangeTest, GarbageRepliesGiveDefinedResults) {
    // Random byte soup, with and without framing bytes: never a crash, never
    // a wait beyond the limits, and the result is a code, a byte or no data.
    quint32 seed = 12345;
    // A linear congruential generator with a fixed seed, so the 200 rounds are the same on every
    // run. Odd rounds end the soup with ETX. The soup is queued twice, so a resend after a NAK
    // still gets a reply, and the time bound allows two full exchanges.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 200; ++round) {
        LinkFixture f;
        QByteArray soup;
        const int len = int(next() % 40);
        for (int i = 0; i < len; ++i) soup.append(char(next() >> 16));
        if (round % 2) soup.append(ETX);
        f.port.queueReply(soup);
        f.port.queueReply(soup);
        const QByteArray r = f.link.ClockExchange("v");
        EXPECT_LE(f.clock.nowMs(), 2 * (125 + 2500 + 100 + 5000 + 5));
        EXPECT_LE(r.size(), ClockLink::kMaxReply);
    }
}
