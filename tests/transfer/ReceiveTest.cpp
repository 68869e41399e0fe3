// The receive from the status read to the summary: a real database file, the real clock
// link, the simulated clock. What the windows do around it is recorded here and driven
// for real in ReceiveWindowsTest.
#include <sys/stat.h>

#include <QFile>

#include "ReceiveTestSupport.h"

namespace tarvel::test {
namespace {

using Outcome = ReceiveFrontEnd::Outcome;

// The front end's part, recorded. An owner who is to be added goes to the first club.
class RecordingFrontEnd final : public ReceiveFrontEnd {
public:
    // Each front-end call appends its name to calls, and summary texts go to summaries; summary
    // calls are not listed in calls.
    void showClockStatus() override { calls << "status"; }
    void noClubs() override { calls << "noClubs"; }
    // Adds the owner through addOwnerToFirstClub. When no counts come back the receive ends as
    // Stopped with no summary; otherwise the new-owner summary is built from the cleaned owner
    // name and those counts.
    Outcome addOwner(InventoryReceiver& receiver) override {
        calls << "addOwner";
        const std::optional<ReceiveCounts> counts = receiver.addOwnerToFirstClub();
        if (!counts) return Outcome::Stopped;
        summary(newOwnerSummary(CleanText(receiver.received().ownerName()), *counts));
        return Outcome::Completed;
    }
    void showOwner(const QString& owner) override { calls << "showOwner:" + owner; }
    void summary(const QString& text) override { summaries << text; }
    QStringList calls, summaries;
};

// Four 27-byte bird records: kBird1 and kBird2 have year 24, and kBird3 and kBird4 have year 23.
// kBird4's ring is all zeros, which is the ring-less case.
const QByteArray kBird1 = "ZAU24ABCD001234C0A1B2C3D4EB";
const QByteArray kBird2 = "ZAU24ABCD001240H0A1B2C3D51R";
const QByteArray kBird3 = "ZAU23ABCD000877C0A1B2C3D62G";
const QByteArray kBird4 = "ZAU23ABCD000912H0000000000W";

class Receive : public ReceiveFixture {
protected:
    void SetUp() override {
        ReceiveFixture::SetUp();
        // Each test starts with this one club. addOwner puts a new flyer here, unless a test
        // deletes it.
        club = addClub("DOVER ROAD RC");
    }
    // Loads S1, S2, the owner block and the given birds with module version "0338" unless another
    // is given, then runs one full receive with a new InventoryReceiver.
    Outcome receive(const QList<QByteArray>& birds, const QByteArray& owner = "SMITH J",
                    const QByteArray& version = "0338") {
        load(inventoryScenario(QList<QByteArray>{kS1, kS2, ownerBlock(owner)} + birds, version));
        InventoryReceiver receiver(link, *db, prompts);
        return receiver.receive(progress, ui);
    }
    // Builds a birds() row: the flyer id, then the pipe-joined fields. For example, row(3,
    // "AU|24") gives "3|AU|24".
    static QString row(qint64 flyer, const char* rest) {
        return QString::number(flyer) + "|" + QString::fromLatin1(rest);
    }

    qint64 club = 0;
    RecordingFrontEnd ui;
};

// Stored here are kBird1's band with the same ring, kBird2's band with another ring and kBird3's
// band with no ring; kBird4 is new. That gives three updates and one addition. The two assignments
// changed match the two stored rings that differ from the module's.
TEST_F(Receive, KnownOwnerKnownBandsGetTheModulesRingsAndANewBandIsAdded) {
    const qint64 smith = addFlyer("SMITH J", club);
    addBird(smith, "AU24ABCD001234", "C", "0A1B2C3D4E", "[", "0");  // same ring
    addBird(smith, "AU24ABCD001240", "C", "1111111111", "[", "0");  // another ring
    addBird(smith, "AU23ABCD000877", "H", "0000000000", "[", "1");  // no ring yet

    EXPECT_EQ(receive({kBird1, kBird2, kBird3, kBird4}), Outcome::Completed);
    EXPECT_EQ(ui.summaries,
              QStringList{"Data successfully retrieved for SMITH J.\r\n\r\nBirds Added = 1\r\n"
                          "Birds Updated = 3\r\nAssignments changed = 2"});
    // Ring and colour from the module; the band, sex and type stay as stored.
    EXPECT_EQ(birds(), (QStringList{row(smith, "AU|24|ABCD|001234|C|0A1B2C3D4E|B|0"),
                                    row(smith, "AU|24|ABCD|001240|C|0A1B2C3D51|R|0"),
                                    row(smith, "AU|23|ABCD|000877|H|0A1B2C3D62|G|1"),
                                    row(smith, "AU|23|ABCD|000912|H|0000000000|W|1")}));
    EXPECT_EQ(ui.calls, (QStringList{"status", "showOwner:SMITH J"}));
    // The last three progress steps belong to the merge: a data text, a wait count, then hide.
    EXPECT_EQ(progress.texts.mid(progress.texts.size() - 3),
              (QStringList{"data:Updating list...", "count:Please wait", "hide"}));
    EXPECT_TRUE(progress.texts.contains("count:4 Blocks Transferred"));
    EXPECT_TRUE(prompts.prompts().empty()) << prompts.texts().join("|").toStdString();
    // The receive leaves the port closed.
    EXPECT_FALSE(port.isOpen());
}

// kBird2's ring 0A1B2C3D51 already belongs to a JONES band, so kBird2 is refused with the
// duplicate prompt. kBird4 and the bird with ring 7777777777 are added (2), and kBird1 is updated
// (1).
TEST_F(Receive, ANewBandWithARingAlreadyStoredIsRefusedTheOthersAreMerged) {
    const qint64 smith = addFlyer("SMITH J", club);
    const qint64 jones = addFlyer("JONES P", club);
    addBird(smith, "AU24ABCD001234", "C", "0A1B2C3D4E", "[", "0");
    addBird(jones, "US20ZZZZ000001", "C", "0A1B2C3D51", "[", "0");
    addBird(jones, "US20ZZZZ000002", "C", "0000000000", "[", "0");

    EXPECT_EQ(receive({kBird1, kBird2, kBird4, "ZAU23ABCD000999C7777777777B"}), Outcome::Completed);
    EXPECT_EQ(prompts.texts(), QStringList{"Duplicate electronic numbers (0A1B2C3D51) not allowed."});
    EXPECT_EQ(ui.summaries,
              QStringList{"Data successfully retrieved for SMITH J.\r\n\r\nBirds Added = 2\r\n"
                          "Birds Updated = 1\r\nAssignments changed = 0"});
    // A ring-less new band is added however many ring-less birds there are.
    EXPECT_EQ(birds(), (QStringList{row(smith, "AU|24|ABCD|001234|C|0A1B2C3D4E|B|0"),
                                    row(jones, "US|20|ZZZZ|000001|C|0A1B2C3D51|[|0"),
                                    row(jones, "US|20|ZZZZ|000002|C|0000000000|[|0"),
                                    row(smith, "AU|23|ABCD|000912|H|0000000000|W|1"),
                                    row(smith, "AU|23|ABCD|000999|C|7777777777|B|1")}));
}

// kBird1's band belongs to JONES. It stays his, takes the module's ring and colour and keeps its
// stored sex H, counting as one update and one assignment change. kBird2 matches SMITH's stored
// band and ring, which is the second update.
TEST_F(Receive, AKnownBandOfAnotherFlyerStaysHisWithTheModulesRing) {
    const qint64 smith = addFlyer("SMITH J", club);
    const qint64 jones = addFlyer("JONES P", club);
    addBird(smith, "AU24ABCD001240", "H", "0A1B2C3D51", "R", "0");
    addBird(jones, "AU24ABCD001234", "H", "9999999999", "[", "0");

    EXPECT_EQ(receive({kBird1, kBird2}), Outcome::Completed);
    EXPECT_EQ(birds(), (QStringList{row(smith, "AU|24|ABCD|001240|H|0A1B2C3D51|R|0"),
                                    row(jones, "AU|24|ABCD|001234|H|0A1B2C3D4E|B|0")}));
    EXPECT_EQ(ui.summaries.value(0),
              "Data successfully retrieved for SMITH J.\r\n\r\nBirds Added = 0\r\n"
              "Birds Updated = 2\r\nAssignments changed = 1");
}

TEST_F(Receive, Position27IsTheColourAfterVersion337AndTheTypeBefore) {
    struct Case {
        QByteArray version;
        QStringList want;
    };
    const Case cases[] = {
        // The new bird: colour "NONE" and the module's type. The known bird keeps its
        // colour: position 27 holds a type here.
        {"0337", {"AU|24|ABCD|001234|C|0A1B2C3D4E|[|0", "AU|24|ABCD|001240|H|0A1B2C3D51|NONE|R"}},
        {"0338", {"AU|24|ABCD|001234|C|0A1B2C3D4E|B|0", "AU|24|ABCD|001240|H|0A1B2C3D51|R|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.constData());
        // Birds and flyers are emptied on every round, so both versions start from one flyer with
        // one known ring-less band.
        ASSERT_FALSE(db->deleteRows(BirdsSlot, "birds", Condition::all()));
        ASSERT_FALSE(db->deleteRows(BirdsSlot, "flyerlist", Condition::all()));
        const qint64 smith = addFlyer("SMITH J", club);
        addBird(smith, "AU24ABCD001234", "C", "0000000000", "[", "0");
        // With "0337" the type reading applies and with "0338" the colour reading, matching the
        // split that moduleSendsColour draws at 3.37.
        EXPECT_EQ(receive({kBird1, kBird2}, "SMITH J", c.version), Outcome::Completed);
        EXPECT_EQ(birds(), (QStringList{row(smith, c.want[0].toLatin1()),
                                        row(smith, c.want[1].toLatin1())}));
        openSlot(BirdsSlot);
    }
}

// Only four records arrive, and kBird1 and kBird3 are the two added to SMITH. The repeated kBird1
// and JONES's kBird2 band make the two updates, and the band staying with JONES gets the module's
// ring.
TEST_F(Receive, AnOwnerWithoutBirdsGetsThemAllAndNoBandTwice) {
    const qint64 jones = addFlyer("JONES P", club);
    addBird(jones, "AU24ABCD001240", "H", "5555555555", "[", "0");
    const qint64 smith = addFlyer("SMITH J", club);

    // The same band twice in the stream, and a band another flyer has.
    EXPECT_EQ(receive({kBird1, kBird3, kBird1, kBird2}), Outcome::Completed);
    EXPECT_EQ(birds(), (QStringList{row(jones, "AU|24|ABCD|001240|H|0A1B2C3D51|R|0"),
                                    row(smith, "AU|24|ABCD|001234|C|0A1B2C3D4E|B|1"),
                                    row(smith, "AU|23|ABCD|000877|C|0A1B2C3D62|G|1")}));
    EXPECT_EQ(ui.summaries.value(0),
              "Data successfully retrieved for SMITH J.\r\n\r\nBirds Added = 2\r\n"
              "Birds Updated = 2\r\nAssignments changed = 1");
}

// The flyer is stored one way and the S3 name is sent another. The owner must still be matched,
// with no addOwner call, and showOwner gets the cleaned module name; entry 0 of calls is "status".
TEST_F(Receive, TheOwnerIsFoundAsTheFlyerWindowStoredHim) {
    // Stored cleaned and trimmed, in any letter case.
    struct Case {
        QString stored;
        QByteArray s3name;
    };
    const Case cases[] = {{"Smith J", "SMITH J"},
                          {"O Neill Loft", "O'Neill Loft"},
                          {"SMITH J", " SMITH J"},
                          {QString::fromLatin1("M\xFCller J"), "M\xDCLLER J"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s3name.constData());
        // Flyers are emptied on every round, so only this case's flyer can match.
        ASSERT_FALSE(db->deleteRows(FlyersSlot, "flyerlist", Condition::all()));
        openSlot(FlyersSlot);
        const qint64 id = addFlyer(c.stored, club);
        ui.calls.clear();
        EXPECT_EQ(receive({kBird1}, c.s3name), Outcome::Completed);
        EXPECT_EQ(ui.calls.value(1), "showOwner:" + CleanText(QString::fromLatin1(c.s3name)));
        EXPECT_TRUE(birds().contains(row(id, "AU|24|ABCD|001234|C|0A1B2C3D4E|B|1")));
        // Birds are cleared so the next case's contains check sees only its own row.
        ASSERT_FALSE(db->deleteRows(BirdsSlot, "birds", Condition::all()));
    }
    EXPECT_TRUE(prompts.prompts().empty()) << prompts.texts().join("|").toStdString();
}

// After No the receive is Stopped, with one YesNo prompt, no summary and an unchanged database.
// After Yes the flyer gets id 1 in the first club, and both birds are stored under him.
TEST_F(Receive, AnUnknownOwnerIsAddedOnlyOnYes) {
    addClub("SECOND CLUB");
    const QStringList before = dump();

    prompts.queueAnswer(PromptAnswer::No);
    EXPECT_EQ(receive({kBird1, kBird2}, "NEW FLYER"), Outcome::Stopped);
    ASSERT_EQ(prompts.prompts().size(), 1u);
    const Prompt& q = prompts.prompts()[0];
    EXPECT_EQ(q.text, "Do you want to add this flyer and all their birds?");
    EXPECT_EQ(q.title, "NEW FLYER not in database");
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(ui.summaries.isEmpty());

    prompts.clear();
    prompts.queueAnswer(PromptAnswer::Yes);
    EXPECT_EQ(receive({kBird1, kBird2}, "NEW FLYER"), Outcome::Completed);
    EXPECT_EQ(ui.summaries, QStringList{"Data successfully retrieved for NEW FLYER.\r\n\r\n"
                                        "Birds Updated = 0\r\nBirds Added = 2"});
    const QStringList after = dump();
    // In the first club, every other field empty as the flyer window leaves them.
    EXPECT_TRUE(after.contains(QString("flyerlist|1|%1|NEW FLYER||||||").arg(club)))
        << after.join("\n").toStdString();
    EXPECT_EQ(birds(), (QStringList{"1|AU|24|ABCD|001234|C|0A1B2C3D4E|B|1",
                                    "1|AU|24|ABCD|001240|H|0A1B2C3D51|R|1"}));
}

// With no clubs the receive stops at the club check: NoClubsFlag is set, the front end hears only
// noClubs, and log stays empty.
TEST_F(Receive, NoClubStopsBeforeTheClockIsAsked) {
    ASSERT_FALSE(db->deleteRows(ClubsSlot, "clubs", Condition::all()));
    EXPECT_EQ(receive({kBird1}), Outcome::Stopped);
    EXPECT_EQ(prompts.texts(), QStringList{"No Clubs in Database.\r\nPlease add club first"});
    EXPECT_TRUE(db->NoClubsFlag);
    EXPECT_EQ(ui.calls, QStringList{"noClubs"});
    EXPECT_TRUE(log.isEmpty()) << log.join("\n").toStdString();
}

// A silent clock leaves only the exchange's E2 message. Unlike a stream that breaks later, the
// front end is not called at all, not even for the status.
TEST_F(Receive, NoModuleStopsWithTheExchangesMessageOnly) {
    load(inventoryScenario({kS1, kS2, ownerBlock("SMITH J"), kBird1}));
    model.faults.silent = true;
    InventoryReceiver receiver(link, *db, prompts);
    EXPECT_EQ(receiver.receive(progress, ui), Outcome::Stopped);
    EXPECT_EQ(prompts.texts(), QStringList{exchangeErrorMessage("E2")});
    EXPECT_TRUE(ui.calls.isEmpty());
    EXPECT_FALSE(port.isOpen());
}

// Each fault hits at block 5, the second bird. The stream's own message follows the exchange's,
// and a bad check shows only the stream's. The status was shown, but the progress is not left
// shown, there is no summary, and the database is as before.
TEST_F(Receive, AStreamThatBreaksOffLeavesTheDatabaseAsItWas) {
    const qint64 smith = addFlyer("SMITH J", club);
    addBird(smith, "AU24ABCD001234", "C", "0000000000", "[", "0");
    const QStringList before = dump();
    struct Case {
        const char* what;
        std::function<void(sim::ClockModel&)> fault;
        QStringList messages;
    };
    const QString notAll = "The inventory could not be read completely from the RBM.\r\n"
                           "Nothing was changed in the database.";
    const Case cases[] = {
        {"silence", [](sim::ClockModel& m) { m.faults.silent = true; },
         {exchangeErrorMessage("E2"), notAll}},
        {"no ETX", [](sim::ClockModel& m) { m.faults.noEtx = true; },
         {exchangeErrorMessage("E3"), notAll}},
        {"line gone", [](sim::ClockModel& m) { m.faults.disconnectAfter = m.replies(); },
         {exchangeErrorMessage("E2"), notAll}},
        {"bad check pair", [](sim::ClockModel& m) { m.faults.badCheck = true; },
         {"Block 5 from the RBM failed its check.\r\nNothing was changed in the database."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        ui.calls.clear();
        ackRequests = 0;
        breakAtBlock(5, c.fault);
        EXPECT_EQ(receive({kBird1, kBird2, kBird3, kBird4}), Outcome::Stopped);
        EXPECT_EQ(prompts.texts(), c.messages);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(ui.calls, QStringList{"status"});
        EXPECT_TRUE(ui.summaries.isEmpty());
        EXPECT_FALSE(progress.shown);
        EXPECT_FALSE(port.isOpen());
    }
}

// A trigger written through a separate connection aborts the insert of band 000877 (kBird3). The
// receive must take back the earlier update and addition so that the dump equals before.
TEST_F(Receive, AFailureInTheMergeTakesBackWhatItHadStored) {
    const qint64 smith = addFlyer("SMITH J", club);
    addBird(smith, "AU24ABCD001234", "C", "0000000000", "[", "0");
    const QStringList before = dump();
    // Another program's rule refuses the third bird, after the first was updated and the
    // second added.
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "rule");
        raw.setDatabaseName(db->DatabasePath);
        ASSERT_TRUE(raw.open());
        ASSERT_TRUE(QSqlQuery(raw).exec(
            "CREATE TRIGGER refuse AFTER INSERT ON birds WHEN NEW.bnumber = '000877' "
            "BEGIN SELECT RAISE(ABORT, 'bird refused'); END"));
        raw.close();
    }
    // Removed only after raw goes out of scope, since a QSqlDatabase handle still alive would keep
    // the connection in use.
    QSqlDatabase::removeDatabase("rule");

    EXPECT_EQ(receive({kBird1, kBird2, kBird3, kBird4}), Outcome::Stopped);
    ASSERT_EQ(prompts.texts().size(), 1);
    // The prompt starts with the trigger's message, and its end is fixed text.
    EXPECT_TRUE(prompts.texts()[0].startsWith("bird refused #:")) << prompts.texts()[0].toStdString();
    EXPECT_TRUE(prompts.texts()[0].endsWith(".1\nPlease notify Kestrin Electronics USA of this ERROR"));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(ui.summaries.isEmpty());
}

TEST_F(Receive, AReadOnlyDatabaseIsDiagnosedBeforeTheClockIsAsked) {
    addFlyer("SMITH J", club);
    const QStringList before = dump();
    // Mode 0444 makes the file read-only. The receive must diagnose this before talking to the
    // clock (log stays empty). The mode is set back to 0644 before the dump compares the contents.
    ASSERT_EQ(chmod(QFile::encodeName(db->DatabasePath).constData(), 0444), 0);
    EXPECT_EQ(receive({kBird1}), Outcome::Stopped);
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].title, " TARVEL Database Unavailable");
    EXPECT_TRUE(prompts.prompts()[0].text.contains("Make sure the Read Only Property is NOT checked"));
    EXPECT_TRUE(log.isEmpty());
    chmod(QFile::encodeName(db->DatabasePath).constData(), 0644);
    EXPECT_EQ(dump(), before);
}

TEST_F(Receive, AModuleWithoutAnOwnerChangesNothing) {
    const QStringList before = dump();
    QString error;
    // empty.sim gives a module with no owner name, so the receive stops with the NoOwner text and
    // changes nothing.
    std::optional<sim::Scenario> empty = sim::loadScenario(TARVEL_SCENARIO_DIR "/empty.sim", &error);
    ASSERT_TRUE(empty) << error.toStdString();
    load(*empty);
    InventoryReceiver receiver(link, *db, prompts);
    EXPECT_EQ(receiver.receive(progress, ui), Outcome::Stopped);
    EXPECT_EQ(prompts.texts(),
              QStringList{"The RBM holds no owner name.\r\nNothing was changed in the database."});
    EXPECT_EQ(dump(), before);
}

TEST_F(Receive, AReceiveGivesUpOneStillWaitingForItsOwner) {
    addFlyer("SMITH J", club);
    // Set before the receive of a known owner; the receive clears it.
    db->ReceiveAddsFlyer = true;
    EXPECT_EQ(receive({kBird1}), Outcome::Completed);
    EXPECT_FALSE(db->ReceiveAddsFlyer);
}

TEST_F(Receive, InsertNewDataForAFlyerWhoIsNotThereStoresNothing) {
    addFlyer("SMITH J", club);
    EXPECT_EQ(receive({kBird1}), Outcome::Completed);
    const QStringList before = dump();
    InventoryReceiver receiver(link, *db, prompts);
    prompts.clear();
    // A name that no flyer has: InsertNewData returns false and shows one prompt, and the database
    // stays as the earlier completed receive left it.
    EXPECT_FALSE(receiver.InsertNewData("NOBODY"));
    EXPECT_EQ(prompts.texts(),
              QStringList{"NOBODY is not in the database: the received birds were not stored."});
    EXPECT_EQ(dump(), before);
}

}  // namespace
}  // namespace tarvel::test
