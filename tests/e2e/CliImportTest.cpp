// tarvel-cli import-dos, run as a user would, on the DOS fixture files.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "AdminDatabase.h"
#include "AdminTestSupport.h"
#include "CliProcess.h"
#include "DosImportTestSupport.h"
#include "RawFileNames.h"
#include "ServerTestDatabase.h"

namespace tarvel::test {
namespace {

// The program folder's file, or a database on the test server named by --database.
struct CliImport : ::testing::TestWithParam<Engine> {
    QTemporaryDir home;
    DosFixture club{"club"};
    CliDatabase target;
    std::unique_ptr<AdminDatabase> db;

    virtual Engine engine() const { return GetParam(); }
    void SetUp() override {
        bool skip = false;
        const QString why = target.make(engine(), home.path(), skip);
        if (skip) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        db = std::make_unique<AdminDatabase>(target.address);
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
    void TearDown() override { db.reset(); }
    using Run = CliRun;
    Run cli(const QStringList& args) {
        return runCli(target.flags + args, {{"TARVEL_HOME", home.path()}});
    }
    QStringList rows(const QString& table, const QStringList& columns) {
        return storedRows(target.address, table, columns);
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
INSTANTIATE_TEST_SUITE_P(Engines, CliImport, kBothEngines, engineName);
// What only the file has: its special files and its limits, read the same for either engine.
struct CliImportOnFile : CliImport {
    Engine engine() const override { return Engine::File; }
};

// The DOS program keeps band letters as typed: "é" and "É" are one band, as in a name, also
// where the capital lies outside Latin-1 ("ÿ").
TEST_P(CliImport, ABandWithLatin1LettersComesInOnceInEitherCase) {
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

TEST_P(CliImport, EveryFlyerIntoTheNamedClubWithTheWindowsMessagesOnStandardError) {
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

TEST_P(CliImport, NamedFlyersOnlyInAnyLetterCase) {
    const Run r = cli({"import-dos", club.file("S1234AB.DAT"), "--club", "Doves", "--flyer",
                       "de vries", "--flyer", "Smith, John"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.endsWith("Flyer(s) imported.\n2 flyer(s) and 5 bird(s) imported.\n"))
        << r.out.toStdString();
    EXPECT_EQ(rows("flyerlist", kFlyerRowColumns), kImportedFlyers.mid(0, 3));
    EXPECT_EQ(rows("birds", kBirdRowColumns), kImportedBirds.mid(0, 6));
    // The file as it was before the import is kept as a backup beside it; on the server the
    // import's own transactions stand in for it.
    if (engine() == Engine::Server) return;
    const Run listed = cli({"backups"});
    EXPECT_EQ(listed.out.count('\n'), 1) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains("zevorizovu-")) << listed.out.toStdString();
}

TEST_P(CliImport, RefusalsWriteNothing) {
    const QString file = club.file("S1234AB.DAT");
    struct Case {
        QStringList args;
        int exitCode;
        QString err;
    } cases[] = {
        {{"import-dos", file}, 2, "tarvel-cli: import-dos: --club \"CLUB NAME\" is missing\n"},
        {{"import-dos", "--club", "Doves"}, 2, "tarvel-cli: import-dos: S-FILE is missing\n"},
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

// A FIFO would keep the import waiting for a writer, /dev/zero would fill the memory: a file
// that is no regular file is refused by its name, and the import goes on without it.
TEST_F(CliImportOnFile, FilesThatAreNoRegularFilesAreRefusedByName) {
    const QString clubFile = write("S1234AB.DAT", "\"S3   0101001ODD BIRD FILE       \"\r\n");
    const QString birdFile = files.filePath("Z0101.001");
    const QString refused =
        "[Tarvel]\nNo pigeon inventory file for ODD BIRD FILE       \nZ0101.001 is not a regular file.\n";
    struct Case {
        const char* what;
        std::function<bool()> plant;
    } cases[] = {
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(birdFile).constData(), 0644) == 0; }},
        {"link to /dev/zero", [&] { return QFile::link("/dev/zero", birdFile); }},
    };
    for (const Case& c : cases) {
        QFile::remove(birdFile);
        ASSERT_TRUE(c.plant()) << c.what;
        const Run r = runCli({"import-dos", clubFile, "--club", "Doves"},
                             {{"TARVEL_HOME", home.path()}}, 60000);
        ASSERT_TRUE(r.finished) << c.what;
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_EQ(r.err, refused) << c.what << ": " << r.err.toStdString();
    }
    const QString fifoClub = files.filePath("S5555CC.DAT");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoClub).constData(), 0644), 0);
    const Run r = runCli({"import-dos", fifoClub, "--club", "Doves"}, {{"TARVEL_HOME", home.path()}},
                         60000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "[Tarvel]\nError retrieving import data. S5555CC.DAT is not a regular file.\n");
    EXPECT_EQ(rows("flyerlist", {"Name"}), QStringList{"Existing Flyer"});
}

// Past its limits a file is read on only to count what is left out: 20 MB of commas (bird
// file) and of empty lines (club file) are read within an address space that reading them
// whole would exceed many times over.
TEST_F(CliImportOnFile, FilesOfAnySizeAreReadInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory takes the whole address space";
#endif
    constexpr qsizetype kSize = 20 * 1024 * 1024;
    const QString clubFile = write("S1234AB.DAT", "\"S3   0101001BIG FILES           \"\r\n" +
                                                      QString(kSize, u'\n'));
    write("Z0101.001", "AU21ABCD000001C00000000011," + QString(kSize, u','));
    const Run r = runProgram(TARVEL_CLI_PATH, {"import-dos", clubFile, "--club", "Doves"},
                             {{"TARVEL_HOME", home.path()}}, {120000, {}, 250 * 1024 * 1024});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith("1 flyer(s) and 1 bird(s) imported.\n")) << r.out.toStdString();
    EXPECT_EQ(rows("birds", {"bnumber"}), (QStringList{"000001", "000001"}));
}

// The limits hold, and what they leave out is said: the club file's flyers from the 1001st on,
// a flyer's birds from the 501st on.
TEST_F(CliImportOnFile, RecordsPastTheLimitsAreCountedAndNamedAndTheImportEndsWithOne) {
    QString club;
    for (int i = 0; i < 1003; ++i)
        club += QStringLiteral("\"S3   0101001%1\"\r\n").arg(QStringLiteral("FLYER %1").arg(i), -20);
    const QString clubFile = write("S1234AB.DAT", club);
    QString birds;
    for (int i = 0; i < 600; ++i) birds += QStringLiteral("AU21ABCD%1C00000000011\r\n").arg(i, 6, 10, QLatin1Char('0'));
    write("Z0101.001", birds);
    const Run r = cli({"import-dos", clubFile, "--club", "Doves", "--flyer", "FLYER 0"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "[Tarvel]\nS1234AB.DAT: 3 flyer(s) were left out, from FLYER 1000 on; at most "
                     "1000 flyers are read per file.\n"
                     "[Tarvel]\nFLYER 0: 100 bird(s) of Z0101.001 were left out; at most 500 birds "
                     "are imported per flyer.\n");
    EXPECT_EQ(r.out.count('\n'), 1000 + 2);
    EXPECT_TRUE(r.out.startsWith("FLYER 0             [   ]\n"));
    EXPECT_TRUE(r.out.endsWith("FLYER 999           [   ]\nFlyer(s) imported.\n"
                               "1 flyer(s) and 500 bird(s) imported.\n"))
        << r.out.right(200).toStdString();
    const QStringList stored = rows("birds", {"bnumber"});
    ASSERT_EQ(stored.size(), 1 + 500);
    EXPECT_EQ(stored.last(), "000499");
}

// A club's old DOS disk gives Latin-1 names: a club file and a bird file named so are found and
// read, whether the shell hands over the name's bytes or its text as the terminal shows it.
TEST_F(CliImportOnFile, FilesWithLatin1NamesAreFoundAndRead) {
    ASSERT_TRUE(writeRawNamed(files.path(), "S1234\xC9" "B.DAT",
                              "\"S3   \xC9" "107003LATIN NAMES         \"\r\n"));
    ASSERT_TRUE(writeRawNamed(files.path(), "Z\xC9" "107.003", "AU21ABCD000777C00000007771\r\n"));
    const Run bytes = runCliBytes({"import-dos", rawPath(files.path(), "S1234\xC9" "B.DAT"),
                                   "--club", "Doves"},
                                  {{"TARVEL_HOME", home.path()}});
    EXPECT_EQ(bytes.exitCode, 0) << bytes.err.toStdString();
    EXPECT_EQ(bytes.out, "LATIN NAMES         [   ]\nFlyer(s) imported.\n"
                         "1 flyer(s) and 1 bird(s) imported.\n");
    EXPECT_EQ(rows("birds", {"bnumber"}), (QStringList{"000001", "000777"}));

    const Run text = cli({"import-dos", files.filePath(QString::fromUtf8("S1234ÉB.DAT")), "--club",
                          "Doves"});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_EQ(text.out, "LATIN NAMES         [X]\nFlyers already imported.\n");
}

}  // namespace
}  // namespace tarvel::test
