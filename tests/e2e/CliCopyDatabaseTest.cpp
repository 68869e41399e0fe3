// tarvel-cli moving a club's file onto the test server and back, run as a user would.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "AdminDatabase.h"
#include "CliProcess.h"
#include "ServerTestDatabase.h"

namespace tarvel::test {
namespace {

// The name has an apostrophe and letters outside ASCII, and the birds listing is looked up by it
// on the server and again in the file copied back.
const QString kFlyer = QStringLiteral("O'Neil Ærø");

// Each test gets its own temporary home holding a file database with one club, one flyer and two
// birds, plus a database on the test server. env points every CLI run at that home.
struct CliCopyDatabase : ::testing::Test {
    QTemporaryDir home;
    ServerTestDatabase server;
    QMap<QString, QString> env;

    void SetUp() override {
        // An empty error means no test server is available, and the test is skipped. A non-empty
        // error fails the test instead.
        if (!server.create()) {
            ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
            GTEST_SKIP() << server.why().toStdString();
        }
        env = {{"TARVEL_HOME", home.path()}};
        // These database helpers return true on failure, so each setup step is asserted false.
        ASSERT_FALSE(createAdminDatabase(DatabasePathFor(home.path())));
        AdminDatabase db(DatabaseAddress::file(DatabasePathFor(home.path())));
        ASSERT_FALSE(db.OpenAdminDatabase(BirdsSlot, "fill"));
        ASSERT_FALSE(db.insertRow(BirdsSlot, "clubs", {{"ClubName", "Hawks"}}));
        // Receives the new flyer's row id, which the two birds then carry as BirdFlyerID.
        qint64 flyer = 0;
        ASSERT_FALSE(
            db.insertRow(BirdsSlot, "flyerlist", {{"ClubID", 1}, {"Name", kFlyer}}, &flyer));
        for (const char* number : {"000123", "000124"})
            ASSERT_FALSE(db.insertRow(BirdsSlot, "birds",
                                      {{"BirdFlyerID", flyer}, {"NatOrg", "AU"}, {"HatchYr", "07"},
                                       {"clubletters", "  AB"}, {"bnumber", number}, {"sex", "H"},
                                       {"elecnumber", "0012345678"}, {"color", "["},
                                       {"type", "0"}}));
    }
    CliRun cli(const QStringList& args) { return runCli(args, env); }
};

TEST_F(CliCopyDatabase, TheFilesBirdsAreListedOnTheServerAndInTheFileCopiedBack) {
    // The listing expected from the file, from the server after the copy, and from the file copied
    // back.
    const QString birds = " AU07  AB000123H 0012345678 BLS\n AU07  AB000124H 0012345678 BLS\n";
    ASSERT_EQ(cli({"birds", kFlyer}).out, birds);

    const CliRun up = cli({"copy-database", "--to", server.uri()});
    EXPECT_EQ(up.exitCode, 0) << up.err.toStdString();
    // Each copied table is printed with its row count, tab-separated, in this order. The counts
    // match SetUp: 1 club, 1 flyer, 2 birds.
    EXPECT_EQ(up.out, "clubs\t1\nflyerlist\t1\nbirds\t2\norte\t0\nloft_positions\t0\n"
                      "site_positions\t0\n");
    EXPECT_EQ(cli({"--database", server.uri(), "birds", kFlyer}).out, birds);

    // The server's database holds the club now: a second copy is refused.
    const CliRun again = cli({"copy-database", "--to", server.uri()});
    // A refused copy exits 1 and prints nothing to standard output, while bad usage below exits 2.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_TRUE(again.err.contains(QStringLiteral("'%1' is not empty: its table clubs holds 1 row.")
                                       .arg(server.uri())))
        << again.err.toStdString();
    EXPECT_EQ(cli({"--database", server.uri(), "clubs"}).out, "  1 - Hawks\n");

    const QString back = home.filePath("back.mdb");
    // --file names the target of the copy down, so the program folder's own file is not touched.
    const CliRun down = cli({"copy-database", "--from", server.uri(), "--file", back});
    EXPECT_EQ(down.exitCode, 0) << down.err.toStdString();
    EXPECT_EQ(cli({"--database", back, "birds", kFlyer}).out, birds);
    // Without --file the program folder's file is the target, and it exists.
    const CliRun exists = cli({"copy-database", "--from", server.uri()});
    EXPECT_EQ(exists.exitCode, 1);
    EXPECT_TRUE(exists.err.contains("already exists; it is not replaced.")) << exists.err.toStdString();
}

// Every misuse is caught before any database is touched and gives exit code 2 and one error line
// prefixed with the program name, followed by the help hint.
TEST_F(CliCopyDatabase, BadUsageIsOneLineAndExitTwo) {
    const struct {
        QStringList args;
        QString line;
    } cases[] = {
        {{"copy-database"}, "copy-database: --to URI or --from URI is missing"},
        {{"copy-database", "--to"}, "copy-database: --to needs a value"},
        {{"copy-database", "--to", server.uri(), "--from", server.uri()},
         "copy-database: --to and --from exclude each other"},
        {{"copy-database", "--to", server.uri(), "--file", "x.mdb"},
         "copy-database: --to and --file exclude each other"},
        {{"copy-database", "--to", "club.mdb"},
         "copy-database: --to 'club.mdb' is not a server's postgresql:// URI"},
        {{"copy-database", "--sideways"}, "copy-database: unknown option '--sideways'"},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, "tarvel-cli: " + c.line + "\nTry 'tarvel-cli --help'.\n");
    }
}

}  // namespace
}  // namespace tarvel::test
