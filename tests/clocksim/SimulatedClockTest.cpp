// The real clock link against the simulated clock, in-process on a manual clock.
#include <functional>

#include "Progress.h"
#include "Protocol.h"
#include "SimTestSupport.h"

using namespace tarvel;
using namespace tarvel::sim;
using namespace tarvel::sim::test;

namespace {
// The one-byte replies the link returns for acceptance, refusal and the end of a stream.
const QByteArray kAck(1, ACK), kNak(1, NAK), kEot(1, EOT);
}

// Each shipped identity is read through ReadClockStatus, which must return "" with no prompt and
// no time on the manual clock, since the unpaced model answers at once. The panels show hex
// serials in decimal: "0012ABCD" shows as "1223629", and base "00FF" as "0255", padded to four
// digits. One status read sends module "v" once, base "v" twice and base "e00" once.
TEST(SimulatedClockTest, StatusReadOfShippedScenarios) {
    struct Case {
        const char* scenario;
        double version, model;
        const char* state;
        const char* serial;
        double baseVersion;
        const char* baseSerial;
        StatusPanels panels;
    };
    const Case cases[] = {
        {"demo",
         3.38,
         1.5,
         "1",
         "0012ABCD",
         2.16,
         "00FF",
         {"ZELTA", "RBM V :", "3.38", " RBM SN :", "1223629", " PCF V:", "2.16", " PCF SN:", "0255",
          "", "RBM in race mode", ""}},
        {"brivo",
         4.02,
         2.16,
         "8",
         "12AB34CD",
         3.05,
         "BEEF",
         {"BRIVO", "RBM V :", "4.02", " RBM SN :", "313210061", " PCF V:", "3.05",
          " PCF SN:", "48879", "", "New inventory in RBM", ""}},
        {"racemode",
         3.37,
         1.5,
         "1",
         "00C0FFEE",
         2.10,
         "1A2B",
         {"ZELTA", "RBM V :", "3.37", " RBM SN :", "12648430", " PCF V:", "2.10",
          " PCF SN:", "6699", "", "RBM in race mode", ""}},
    };
    for (const Case& c : cases) {
        SimRig rig(shipped(QString::fromLatin1(c.scenario)));
        EXPECT_EQ(rig.link.ReadClockStatus(), "") << c.scenario;
        const ClockStatus& s = rig.link.status();
        EXPECT_DOUBLE_EQ(s.ModuleVersion, c.version) << c.scenario;
        EXPECT_DOUBLE_EQ(s.ModelCode, c.model) << c.scenario;
        EXPECT_EQ(s.ModuleState, c.state) << c.scenario;
        EXPECT_EQ(s.ModuleSerial, c.serial) << c.scenario;
        EXPECT_DOUBLE_EQ(s.BaseVersion, c.baseVersion) << c.scenario;
        EXPECT_EQ(s.BaseSerial, c.baseSerial) << c.scenario;
        EXPECT_EQ(statusPanelTexts(s), c.panels) << c.scenario;
        EXPECT_EQ(rig.received("module \"v\""), 1) << c.scenario;
        EXPECT_EQ(rig.received("base \"v\""), 2) << c.scenario;
        EXPECT_EQ(rig.received("base \"e00\""), 1) << c.scenario;
        EXPECT_TRUE(rig.prompts.prompts().empty()) << c.scenario;
        EXPECT_EQ(rig.clock.nowMs(), 0) << c.scenario;
    }
}

// A stream opens with an ACK. Each later step returns one block, until a reply of one byte or
// less, which must be EOT. The guard of 2000 steps bounds a stream that never ends and still
// covers bench1000. The second pass must start again from the first block because EOT clears the
// ack mode. The clock receives the W or X command only twice, once per pass, so the steps inside a
// stream go out as acknowledgements.
TEST(SimulatedClockTest, StreamsRunToEotAndRestart) {
    struct Case {
        const char* scenario;
        bool arrival;
        int blocks;
    };
    const Case cases[] = {{"demo", true, 13},
                          {"demo", false, 8},
                          {"empty", true, 0},
                          {"empty", false, 0},
                          {"bench1000", true, 1000}};
    for (const Case& c : cases) {
        SimRig rig(shipped(QString::fromLatin1(c.scenario)));
        const QList<QByteArray>& want =
            c.arrival ? rig.model.arrivalBlocks() : rig.model.adminBlocks();
        auto step = [&] {
            return c.arrival ? rig.link.ReadArrivalBlock() : rig.link.ReadAdminBlock();
        };
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(step(), kAck) << c.scenario;
            QList<QByteArray> got;
            QByteArray reply;
            for (int guard = 0; guard < 2000; ++guard) {
                reply = step();
                if (reply.size() <= 1) break;
                got << reply;
            }
            EXPECT_EQ(reply, kEot) << c.scenario;
            EXPECT_EQ(got.size(), c.blocks) << c.scenario;
            EXPECT_EQ(got, want) << c.scenario;
            EXPECT_FALSE(c.arrival ? rig.link.ArrivalAckMode : rig.link.AdminAckMode);
        }
        EXPECT_EQ(rig.received(c.arrival ? "module \"W\"" : "module \"X\""), 2) << c.scenario;
        EXPECT_TRUE(rig.prompts.prompts().empty()) << c.scenario;
    }
}

// The owner name is decoded from Latin-1 bytes and keeps its padding to 20 characters. With the
// ack mode forced on, the next read acknowledges instead of sending X, and it still gets the first
// S1 block.
TEST(SimulatedClockTest, OwnerNameKeepsLatin1Bytes) {
    SimRig rig(shipped("demo"));
    NullProgress progress;
    EXPECT_EQ(rig.link.ReadOwnerName(progress), QString::fromUtf8("MÜLLER J            "));
    // The plain "X" after the owner read starts the stream over.
    rig.link.AdminAckMode = true;
    EXPECT_EQ(rig.link.ReadAdminBlock().left(2), "S1");
}

// Blocks sent with ClockExchange are kept by the model and read back in order. readBack takes the
// opening ACK, then reads blocks until a one-byte reply, stopping at 100 in case the stream never
// ends.
TEST(SimulatedClockTest, InventorySentIsReadBack) {
    SimRig rig(shipped("demo"));
    const QList<QByteArray> first = {"S1          WESTERN COMBINE     AU",
                                     "S2   0707   RIVERSIDE            0101",
                                     "S3   0707012DUPONT A            00000000000000",
                                     "ZAU24RIVR000001C00000000A1B",
                                     "ZAU24RIVR000002H00000000A2R",
                                     "ZAU24RIVR000003C0000000000G"};
    const QList<QByteArray> second = {
        "S1          EASTERN             AU", "S2   0303   CREST                0202",
        "S3   0303001OTHER B             00000000000000", "ZAU24CRST000009H00000000F1W"};
    auto send = [&](const QList<QByteArray>& blocks) {
        for (const QByteArray& b : blocks)
            EXPECT_EQ(rig.link.ClockExchange(b), kAck) << b.constData();
    };
    auto readBack = [&] {
        QList<QByteArray> got;
        EXPECT_EQ(rig.link.ReadAdminBlock(), kAck);
        for (QByteArray r = rig.link.ReadAdminBlock(); r.size() > 1 && got.size() < 100;
             r = rig.link.ReadAdminBlock())
            got << r;
        return got;
    };
    send(first);
    EXPECT_EQ(readBack(), first);
    // A new S1 starts a new inventory.
    send(second);
    EXPECT_EQ(readBack(), second);
    // The first inventory is gone from the model itself, not just from the stream.
    EXPECT_EQ(rig.model.adminBlocks(), second);
    // A bird block of the wrong length is refused, twice (the program sends it again).
    EXPECT_EQ(rig.link.ClockExchange("ZAU24CRST000010H00000000F1"), kNak);
    EXPECT_EQ(rig.model.adminBlocks(), second);
    EXPECT_TRUE(rig.prompts.prompts().empty());
}

// Model 0150 (demo) takes 500 birds and model 0216 (brivo) takes 999. After one S1, exactly that
// many 27-byte Z blocks are accepted and the next is refused, leaving the S1 plus limit birds. The
// band digits come from i, so i = 7 gives 000007.
TEST(SimulatedClockTest, BirdLimitOfTheModel) {
    for (const char* scenario : {"demo", "brivo"}) {
        SimRig rig(shipped(scenario));
        const int limit = rig.model.birdLimit();
        EXPECT_EQ(limit, QByteArray(scenario) == "brivo" ? 999 : 500);
        ASSERT_EQ(rig.link.ClockExchange("S1          C                   AU"), kAck);
        for (int i = 0; i < limit; ++i) {
            const QByteArray z =
                "ZAU24ABCD" + QByteArray::number(i).rightJustified(6, '0') + "C0000000000B";
            ASSERT_EQ(rig.link.ClockExchange(z), kAck) << i;
        }
        EXPECT_EQ(rig.link.ClockExchange("ZAU24ABCD999999C0000000000B"), kNak) << scenario;
        EXPECT_EQ(rig.model.adminBlocks().size(), limit + 1) << scenario;
    }
}

// I0 followed by 15 bytes adds a point, which is stored without the I0; a shorter one is refused.
// IC0 empties the list and counts as a clear, so the two IC0 sends give 2.
TEST(SimulatedClockTest, LiberationPointsAreKept) {
    SimRig rig(shipped("demo"));
    EXPECT_EQ(rig.link.ClockExchange("IC0"), kAck);
    EXPECT_EQ(rig.link.ClockExchange("I0011406DOVER   1"), kAck);
    EXPECT_EQ(rig.link.ClockExchange("I0052106CALAIS  2"), kAck);
    EXPECT_EQ(rig.model.liberationPoints(),
              (QList<QByteArray>{"011406DOVER   1", "052106CALAIS  2"}));
    EXPECT_EQ(rig.link.ClockExchange("I0short"), kNak);
    EXPECT_EQ(rig.link.ClockExchange("IC0"), kAck);
    EXPECT_TRUE(rig.model.liberationPoints().isEmpty());
    EXPECT_EQ(rig.model.liberationClears(), 2);
}

TEST(SimulatedClockTest, Faults) {
    struct Case {
        const char* what;
        std::function<void(Faults&)> set;
        std::function<bool(const QByteArray&)> result;
        int requests;         // how often the clock received "v"
        qint64 elapsed;       // ms on the manual clock
        const char* message;  // start of the one message shown, or null for none
        bool portOpen;
    };
    // The whole 21-byte reply the demo module gives to v when no fault is set.
    const QByteArray data =
        "R03380150000"
        "1"  // race mode
        "0012ABCD";
    // is builds a predicate that compares the reply with one fixed value. The stray byte case
    // needs its own predicate, since only the byte's range is fixed.
    auto is = [](QByteArray want) { return [want](const QByteArray& r) { return r == want; }; };
    // Times follow the link's waits. Silence costs 2500 ms and gives E2; a reply without ETX costs
    // 5000 ms and gives E3; both close the port and show one message. A one-byte reply (a NAK, a
    // stray byte) waits 100 ms for a second byte, so NAK always costs 200 ms over its two sends
    // and then returns the NAK. A bad check pair gives an empty reply, with no resend and no
    // message.
    const Case cases[] = {
        {"none", [](Faults&) {}, is(data), 1, 0, nullptr, true},
        {"silent", [](Faults& f) { f.silent = true; }, is("E2"), 1, 2500, "No Tarvel detected.",
         false},
        {"NAK once", [](Faults& f) { f.nakOnce = true; }, is(data), 2, 100, nullptr, true},
        {"NAK always", [](Faults& f) { f.nakAlways = true; }, is(kNak), 2, 200, nullptr, true},
        {"bad check pair", [](Faults& f) { f.badCheck = true; }, is(""), 1, 0, nullptr, true},
        {"no ETX", [](Faults& f) { f.noEtx = true; }, is("E3"), 1, 5000, "Communication Timeout",
         false},
        {"stray byte", [](Faults& f) { f.strayBytes = true; },
         [](const QByteArray& r) { return r.size() == 1 && quint8(r[0]) >= 128; }, 1, 100, nullptr,
         true},
    };
    for (const Case& c : cases) {
        SimRig rig(shipped("demo"));
        c.set(rig.model.faults);
        const QByteArray r = rig.link.ClockExchange("v");
        EXPECT_TRUE(c.result(r)) << c.what << ": " << escapeBytes(r).toStdString();
        EXPECT_EQ(rig.received("module \"v\""), c.requests) << c.what;
        EXPECT_EQ(rig.clock.nowMs(), c.elapsed) << c.what;
        EXPECT_EQ(rig.port.isOpen(), c.portOpen) << c.what;
        const auto& shown = rig.prompts.prompts();
        if (c.message) {
            ASSERT_EQ(shown.size(), 1u) << c.what;
            EXPECT_TRUE(shown[0].text.startsWith(QString::fromLatin1(c.message))) << c.what;
        } else {
            EXPECT_TRUE(shown.empty()) << c.what;
        }
    }
}

// A search of many ports waits a fifth of the 2.5 s for a silent clock.
TEST(SimulatedClockTest, ShorterWaitsEndASilentClockSooner) {
    SimRig rig(shipped("demo"));
    rig.model.faults.silent = true;
    // The second link shares the rig's port, prompts and clock. shorterBy(5) divides the 2500 ms
    // silence wait, so E2 comes at 500 ms.
    ClockLink quick(rig.port, rig.prompts, rig.clock, ClockLink::Waits{}.shorterBy(5));
    EXPECT_EQ(quick.ClockExchange("v"), "E2");
    EXPECT_EQ(rig.clock.nowMs(), 500);
}

TEST(SimulatedClockTest, DisconnectAfterTwoReplies) {
    SimRig rig(shipped("demo"));
    // Two replies get through: the 21-byte status and the ACK to W. The third exchange meets a
    // device that is gone.
    rig.model.faults.disconnectAfter = 2;
    EXPECT_EQ(rig.link.ClockExchange("v").size(), 21);
    EXPECT_EQ(rig.link.ClockExchange("W"), kAck);
    // The device is gone: one E2 with its message, the port closed...
    EXPECT_EQ(rig.link.ClockExchange("v"), "E2");
    EXPECT_FALSE(rig.port.isOpen());
    // ...and it does not come back.
    EXPECT_EQ(rig.link.ClockExchange("v"), "E5");
    ASSERT_EQ(rig.prompts.prompts().size(), 2u);
    EXPECT_TRUE(rig.prompts.prompts()[0].text.startsWith("No Tarvel detected."));
    EXPECT_EQ(rig.prompts.prompts()[1].text, "Invalid comport number, check system configuration.");
    // Only the first two requests reached the model; once the port closed, nothing more was sent.
    EXPECT_EQ(rig.received("module"), 2);
}

// An unplugged port makes ReadClockStatus return E5 and leaves the status empty. Once plugged back
// in, the same link reads normally and leaves the port open, so setPortNumber is refused until
// close. The device name then carries the new number.
TEST(SimulatedClockTest, UnpluggedPortIsAnInvalidPort) {
    SimRig rig(shipped("demo"));
    rig.port.unplugged = true;
    EXPECT_EQ(rig.link.ReadClockStatus(), "E5");
    EXPECT_TRUE(rig.link.status().ModuleSerial.isEmpty());
    rig.port.unplugged = false;
    EXPECT_EQ(rig.link.ReadClockStatus(), "");
    EXPECT_FALSE(rig.port.setPortNumber(3));  // only while closed
    rig.port.close();
    EXPECT_TRUE(rig.port.setPortNumber(3));
    EXPECT_EQ(rig.port.deviceName(), "clocksim:COM3");
}

// Paced, every byte takes 10 bits at 9600 baud; the manual clock shows the
// wire time of the requests and the replies.
TEST(SimulatedClockTest, PacedLineTakesTheWireTime) {
    // One byte costs 10 bits at 9600 baud, about 1.04 ms, so the status read's 87 bytes take
    // 90.625 ms.
    auto wireMs = [](qint64 bytes) { return bytes * 10'000.0 / 9600.0; };
    {
        SimRig rig(shipped("demo"));
        rig.model.faults.paced = true;
        EXPECT_EQ(rig.link.ReadClockStatus(), "");
        EXPECT_EQ(rig.link.status().ModuleSerial, "0012ABCD");
        // Requests 6 + 5 + 5 + 7 bytes; replies 26 + 13 + 13 + 12 bytes.
        const double want = wireMs(6 + 5 + 5 + 7 + 26 + 13 + 13 + 12);
        EXPECT_GE(rig.clock.nowMs(), want);
        EXPECT_LE(rig.clock.nowMs(), want + 4);  // each exchange ends on a whole millisecond
    }
    {
        SimRig rig(shipped("demo"));
        rig.model.faults.paced = true;
        qint64 bytes = 6 + 1;  // "W" and its ACK
        ASSERT_EQ(rig.link.ReadArrivalBlock(), kAck);
        for (QByteArray r = rig.link.ReadArrivalBlock(); r.size() > 1;
             r = rig.link.ReadArrivalBlock())
            bytes += 1 + r.size() + 5;  // ACK out; STX, filler, block, check pair, ETX back
        bytes += 2;                     // the last ACK and its EOT
        // The one-byte replies (ACK, EOT) each wait the 0.1 s for a second byte.
        const double want = wireMs(bytes) + 200;
        // Demo has 13 arrival blocks, so this run is 15 exchanges, each of which can add part of a
        // millisecond.
        EXPECT_GE(rig.clock.nowMs(), want);
        EXPECT_LE(rig.clock.nowMs(), want + 20);  // each exchange ends on a whole millisecond
    }
}
