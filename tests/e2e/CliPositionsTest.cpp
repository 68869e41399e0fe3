// tarvel-cli's positions of lofts and release sites, run as a user would: stored as typed,
// listed with the decimal degrees, refused with the coordinate's own message.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "AdminDatabase.h"
#include "CliProcess.h"

namespace tarvel::test {
namespace {

// Each test gets a fresh home and database with two flyers in club 1, one named in capitals and
// one in lower case.
struct Positions : ::testing::Test {
    QTemporaryDir home;

    void SetUp() override {
        ASSERT_FALSE(createAdminDatabase(DatabasePathFor(home.path())));
        AdminDatabase db(home.path());
        ASSERT_FALSE(db.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace"));
        for (const char* name : {"SMITH J", "adams"})
            ASSERT_FALSE(db.insertRow(FlyersSlot, "flyerlist", {{"ClubID", 1}, {"Name", name}}));
    }
    CliRun cli(const QStringList& args) { return runCli(args, {{"TARVEL_HOME", home.path()}}); }
};

// "smith j" finds "SMITH J", so the lookup ignores case. The output prints the stored name, both
// coordinates as typed, and the decimal degrees to six places.
TEST_F(Positions, ALoftIsStoredAsTypedReplacedAndListedForEveryFlyer) {
    // 51 + 13/60 + 9.8/3600 = 51.2193888..., 4 + 24/60 + 9/3600 = 4.4025
    const CliRun set = cli({"set-loft", "smith j", "51:13:09.8N", "4 24 09.0 E"});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(set.out, "SMITH J\t51:13:09.8N\t4 24 09.0 E\t51.219389\t4.402500\n");
    // Every flyer is listed, one without a position too. "adams" comes before "SMITH J", which
    // plain byte order would reverse, so names are compared without case.
    EXPECT_EQ(cli({"lofts"}).out,
              "adams\tno position\nSMITH J\t51:13:09.8N\t4 24 09.0 E\t51.219389\t4.402500\n");

    // A negative longitude after the name is a coordinate, not an option.
    const CliRun again = cli({"set-loft", "SMITH J", "52", "-1.5"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    const CliRun lofts = cli({"lofts"});
    EXPECT_EQ(lofts.exitCode, 0);
    // The second position replaces the first, and its text is kept as typed: "52", not
    // "52.000000".
    EXPECT_EQ(lofts.out, "adams\tno position\nSMITH J\t52\t-1.5\t52.000000\t-1.500000\n");
}

TEST_F(Positions, AnUnknownFlyerOrABadCoordinateIsRefusedAndNothingIsStored) {
    // Bad values exit 1 and wrong arguments exit 2. Each case is checked only for its message
    // within the error text, and for printing nothing.
    struct Case {
        QStringList args;
        int exitCode;
        const char* err;
    } cases[] = {
        {{"set-loft", "NOBODY", "51", "1"}, 1, "No flyer is named \"NOBODY\"."},
        {{"set-loft", "adams", "91", "1"},
         1,
         "The latitude \"91\" is out of range: at most 90 degrees north or south."},
        {{"set-loft", "adams", "51:13:09.8", "1"}, 1, "no hemisphere letter (N or S)"},
        {{"set-loft", "adams", "51", "51:13:09.8N"},
         1,
         "The longitude \"51:13:09.8N\" has the hemisphere letter N, which belongs to a latitude"},
        {{"set-site", "  ", "51", "1"}, 1, "A release site needs a name."},
        {{"set-site", "ARRAS", "51", "1E", "x"}, 2, "tarvel-cli: set-site: unexpected argument 'x'"},
        {{"set-loft", "adams", "51"}, 2, "tarvel-cli: set-loft: LON is missing"},
        {{"lofts", "adams"}, 2, "tarvel-cli: lofts: unexpected argument 'adams'"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
        EXPECT_EQ(r.out, "") << c.args.join(' ').toStdString();
    }
    // After all the refusals neither flyer has a position and no site exists.
    EXPECT_EQ(cli({"lofts"}).out, "adams\tno position\nSMITH J\tno position\n");
    EXPECT_EQ(cli({"sites"}).out, "");
}

TEST_F(Positions, ASiteIsOneWhateverTheCaseOfItsNameAndTakesADegreeSignInEitherEncoding) {
    // Trailing spaces are trimmed from the name. 54 minutes give 47 + 54/60 = 47.9.
    EXPECT_EQ(cli({"set-site", "Orléans  ", "47°54'N", "1°54'E"}).out,
              "Orléans\t47°54'N\t1°54'E\t47.900000\t1.900000\n");
    EXPECT_EQ(cli({"set-site", "O'Hare", "41.978611", "-87.904722"}).exitCode, 0);
    // The same site in capitals replaces it, its name's text too.
    EXPECT_EQ(cli({"set-site", "ORLÉANS", "47.9", "1.9"}).exitCode, 0);
    // A degree sign typed on a Latin-1 terminal: 50 + 17/60 = 50.28333...
    const CliRun latin1 = runCliBytes({"set-site", "Arras",
                                       "50\xb0"
                                       "17'N",
                                       "2.78"},
                                      {{"TARVEL_HOME", home.path()}});
    // The single byte 0xb0 is taken as a degree sign, and the listing shows it in UTF-8.
    EXPECT_EQ(latin1.exitCode, 0) << latin1.err.toStdString();

    const CliRun sites = cli({"sites"});
    EXPECT_EQ(sites.exitCode, 0);
    // Three sites, not four: "ORLÉANS" replaced "Orléans". The sites are sorted without case,
    // since "'" sorts before "R".
    EXPECT_EQ(sites.out,
              "Arras\t50°17'N\t2.78\t50.283333\t2.780000\n"
              "O'Hare\t41.978611\t-87.904722\t41.978611\t-87.904722\n"
              "ORLÉANS\t47.9\t1.9\t47.900000\t1.900000\n");
}

}  // namespace
}  // namespace tarvel::test
