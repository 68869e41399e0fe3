// The "TRV" race file: the memory module's blocks saved unchanged, through the
// real clock link, against the in-process simulator or a scripted port.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "ClockLink.h"
#include "ClockModel.h"
#include "ClockTestSupport.h"
#include "RaceTestSupport.h"
#include "SimulatedPort.h"
#include "TrvRaceFile.h"

namespace tarvel::test {
namespace {

// The replace question must match word for word, double blanks included.
const QString kQuestion = QStringLiteral("File already exists!  Do you want to replace it?");

// The real clock link over the simulated clock; the race folder is a
// temporary one, not yet made.
struct TrvRig {
    // The scenario is moved into the simulated clock that the port talks to.
    explicit TrvRig(sim::Scenario s) : model(std::move(s)) {}
    // The callback counts how often the clock status is shown during a save.
    QString save() {
        return SaveTrvRaceData(link, prompts, progress, folder, [this] { ++statusShown; });
    }
    // folder ends in '/', so a name is simply appended.
    QString file(const QString& name) const { return folder + name; }

    // Members are built in declaration order: folder needs dir, port needs model and clock, and
    // link needs port, prompts and clock, so this order must stay.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("TRV")) + QLatin1Char('/');
    ManualClock clock;
    sim::ClockModel model;
    sim::SimulatedPort port{model, clock};
    ScriptedPrompts prompts;
    ClockLink link{port, prompts, clock};
    RecordingProgress progress;
    int statusShown = 0;
};

// The file name is characters 1-8 of the first block, a dot, then characters 9-11, whatever kind
// of block comes first.
TEST(TrvRaceFile, EveryBlockIsWrittenUnchangedUnderTheNormalName) {
    struct Case {
        const char* scenario;
        const char* name;  // characters 1-8, ".", 9-11 of the first block
        const char* count;
    };
    const Case cases[] = {
        {"trv-race", "04120712.045", "4 Blocks Transferred"},
        // Training first, "Unknown" clockings, a 72-character header, race 0,
        // two- and nine-character blocks: all kept as the module sent them.
        {"trv-mixed", "AU24ABCD.001", "10 Blocks Transferred"},
    };
    // For each scenario the saved file must equal its golden file byte for byte and be the
    // folder's only file, with one message, one status display, the count text growing from the
    // first block to the total, the progress hidden and the port closed afterwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        TrvRig rig(raceScenario(raceData(QString::fromLatin1(c.scenario) + ".sim")));
        const QString path = rig.save();
        EXPECT_EQ(path, rig.file(c.name));
        EXPECT_EQ(readBytes(path), readBytes(raceData(QString::fromLatin1(c.scenario) + ".golden")));
        EXPECT_EQ(filesIn(rig.folder), QStringList{c.name});
        EXPECT_EQ(rig.prompts.texts(),
                  QStringList{"Race data file " + QString::fromLatin1(c.name) + " saved to " + rig.folder});
        EXPECT_EQ(rig.statusShown, 1);
        ASSERT_FALSE(rig.progress.counts.isEmpty());
        EXPECT_EQ(rig.progress.counts.first(), "1 Blocks Transferred");
        EXPECT_EQ(rig.progress.counts.last(), c.count);
        EXPECT_FALSE(rig.progress.shown);
        EXPECT_FALSE(rig.port.isOpen());
    }
}

// Yes overwrites the normal name; No keeps the old file and writes the alternative name; Cancel
// writes nothing and returns an empty path.
TEST(TrvRaceFile, AnExistingFileIsReplacedKeptOrJoinedByTheAlternativeName) {
    const QByteArray old = "old race file\r\n";
    const QByteArray golden = readBytes(raceData("trv-race.golden"));
    struct Case {
        PromptAnswer answer;
        QByteArray normalAfter;
        const char* alternativeAfter;  // null: no such file
        QString message;
        bool saved;
    };
    const Case cases[] = {
        {PromptAnswer::Yes, golden, nullptr, "Race data file 04120712.045 saved to ", true},
        // Clock set date (20-25), club (7-8), ".", flyer (9-11).
        {PromptAnswer::No, old, "06142512.045", "Race data file 06142512.045 saved to ", true},
        {PromptAnswer::Cancel, old, nullptr, "Race data not saved.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        TrvRig rig(raceScenario(raceData("trv-race.sim")));
        ASSERT_TRUE(QDir().mkpath(rig.folder));
        writeBytes(rig.file("04120712.045"), old);
        rig.prompts.queueAnswer(c.answer);

        const QString path = rig.save();

        // Each answer gives exactly two prompts: the replace question, then the closing message.
        ASSERT_EQ(rig.prompts.prompts().size(), 2u);
        const Prompt& q = rig.prompts.prompts()[0];
        EXPECT_EQ(q.text, kQuestion);
        EXPECT_EQ(q.title, "Save Race Data");
        EXPECT_EQ(q.buttons, PromptButtons::YesNoCancel);
        const QString message = rig.prompts.prompts()[1].text;
        EXPECT_EQ(message, c.saved ? c.message + rig.folder : c.message);
        EXPECT_EQ(readBytes(rig.file("04120712.045")), c.normalAfter);
        QStringList files{"04120712.045"};
        if (c.alternativeAfter) {
            EXPECT_EQ(readBytes(rig.file(c.alternativeAfter)), golden);
            files.append(c.alternativeAfter);
        }
        EXPECT_EQ(filesIn(rig.folder), files);
        EXPECT_EQ(path.isEmpty(), !c.saved);
    }
}

// The second save of the same module again meets the existing name, and No puts the new copy
// beside the edited first file.
TEST(TrvRaceFile, SavingTheSameModuleTwiceAndAnsweringNoKeepsTheFirstFile) {
    TrvRig rig(raceScenario(raceData("trv-race.sim")));
    ASSERT_FALSE(rig.save().isEmpty());
    writeBytes(rig.file("04120712.045"), "first save, since edited\r\n");
    rig.prompts.queueAnswer(PromptAnswer::No);
    EXPECT_EQ(rig.save(), rig.file("06142512.045"));
    EXPECT_EQ(readBytes(rig.file("04120712.045")), "first save, since edited\r\n");
    EXPECT_EQ(readBytes(rig.file("06142512.045")), readBytes(raceData("trv-race.golden")));
}

// A first block with no valid name is refused before any folder is made, and the message shows the
// placeholder name.
TEST(TrvRaceFile, ModuleWithoutAValidRaceNameIsRefused) {
    TrvRig rig(raceScenario(raceData("trv-invalid.sim")));
    EXPECT_EQ(rig.save(), "");
    EXPECT_EQ(rig.prompts.texts(), QStringList{"Invalid file name - " + rig.folder + "********.***"});
    EXPECT_FALSE(QDir(rig.folder).exists());
}

// Both names use the same positions for a race header and an arrival: the alternative is
// characters 20-25, then 7-8, a dot and 9-11, so the arrival's time end "12", month "06" and day
// "07" give "120607CD.001".
TEST(TrvRaceFile, NamesComeFromTheFirstBlock) {
    const QByteArray header =
        "041207120450012ABCD06142506300006152519051206142506451201 06/14 DOVER   00";
    EXPECT_EQ(trvFileName(header), "04120712.045");
    EXPECT_EQ(trvAlternativeName(header), "06142512.045");
    EXPECT_EQ(trvFileName("AU24ABCD001234110151206070"), "AU24ABCD.001");
    EXPECT_EQ(trvAlternativeName("AU24ABCD001234110151206070"), "120607CD.001");
}

// An empty module and a module with a single block both count as no race data, and no folder is
// made.
TEST(TrvRaceFile, TooLittleDataWritesNothing) {
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral(TARVEL_SCENARIO_DIR "/empty.sim"), {"    No race data in RBM"}},
        {raceData("trv-oneblock.sim"), {"    No race data in RBM"}},
    };
    for (const auto& [scenario, texts] : cases) {
        SCOPED_TRACE(scenario.toStdString());
        TrvRig rig(raceScenario(scenario));
        EXPECT_EQ(rig.save(), "");
        EXPECT_EQ(rig.prompts.texts(), texts);
        EXPECT_FALSE(QDir(rig.folder).exists());
        EXPECT_FALSE(rig.progress.shown);
    }
}

// Reading the status and three blocks by hand leaves the link in arrival-ack mode mid stream; the
// save still starts over from the first block and writes the full golden file.
TEST(TrvRaceFile, AStreamLeftHalfReadIsReadFromItsFirstBlock) {
    TrvRig rig(raceScenario(raceData("trv-race.sim")));
    rig.link.ReadClockStatus();
    for (int i = 0; i < 3; ++i) rig.link.ReadArrivalBlock();  // "W", then two blocks
    ASSERT_TRUE(rig.link.ArrivalAckMode);
    const QString path = rig.save();
    EXPECT_EQ(path, rig.file("04120712.045"));
    EXPECT_EQ(readBytes(path), readBytes(raceData("trv-race.golden")));
}

// Each block is 24 characters: "AU24ABCD", a six-digit number from 100000, then "0000000614"; the
// first number's first three digits give ".100", and each block ends in CRLF, so the line ends
// count the blocks.
TEST(TrvRaceFile, MoreBlocksThanAnyModuleHoldsIsABoundedStop) {
    for (int count : {kMaxTrvBlocks, kMaxTrvBlocks + 1}) {
        SCOPED_TRACE(count);
        sim::Scenario s;
        for (int i = 0; i < count; ++i)
            s.arrivalBlocks << QByteArray("AU24ABCD") + QByteArray::number(100000 + i) + "0000000614";
        TrvRig rig(s);
        const QString path = rig.save();
        // Exactly kMaxTrvBlocks is saved in full; one more stops the save and leaves no folder.
        if (count == kMaxTrvBlocks) {
            EXPECT_EQ(path, rig.file("AU24ABCD.100"));
            EXPECT_EQ(readBytes(path).count("\r\n"), kMaxTrvBlocks);
        } else {
            EXPECT_EQ(path, "");
            EXPECT_EQ(rig.prompts.texts(),
                      QStringList{"The RBM sent more than 1010 blocks, more than any memory module "
                                  "holds.\r\nRace data not saved."});
            EXPECT_FALSE(QDir(rig.folder).exists());
        }
    }
}

// ---- a scripted line: failures in the middle of the stream ------------------

struct ScriptedTrv : LinkFixture {
    // The scripted fixture's folder already exists, unlike the rig's.
    QTemporaryDir dir;
    QString folder = dir.path() + QLatin1Char('/');
    RecordingProgress progress;
    int statusShown = 0;

    // The status exchanges of a connected clock with a module.
    void queueStatus() {
        // The four replies of the status exchange, queued in the order the link asks for them.
        port.queueReply(replyFrame("R033801500000" "0012ABCD"));
        port.queueReply(replyFrame("PCF V216"));
        port.queueReply(replyFrame("PCF V216"));
        port.queueReply(replyFrame("e0000FF"));
    }
    void queueStreamStart() {
        // An ACK opens the stream and the race header follows as its first block.
        port.queueReply(QByteArray(1, ACK));
        port.queueReply(replyFrame("041207120450012ABCD06142506300006152519051206142506451201 06/14 DOVER   00"));
    }
    QString save() {
        return SaveTrvRaceData(link, prompts, progress, folder, [this] { ++statusShown; });
    }
};

// Silence at the status read gives only the exchange's own report; the status callback never runs.
TEST(TrvRaceFileScripted, NoModuleAtTheStatusReadStopsSilently) {
    ScriptedTrv t;
    t.port.queueSilence();
    EXPECT_EQ(t.save(), "");
    // Only the exchange's own report.
    ASSERT_EQ(t.prompts.texts().size(), 1);
    EXPECT_TRUE(t.prompts.texts()[0].startsWith("No Tarvel detected. Please check connection."));
    EXPECT_EQ(t.statusShown, 0);
    EXPECT_TRUE(filesIn(t.folder).isEmpty());
}

// The status read succeeds, so the status shows once, but silence at the first block read is
// reported as no module.
TEST(TrvRaceFileScripted, ModuleGoneAtTheFirstBlockReadIsNoRbmInserted) {
    ScriptedTrv t;
    t.queueStatus();
    t.port.queueSilence();
    EXPECT_EQ(t.save(), "");
    ASSERT_EQ(t.prompts.texts().size(), 2);
    EXPECT_TRUE(t.prompts.texts()[0].startsWith("No Tarvel detected. Please check connection."));
    EXPECT_EQ(t.prompts.texts()[1], "No RBM Inserted");
    EXPECT_EQ(t.statusShown, 1);
    EXPECT_FALSE(t.progress.shown);
    EXPECT_TRUE(filesIn(t.folder).isEmpty());
}

// Each fault strikes after the header, the stream's first block, so the report names 1 block, and
// the old file under the normal name must stay byte for byte with no other file, hidden ones
// included.
TEST(TrvRaceFileScripted, ALostReplyInTheStreamWritesNothingAndKeepsTheOldFile) {
    const QString failed = QStringLiteral(
        "Reading the RBM failed after 1 block(s); the RBM is unchanged and can be read "
        "again.\r\nRace data not saved.");
    struct Case {
        const char* what;
        std::function<void(FakePort&)> fault;
        QStringList exchangeSays;  // the exchange's own message first, if any
    };
    const Case cases[] = {
        {"reply with a wrong check pair",
         [](FakePort& p) {
             // One bit of the frame's second-to-last byte is flipped, keeping its length but
             // spoiling the check pair.
             QByteArray bad = replyFrame("AU24ABCD001234114223106140");
             bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 1);
             p.queueReply(bad);
         },
         {}},
        {"reply without its ETX",
         [](FakePort& p) { p.queueReply(QByteArray(1, STX) + "xAU24ABCD0012341142231"); },
         {"Communication Timeout, Check Connection"}},
        {"refusals that never end",
         [](FakePort& p) {
             // Twice one more refusal than kMaxIdleReplies, so the refusals outlast what the
             // exchange tolerates.
             for (int i = 0; i < 2 * (kMaxIdleReplies + 1); ++i) p.queueReply(QByteArray(1, NAK));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedTrv t;
        t.queueStatus();
        t.queueStreamStart();
        c.fault(t.port);
        // The old file under the normal name is written before the save so its survival can be
        // checked.
        writeBytes(t.folder + "04120712.045", "old\r\n");

        EXPECT_EQ(t.save(), "");
        QStringList texts = t.prompts.texts();
        // The exchange's own messages, if any, are taken off the front first, leaving only the
        // save's failure text.
        for (const QString& first : c.exchangeSays) {
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_TRUE(texts.takeFirst().startsWith(first));
        }
        EXPECT_EQ(texts, QStringList{failed});
        EXPECT_EQ(readBytes(t.folder + "04120712.045"), "old\r\n");
        EXPECT_EQ(filesIn(t.folder), QStringList{"04120712.045"});
        EXPECT_FALSE(t.port.isOpen());
    }
}

// The one-byte ESC and EOT replies are not written as blocks: the file holds just the header and
// the one arrival.
TEST(TrvRaceFileScripted, OneByteRepliesAreNoBlocks) {
    ScriptedTrv t;
    t.queueStatus();
    t.queueStreamStart();
    t.port.queueReply(QByteArray(1, ESC));
    t.port.queueReply(replyFrame("AU24ABCD001234114223106140"));
    t.port.queueReply(QByteArray(1, EOT));
    const QString path = t.save();
    EXPECT_EQ(path, t.folder + "04120712.045");
    EXPECT_EQ(readBytes(path),
              "041207120450012ABCD06142506300006152519051206142506451201 06/14 DOVER   00\r\n"
              "AU24ABCD001234114223106140\r\n");
}

// ---- the file system refuses ---------------------------------------------------

TEST(TrvRaceFile, AFolderThatCannotBeMadeIsReported) {
    // The race folder is placed under a plain file, so it cannot be created.
    TrvRig rig(raceScenario(raceData("trv-race.sim")));
    writeBytes(rig.dir.filePath("plain-file"), "not a folder");
    rig.folder = rig.dir.filePath("plain-file/TRV/");
    EXPECT_EQ(rig.save(), "");
    ASSERT_EQ(rig.prompts.texts().size(), 1);
    const QString text = rig.prompts.texts()[0];
    EXPECT_TRUE(text.startsWith("The race data folder " + rig.folder + " cannot be created: "))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\nRace data not saved."));
}

// With either answer the write is cut off by the 64-byte limit, so both the normal and the
// alternative file must keep their old contents and no extra file may be left.
TEST(TrvRaceFile, AFailedWriteIsReportedAndLeavesTheOldFile) {
    for (PromptAnswer replace : {PromptAnswer::Yes, PromptAnswer::No}) {
        SCOPED_TRACE(int(replace));
        TrvRig rig(raceScenario(raceData("trv-race.sim")));
        ASSERT_TRUE(QDir().mkpath(rig.folder));
        writeBytes(rig.file("04120712.045"), "old\r\n");
        writeBytes(rig.file("06142512.045"), "old alternative\r\n");
        rig.prompts.queueAnswer(replace);
        const QString target = rig.file(replace == PromptAnswer::Yes ? "04120712.045" : "06142512.045");
        QString path;
        {
            // The limit is lifted again when full leaves this scope, before the checks read the
            // files.
            FileSizeLimit full(64);  // the file has 159 bytes
            ASSERT_TRUE(full.set());
            path = rig.save();
        }
        EXPECT_EQ(path, "");
        ASSERT_EQ(rig.prompts.texts().size(), 2);
        const QString text = rig.prompts.texts()[1];
        EXPECT_TRUE(text.startsWith("Race data file " + target + " could not be written: "))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith("\r\nRace data not saved."));
        EXPECT_EQ(readBytes(rig.file("04120712.045")), "old\r\n");
        EXPECT_EQ(readBytes(rig.file("06142512.045")), "old alternative\r\n");
        EXPECT_EQ(filesIn(rig.folder), (QStringList{"04120712.045", "06142512.045"}));
    }
}

}  // namespace
}  // namespace tarvel::test
