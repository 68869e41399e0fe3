// "Save Race Data for WinSpeed" from end to end on the in-process clock
// simulator: the module's blocks in, the weekly ".D00" file out, compared byte
// for byte with files written by hand from the record layouts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Protocol.h"
#include "WinSpeedTestSupport.h"

namespace tarvel::test {
namespace {

// The confirmation a completed save shows.
const QString kCopied = QStringLiteral("Race data copied to file OK.");
// The closing words of every refusal, also used with endsWith on longer texts.
const QString kNotSaved = QStringLiteral("Race data not saved.");

// Builds the expected not-found warning: the description first, then club 012 flyer 045's line and
// the colour warning. Tests that expect another flyer edit the returned text.
QString notFound(const QString& description) {
    return description +
           "\r\nClub #: 012 Flyer #: 045 MULLER J             - Not found! \r\n\r\n"
           "The DataBase on this computer might not contain\r\ncorrect color information.\r\n\r\n"
           "Color from this race file should not be transferred to WinSpeed.";
}

// Creates the parent folders first, so a test can seed the week file before the race folder
// exists. On a failed open, ASSERT_TRUE ends only this helper, and nothing is written.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The baseline run: the offered date and file are accepted, and every prompt, file and wire count
// is checked against the normal scenario.
TEST(WinSpeed, NormalRace) {
    WinSpeedRig r(scenario("normal"));
    r.acceptDefaults();
    // run() returns the path it wrote to on success, and std::nullopt on each refusal in the tests
    // below.
    EXPECT_EQ(r.run(), r.weekFile());
    EXPECT_EQ(readFile(r.weekFile()), readFile(dataPath("normal.D00")));
    EXPECT_EQ(r.messages(), QStringList{kCopied});
    // The liberation date offered is the first race's date; the file is the week's.
    EXPECT_EQ(r.prompts.inputDefaults, QStringList{"06/14"});
    EXPECT_EQ(r.prompts.saveOffers, QStringList{r.weekFile()});
    EXPECT_EQ(r.prompts.saveFilters, QStringList{"WinSpeed Data Files (*.D00)"});
    // The week's file collects the saves: choosing it is no question of replacing it.
    EXPECT_EQ(r.prompts.script.saveModes(), std::vector<IfFileExists>{IfFileExists::AddTo});
    // Only the week file is in the folder afterwards, so a plain save renames nothing aside.
    EXPECT_EQ(filesIn(r.raceFolder()), QStringList{"W0000024.D00"});
    EXPECT_EQ(r.received("module \"X\""), 2);  // the owner read and its closing "X"
    // The command must close the simulated port before it returns.
    EXPECT_FALSE(r.port.isOpen());
    // Nothing may collect in the script's unexpected() list during the run.
    EXPECT_TRUE(r.prompts.script.unexpected().isEmpty());
}

// Only the module version differs from NormalRace, so any difference between normal.D00 and
// normal-337.D00 comes from that version.
TEST(WinSpeed, ColoursAreAbbreviationsAbove337AndStoredValuesUpTo337) {
    sim::Scenario s = scenario("normal");
    s.identity.moduleVersion = "0337";
    WinSpeedRig r(s);
    r.acceptDefaults();
    ASSERT_TRUE(r.run());
    EXPECT_EQ(readFile(r.weekFile()), readFile(dataPath("normal-337.D00")));
}

// The same notice is expected twice: answered Yes the save goes on, answered No the run stops
// before asking for the date.
TEST(WinSpeed, TwoRacesOneWithoutStrikeOutAskFirst) {
    const QString notice =
        "No 'Strike Out' for Race #02 - CALAIS  \r\n\r\nThere are 2 races in this clock\r\n\r\n"
        "There is 1 race WinSpeed might not read\r\n\r\nDo you wish to save the clock data?";
    {
        WinSpeedRig r(scenario("tworaces"));
        r.prompts.script.queueAnswer(PromptAnswer::Yes);
        r.acceptDefaults();
        EXPECT_EQ(r.run(), r.weekFile());
        EXPECT_EQ(readFile(r.weekFile()), readFile(dataPath("tworaces.D00")));
        EXPECT_EQ(r.messages(), (QStringList{notice, kCopied}));
        const Prompt& q = r.prompts.asked.front();
        // The title is compared verbatim, with its trailing spaces.
        EXPECT_EQ(q.title, "WinSpeed Notice for MULLER J            ");
        EXPECT_EQ(q.buttons, PromptButtons::YesNo);
        EXPECT_EQ(q.icon, PromptIcon::Warning);
        EXPECT_EQ(r.received("module \"X\""), 2);  // the owner is read once per command
    }
    {
        WinSpeedRig r(scenario("tworaces"));
        r.prompts.script.queueAnswer(PromptAnswer::No);
        // Answered No, run() returns nullopt, and the checks below show that no date, no dialog
        // and no race folder followed.
        EXPECT_EQ(r.run(), std::nullopt);
        EXPECT_EQ(r.messages(), QStringList{notice});
        EXPECT_TRUE(r.prompts.inputDefaults.isEmpty());
        EXPECT_TRUE(r.prompts.saveOffers.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(r.raceFolder()));
        EXPECT_FALSE(r.port.isOpen());
    }
}

TEST(WinSpeed, A72CharacterHeaderAnd25And26CharacterClockings) {
    WinSpeedRig r(scenario("short"));
    r.acceptDefaults();
    ASSERT_TRUE(r.run());
    EXPECT_EQ(readFile(r.weekFile()), readFile(dataPath("short.D00")));
}

// Two ways of having no race to save: a clock with training only, and a normal clock whose race is
// edited away. Each fails with its own message and never opens a save dialog.
TEST(WinSpeed, TrainingOnlyOrNoCompatibleRaceSavesNothing) {
    {
        WinSpeedRig r(scenario("training"));
        EXPECT_EQ(r.run(), std::nullopt);
        EXPECT_EQ(r.messages(), QStringList{noRacesMessage(RaceMenuCaptions{})});
        EXPECT_TRUE(r.prompts.saveOffers.isEmpty());
    }
    {
        sim::Scenario s = scenario("normal");
        s.arrivalBlocks[1].replace(55, 2, "00");  // race number 0, struck out
        WinSpeedRig r(s);
        EXPECT_EQ(r.run(), std::nullopt);
        // The struck-out race 0 leaves the module with races, but none that pass, hence a
        // different message from the training case.
        EXPECT_EQ(r.messages(), QStringList{noCompatibleRacesMessage(RaceMenuCaptions{})});
        EXPECT_TRUE(r.prompts.saveOffers.isEmpty());
    }
}

// The tworaces run with its notice answered Yes. The flyer's not-found warning appears once, at
// m[1], although both races belong to that flyer.
TEST(WinSpeed, FlyerNotInTheDatabaseIsToldOnceAndColoursAreUnknown) {
    // The database holds club 1 flyer 245, whose digits run together as club 12 flyer 45's do.
    WinSpeedRig r(scenario("tworaces"), RaceDatabase::NoFlyer);
    r.prompts.script.queueAnswer(PromptAnswer::Yes);
    r.acceptDefaults();
    // ASSERT_TRUE only checks that run() returned a path; the bytes are compared next.
    ASSERT_TRUE(r.run());
    EXPECT_EQ(readFile(r.weekFile()), readFile(dataPath("tworaces-noflyer.D00")));
    const QStringList m = r.messages();
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[1], notFound("No current record."));
    EXPECT_EQ(m[2], kCopied);
}

// Once race 2 belongs to flyer 46, each flyer number gets its own warning, and the file carries
// the unknown colour and flyer 46's record.
TEST(WinSpeed, NotFoundIsToldOncePerFlyerNumber) {
    sim::Scenario s = scenario("tworaces");
    s.arrivalBlocks[4].replace(8, 3, "046");  // race 2 belongs to flyer 46
    WinSpeedRig r(s, RaceDatabase::NoFlyer);
    r.prompts.script.queueAnswer(PromptAnswer::Yes);
    r.acceptDefaults();
    ASSERT_TRUE(r.run());
    QString second = notFound("No current record.");
    second.replace("Flyer #: 045", "Flyer #: 046");
    // mid(1) drops the strike-out notice that the Yes answer dealt with.
    EXPECT_EQ(r.messages().mid(1), (QStringList{notFound("No current record."), second, kCopied}));
    const QList<QByteArray> lines = readFile(r.weekFile()).split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[3].endsWith("UNKN\r")) << lines[3].constData();
    EXPECT_TRUE(lines[4].startsWith("1012046000MULLER J")) << lines[4].constData();
}

// With the bird missing from the database, one not-found warning appears, and the result must
// match normal-nobird.D00.
TEST(WinSpeed, BirdNotInTheDatabaseEndsTheColourLookUps) {
    WinSpeedRig r(scenario("normal"), RaceDatabase::NoBird);
    r.acceptDefaults();
    ASSERT_TRUE(r.run());
    EXPECT_EQ(readFile(r.weekFile()), readFile(dataPath("normal-nobird.D00")));
    EXPECT_EQ(r.messages(), (QStringList{notFound("No current record."), kCopied}));
}

// Removing the database file turns the colour look-ups into one combined warning, while the file
// is still written with every colour unknown.
TEST(WinSpeed, WithoutTheDatabaseTheRaceDataAreStillSaved) {
    WinSpeedRig r(scenario("normal"));
    ASSERT_TRUE(QFile::remove(DatabasePathFor(r.dir.path())));
    r.acceptDefaults();
    ASSERT_TRUE(r.run());
    const QStringList m = r.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].startsWith("Could not find file")) << m[0].toStdString();
    // The warning ends with the not-found text built from an empty description.
    EXPECT_TRUE(m[0].endsWith(notFound(QString()))) << m[0].toStdString();
    const QList<QByteArray> lines = readFile(r.weekFile()).split('\n');
    ASSERT_EQ(lines.size(), 7);  // six lines and the empty rest after the last line end
    for (int i : {3, 4, 5}) EXPECT_TRUE(lines[i].endsWith("UNKN\r")) << lines[i].constData();
}

// The week file already holds normal.D00, and the short scenario's save must follow it unchanged,
// with only the copied message.
TEST(WinSpeed, ASecondSaveOfTheWeekIsAppended) {
    WinSpeedRig r(scenario("short"));
    const QByteArray first = readFile(dataPath("normal.D00"));
    writeFile(r.weekFile(), first);
    r.acceptDefaults();
    ASSERT_TRUE(r.run());
    EXPECT_EQ(readFile(r.weekFile()), first + readFile(dataPath("short.D00")));
    EXPECT_EQ(r.messages(), (QStringList{kCopied}));
}

// Saved twice, a race would count every bird twice: a save whose races stand in the
// file line for line is asked about, and No, the default, writes nothing.
TEST(WinSpeed, TheSameRaceSavedAgainIsAskedAbout) {
    // One expected save, reused for every case below.
    const QByteArray normal = readFile(dataPath("normal.D00"));
    const QByteArray races = normal.mid(normal.indexOf('\n') + 1);  // without its "0" line
    QByteArray recoloured = normal;
    // Changing one arrival's colour field makes the lines differ from the fresh save, so the race
    // no longer counts as already saved.
    recoloured.replace("BKC\r\n", "BLK\r\n");
    const struct {
        const char* name;
        QByteArray before;
        bool asks;
    } cases[] = {
        {"saved before", normal, true},
        {"saved before under another date", "0130625\r\n" + races, true},
        {"saved before another save", normal + readFile(dataPath("short.D00")), true},
        {"another race only", readFile(dataPath("short.D00")), false},
        {"an arrival changed since", recoloured, false},
    };
    // Each case runs with both answers. Where nothing is asked, no answer is queued, and both
    // passes expect the same append.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
            WinSpeedRig r(scenario("normal"));
            writeFile(r.weekFile(), c.before);
            if (c.asks) r.prompts.script.queueAnswer(answer);
            r.acceptDefaults();
            const std::optional<QString> saved = r.run();
            // Worked case "saved before" with No: asks is true and the answer is No, so writes is
            // false, the file stays c.before and run() returns nullopt.
            const bool writes = !c.asks || answer == PromptAnswer::Yes;
            EXPECT_EQ(readFile(r.weekFile()), writes ? c.before + normal : c.before);
            EXPECT_EQ(saved, writes ? std::optional(r.weekFile()) : std::nullopt);
            QStringList want;
            if (c.asks)
                want << "This race is already saved in " + QDir::toNativeSeparators(r.weekFile()) +
                            ". Save it again?";
            if (writes) want << kCopied;
            EXPECT_EQ(r.messages(), want);
            if (c.asks) {
                // asked[0] is the already-saved question, since it comes before the copied
                // message.
                EXPECT_EQ(r.prompts.asked[0].buttons, PromptButtons::YesNo);
                EXPECT_EQ(r.prompts.asked[0].defaultAnswer, PromptAnswer::No);
            }
            EXPECT_TRUE(r.prompts.script.unexpected().isEmpty());
        }
    }
}

// The week file starts with a header dated 06/01/24, as the question shows. Yes keeps it as the
// .O24 file beside the new save, and No overwrites it with the new save alone.
TEST(WinSpeed, AFileOfAnOldWeekIsKeptUnderItsYearOrReplaced) {
    const QByteArray old = "0010624\r\n1012045000OLD SAVE\r\n";
    const QString question = "Do you wish to save\r\nthe race data from\r\n06/01/24?";
    {
        WinSpeedRig r(scenario("normal"));
        writeFile(r.weekFile(), old);
        r.prompts.script.queueAnswer(PromptAnswer::Yes);
        r.acceptDefaults();
        ASSERT_TRUE(r.run());
        // The kept file has the week file's name, with an extension built from the old save's
        // year.
        const QString kept = r.raceFolder() + "W0000024.O24";
        EXPECT_EQ(readFile(kept), old);
        EXPECT_EQ(readFile(r.weekFile()), readFile(dataPath("normal.D00")));
        EXPECT_EQ(r.messages(),
                  (QStringList{question,
                               "Race data from 06/01/24\r\n               saved in\r\n" +
                                   QDir::toNativeSeparators(kept),
                               kCopied}));
        // The question and the notice of where the old data went share one title but use different
        // icons.
        for (int i : {0, 1}) EXPECT_EQ(r.prompts.asked[i].title, "Old race data");
        EXPECT_EQ(r.prompts.asked[0].buttons, PromptButtons::YesNo);
        EXPECT_EQ(r.prompts.asked[0].icon, PromptIcon::Question);
        EXPECT_EQ(r.prompts.asked[1].icon, PromptIcon::Warning);
    }
    {
        WinSpeedRig r(scenario("normal"));
        writeFile(r.weekFile(), old);
        r.prompts.script.queueAnswer(PromptAnswer::No);
        r.acceptDefaults();
        ASSERT_TRUE(r.run());
        EXPECT_EQ(readFile(r.weekFile()), readFile(dataPath("normal.D00")));
        // Answered No, nothing is kept aside: the old content is simply gone.
        EXPECT_EQ(filesIn(r.raceFolder()), QStringList{"W0000024.D00"});
        EXPECT_EQ(r.messages(), (QStringList{question, kCopied}));
    }
}

TEST(WinSpeed, OldMeansMoreThan350DaysBeforeTheLiberationDate) {
    // The liberation date is 06/14/25: 06/29/24 is 350 days before it, 06/28/24 351.
    const struct {
        QByteArray first;
        bool asks;
    } cases[] = {{"0290624", false}, {"0280624", true}};
    // 0290624 is not old, so nothing is asked and the save is appended after it. 0280624 is old,
    // and answered No, the file holds the new save alone.
    for (const auto& c : cases) {
        WinSpeedRig r(scenario("normal"));
        writeFile(r.weekFile(), c.first + "\r\n");
        if (c.asks) r.prompts.script.queueAnswer(PromptAnswer::No);
        r.acceptDefaults();
        ASSERT_TRUE(r.run());
        // One message for the copy, plus the old-data question when it is asked.
        EXPECT_EQ(r.messages().size(), c.asks ? 2 : 1) << c.first.constData();
        const QByteArray normal = readFile(dataPath("normal.D00"));
        EXPECT_EQ(readFile(r.weekFile()), c.asks ? normal : c.first + "\r\n" + normal);
    }
}

// A .O24 file already exists, so keeping the old week file would need a rename onto it. The run
// refuses instead and leaves both files byte for byte.
TEST(WinSpeed, AnOldFileIsNeverRenamedOntoAnother) {
    WinSpeedRig r(scenario("normal"));
    const QByteArray old = "0010624\r\n", older = "0010623\r\n";
    writeFile(r.weekFile(), old);
    writeFile(r.raceFolder() + "W0000024.O24", older);
    r.prompts.script.queueAnswer(PromptAnswer::Yes);
    r.acceptDefaults();
    EXPECT_EQ(r.run(), std::nullopt);
    EXPECT_EQ(readFile(r.weekFile()), old);
    EXPECT_EQ(readFile(r.raceFolder() + "W0000024.O24"), older);
    ASSERT_EQ(r.messages().size(), 2);
    EXPECT_TRUE(r.messages()[1].endsWith(kNotSaved));
}

TEST(WinSpeed, AFileThatIsNoRaceDataIsRefusedAndLeftAsItWas) {
    // Three week files that fail as race data: a race line with no "0" header, a malformed header,
    // and raw bytes.
    for (const QByteArray& contents :
         {QByteArray("1012045003MULLER J\r\n"), QByteArray("0xx\r\n"), QByteArray("\x01\x02")}) {
        WinSpeedRig r(scenario("normal"));
        writeFile(r.weekFile(), contents);
        r.acceptDefaults();
        // The refusal comes even though a date and a file were queued, and the file is left
        // untouched.
        EXPECT_EQ(r.run(), std::nullopt);
        EXPECT_EQ(readFile(r.weekFile()), contents);
        EXPECT_EQ(r.messages(), QStringList{"Error opening file\r\nRace data not saved"});
    }
}

TEST(WinSpeed, ACancelledDialogOrAFailedWriteSavesNothingAndSaysSo) {
    {
        WinSpeedRig r(scenario("normal"));
        // Only the date is answered; the save dialog is then cancelled.
        r.prompts.script.queueInput("06/14");
        r.prompts.script.queueSaveFile(std::nullopt);
        EXPECT_EQ(r.run(), std::nullopt);
        EXPECT_EQ(r.messages(), QStringList{kNotSaved});
        // No race file is left behind after a cancel.
        EXPECT_TRUE(filesIn(r.raceFolder()).isEmpty());
    }
    {
        WinSpeedRig r(scenario("normal"));
        r.prompts.script.queueInput("06/14");
        // The folder in this path does not exist, so writing fails.
        const QString nowhere = r.dir.filePath("no such folder/W0000024.D00");
        r.prompts.script.queueSaveFile(nowhere);
        EXPECT_EQ(r.run(), std::nullopt);
        ASSERT_EQ(r.messages().size(), 1);
        EXPECT_TRUE(r.messages()[0].startsWith("The file " + QDir::toNativeSeparators(nowhere) +
                                               " could not be written: "));
        EXPECT_TRUE(r.messages()[0].endsWith("\r\n" + kNotSaved));
        // A failed write leaves no partial file.
        EXPECT_FALSE(QFileInfo::exists(nowhere));
    }
}

TEST(WinSpeed, ADiskThatFillsUpLeavesTheOldFileAsItWas) {
    // An append, and a new file after the old one was renamed: both fail.
    const QByteArray recent = "0100625\r\n", old = "0010624\r\n";
    // keepOld false exercises a failed append. keepOld true answers Yes to the old-data question,
    // so the old file is set aside before the failing write.
    for (const bool keepOld : {false, true}) {
        SCOPED_TRACE(keepOld);
        WinSpeedRig r(scenario("normal"));
        const QByteArray before = keepOld ? old : recent;
        writeFile(r.weekFile(), before);
        if (keepOld) r.prompts.script.queueAnswer(PromptAnswer::Yes);
        r.acceptDefaults();
        std::optional<QString> path;
        {
            // `full` is alive only around run(), so the file checks after the block read the files
            // normally.
            FileSizeLimit full(64);  // a save is 314 bytes
            ASSERT_TRUE(full.set());
            path = r.run();
        }
        EXPECT_EQ(path, std::nullopt);
        const QString text = r.messages().last();
        EXPECT_TRUE(text.startsWith("The file " + QDir::toNativeSeparators(r.weekFile()) +
                                    " could not be written: "))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith("\r\n" + kNotSaved));
        // In both passes the week file holds its earlier bytes again, and no .O24 copy is left
        // beside it.
        EXPECT_EQ(readFile(r.weekFile()), before);
        EXPECT_EQ(filesIn(r.raceFolder()), QStringList{"W0000024.D00"});  // nothing beside it
    }
}

// ---- the readout's stops ----

TEST(WinSpeedReadout, NoClockOrNoModule) {
    {
        // A silent clock fails inside the link's own exchange, whose message is the only one.
        WinSpeedRig r(scenario("normal"));
        r.model.faults.silent = true;
        EXPECT_EQ(r.run(), std::nullopt);
        ASSERT_EQ(r.messages().size(), 1);  // the exchange's own
        EXPECT_TRUE(r.messages()[0].startsWith("No Tarvel detected."));
    }
    {
        WinSpeedRig r(scenario("normal"));
        // The clock answers its status requests, then drops before the module is read, so the
        // second message reports no module.
        r.model.faults.disconnectAfter = 4;  // after the status exchanges
        EXPECT_EQ(r.run(), std::nullopt);
        ASSERT_EQ(r.messages().size(), 2);
        EXPECT_EQ(r.messages()[1], "No RBM Inserted");
        EXPECT_TRUE(r.prompts.saveOffers.isEmpty());
    }
}

TEST(WinSpeedReadout, FewerThanTwoBlocks) {
    // mid(1, blocks) keeps zero or one of the blocks after the first, fewer than two in both
    // cases.
    for (int blocks : {0, 1}) {
        sim::Scenario s = scenario("normal");
        s.arrivalBlocks = s.arrivalBlocks.mid(1, blocks);
        WinSpeedRig r(s);
        EXPECT_EQ(r.run(), std::nullopt);
        // The message is compared verbatim, with its leading spaces.
        EXPECT_EQ(r.messages(), QStringList{"    No arrival data in RBM"}) << blocks;
    }
}

TEST(WinSpeedReadout, AStreamWithAGapIsNotSaved) {
    const QString incomplete =
        "The race data could not be read completely from the memory module.\r\n" + kNotSaved;
    // A block that fails its check, and a clock that refuses every request.
    for (const bool nak : {false, true}) {
        WinSpeedRig r(scenario("normal"));
        int acks = 0;
        // The hook sees every log line. On the third received ACK it turns on a fault, so the
        // stream breaks partway through.
        r.onLog = [&](const QString& line) {
            // nak true makes the clock refuse every later request, and nak false makes the next
            // block fail its check. Both must give the same message.
            if (line == "RX ACK" && ++acks == 3) (nak ? r.model.faults.nakAlways : r.model.faults.badCheck) = true;
        };
        EXPECT_EQ(r.run(), std::nullopt);
        EXPECT_EQ(r.messages(), QStringList{incomplete}) << nak;
        EXPECT_TRUE(r.prompts.saveOffers.isEmpty());
        EXPECT_FALSE(r.port.isOpen());
    }
}

TEST(WinSpeedReadout, MoreThanOneReadoutTakesStopsWithoutAFile) {
    {
        // The loop appends copies of one block until the scenario holds more than kMaxRaceBlocks
        // blocks.
        sim::Scenario s = scenario("normal");
        while (s.arrivalBlocks.size() <= kMaxRaceBlocks) s.arrivalBlocks << "AU24ABCD001234110151206140";
        WinSpeedRig r(s);
        // The readout stops at the first block past the limit, so it counts exactly kMaxRaceBlocks
        // + 1 ACKs and offers no file.
        EXPECT_EQ(r.run(), std::nullopt);
        EXPECT_EQ(r.messages(),
                  QStringList{"The memory module holds more than 1010 blocks; one readout takes "
                              "at most 1010.\r\n" + kNotSaved});
        // No request after the one block too many.
        EXPECT_EQ(r.received("ACK"), kMaxRaceBlocks + 1);
    }
    {
        sim::Scenario s = scenario("normal");
        // Ten more copies of the second block push the race count past the ten one readout takes.
        for (int i = 0; i < 10; ++i) s.arrivalBlocks << s.arrivalBlocks[1];
        WinSpeedRig r(s);
        EXPECT_EQ(r.run(), std::nullopt);
        EXPECT_EQ(r.messages(),
                  QStringList{"The memory module holds more than 10 races; one readout takes at "
                              "most 10.\r\n" + kNotSaved});
    }
}

TEST(WinSpeedReadout, ReadsTheWholeModuleAfterAnAbandonedStream) {
    // Two direct reads leave the link part way into a stream, with ArrivalAckMode set. The command
    // must still read the module from the start and write the normal file.
    WinSpeedRig r(scenario("normal"));
    r.link.ReadArrivalBlock();  // "W": ACK
    r.link.ReadArrivalBlock();  // the first block, and no more
    ASSERT_TRUE(r.link.ArrivalAckMode);
    r.acceptDefaults();
    ASSERT_TRUE(r.run());
    EXPECT_EQ(readFile(r.weekFile()), readFile(dataPath("normal.D00")));
}

}  // namespace
}  // namespace tarvel::test
