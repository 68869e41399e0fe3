// tarvel-cli's listings of the administration database, run as a user would.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "AdminDatabase.h"
#include "AdminTestSupport.h"
#include "CliProcess.h"
#include "ServerTestDatabase.h"

namespace tarvel::test {
namespace {

// The program folder's file, or a database on the test server named by --database.
struct Listing : ::testing::TestWithParam<Engine> {
    // The program folder for the file engine, and the TARVEL_HOME of every run.
    QTemporaryDir home;
    CliDatabase target;
    std::unique_ptr<AdminDatabase> db;

    // target.make prepares an empty database for the engine. Setting skip means the server is
    // unavailable, and any other non-empty reason fails the test.
    void SetUp() override {
        bool skip = false;
        const QString why = target.make(GetParam(), home.path(), skip);
        if (skip) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        db = std::make_unique<AdminDatabase>(target.address);
        // All four slots are opened so that insert can write to each table. A true return is a
        // failure.
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot, OrteSlot})
            ASSERT_FALSE(db->OpenAdminDatabase(s, "vbdemoworkspace"));
    }
    void TearDown() override { db.reset(); }
    using Run = CliRun;
    Run cli(const QStringList& args) {
        return runCli(target.flags + args, {{"TARVEL_HOME", home.path()}});
    }
    // Returns the new row's id. It stays 0 when the insert fails, and the failure is recorded
    // without stopping the test.
    qint64 insert(Slot slot, const QString& table, const FieldValues& values) {
        qint64 id = 0;
        EXPECT_FALSE(db->insertRow(slot, table, values, &id));
        return id;
    }
};

TEST_P(Listing, EmptyTablesPrintNothingAndSucceed) {
    for (const QStringList& args : {QStringList{"clubs"}, QStringList{"flyers"},
                                    QStringList{"flyers", "x"}, QStringList{"liberations"}}) {
        const Run r = cli(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_EQ(r.out, "") << args.join(' ').toStdString();
        EXPECT_EQ(r.err, "") << args.join(' ').toStdString();
    }
}

TEST_P(Listing, PrintsTheWindowsListLines) {
    // The flyers' ClubID 1 relies on this first club getting id 1, as the "  1 - Hawks" line below
    // confirms.
    insert(ClubsSlot, "clubs", {{"ClubName", "Hawks"}});
    const qint64 o = insert(FlyersSlot, "flyerlist", {{"ClubID", 1}, {"Name", "O Neil"}});
    insert(FlyersSlot, "flyerlist", {{"ClubID", 1}, {"Name", "Øster Loft"}});
    insert(FlyersSlot, "flyerlist", {{"ClubID", 1}, {"Name", "Ozzy"}});
    const FieldValues bird{{"BirdFlyerID", o},  {"NatOrg", "AU"},       {"HatchYr", "07"},
                           {"clubletters", "  AB"}, {"bnumber", "000123"}, {"sex", "H"},
                           {"elecnumber", "0012345678"}, {"color", "["}, {"type", "0"}};
    insert(BirdsSlot, "birds", bird);
    insert(OrteSlot, "orte", {{"racenum", "00"}, {"racedate", "0214"}, {"racename", "O'Hare"},
                              {"racetype", "1"}});

    EXPECT_EQ(cli({"clubs"}).out, "  1 - Hawks\n");
    // The expected order puts "Øster Loft" between "O Neil" and "Ozzy".
    EXPECT_EQ(cli({"flyers"}).out, "O Neil\nØster Loft\nOzzy\n");
    // The filter matches the start of the name whatever the letter case, and its blank counts, so
    // "o " leaves out "Ozzy" and "Øster Loft".
    EXPECT_EQ(cli({"flyers", "o "}).out, "O Neil\n");
    EXPECT_EQ(cli({"flyers", "Ø"}).out, "Øster Loft\n");
    EXPECT_EQ(cli({"flyers", "o'"}).out, "");
    const Run birds = cli({"birds", "O Neil"});
    EXPECT_EQ(birds.exitCode, 0);
    // The stored fields printed as one line, with clubletters' leading blanks kept.
    EXPECT_EQ(birds.out, " AU07  AB000123H 0012345678 BLS\n");
    // racenum, "**", and racedate 0214 shown as 02/14, then two blanks and the race name.
    EXPECT_EQ(cli({"liberations"}).out, "00**02/14  O'Hare\n");
}

TEST_P(Listing, UnknownFlyerOrMissingDatabaseIsAMessageAndExitOne) {
    const Run unknown = cli({"birds", "Nobody"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(unknown.err.contains("Nobody")) << unknown.err.toStdString();
    // A missing flyer name is a usage error, exit 2, unlike an unknown one.
    EXPECT_EQ(cli({"birds"}).exitCode, 2);  // a name is needed

    // Closes the test's own connections before the database is removed or an unreachable one is
    // tried.
    db.reset();
    if (GetParam() == Engine::Server) {
        // A server where nothing listens: one message naming it and the reason.
        const QString nowhere = QStringLiteral("postgresql:///club?host=%1").arg(home.path());
        const Run unreachable = runCli({"--database", nowhere, "clubs"}, {{"TARVEL_HOME", home.path()}});
        EXPECT_EQ(unreachable.exitCode, 1);
        EXPECT_EQ(unreachable.out, "");
        EXPECT_TRUE(unreachable.err.contains(
            QStringLiteral("The database server '%1' cannot be used: ").arg(nowhere)))
            << unreachable.err.toStdString();
        EXPECT_TRUE(unreachable.err.contains("No such file or directory"));
        return;
    }
    // Without its file the listing fails with exit 1 and a message naming the file.
    ASSERT_TRUE(QFile::remove(DatabasePathFor(home.path())));
    const Run missing = cli({"clubs"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("The file 'zevorizovu.mdb' is not accessable!")) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains(" TARVEL Database Unavailable"));
}

// Runs every Listing test once for each engine in kBothEngines, each instance named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, Listing, kBothEngines, engineName);

}  // namespace
}  // namespace tarvel::test
