// tarvel-cli's sends against tarvel-clocksim on a pseudo-terminal, run as a user
// would: the real program, the real serial port, the simulator's frame log.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "AdminDatabase.h"
#include "AdminTestSupport.h"
#include "CliProcess.h"
#include "ClockSimProcess.h"
#include "ServerTestDatabase.h"

namespace tarvel::test {
namespace {

// This scenario text describes a model 1.50 module that already holds JONES R, of club 0007, as
// flyer 012. startSim writes it to a file for the simulator.
const QByteArray kJonesModule =
    "module-version 3.38\nmodel 1.50\nstate 0\n"
    "X \"S1          NORTHERN COMBINE    AU\"\n"
    "X \"S2   0007   DOVER ROAD RC        0000\"\n"
    "X \"S3   0007012JONES R             00000000000000\"\n";

// On the program folder's file, or on a database of the test server named by --database.
class SendE2E : public ::testing::TestWithParam<Engine> {
protected:
    // The skip rule is the same as in the receive tests. Club 7 and flyer 12 are then inserted
    // with fixed ids, and the tests refer to them by those numbers.
    void SetUp() override {
        bool skip = false;
        const QString why = target.make(GetParam(), home.path(), skip);
        if (skip) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        db = std::make_unique<AdminDatabase>(target.address);
        // OrteSlot is opened here as well, for the liberation-point test.
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot, OrteSlot})
            ASSERT_FALSE(db->OpenAdminDatabase(s, "vbdemoworkspace"));
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 7}, {"ClubName", "DOVER ROAD RC"}}));
        ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist",
                                   {{"FlyerID", 12}, {"ClubID", 7}, {"Name", "JONES R"}}));
    }
    void birds(qint64 flyer, const QString& clubLetters, const QList<int>& numbers) {
        // All inserts run in one transaction. The first failing insert returns its error to
        // inTransaction, and the assertion reports it.
        ASSERT_FALSE(db->inTransaction(BirdsSlot, [&]() -> DbError {
            for (int n : numbers)
                if (DbError e = db->insertRow(
                        BirdsSlot, "birds",
                        {{"BirdFlyerID", flyer}, {"NatOrg", "AU"}, {"HatchYr", "24"},
                         {"clubletters", clubLetters},
                         {"bnumber", QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'))},
                         {"sex", "H"}, {"elecnumber", "0000000000"}, {"color", "B"}, {"type", "1"}}))
                    return e;
            return {};
        }));
    }
    // Returns 1 to n inclusive; an n of 0 or less gives an empty list.
    QList<int> upTo(int n) {
        QList<int> out;
        for (int i = 1; i <= n; ++i) out << i;
        return out;
    }
    // The simulator on a scenario given as text or as a shipped name.
    void startSim(const QByteArray& scenarioText, const QStringList& faults = {}) {
        // The counter gives each scenario its own file (clock1.sim, clock2.sim and so on), so a
        // later startSim in the same test does not overwrite the file an earlier simulator was
        // given.
        const QString path = home.filePath(QStringLiteral("clock%1.sim").arg(++scenarios_));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(scenarioText);
        f.close();
        startShipped(path, faults);
    }
    void startShipped(const QString& scenarioPath, const QStringList& faults = {}) {
        // Assigning to sim replaces any simulator this test started before; the old one is
        // destroyed with the previous pointer.
        sim = std::make_unique<ClockSimProcess>(ini, QStringList{"--scenario", scenarioPath} + faults);
        ASSERT_TRUE(sim->started()) << sim->errorText().toStdString();
    }
    using Run = CliRun;
    Run cli(const QStringList& args) {
        // Every command goes to the simulator's fixed port, with this test's settings file and
        // home.
        const Run r = runCli(target.flags + QStringList{"--settings", ini, "--port",
                                                    QString::number(ClockSimProcess::kPort)} + args,
                             {{"TARVEL_HOME", home.path()}});
        EXPECT_TRUE(r.finished);
        return r;
    }
    // The requests the simulator received, as its log names them.
    QStringList received() const {
        QStringList out;
        for (const QString& line : sim->log().split('\n')) {
            // Log lines carry a prefix before " RX ". Adding 4 skips that marker, so each entry
            // starts at the request itself, for example module "X".
            const qsizetype at = line.indexOf(QLatin1String(" RX "));
            if (at >= 0) out << line.mid(at + 4);
        }
        return out;
    }
    bool anyBlockSent() const {
        // Any S1, S2, S3 or Z request means the CLI began writing the inventory. The refusal tests
        // require that none was sent.
        return !received().filter(QRegularExpression("^module \"(S1|S2|S3|Z)")).isEmpty();
    }

    QTemporaryDir home;
    QString ini = home.filePath("Tarvel.ini");
    CliDatabase target;
    std::unique_ptr<AdminDatabase> db;
    std::unique_ptr<ClockSimProcess> sim;

private:
    int scenarios_ = 0;
};

TEST_P(SendE2E, SelectedBirdsGoOutInListOrderAndTheModuleHandsThemBack) {
    // The birds are inserted out of order to show that the send follows list order by band number.
    // It does not follow insertion order or command-line order.
    birds(12, "HILL", {430, 105, 540, 210, 320});  // list order 105, 210, 320, 430, 540
    startSim(kJonesModule);
    const Run r = cli({"send-birds", "JONES R", "--band", "AU24HILL000540", "--band", "AU24HILL000210"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "  2 selected birds sent\n");
    EXPECT_EQ(r.err, "");
    // Headers from the settings' defaults, then the two birds in list order.
    const QStringList sent = received().mid(9);
    EXPECT_EQ(sent, (QStringList{"module \"S1          Default             AU\"",
                                 "module \"S2   0007   DOVER ROAD RC        0000\"",
                                 "module \"S3   0007012JONES R             00000000000000\"",
                                 "module \"ZAU24HILL000210H0000000000B\"",
                                 "module \"ZAU24HILL000540H0000000000B\""}));

    // Reading the X blocks back from the same running simulator shows the module stored what was
    // sent.
    const Run back = cli({"blocks", "X"});
    EXPECT_EQ(back.exitCode, 0);
    EXPECT_EQ(back.out, "S1          Default             AU\n"
                        "S2   0007   DOVER ROAD RC        0000\n"
                        "S3   0007012JONES R             00000000000000\n"
                        "ZAU24HILL000210H0000000000B\n"
                        "ZAU24HILL000540H0000000000B\n");
}

TEST_P(SendE2E, RaceModeRefusesAndSendsNothing) {
    birds(12, "HILL", {1, 2});
    startShipped(ClockSimProcess::scenario("racemode"));
    // --yes does not override race mode. The run exits with 1, and neither a block nor the owner
    // read with X is sent.
    const Run r = cli({"send-birds", "JONES R", "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.contains("Transmission not possible, RBM is in race mode!")) << r.err.toStdString();
    EXPECT_FALSE(anyBlockSent());
    EXPECT_FALSE(received().contains("module \"X\""));
}

TEST_P(SendE2E, DifferentNamesQuestionAnsweredBothWays) {
    birds(12, "HILL", {1, 2, 3});
    // The module holds M\xDCLLER J's inventory, and no race.
    startSim("module-version 3.38\nmodel 1.50\nstate 0\n"
             "X \"S1          NORTHERN COMBINE    AU\"\n"
             "X \"S2   0712   DOVER ROAD RC        0412\"\n"
             "X \"S3   0712045M\\xDCLLER J            00000000000000\"\n");

    // Without --yes, the different-names question has no answer, so the CLI refuses with exit 1.
    const Run safe = cli({"send-birds", "JONES R"});
    EXPECT_EQ(safe.exitCode, 1);
    EXPECT_EQ(safe.out, "");
    EXPECT_TRUE(safe.err.contains("[Different Names Detected]\n"
                                  "The name in the memory module is different than the name being sent.\n"
                                  "Are you sure you want to send this data?"))
        << safe.err.toStdString();
    // The refusal names the flag that answers the question.
    EXPECT_TRUE(safe.err.endsWith("\ntarvel-cli: --yes sends the birds to a module that holds "
                                  "another name\n"))
        << safe.err.toStdString();
    EXPECT_FALSE(anyBlockSent());

    const Run yes = cli({"send-birds", "JONES R", "--yes"});
    EXPECT_EQ(yes.exitCode, 0) << yes.err.toStdString();
    EXPECT_EQ(yes.out, "       Birds sent = 3\n");
    EXPECT_TRUE(yes.err.contains("[Different Names Detected]"));
    // Six blocks come back: three headers and three birds. The S3 header now holds JONES R, club
    // 0007, flyer 012, in place of the other name.
    const QStringList back = cli({"blocks", "X"}).out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(back.size(), 6);
    EXPECT_EQ(back[2], "S3   0007012JONES R             00000000000000");
}

// Numbers wider than their two and three digits push the owner name along in "S3":
// the module still holds the flyer who was sent, and hands him back.
TEST_P(SendE2E, AClubOver99AndAFlyerOver999SendAgainAndReceiveIntoHimself) {
    ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 100}, {"ClubName", "HILLTOP RPC"}}));
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist",
                               {{"FlyerID", 1234}, {"ClubID", 100}, {"Name", "SMITH P"}}));
    birds(1234, "HILL", {1, 2, 3});
    // A module whose headers are cleared holds no owner, so no different-names question arises on
    // the first send.
    startSim("module-version 3.38\nmodel 1.50\nstate 0\nX \"S1***\"\n");  // cleared headers

    const Run first = cli({"send-birds", "SMITH P"});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, "       Birds sent = 3\n");
    // The numbers keep all their digits: combine 00, club 100, flyer 1234.
    EXPECT_TRUE(received().contains("module \"S3   001001234SMITH P             00000000000000\""))
        << received().join('\n').toStdString();

    // The second send reads back the owner the first one wrote. An empty standard error shows the
    // wider header was read as SMITH P, so no different-names question came up.
    const Run again = cli({"send-birds", "SMITH P"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, "       Birds sent = 3\n");
    EXPECT_EQ(again.err.toStdString(), "");

    const Run back = cli({"receive-birds"});
    EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(back.out, "Data successfully retrieved for SMITH P.\n\n"
                        "Birds Added = 0\nBirds Updated = 3\nAssignments changed = 0\n");
    EXPECT_EQ(back.err.toStdString(), "");
    RecordSet& flyers = db->recordSet(FlyersSlot);
    ASSERT_FALSE(flyers.openTable("flyerlist"));
    // The receive matched SMITH P to flyer 1234 instead of adding a new flyer.
    EXPECT_EQ(flyers.count(), 2);  // JONES R and SMITH P, no one else
    RecordSet& stored = db->recordSet(BirdsSlot);
    ASSERT_FALSE(stored.open("birds", Condition::equals("BirdFlyerID", 1234)));
    EXPECT_EQ(stored.count(), 3);
}

TEST_P(SendE2E, NoReplyToS1StopsWithCheckConnection) {
    birds(12, "HILL", {1, 2});
    // Status (4 replies) and the owner read (X, three blocks, EOT): then the device goes.
    startSim(kJonesModule, {"--disconnect-after", "9"});
    const Run r = cli({"send-birds", "JONES R"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.contains("No Tarvel detected. Please check connection.")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("[Tarvel]\nCheck Connection to Tarvel\n")) << r.err.toStdString();
    // The detection message appears exactly once.
    EXPECT_EQ(r.err.count("No Tarvel detected"), 1);
}

TEST_P(SendE2E, BirdLimitsByModelRefuseBeforeAnythingIsSent) {
    struct Case {
        const char* model;
        int birds;
        QString message;
    } cases[] = {
        {"1.50", 501, "500 bird limit in RBM, please select 500 or less."},
        {"2.16", 1000, "999 bird limit in RBM, please select 999 or less."},
    };
    // Each case clears the birds, inserts one more than that model's limit and starts a fresh
    // simulator of that model. Both 501 birds on 1.50 and 1000 birds on 2.16 must be refused
    // before any block is sent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_FALSE(db->deleteRows(BirdsSlot, "birds", Condition::all()));
        birds(12, "LOFT", upTo(c.birds));
        startSim(QByteArray("module-version 3.38\nmodel ") + c.model + "\nstate 0\nX \"S1***\"\n");
        const Run r = cli({"send-birds", "JONES R"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(anyBlockSent());
    }
}

TEST_P(SendE2E, LiberationPointsSentAndHeldByTheClock) {
    for (auto [num, date, name] : {std::tuple{"01", "0614", "DOVER"}, std::tuple{"7", "1231", "LONDONDERRY"}})
        ASSERT_FALSE(db->insertRow(OrteSlot, "orte", {{"racenum", num}, {"racedate", date},
                                                      {"racename", name}, {"racetype", "1"}}));
    startShipped(ClockSimProcess::scenario("demo"));
    const Run r = cli({"send-liberations"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "2 Races Transferred\n");
    EXPECT_EQ(r.err, "");
    const QStringList points = received().filter(QRegularExpression("^module \"I"));
    // Traced from the rows: the race number is padded to three digits ("01" becomes 001, "7"
    // becomes 007). The date's two halves swap ("0614" becomes 1406, "1231" becomes 3112). The
    // name is padded or cut to eight characters (DOVER plus three spaces, LONDONDE), and racetype
    // 1 ends the block. IC0 comes first.
    EXPECT_EQ(points, (QStringList{"module \"IC0\"", "module \"I0011406DOVER   1\"",
                                   "module \"I0073112LONDONDE1\""}));
    // Every one was taken: the clock answered ACK to each.
    EXPECT_EQ(sim->log().count("TX NAK"), 0);
}

// Exit code 2 covers usage errors: a missing flyer name, an extra argument, --band without a
// value, and a band key of the wrong length. The last also gets a message and a pointer to --help.
TEST_P(SendE2E, BadUsageIsExitTwo) {
    EXPECT_EQ(cli({"send-birds"}).exitCode, 2);
    EXPECT_EQ(cli({"send-liberations", "now"}).exitCode, 2);
    EXPECT_EQ(cli({"send-birds", "JONES R", "--band"}).exitCode, 2);
    const Run shortKey = cli({"send-birds", "JONES R", "--band", "AU24HILL"});
    EXPECT_EQ(shortKey.exitCode, 2);
    EXPECT_EQ(shortKey.err,
              "tarvel-cli: send-birds: a band key has 14 characters, not 8: \"AU24HILL\"\n"
              "Try 'tarvel-cli --help'.\n");
}

// Runs on the same two engines as the receive tests.
INSTANTIATE_TEST_SUITE_P(Engines, SendE2E, kBothEngines, engineName);

}  // namespace
}  // namespace tarvel::test
