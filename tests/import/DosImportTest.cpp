// The DOS administration files read field by field, and their import into a real database file.
#include <gtest/gtest.h>

#include "DosImport.h"
#include "DosImportTestSupport.h"
#include "Progress.h"
#include "WindowTestSupport.h"

namespace tarvel::test {
namespace {

// Converts from a C string, which ends at its first NUL byte.
QByteArray bytes(const char* text) { return QByteArray(text); }

// Each case gives the raw bytes of a file and the fields that readDosFields should return, in
// order.
TEST(DosFields, CommasLineEndsAndQuotes) {
    struct Case {
        const char* what;
        QByteArray have;
        QStringList want;
    } cases[] = {
        {"quoted commas", bytes("\"a,b\",c\r\nd"), {"a,b", "c", "d"}},
        {"blanks before a quote and after it", bytes(" \"x\" ,y"), {"x", "y"}},
        {"text after the closing quote", bytes("\"x\"junk,y"), {"x", "y"}},
        {"unquoted keeps its blanks", bytes("  ab  ,cd"), {"  ab  ", "cd"}},
        {"LF, CR and CR LF", bytes("a\nb\rc\r\nd"), {"a", "b", "c", "d"}},
        {"empty lines and fields", bytes("a\r\n\r\n,b"), {"a", "", "", "b"}},
        {"trailing comma and line end", bytes("a,\r\n"), {"a", ""}},
        {"open quote ends with its line", bytes("\"abc,def\r\nS3x"), {"abc,def", "S3x"}},
        {"Ctrl-Z ends the file", bytes("a,b\r\n\x1a\"c\"\r\n"), {"a", "b"}},
        {"Latin-1", bytes("\"M\xfcller\""), {QString::fromLatin1("M\xfcller")}},
        {"nothing", bytes(""), {}},
        // A record reads no further than position 46: the rest of a longer field is skipped.
        {"a long field", QByteArray(46, 'x') + QByteArray(100000, 'y') + ",z",
         {QString(46, u'x'), "z"}},
        {"a long quoted field", "\"" + QByteArray(100000, 'q') + "\"junk\r\n\"z\"",
         {QString(46, u'q'), "z"}},
        {"long blanks before a quote", QByteArray(100, ' ') + "\"x\"", {"x"}},
        {"long blanks without a quote", QByteArray(100, ' ') + ",y", {QString(46, u' '), "y"}},
    };
    // Each case is checked on its own, and a failing case is named by what.
    for (const Case& c : cases) EXPECT_EQ(readDosFields(c.have), c.want) << c.what;
}

// The record layout as these checks show it: characters 0–4 are skipped, 5–6 are fileFirst, 7–8
// fileSecond, 9–11 the extension, 12–31 the 20-character name, 32–38 the longitude and 39–45 the
// latitude. That makes 46 characters, the same limit readDosFields applies.
TEST(DosRecords, FlyerAndBirdPositions) {
    const DosFlyerRecord full = flyerRecordOf("S3xyz0107003SMITH, JOHN         12345677654321");
    EXPECT_EQ(full.fileFirst, "01");
    EXPECT_EQ(full.fileSecond, "07");
    EXPECT_EQ(full.fileExtension, "003");
    EXPECT_EQ(full.name, "SMITH, JOHN         ");
    EXPECT_EQ(full.longitude, "1234567");
    EXPECT_EQ(full.latitude, "7654321");
    // The bird file name is Z, then fileFirst and fileSecond, a dot, and the extension.
    EXPECT_EQ(birdFileName(full), "Z0107.003");

    // A record that ends early leaves the later fields empty, and the name keeps only the
    // characters that are there.
    const DosFlyerRecord shortOne = flyerRecordOf("S3   0108004DE VRIES");
    EXPECT_EQ(shortOne.name, "DE VRIES");
    EXPECT_EQ(shortOne.longitude, "");
    EXPECT_EQ(shortOne.latitude, "");
    // With fileSecond and the extension both empty, the name comes out as just "Z01.".
    EXPECT_EQ(birdFileName(flyerRecordOf("S3   01")), "Z01.");

    // Bird layout: NatOrg 0–1, HatchYr 2–3, clubletters 4–7, bnumber 8–13, sex 14, elecnumber
    // 15–24, type 25. The band key upper-cases NatOrg, HatchYr, clubletters and bnumber, joined in
    // that order.
    const DosBirdRecord bird = birdRecordOf("au21abcd000123c00123456781");
    EXPECT_EQ(bird.NatOrg, "au");
    EXPECT_EQ(bird.HatchYr, "21");
    EXPECT_EQ(bird.clubletters, "abcd");
    EXPECT_EQ(bird.bnumber, "000123");
    EXPECT_EQ(bird.sex, "c");
    EXPECT_EQ(bird.elecnumber, "0012345678");
    EXPECT_EQ(bird.type, "1");
    EXPECT_EQ(dosBandKey(bird), "AU21ABCD000123");
    // The record stops inside clubletters, so the key is made of only the parts that are present.
    const DosBirdRecord shortBird = birdRecordOf("IF19AB");
    EXPECT_EQ(shortBird.clubletters, "AB");
    EXPECT_EQ(shortBird.bnumber, "");
    EXPECT_EQ(dosBandKey(shortBird), "IF19AB");
    // Capitals within Latin-1: a sharp s and a y with diaeresis have none there.
    EXPECT_EQ(dosBandKey(birdRecordOf(QString::fromLatin1("au21\xdf\xe9\xff" "a000123"))),
              QString::fromUtf16(u"AU21\u00df\u00c9\u00ffA000123"));
}

TEST(DosRecords, OnlyS3FieldsAreFlyersAndTheLimitsHold) {
    // A field counts as a flyer only if it starts with "S3" exactly: lower case, a leading blank
    // and an empty field are all left out.
    const std::vector<DosFlyerRecord> flyers =
        flyerRecordsOf({"S1 club", "S3   0101001ONE", "s3   0101002lower", "", " S3 blank first",
                        "S3   0101003TWO"})
            .flyers;
    ASSERT_EQ(flyers.size(), 2u);
    EXPECT_EQ(flyers[0].name, "ONE");
    EXPECT_EQ(flyers[1].name, "TWO");

    // From 1005 flyer fields, only the first 1000 are kept. leftOut counts the other 5, and
    // firstLeftOut names the first of them by its name field.
    QStringList many;
    for (int i = 0; i < 1005; ++i) many << QStringLiteral("S3   0101001F%1").arg(i);
    const DosFlyerList capped = flyerRecordsOf(many);
    ASSERT_EQ(capped.flyers.size(), 1000u);
    EXPECT_EQ(capped.flyers.back().name, "F999");
    EXPECT_EQ(capped.leftOut, 5);
    EXPECT_EQ(capped.firstLeftOut, "F1000");

    // Blank and all-space fields are skipped and never counted. Of the 505 birds, 500 are kept and
    // leftOut is 5, so the blanks placed after the limit do not add to it.
    QStringList birds{"", "   "};
    for (int i = 0; i < 505; ++i) birds << QStringLiteral("AU21ABCD%1").arg(i, 6, 10, QChar(u'0'));
    birds << "" << "  ";
    const DosBirdList read = birdRecordsOf(birds);
    ASSERT_EQ(read.birds.size(), 500u);  // the blank fields are no birds
    EXPECT_EQ(read.birds.front().bnumber, "000000");
    EXPECT_EQ(read.birds.back().bnumber, "000499");
    EXPECT_EQ(read.leftOut, 5);
}

TEST(DosClubFiles, PatternCaptionAndUnreadableFiles) {
    DosFixture club("club");
    // Club file names match in either case. The caption takes the concourse from characters 1–4 of
    // the file name and the combine from characters 5–6.
    EXPECT_EQ(clubFilesIn(club.path()), (QStringList{"S1234AB.DAT", "s9999zz.dat"}));
    EXPECT_EQ(clubFilesIn(DosFixture("empty").path()), QStringList{});
    EXPECT_EQ(importCaption("S1234AB.DAT"), "Import Files from: Concourse 1234 Combine AB");
    EXPECT_EQ(concourseOfClubFile("s9999zz.dat"), "9999");
    EXPECT_EQ(combineOfClubFile("s9999zz.dat"), "zz");

    const ClubFile read = readClubFile(club.file("S1234AB.DAT"));
    EXPECT_EQ(read.error, "");
    QStringList names;
    for (const DosFlyerRecord& f : read.flyers) names << f.name;
    EXPECT_EQ(names, (QStringList{"SMITH, JOHN         ", "DE VRIES", "o'brien pat         ",
                                  "NO BIRDS            ", "EXISTING FLYER      ",
                                  "DUPLICATE BANDS     ", QString(20, u' ')}));

    // A club file that does not exist gives the message asking the user to change the Concourse
    // and Combine descriptions.
    EXPECT_EQ(readClubFile(club.file("S0000XX.DAT")).error,
              "Error retrieving data.  No import files found.\r\n"
              "Please go to the Options menu and change\r\n"
              "the Concourse and Combine descriptions.");
    // A folder with a club file's name exists but can't be read as a file, which gives the other
    // error.
    QDir(club.path()).mkdir("S7777QQ.DAT");
    EXPECT_TRUE(readClubFile(club.file("S7777QQ.DAT"))
                    .error.startsWith("Error retrieving import data. "));
}

// Records what the progress window would show.
struct RecordedProgress final : Progress {
    QStringList counts;
    QString caption, data;
    bool shown = false, hidden = false;
    void show() override { shown = true; }
    void setDataText(const QString& t) override { data = t; }
    void setCountText(const QString& t) override { counts << t; }
    void repaint() override {}
    void hide() override { hidden = true; }
    void setCaption(const QString& t) override { caption = t; }
    // ofTotal is declared below this function, which is allowed because a member function body
    // sees every member of its class.
    void setProgress(int done, int total) override { ofTotal << QStringLiteral("%1 of %2").arg(done).arg(total); }
    QStringList ofTotal;
};

// Clubs 7 and 12 are present, along with one flyer in club 7 who has one bird. The records come
// from S1234AB.DAT, and each job imports them into club 12.
struct DosImport : WindowTest {
    DosFixture club{"club"};
    std::vector<DosFlyerRecord> records;
    RecordedProgress progress;

    void SetUp() override {
        WindowTest::SetUp();
        openSlot(ClubsSlot);
        openSlot(FlyersSlot);
        openSlot(BirdsSlot);
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 7}, {"ClubName", "Hawks"}}));
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 12}, {"ClubName", "Doves"}}));
        const qint64 existing = addFlyer("Existing Flyer", 7);
        // The expected rows assume this flyer has FlyerID 1, so the imported flyers take IDs from
        // 2 on.
        ASSERT_EQ(existing, 1);
        addBird(existing, "us19prex000001");
        const ClubFile file = readClubFile(club.file("S1234AB.DAT"));
        ASSERT_EQ(file.error, "");
        records = file.flyers;
    }
    // With no list of chosen indices, every record is imported. An empty list imports none.
    DosImportJob job(std::optional<std::vector<int>> chosen = std::nullopt) {
        DosImportJob j;
        j.folder = club.path();
        j.flyers = records;
        j.chosen = std::move(chosen);
        j.clubId = 12;
        return j;
    }
    // Prompts build up across runs until takePrompts collects them.
    DosImportResult run(const DosImportJob& j) { return importDosFlyers(*db, j, prompts, progress); }
};

TEST_F(DosImport, EveryFlyerWithHisBirdsStoredAsTheRecordsSay) {
    const DosImportResult result = run(job());
    EXPECT_EQ(stored("flyerlist", kFlyerRowColumns), kImportedFlyers);
    EXPECT_EQ(stored("birds", kBirdRowColumns), kImportedBirds);
    EXPECT_EQ(takePrompts(), kImportMessages);
    // Seven records give four new flyers. The nine birds are every row of kImportedBirds except
    // the existing flyer's one bird.
    EXPECT_EQ(result.flyers, 4);
    EXPECT_EQ(result.birds, 9);
    EXPECT_EQ(result.failedFlyers, 2);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(importSummary(result), "4 flyer(s) and 9 bird(s) imported.");

    EXPECT_EQ(progress.caption, "Import Files");
    EXPECT_EQ(progress.data, "  Importing Files :");
    // The count advances for every record handled, including the ones not stored. ofTotal starts
    // at "0 of 7" before the first record.
    EXPECT_EQ(progress.counts.first(), "1 Files Transferred");
    EXPECT_EQ(progress.counts.last(), "7 Files Transferred");
    EXPECT_EQ(progress.ofTotal, (QStringList{"0 of 7", "1 of 7", "2 of 7", "3 of 7", "4 of 7",
                                             "5 of 7", "6 of 7", "7 of 7"}));
    EXPECT_TRUE(progress.shown && progress.hidden);

    // Again: everyone with a name and a bird file is in now, the apostrophe's owner too.
    const DosImportResult again = run(job());
    EXPECT_EQ(again.flyers, 0);
    EXPECT_EQ(again.birds, 0);
    EXPECT_EQ(stored("flyerlist", kFlyerRowColumns), kImportedFlyers);
    EXPECT_EQ(stored("birds", kBirdRowColumns), kImportedBirds);
    EXPECT_EQ(takePrompts(), (QStringList{kImportMessages.first(), kImportMessages.last()}));
}

TEST_F(DosImport, OnlyTheChosenFlyersAndTheCountOfThoseHandled) {
    // DE VRIES and DUPLICATE BANDS: SMITH stays out, so his band is free for the other.
    const DosImportResult result = run(job(std::vector<int>{5, 1}));
    EXPECT_EQ(stored("flyerlist", kFlyerRowColumns),
              (QStringList{kImportedFlyers[0], "2|12|DE VRIES|Empty|Empty|Empty|Empty||",
                           "3|12|DUPLICATE BANDS     |Empty|Empty|Empty|Empty|5555555|6666666"}));
    EXPECT_EQ(stored("birds", kBirdRowColumns),
              (QStringList{kImportedBirds[0], "2|NP|18|QRST|000042|C|0000000042|NONE|2",
                           "3|AU|21|ABCD|000123|C|0012345678|NONE|1",
                           "3|US|19|PREX|000002|H|0000000002|NONE|1",
                           "3|US|19|PREX|000003|C|0000000003|NONE|1"}));
    EXPECT_EQ(takePrompts(), (QStringList{kImportMessages[2], kImportMessages[3]}));
    EXPECT_EQ(progress.counts, (QStringList{"1 Files Transferred", "2 Files Transferred"}));
    // The total is the number of chosen records, not the seven in the file.
    EXPECT_EQ(progress.ofTotal, (QStringList{"0 of 2", "1 of 2", "2 of 2"}));  // of the chosen
    EXPECT_EQ(result.flyers, 2);
    EXPECT_EQ(result.birds, 4);

    // An empty list differs from no list at all: nothing is done, the progress window is never
    // shown and there are no prompts.
    RecordedProgress untouched;
    const DosImportResult none = importDosFlyers(*db, job(std::vector<int>{}), prompts, untouched);
    EXPECT_EQ(none.flyers, 0);
    EXPECT_FALSE(untouched.shown);
    EXPECT_EQ(takePrompts(), QStringList{});
}

TEST_F(DosImport, BackupIsMadeOnceBeforeAnythingIsWrittenAndCanStopTheImport) {
    DosImportJob j = job();
    int calls = 0;
    QStringList flyersAtBackup;
    // The hook records the flyers present when it is called, to show that nothing was written
    // before it ran. Returning false refuses the import.
    j.backupBeforeImport = [&] {
        ++calls;
        flyersAtBackup = stored("flyerlist", {"Name"});
        return false;
    };
    const DosImportResult refused = run(j);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(flyersAtBackup, QStringList{"Existing Flyer"});
    EXPECT_TRUE(refused.stopped);
    // A refused backup stops the import without counting as a failure.
    EXPECT_FALSE(refused.failure);
    EXPECT_EQ(stored("flyerlist", {"Name"}), QStringList{"Existing Flyer"});
    EXPECT_FALSE(progress.shown);
    EXPECT_EQ(takePrompts(), QStringList{});

    j.backupBeforeImport = [&] {
        ++calls;
        return true;
    };
    // Returning true lets the import go ahead. The hook is called once per run.
    EXPECT_EQ(run(j).flyers, 4);
    EXPECT_EQ(calls, 2);
    takePrompts();
}

// A failure of the engine in the middle of a flyer's birds (a trigger stands for a full disk):
// the database is as it was before that flyer, and the import stops there.
TEST_F(DosImport, FailureAmongAFlyersBirdsLeavesTheDatabaseAsBeforeThatFlyer) {
    // flyersBefore and birdsBefore count the expected rows left in place, the existing flyer and
    // his bird included. messages are the prompts that still appear.
    struct Case {
        const char* what;
        const char* when;  // the bird whose insert fails
        int flyersBefore, birdsBefore;
        QStringList messages;
    } cases[] = {
        {"third of the first flyer's four birds", "NEW.bnumber = '000125'", 1, 1, {}},
        {"after two of the last flyer's duplicates",
         "NEW.NatOrg = 'US' AND NEW.bnumber = '000003'", 4, 8, {kImportMessages[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The trigger is made through a separate connection. It is dropped first so that each case
        // replaces the previous one.
        ASSERT_EQ(runSql(db->DatabasePath,
                         {"DROP TRIGGER IF EXISTS full_disk",
                          QStringLiteral("CREATE TRIGGER full_disk BEFORE INSERT ON birds WHEN %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                              .arg(c.when)}),
                  "");
        const DosImportResult result = run(job());
        EXPECT_EQ(stored("flyerlist", kFlyerRowColumns), kImportedFlyers.mid(0, c.flyersBefore));
        EXPECT_EQ(stored("birds", kBirdRowColumns), kImportedBirds.mid(0, c.birdsBefore));
        EXPECT_EQ(takePrompts(), c.messages);
        EXPECT_TRUE(result.stopped);
        EXPECT_TRUE(result.failure.description.contains("database or disk is full"))
            << result.failure.description.toStdString();
        // result.flyers counts only new flyers, which leaves out the fixture's flyer: flyersBefore
        // 4 means 3 were imported.
        EXPECT_EQ(result.flyers, c.flyersBefore - 1);
        EXPECT_TRUE(progress.hidden);
        // The next run finds the database usable and takes the flyers that are missing.
        ASSERT_EQ(runSql(db->DatabasePath, {"DROP TRIGGER full_disk"}), "");
        run(job());
        EXPECT_EQ(stored("flyerlist", kFlyerRowColumns), kImportedFlyers);
        takePrompts();
        // The next case starts from the fixture state: rows above ID 1 are deleted and the SQLite
        // AUTOINCREMENT counter is reset, so new flyers again start at FlyerID 2.
        ASSERT_EQ(runSql(db->DatabasePath,
                         {"DELETE FROM birds WHERE BirdFlyerID > 1", "DELETE FROM flyerlist "
                                                                     "WHERE FlyerID > 1",
                          "UPDATE sqlite_sequence SET seq = 1 WHERE name = 'flyerlist'"}),
                  "");
    }
}

TEST_F(DosImport, MarksCountTheRowsOfTheNameInAnyCaseWithoutTrailingBlanks) {
    addFlyer("de vries");
    addFlyer("SMITH, JOHN");
    addFlyer("smith, john");
    std::vector<FlyerMark> marks;
    ASSERT_FALSE(markFlyers(*db, records, marks));
    // SMITH matches two stored rows when case is ignored, so he is Ambiguous. DE VRIES matches one
    // row ("de vries"), and EXISTING FLYER matches "Existing Flyer" once trailing blanks are
    // dropped, so both are Imported.
    EXPECT_EQ(marks, (std::vector<FlyerMark>{FlyerMark::Ambiguous, FlyerMark::Imported,
                                             FlyerMark::New, FlyerMark::New, FlyerMark::Imported,
                                             FlyerMark::New, FlyerMark::New}));
    // The mark follows the name exactly as read, trailing blanks included: [X] for Imported and
    // three blanks for New.
    EXPECT_EQ(flyerImportLine(records[1], marks[1]), "DE VRIES[X]");
    EXPECT_EQ(flyerImportLine(records[2], marks[2]), "o'brien pat         [   ]");
}

}  // namespace
}  // namespace tarvel::test
