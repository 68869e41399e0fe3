// tarvel-cli import-dos, run as a user would, on the DOS fixture files.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "AdminDatabase.h"
#include "AdminTestSupport.h"
#include "CliProcess.h"
#include "DosImportTestSupport.h"

namespace tarvel::test {
namespace {

struct CliImport : ::testing::Test {
    QTemporaryDir home;
    DosFixture club{"club"};
    std::unique_ptr<AdminDatabase> db;

    void SetUp() override {
        ASSERT_FALSE(createAdminDatabase(DatabasePathFor(home.path())));
        db = std::make_unique<AdminDatabase>(home.path());
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot, OrteSlot})
            ASSERT_FALSE(db->OpenAdminDatabase(s, "vbdemoworkspace"));
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 7}, {"ClubName", "Hawks"}}));
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 12}, {"ClubName", "Doves"}}));
        qint64 existing = 0;
        ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist",
                                   {{"ClubID", 7}, {"Name", "Existing Flyer"}}, &existing));
        ASSERT_FALSE(db->insertRow(BirdsSlot, "birds",
                                   {{"BirdFlyerID", existing}, {"NatOrg", "us"}, {"HatchYr", "19"},
                                    {"clubletters", "prex"}, {"bnumber", "000001"}, {"sex", "C"},
                                    {"elecnumber", "0000000000"}, {"color", "["}, {"type", "1"}}));
    }
    using Run = CliRun;
    Run cli(const QStringList& args) { return runCli(args, {{"TARVEL_HOME", home.path()}}); }
    QStringList rows(const QString& table, const QStringList& columns) {
        return storedRows(home.path(), table, columns);
    }
    // A file of the test's own folder, its text written as Latin-1 bytes.
    QTemporaryDir files;
    QString write(const QString& name, const QString& text) {
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
        return f.fileName();
    }
};

// The DOS program keeps band letters as typed: "é" and "É" are one band, as in a name, also
// where the capital lies outside Latin-1 ("ÿ").
TEST_F(CliImport, ABandWithLatin1LettersComesInOnceInEitherCase) {
    const QString clubFile = write("S1234AB.DAT", "\"S3   0101001LATIN BANDS         \"\r\n");
    write("Z0101.001", QString::fromUtf8("US21 abé000123C00000000011\r\n"
                                         "US21 abé000123H00000000021\r\n"
                                         "US21 ABÉ000123C00000000031\r\n"
                                         "US21 abÿ000124C00000000041\r\n"
                                         "US21 abÿ000124H00000000051\r\n"));
    const Run r = cli({"import-dos", clubFile, "--club", "Doves"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(rows("birds", {"clubletters", "bnumber", "elecnumber"}),
              (QStringList{"prex|000001|0000000000", QString::fromUtf8(" abé|000123|0000000001"),
                           QString::fromUtf8(" abÿ|000124|0000000004")}));
    const QString name = "LATIN BANDS         ";
    EXPECT_EQ(r.err, QString::fromUtf8("[Tarvel]\nDuplicate band number US21 ABÉ000123not allowed "
                                       "for %1\n[Tarvel]\nDuplicate band number US21 ABÉ000123not "
                                       "allowed for %1\n[Tarvel]\nDuplicate band number US21 "
                                       "ABÿ000124not allowed for %1\n")
                         .arg(name));
}

TEST_F(CliImport, EveryFlyerIntoTheNamedClubWithTheWindowsMessagesOnStandardError) {
    const Run r = cli({"import-dos", club.file("S1234AB.DAT"), "--club", "doves"});
    EXPECT_EQ(rows("flyerlist", kFlyerRowColumns), kImportedFlyers);
    EXPECT_EQ(rows("birds", kBirdRowColumns), kImportedBirds);
    EXPECT_EQ(r.out, "SMITH, JOHN         [   ]\n"
                     "DE VRIES[   ]\n"
                     "o'brien pat         [   ]\n"
                     "NO BIRDS            [   ]\n"
                     "EXISTING FLYER      [X]\n"
                     "DUPLICATE BANDS     [   ]\n"
                     "                    [   ]\n"
                     "Flyer(s) imported.\n"
                     "4 flyer(s) and 9 bird(s) imported.\n");
    QString messages;
    for (const QString& m : kImportMessages) messages += "[Tarvel]\n" + m + "\n";
    EXPECT_EQ(r.err, messages);
    EXPECT_EQ(r.exitCode, 1);  // two flyers could not come in
}

TEST_F(CliImport, NamedFlyersOnlyInAnyLetterCase) {
    const Run r = cli({"import-dos", club.file("S1234AB.DAT"), "--club", "Doves", "--flyer",
                       "de vries", "--flyer", "Smith, John"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.endsWith("Flyer(s) imported.\n2 flyer(s) and 5 bird(s) imported.\n"))
        << r.out.toStdString();
    EXPECT_EQ(rows("flyerlist", kFlyerRowColumns), kImportedFlyers.mid(0, 3));
    EXPECT_EQ(rows("birds", kBirdRowColumns), kImportedBirds.mid(0, 6));
    // The database as it was before the import is kept as a backup beside it.
    const Run listed = cli({"backups"});
    EXPECT_EQ(listed.out.count('\n'), 1) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains("zevorizovu-")) << listed.out.toStdString();
}

TEST_F(CliImport, RefusalsWriteNothing) {
    const QString file = club.file("S1234AB.DAT");
    struct Case {
        QStringList args;
        int exitCode;
        QString err;
    } cases[] = {
        {{"import-dos", file}, 2, "usage: tarvel-cli import-dos"},
        {{"import-dos", "--club", "Doves"}, 2, "usage: tarvel-cli import-dos"},
        {{"import-dos", file, "--club", "Eagles"}, 1, "No club is named \"Eagles\"."},
        {{"import-dos", file, "--club", "Doves", "--flyer", "Nobody"}, 1,
         "No flyer is named \"Nobody\" in S1234AB.DAT."},
        {{"import-dos", club.file("S0000XX.DAT"), "--club", "Doves"}, 1,
         "Error retrieving data.  No import files found.\n"
         "Please go to the Options menu and change\n"
         "the Concourse and Combine descriptions."},
        {{"import-dos", club.file("README.TXT"), "--club", "Doves"}, 1,
         "No flyer records in README.TXT."},
    };
    for (const Case& c : cases) {
        const Run r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
    EXPECT_EQ(rows("flyerlist", {"Name"}), QStringList{"Existing Flyer"});
    EXPECT_EQ(rows("birds", {"bnumber"}), QStringList{"000001"});
}

}  // namespace
}  // namespace tarvel::test
