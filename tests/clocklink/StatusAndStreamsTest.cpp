/*
 * Drives ClockLink against the scripted fake port of the link fixture: each test queues replies,
 * calls a read, then checks the returned code, the parsed status, the bytes written and the
 * prompts raised. A status read asks the module with v and then makes three more requests, the
 * first and last of them v and e00 to the base unit. The parsed ClockStatus feeds
 * statusPanelTexts, which turns it into twelve panel strings. Arrival and admin reads keep an
 * ack-mode flag between calls that decides whether the next call sends a fresh command or an ACK.
 * The owner read walks the admin stream to the S3 block and then closes it with X.
 */
#include <gtest/gtest.h>

#include <functional>

#include "BlockStream.h"
#include "ClockTestSupport.h"

using namespace tarvel;
using namespace tarvel::test;

namespace {

const QByteArray kAck(1, ACK), kEot(1, EOT);

// Module "v" data: ignored char, version, model, three ignored, state, serial.
QByteArray moduleV(const char* version, const char* model, char state, const char* serial) {
    // Builds module v data in the field order the status parser reads; V is the leading ignored
    // character and abc fills the three ignored ones.
    return QByteArray("V") + version + model + "abc" + state + serial;
}

// Counts shows and hides and keeps every count text, so tests can check that a read opens and
// closes its progress once and which block count it reported last.
class RecordingProgress final : public Progress {
public:
    void show() override { ++shows; }
    void setDataText(const QString&) override {}
    void setCountText(const QString& t) override { counts << t; }
    void repaint() override {}
    void hide() override { ++hides; }
    int shows = 0, hides = 0;
    QStringList counts;
};

// Mixes the gtest base with LinkFixture so each test gets its own port, link and prompts members.
class StatusTest : public ::testing::Test, public LinkFixture {};

}  // namespace

TEST_F(StatusTest, ReadsModuleAndBaseIdentity) {
    // Version 0123 and model 0150 are read as hundredths, giving 1.23 and 1.5.
    port.queueReply(replyFrame(moduleV("0123", "0150", '0', "0012ABCD")));
    port.queueReply(replyFrame("first"));
    port.queueReply(replyFrame("PCF v216"));
    // PCF v216 gives base version 2.16, and e0000FF gives base serial 00FF, the part after its
    // leading e00.
    port.queueReply(replyFrame("e0000FF"));
    EXPECT_EQ(link.ReadClockStatus(), "");
    const ClockStatus& s = link.status();
    EXPECT_DOUBLE_EQ(s.ModuleVersion, 1.23);
    EXPECT_DOUBLE_EQ(s.ModelCode, 1.5);
    EXPECT_EQ(s.ModuleState, "0");
    EXPECT_EQ(s.ModuleSerial, "0012ABCD");
    EXPECT_DOUBLE_EQ(s.BaseVersion, 2.16);
    EXPECT_EQ(s.BaseSerial, "00FF");
    EXPECT_EQ(link.AddressPrefix, moduleAddress());

    // Only the first, second and fourth requests are pinned here.
    ASSERT_EQ(port.written.size(), 4u);
    EXPECT_EQ(port.written[0], FrameCommand("v", moduleAddress()));
    EXPECT_EQ(port.written[1], FrameCommand("v", {}));
    EXPECT_EQ(port.written[3], FrameCommand("e00", {}));

    // Module serial 0012ABCD is shown in decimal as 1223629, base serial 00FF as 255 padded to
    // 0255, and model 1.50 names the ZELTA.
    const StatusPanels p = statusPanelTexts(s);
    const StatusPanels want = {"ZELTA", "RBM V :", "1.23", " RBM SN :", "1223629", " PCF V:",
                               "2.16", " PCF SN:", "0255", "", "No race in RBM ", ""};
    EXPECT_EQ(p, want);
}

TEST_F(StatusTest, ModelStateAndSerialTexts) {
    struct Case {
        QByteArray model;
        char state;
        const char* serial;
        QString panel1, panel5, panel11;
    };
    // Model 2.16 names BRIVO, 1.50 ZELTA and 1.00 neither, so panel 1 keeps the passed-in default;
    // short decimal serials are padded to four digits, so 0000000A gives 0010.
    const Case cases[] = {
        {"0216", '1', "00000000", "BRIVO", "0000", "RBM in race mode"},
        {"0100", '3', "0000000A", "kept", "0010", "RBM in Race Mode, no birds logged"},
        {"0150", '8', "FFFFFFFF", "ZELTA", "4294967295", "New inventory in RBM"},
        {"0150", '2', "00000001", "ZELTA", "0001", "Race flag in mode 2 (?)"},
        {"0150", '7', "00000001", "ZELTA", "0001", ""},
        {"0150", 'x', "00000001", "ZELTA", "0001", "No race in RBM "},  // a non-digit reads 0
    };
    for (const Case& c : cases) {
        // A fresh fixture per case keeps one case's status from carrying into the next.
        LinkFixture f;
        f.port.queueReply(replyFrame(moduleV("0337", c.model, c.state, c.serial)));
        // All three base-unit requests get the same reply; only module fields are checked.
        for (int i = 0; i < 3; ++i) f.port.queueReply(replyFrame("v000"));
        EXPECT_EQ(f.link.ReadClockStatus(), "");
        const StatusPanels p = statusPanelTexts(f.link.status(), "kept");
        EXPECT_EQ(p[0], c.panel1) << c.model.constData();
        EXPECT_EQ(p[4], c.panel5) << c.serial;
        EXPECT_EQ(p[10], c.panel11) << c.state;
    }
}

TEST_F(StatusTest, FailedModuleReadClearsSerialOnly) {
    port.queueReply(replyFrame(moduleV("0123", "0150", '1', "0012ABCD")));
    for (int i = 0; i < 3; ++i) port.queueReply(replyFrame("e0000FF"));
    // A first successful read leaves state 1 and base serial 00FF, so the later checks can tell
    // what a failed read keeps.
    link.ReadClockStatus();

    // With no answer the read returns E2 and raises one prompt; the module serial and version are
    // reset while the state and base serial from the first read remain.
    port.queueSilence();
    EXPECT_EQ(link.ReadClockStatus(), "E2");
    EXPECT_EQ(link.status().ModuleSerial, "");
    EXPECT_EQ(link.status().ModuleState, "1");  // kept
    EXPECT_EQ(link.status().BaseSerial, "00FF");
    EXPECT_EQ(link.status().ModuleVersion, 0);
    EXPECT_EQ(prompts.prompts().size(), 1u);

    // A reply carrying only v yields E9.
    port.queueReply(replyFrame("v"));
    EXPECT_EQ(link.ReadClockStatus(), "E9");
    EXPECT_EQ(prompts.prompts().size(), 1u);  // E9 has no message of its own
}

TEST_F(StatusTest, BusyPortStopsAfterTheModuleExchange) {
    // A busy port returns an empty code, as success does, but after one open attempt and one
    // prompt no status is read.
    port.openResult = PortError::Busy;
    EXPECT_EQ(link.ReadClockStatus(), "");
    EXPECT_EQ(link.status().ModuleSerial, "");
    EXPECT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(port.opens, 1);
    EXPECT_EQ(link.AddressPrefix, moduleAddress());
}

TEST_F(StatusTest, ModuleReplyFailingItsCheckStillAsksTheBaseUnit) {
    QByteArray bad = replyFrame(moduleV("0123", "0150", '0', "0012ABCD"));
    // Flipping the low bit of the byte before ETX spoils the check pair, so the module data is
    // dropped without a prompt and the base unit is still asked.
    bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 1);
    port.queueReply(bad);
    port.queueReply(replyFrame("first"));
    port.queueReply(replyFrame("PCF v216"));
    port.queueReply(replyFrame("e0000FF"));
    EXPECT_EQ(link.ReadClockStatus(), "");
    EXPECT_EQ(link.status().ModuleSerial, "");
    EXPECT_EQ(link.status().BaseSerial, "00FF");
    EXPECT_EQ(port.written.size(), 4u);
    EXPECT_TRUE(prompts.prompts().empty());
}

TEST(StatusPanels, NeverConnectedShowsZeros) {
    const StatusPanels p = statusPanelTexts(ClockStatus{});
    EXPECT_EQ(p[0], "");
    EXPECT_EQ(p[2], "0.00");
    EXPECT_EQ(p[4], "0000");
    EXPECT_EQ(p[8], "0000");
    EXPECT_EQ(p[10], "TARVEL NOT CONNECTED");
}

TEST_F(StatusTest, ArrivalStreamFlag) {
    // The first call sends W; its ACK turns ack mode on, so the next two calls send ACK instead of
    // W.
    port.queueReply(kAck);
    port.queueReply(replyFrame("block one"));
    port.queueReply(kEot);
    port.queueReply(replyFrame("direct"));
    port.queueReply(replyFrame("again"));
    EXPECT_EQ(link.ReadArrivalBlock(), kAck);
    EXPECT_TRUE(link.ArrivalAckMode);
    EXPECT_EQ(link.ReadArrivalBlock(), "block one");
    EXPECT_EQ(link.ReadArrivalBlock(), kEot);
    EXPECT_FALSE(link.ArrivalAckMode);
    EXPECT_EQ(link.ReadArrivalBlock(), "direct");  // a block leaves the flag off
    EXPECT_EQ(link.ReadArrivalBlock(), "again");
    // Expected wire: W, ACK twice while ack mode is on, then W for each call after the EOT or a
    // direct block.
    const QByteArray w = FrameCommand("W", moduleAddress());
    const std::vector<QByteArray> want = {w, kAck, kAck, w, w};
    EXPECT_EQ(port.written, want);
}

TEST(ArrivalStream, EndsAtTheMarkerTheFirstLostReplyOrTheBound) {
    struct Case {
        const char* what;
        std::function<void(FakePort&)> replies;
        int maxBlocks;
        StreamEnd end;
        QList<QByteArray> blocks;
    };
    // Each case gives the replies, the block bound, the expected end and the payloads kept; only
    // framed blocks count, and blocks read before a failure stay in the result.
    const Case cases[] = {
        {"one-byte replies are no blocks",
         [](FakePort& p) {
             for (const QByteArray& r :
                  {kAck, replyFrame("AB"), QByteArray(1, ESC), replyFrame("CD"), kEot})
                 p.queueReply(r);
         },
         kMaxModuleBlocks,
         StreamEnd::Complete,
         {"AB", "CD"}},
        {"no module answers",
         [](FakePort& p) { p.queueSilence(); },
         kMaxModuleBlocks,
         StreamEnd::NoModule,
         {}},
        {"refusals that never end",
         [](FakePort& p) {
             p.queueReply(kAck);
             p.queueReply(replyFrame("AB"));
             // 2*(kMaxIdleReplies+1) NAKs outlast the idle limit, so the stream ends as Failed
             // rather than by running out of queued replies.
             for (int i = 0; i < 2 * (kMaxIdleReplies + 1); ++i) p.queueReply(QByteArray(1, NAK));
         },
         kMaxModuleBlocks,
         StreamEnd::Failed,
         {"AB"}},
        {"more blocks than the bound",
         [](FakePort& p) {
             // Three blocks against a bound of 2 end as TooLong with only the first two kept.
             for (const QByteArray& r :
                  {kAck, replyFrame("AB"), replyFrame("CD"), replyFrame("EF")})
                 p.queueReply(r);
         },
         2,
         StreamEnd::TooLong,
         {"AB", "CD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Rig : LinkFixture {
        } rig;
        RecordingProgress progress;
        c.replies(rig.port);
        const ArrivalStream stream = readArrivalStream(rig.link, progress, c.maxBlocks);
        EXPECT_EQ(stream.end, c.end);
        EXPECT_EQ(stream.blocks, c.blocks);
        // The last progress text reports the number of kept blocks, for example 2 Blocks
        // Transferred.
        if (!c.blocks.isEmpty()) {
            EXPECT_EQ(progress.counts.last(),
                      QString::number(c.blocks.size()) + " Blocks Transferred");
        }
    }
}

TEST_F(StatusTest, AdminStreamKeepsFlagOnErrors) {
    // After ACK turns admin ack mode on, a silent port gives E2 but leaves the flag set, so the
    // next call continues the stream with ACK.
    port.queueReply(kAck);
    port.queueSilence();
    EXPECT_EQ(link.ReadAdminBlock(), kAck);
    EXPECT_EQ(link.ReadAdminBlock(), "E2");
    EXPECT_TRUE(link.AdminAckMode);
    port.queueReply(kEot);
    EXPECT_EQ(link.ReadAdminBlock(), kEot);  // reopens the port, asks with ACK
    EXPECT_EQ(port.written.back(), kAck);
    EXPECT_FALSE(link.AdminAckMode);
}

TEST_F(StatusTest, OwnerNameFromTheS3Block) {
    // The name starts after S3, three blanks and the seven digits 0101001, and runs 20 characters.
    const QByteArray s3 = "S3   0101001Jane O Brien         00000000000000";
    port.queueReply(kAck);
    port.queueReply(replyFrame("S1          Default             AU"));
    port.queueReply(replyFrame("S2   0101   Club                0000"));
    port.queueReply(replyFrame("Z0000000001"));
    port.queueReply(replyFrame(s3));
    port.queueReply(kAck);  // answer to the closing "X"
    RecordingProgress progress;
    EXPECT_EQ(link.ReadOwnerName(progress), "Jane O Brien        ");
    EXPECT_EQ(progress.counts.last(), "5 Blocks Transferred");
    EXPECT_EQ(progress.counts.size(), 4);
    EXPECT_EQ(progress.shows, 1);
    EXPECT_EQ(progress.hides, 1);
    EXPECT_EQ(port.written.back(), FrameCommand("X", moduleAddress()));
    // Six writes: the opening request, an ACK for each of S1, S2, Z and S3, and the closing X.
    EXPECT_EQ(port.written.size(), 6u);
    EXPECT_TRUE(link.AdminAckMode);  // abandoned before its EOT
    EXPECT_EQ(link.LastAdminBlock, s3);
}

TEST_F(StatusTest, OwnerReadPassesOverABlockThatFailsItsCheck) {
    QByteArray spoilt = replyFrame("S2   0101   Club                0000");
    // Flipping a bit in the low check byte spoils this S2 block; the read passes over it, making
    // five writes and counting 4 blocks.
    spoilt[spoilt.size() - 3] = char(spoilt[spoilt.size() - 3] ^ 1);
    port.queueReply(kAck);
    port.queueReply(replyFrame("S1          Default             AU"));
    port.queueReply(spoilt);
    // The name holds a byte above 127 and is expected back decoded as Latin-1.
    const QByteArray owner = QByteArray("M\xDCLLER J") + QByteArray(12, ' ');
    port.queueReply(replyFrame("S3   0101001" + owner + "00000000000000"));
    port.queueReply(kAck);
    RecordingProgress progress;
    const std::optional<QString> name = link.ReadOwnerName(progress);
    EXPECT_EQ(name, QString::fromLatin1(owner));
    EXPECT_EQ(port.written.size(), 5u);
    EXPECT_EQ(progress.counts.last(), "4 Blocks Transferred");
}

TEST_F(StatusTest, OwnerWithABlankNameIsAReadNotAFailure) {
    port.queueReply(kAck);
    port.queueReply(replyFrame("S3   0101001" + QByteArray(20, ' ') + "00000000000000"));
    port.queueReply(kAck);
    RecordingProgress progress;
    EXPECT_EQ(link.ReadOwnerName(progress), QString(20, ' '));
}

// The name follows club and flyer digits whose width varies, 7 usually and 8, 9 or 14 in the wider
// cases, and is followed by the 14-character tail.
TEST(OwnerName, FoundWhereTheNumbersPutIt) {
    const QByteArray tail = "00000000000000";
    const struct {
        const char* name;
        QByteArray block;
        QString owner;
    } cases[] = {
        {"usual widths", "S3   0007012JONES R             " + tail, "JONES R             "},
        {"flyer 1234", "S3   00071234SMITH P             " + tail, "SMITH P             "},
        {"club 100, flyer 1234", "S3   001001234SMITH P             " + tail, "SMITH P             "},
        {"club 10000, flyer 1234567", "S3   00100001234567SMITH P             " + tail,
         "SMITH P             "},
        // A name that begins with digits in a block of the usual length stays whole.
        {"digits in the name", "S3   0007012" + QByteArray("4 WINDS LOFT").leftJustified(20) + tail, "4 WINDS LOFT        "},
        // More after the usual block is not a wider number.
        {"longer block, usual name", "S3   0007012JONES R             " + tail + "XY",
         "JONES R             "},
        {"short block", "S3   0007012JONES", "JONES"},
    };
    // Each case is checked on the bare parser and through a full owner read of a one-block stream,
    // and both must agree.
    for (const auto& c : cases) {
        EXPECT_EQ(ownerNameField(QString::fromLatin1(c.block)), c.owner) << c.name;
        // The owner read of the stream gives the same name.
        LinkFixture f;
        f.port.queueReply(kAck);
        f.port.queueReply(replyFrame(c.block));
        f.port.queueReply(kAck);
        RecordingProgress progress;
        EXPECT_EQ(f.link.ReadOwnerName(progress), c.owner) << c.name;
    }
}

// Every failure yields nullopt, hides the progress once and leaves LastAdminBlock empty; the
// written count shows where the read stopped.
TEST(OwnerName, FailedReadsHaveNoName) {
    struct Case {
        const char* name;
        std::function<void(FakePort&)> arrange;
        size_t written;  // requests on the wire
        size_t prompts;
    };
    const Case cases[] = {
        {"EOT before S3",
         [](FakePort& p) {
             p.queueReply(kAck);
             p.queueReply(replyFrame("S1          Default             AU"));
             // EOT ends the stream before S3: the request and two ACKs are written and no prompt
             // is raised.
             p.queueReply(kEot);
         },
         3, 0},
        {"no clock", [](FakePort& p) { p.queueSilence(); }, 1, 1},
        {"busy port", [](FakePort& p) { p.openResult = PortError::Busy; }, 0, 1},
        {"ACK for ever",
         [](FakePort& p) {
             // Endless ACKs, endless non-S3 blocks or endless failed checks stop at
             // kMaxOwnerRequests writes without a prompt.
             for (int i = 0; i < 2000; ++i) p.queueReply(kAck);
         },
         ClockLink::kMaxOwnerRequests, 0},
        {"blocks without S3 for ever",
         [](FakePort& p) {
             p.queueReply(kAck);
             for (int i = 0; i < 2000; ++i) p.queueReply(replyFrame("ZAU24HILL000123C00123456789"));
         },
         ClockLink::kMaxOwnerRequests, 0},
        {"failed checks for ever",
         [](FakePort& p) {
             // The check bytes 1,1 do not match the payload, so every reply fails its check.
             for (int i = 0; i < 2000; ++i) p.queueReply(QByteArray("\x02xS3\x01\x01\x03"));
         },
         ClockLink::kMaxOwnerRequests, 0},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        c.arrange(f.port);
        RecordingProgress progress;
        EXPECT_EQ(f.link.ReadOwnerName(progress), std::nullopt) << c.name;
        EXPECT_EQ(f.port.written.size(), c.written) << c.name;
        EXPECT_EQ(f.prompts.prompts().size(), c.prompts) << c.name;
        EXPECT_EQ(progress.hides, 1) << c.name;
        EXPECT_TRUE(f.link.LastAdminBlock.isEmpty()) << c.name;
    }
}
