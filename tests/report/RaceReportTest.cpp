// The race report on its real window over race files and a real database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTemporaryDir>

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "AdminDatabase.h"
#include "PagePrinter.h"
#include "ReportPage.h"
#include "RaceReport.h"
#include "ScriptedPrompts.h"
#include "frmRaceform.h"

// Lets gtest show QString values as quoted text in failure messages, and a list as one quoted
// string with its items joined by '|'.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '"' << l.join("|").toStdString() << '"'; }

namespace tarvel::test {
namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as the marker text, so a failure message tells a missing
    // file from an empty one.
    if (!f.open(QIODevice::ReadOnly)) return QByteArrayLiteral("<missing>");
    return f.readAll();
}

// The macro has to expand to a string literal, which is pasted before the slash.
QString reportData(const QString& name) { return QStringLiteral(TARVEL_REPORT_DATA "/") + name; }

// Flyer 45 "MULLER J" with three birds, flyer 7 "O'BRIEN P" with one, and a
// bird whose flyer 99 was deleted after it was entered.
struct ReportRig {
    QTemporaryDir dir;
    // The program folder holds the database that fillDatabase creates; races holds the race files
    // and the report text file.
    QString program = dir.filePath(QStringLiteral("prog"));
    QString races = dir.filePath(QStringLiteral("TRV"));
    ScriptedPrompts prompts;
    std::unique_ptr<frmRaceform> window;

    // The database is filled once per rig, before any window opens over it.
    ReportRig() {
        QDir().mkpath(program);
        QDir().mkpath(races);
        fillDatabase();
    }
    void fillDatabase() {
        // Each database call gives a value that is false on success, so the assertions stop at the
        // first failure.
        ASSERT_FALSE(createAdminDatabase(DatabasePathFor(program)));
        AdminDatabase db(program);
        ASSERT_FALSE(db.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace"));
        auto insert = [&](const QString& table, const FieldValues& values) {
            ASSERT_FALSE(db.insertRow(FlyersSlot, table, values)) << table.toStdString();
        };
        insert("flyerlist", {{"FlyerID", 45}, {"ClubID", 12}, {"Name", "MULLER J"}});
        insert("flyerlist", {{"FlyerID", 7}, {"ClubID", 12}, {"Name", "O'BRIEN P"}});
        insert("flyerlist", {{"FlyerID", 99}, {"ClubID", 12}, {"Name", "GONE G"}});
        // The 14-character band is split into four fields: "AU24ABCD001234" gives NatOrg "AU",
        // HatchYr "24", clubletters "ABCD" and bnumber "001234".
        auto bird = [&](int flyer, const QString& b) {
            insert("birds", {{"BirdFlyerID", flyer}, {"NatOrg", b.mid(0, 2)}, {"HatchYr", b.mid(2, 2)},
                             {"clubletters", b.mid(4, 4)}, {"bnumber", b.mid(8, 6)}});
        };
        bird(45, "AU24ABCD001234");
        bird(45, "AU24ABCD001240");
        bird(7, "AU23ABCD000877");
        // Same club letters and number as flyer 7's bird, another year: never his.
        bird(45, "AU24ABCD000877");
        // This bird row stays after flyer 99 is deleted, so the birds table names a flyer the
        // flyer list no longer holds.
        bird(99, "AU24ABCD005555");
        ASSERT_FALSE(db.deleteRows(FlyersSlot, "flyerlist", Condition::equals("FlyerID", 99)));
    }
    QString copy(const QString& name) {
        const QString to = QDir(races).filePath(name);
        // QFile::copy does not overwrite, so an earlier copy is removed first; the permissions
        // then give the owner read and write whatever the source file had.
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(reportData(name), to));
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    bool open(const QString& path) {
        // Each call replaces the window; the result is Form_Load's, which the failure test expects
        // to be false.
        window = std::make_unique<frmRaceform>(path, program, prompts);
        return window->Form_Load();
    }
    void choose(int race) {
        // Races count from 1 and the box from 0. setCurrentIndex does not emit activated, which Qt
        // sends only for a user's choice, so the test emits it to run the window's handler.
        window->Combo1->setCurrentIndex(race - 1);
        emit window->Combo1->activated(race - 1);
    }
    // The one name every test checks for the text report; for twodays.trv it carries the serial
    // 12345 and the flyer 045 that the window shows.
    QString reportFile() const { return QDir(races).filePath(QStringLiteral("RBM12345.045")); }
};

struct GoldenCase {
    const char* raceFile;
    int race;  // as the race box counts
    const char* golden;
};

class ReportGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ReportGolden, ReportTextFileMatchesByteForByte) {
    ReportRig rig;
    // Loading alone writes the report text file for the first race; only another race needs the
    // box.
    ASSERT_TRUE(rig.open(rig.copy(GetParam().raceFile)));
    if (GetParam().race != 1) rig.choose(GetParam().race);
    // Both files are compared as bytes, so line endings and padding count.
    EXPECT_EQ(readBytes(rig.reportFile()), readBytes(reportData(GetParam().golden)));
    EXPECT_EQ(rig.window->ReportTextFile(), rig.reportFile());
    // A correct load asks nothing and shows no message.
    EXPECT_TRUE(rig.prompts.texts().isEmpty()) << rig.prompts.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, ReportGolden,
                         ::testing::Values(GoldenCase{"twodays.trv", 1, "race1.golden"},
                                           GoldenCase{"twodays.trv", 2, "training.golden"},
                                           GoldenCase{"backwards.trv", 1, "backwards.golden"},
                                           GoldenCase{"short72.trv", 1, "short72.golden"}),
                         [](const auto& info) {
                             // Test names are the golden file's name up to its first dot, as
                             // "race1" from "race1.golden".
                             return QString::fromLatin1(info.param.golden).section('.', 0, 0).toStdString();
                         });

TEST(ReportWindow, RaceAndTrainingFillEveryField) {
    ReportRig rig;
    ASSERT_TRUE(rig.open(rig.copy("twodays.trv")));
    frmRaceform& w = *rig.window;
    EXPECT_EQ(w.windowTitle(), "Tarvel Race Report");
    ASSERT_EQ(w.Combo1->count(), 2);
    EXPECT_EQ(w.Combo1->itemText(0), "1");
    EXPECT_EQ(w.Combo1->itemText(1), "2");

    // The fields in one fixed order, so a whole window's state is compared in one expectation.
    auto fields = [&] {
        return QStringList{w.lblRaceNum->text(),   w.txtRaceDate->text(),  w.txtLiberationPoint->text(),
                           w.txtConcourse->text(), w.txtCombine->text(),   w.txtClubNo->text(),
                           w.txtFlyerNo->text(),   w.txtRBMSN->text(),     w.txtClockStart->text(),
                           w.txtClockStop->text(), w.txtKnockOff->text(),  w.txtDevAmount->text(),
                           w.txtDevLabel->text()};
    };
    // Clock stop 18:00:00 and knock-off 18:00:11 on the same day are 11 seconds apart, over the
    // ten allowed, hence the error label.
    EXPECT_EQ(fields(), (QStringList{"03", "06/01", "CHICAGO ", "1234", "05", "12", "045", "12345",
                                     "06/01/24 06:30:00", "06/02/24 18:00:00", "06/02/24 18:00:11",
                                     "11", "Possible clock ERROR!!"}));
    QStringList lines;
    for (int i = 0; i < w.List1->count(); ++i) lines << w.List1->item(i)->text();
    // position in 3, name in 20, a blank, positions 1-15, time, date
    EXPECT_EQ(lines, (QStringList{
                         "1  MULLER J             AU24ABCD0012340 07:15:02 06/01",
                         "2  Unknown flyer        AU24ABCD0099990 07:20:00 06/01",
                         "4  MULLER J             AU24ABCD0012400 00:00:00 00/00",
                         "5  O'BRIEN P            AU23ABCD0008771 08:10:11 06/02",
                         "6  MULLER J             AU24ABCD0012340 09:00:00 06/03",
                     }));

    rig.choose(2);  // the race box refills the window from the training header
    // The training header gives no race number, date, point, stop, knock-off or deviation: these
    // show "Training" and "N/A", and the label is blank.
    EXPECT_EQ(fields(), (QStringList{"Training", "N/A", "N/A", "1234", "05", "12", "045", "12345",
                                     "06/05/24 07-00-00", "N/A", "N/A", "N/A", ""}));
    EXPECT_EQ(w.List1->count(), 2);
    EXPECT_EQ(w.List1->item(1)->text(), "2  Unknown flyer        AU24ABCD0099990 10:15:00 06/05");

    // Choosing race 1 again rebuilds the list rather than adding to it, back to its five lines.
    rig.choose(1);
    EXPECT_EQ(w.List1->count(), 5);
}

TEST(ReportLoad, NumbersRacesFromTheFirstHeader) {
    QString error;
    // loadRaceFile gives an empty result on failure and puts the reason in error.
    const auto loaded = loadRaceFile(reportData("twodays.trv"), &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    const RaceLists& l = loaded->lists;
    EXPECT_EQ(l.RaceCount(), 2);
    // Two headers and nine arrivals; ArrivalRace gives each arrival the number of headers read
    // before it, 0 before the first.
    EXPECT_EQ(l.ArrivalCount(), 9);
    // before every header, after the first, after the second
    EXPECT_EQ(l.ArrivalRace.value(0), 0);
    EXPECT_EQ(l.ArrivalRace.value(1), 1);
    EXPECT_EQ(l.ArrivalRace.value(8), 2);

    const auto short72 = loadRaceFile(reportData("short72.trv"), &error);
    ASSERT_TRUE(short72);
    // The loaded header is 74 characters, the same length the deviation test builds, and ends with
    // "CHICAGO **".
    ASSERT_EQ(short72->lists.RaceHeaders[0].size(), 74);
    EXPECT_TRUE(short72->lists.RaceHeaders[0].endsWith("CHICAGO **"));
}

// The deviation is the knock-off time less the clock-stop time.
TEST(ReportDeviation, ThresholdIsTenSeconds) {
    // The deviation is signed: 10 and -10 seconds keep the plain label and 11 and -11 get the
    // error label, so only a gap of more than ten seconds either way is flagged.
    struct Case {
        const char* stop;
        const char* knockOff;
        const char* amount;
        const char* label;
    } cases[] = {
        {"060224180000", "060224180010", "10", "second(s)"},
        {"060224180000", "060224180011", "11", "Possible clock ERROR!!"},
        {"060224180000", "060224175950", "-10", "second(s)"},
        {"060224180000", "060224175949", "-11", "Possible clock ERROR!!"},
        // across midnight: 23:59:55 to 00:00:06 the next day
        {"060224235955", "060324000006", "11", "Possible clock ERROR!!"},
    };
    for (const Case& c : cases) {
        RaceLists lists;
        // A 74-character header: 29 characters, "00", the clock-stop and knock-off stamps of 12
        // digits each, then 19 characters. Stamps read month, day, year, hour, minute, second, so
        // 060224180000 is 06/02/24 18:00:00 and the midnight case spans 11 seconds.
        lists.RaceHeaders << QByteArray("12340512045000123450601240630") + "00" + c.stop + c.knockOff +
                                 "03 06/01 CHICAGO 00";
        ASSERT_EQ(lists.RaceHeaders[0].size(), 74);
        // Race index 0 picks the only header; the last argument is left empty.
        const RaceReport r = buildRaceReport(lists, 0, {});
        EXPECT_EQ(r.txtDevAmount, c.amount) << c.knockOff;
        EXPECT_EQ(r.txtDevLabel, c.label) << c.knockOff;
        EXPECT_FALSE(r.noKnockOff);
    }
    RaceLists stopped;
    // With both stamps all zeros the report shows no knock-off and a deviation of zero.
    stopped.RaceHeaders << QByteArray("1234051204500012345060124063000") + "000000000000" +
                               "000000000000" + "03 06/01 CHICAGO 00";
    const RaceReport r = buildRaceReport(stopped, 0, {});
    EXPECT_TRUE(r.noKnockOff);
    EXPECT_EQ(r.txtClockStop, "NO Knock Off");
    EXPECT_EQ(r.txtKnockOff, "NO Knock Off");
    EXPECT_EQ(r.txtDevAmount, "0");
    EXPECT_EQ(r.txtDevLabel, "second(s)");
}

// An arrival date that is no date gets the separator that says so, and the
// days go on counting from the last good date.
TEST(ReportDays, ADateThatIsNoDateIsMarkedAndSkipped) {
    // Each arrival is 25 characters: a 15-character band, the time as hhmmss and the date as MMdd,
    // so "1345" has month 13 and is no date.
    RaceLists lists;
    lists.RaceHeaders << QByteArray("1234051204500012345060124063000") + QByteArray(24, '0') + "03 06/01 CHICAGO 00";
    lists.Arrivals << "AU24ABCD00123400715020601" << "AU24ABCD00123400715021345"
                   << "AU24ABCD00123400715020602";
    lists.ArrivalRace << 1 << 1 << 1;
    const RaceReport r = buildRaceReport(lists, 0, {});
    // Seven lines for three arrivals; index 3 follows the bad date, and the third arrival, 06/02,
    // is day 2 counted from 06/01, the last good date.
    ASSERT_EQ(r.fileLines.size(), 2 + 3 + 2);
    EXPECT_EQ(r.fileLines[3], dashedLine("------Invalid date, or cannot span years."));
    EXPECT_EQ(r.fileLines[5], dashedLine("------Day 2 birds"));
    // dashedLine pads its text with dashes to 80 characters.
    EXPECT_EQ(r.fileLines[5].size(), 80);
}

TEST(ReportWindow, NoKnockOffShowsInRed) {
    ReportRig rig;
    // The file holds only a header whose stamps are all zeros.
    const QString path = QDir(rig.races).filePath("stopped.trv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("1234051204500012345060124063000") + QByteArray(24, '0') +
            "03 06/01 CHICAGO 00\r\n");
    f.close();
    ASSERT_TRUE(rig.open(path));
    EXPECT_EQ(rig.window->txtClockStop->text(), "NO Knock Off");
    // Both no-knock-off fields are drawn in red text.
    EXPECT_EQ(rig.window->txtKnockOff->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(rig.window->txtClockStop->palette().color(QPalette::Text), QColor(Qt::red));
}

TEST(ReportWindow, FileWithoutReportGivesAClearMessage) {
    ReportRig rig;
    const QString noHeader = QDir(rig.races).filePath("arrivals.trv");
    QFile f(noHeader);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("AU24ABCD0012340071502060\r\n");  // 24 characters: nothing
    f.write("AU24ABCD0012340071502 0601\r\n");
    f.close();
    // Each failure ends the load with exactly one message holding its reason, and no report file
    // is written.
    struct Case {
        QString path;
        const char* says;
    } cases[] = {{QDir(rig.races).filePath("missing.trv"), "was not found"},
                 {rig.races, "could not be read"},  // a folder, not a file
                 {noHeader, "holds no race or training header"}};
    for (const Case& c : cases) {
        // Cleared on each pass so that the count covers that pass only.
        rig.prompts.clear();
        EXPECT_FALSE(rig.open(c.path)) << c.says;
        ASSERT_EQ(rig.prompts.texts().size(), 1) << c.says;
        EXPECT_TRUE(rig.prompts.texts()[0].contains(c.says)) << rig.prompts.texts()[0].toStdString();
        EXPECT_FALSE(QFile::exists(rig.reportFile()));
    }
}

TEST(ReportWindow, UnwritableReportFileIsReportedAndTheReportStillShown) {
    ReportRig rig;
    const QString race = rig.copy("twodays.trv");
    // A folder where the report file belongs: the file cannot take its place.
    ASSERT_TRUE(QDir().mkpath(rig.reportFile()));
    ASSERT_TRUE(rig.open(race));
    // The one message is the write failure; the list is still filled, and ReportTextFile stays
    // empty as no file was written.
    ASSERT_EQ(rig.prompts.texts().size(), 1);
    EXPECT_TRUE(rig.prompts.texts()[0].contains("RBM12345.045 could not be written"));
    EXPECT_EQ(rig.window->List1->count(), 5);
    EXPECT_TRUE(rig.window->ReportTextFile().isEmpty());
    EXPECT_TRUE(QFileInfo(rig.reportFile()).isDir());
}

// The preview of the race and of the training toss, from what the window shows.
TEST(ReportPreview, MatchesTheLayoutAndShowsItFullScreen) {
    ReportRig rig;
    ASSERT_TRUE(rig.open(rig.copy("twodays.trv")));
    // For each race the print button opens the preview; its text must equal the golden file read
    // as Latin-1, and Text1 holds the same text with each CRLF as LF, the way QPlainTextEdit
    // returns line breaks.
    for (const auto& [race, golden] : {std::pair{1, "race1.preview"}, std::pair{2, "training.preview"}}) {
        rig.choose(race);
        QTest::mouseClick(rig.window->cmdPrint, Qt::LeftButton);
        frmPreview* preview = rig.window->preview();
        ASSERT_NE(preview, nullptr);
        const QString expected = QString::fromLatin1(readBytes(reportData(golden)));
        EXPECT_EQ(previewText(rig.window->view()), expected) << golden;
        EXPECT_TRUE(preview->isVisible());
        EXPECT_EQ(preview->Text1->toPlainText(), QString(expected).replace("\r\n", "\n"));
        // A fixed-pitch font keeps the columns aligned on screen.
        EXPECT_TRUE(QFontInfo(preview->Text1->font()).fixedPitch());
    }
}

// The preview fills the screen's available area with its frame inside it (title bar
// and close box in reach), and Esc, pressed in its text, closes it.
TEST(ReportPreview, OpensMaximizedInTheAvailableAreaAndEscClosesIt) {
    ReportRig rig;
    ASSERT_TRUE(rig.open(rig.copy("twodays.trv")));
    rig.choose(1);
    QTest::mouseClick(rig.window->cmdPrint, Qt::LeftButton);
    frmPreview* preview = rig.window->preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->isMaximized());
    // availableGeometry leaves out the desktop's panels, so a frame inside it keeps its title bar
    // and close box on screen.
    const QRect available = preview->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(preview->frameGeometry()))
        << preview->frameGeometry().y() << " above " << available.y();
    // Keys go to the active window, so the preview is activated and the test waits for that before
    // pressing Esc.
    QApplication::setActiveWindow(preview);
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    QTest::keyClick(preview->Text1, Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
}

// The list line "7  SMITH A              AU24ABCD0012340 07:15:02 06/01".
const ReportArrival kSmith{7, "SMITH A", "AU24ABCD0012340", "07:15:02", "06/01"};

TEST(ReportPreview, BodyLinesNumberTheListAndLongReportsAreNotPadded) {
    // Thirty-one arrivals run past the 29 body lines the preview pads to; five arrivals get 24
    // blank lines after them.
    ReportView v;
    v.txtRBMSN = "1234";
    for (int i = 0; i < 31; ++i) v.arrivals << kSmith;
    const QString text = previewText(v);
    // The serial "1234" shows padded with zeros to six digits.
    EXPECT_TRUE(text.contains("Memory Module: 001234   Clock Set Time: "));
    // In the preview the 15-character band loses its last character: "AU24ABCD0012340" shows as
    // "AU24ABCD001234".
    EXPECT_TRUE(text.contains("\r\n  31) SMITH A               AU24ABCD001234 07:15:02 06/01 \r\n"));
    EXPECT_TRUE(text.endsWith("06/01 \r\n"));  // nothing after the 31st line
    v.arrivals = v.arrivals.mid(0, 5);
    EXPECT_TRUE(previewText(v).endsWith("06/01 \r\n" + QString("\r\n").repeated(29 - 5)));
}

// A printer that keeps each job as a PDF file, or refuses it with a reason.
struct RecordingPrinter final : PagePrinter {
    // Each job is one PDF file in dir, job1.pdf first, as jobs is raised before the path is made.
    QTemporaryDir dir;
    int jobs = 0;
    bool installed = true;
    QString refusal;
    // installed switches the printer's presence and both of its names together.
    bool hasPrinter() const override { return installed; }
    QString deviceName() const override { return installed ? "Office Laser" : ""; }
    QString port() const override { return installed ? "LPT1:" : ""; }
    QString print(const QString&, const PaintJob& paint) override {
        // A non-empty refusal is returned as the reason and no file is written; an empty string
        // means the job was printed.
        if (!refusal.isEmpty()) return refusal;
        QPdfWriter pdf(job(++jobs));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&pdf);
        // The job's paint callback draws into the PDF as it would onto a printer page.
        paint(painter, pdf);
        return {};
    }
    QString job(int n) const { return dir.filePath(QString("job%1.pdf").arg(n)); }
};

// The words of a PDF as poppler's pdftotext places them, in points from the
// top left of the page, gathered into lines: an independent reading of the page.
struct PdfWord {
    QString text;
    // Left and right edges of the word, in points.
    double xMin, xMax;
};
using PdfLine = QList<PdfWord>;

QList<PdfLine> pdfLines(const QString& path) {
    QProcess p;
    // pdftotext writes XHTML with one word element per word to standard output; the wait lasts at
    // most 60 seconds.
    p.start("pdftotext", {"-bbox", path, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils, installed by the scripts) could not read "
                      << path.toStdString() << ": " << p.errorString().toStdString();
        return {};
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Each match is either a word, capturing xMin, yMin, xMax and the text, or the start of a
    // page, which captures nothing.
    static const QRegularExpression word(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="[-\d.]+">([^<]*)</word>|<page )re");
    QList<PdfLine> lines;
    // -1 is no word's top edge, so the first word always starts a line.
    double lineY = -1;
    for (auto it = word.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        // An empty word still captures xMin, so only a page tag has both captures empty; it resets
        // lineY so the page's first word begins a new line.
        if (m.captured(4).isEmpty() && m.captured(1).isEmpty()) {  // a new page
            lineY = -1;
            continue;
        }
        const double y = m.captured(2).toDouble();
        // A word joins the current line when its top is within 0.5 pt of that line's first word;
        // otherwise it starts a new one. Later words never move lineY.
        if (lines.isEmpty() || std::abs(y - lineY) > 0.5) {
            lines.append(PdfLine{});
            lineY = y;
        }
        QString text = m.captured(4);
        // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
        lines.last().append(PdfWord{text, m.captured(1).toDouble(), m.captured(3).toDouble()});
    }
    return lines;
}

// The line whose first word is first.
PdfLine pdfLine(const QList<PdfLine>& lines, const QString& first) {
    // The first matching line wins. On no match the failure is not fatal and an empty line comes
    // back, so callers check its size.
    for (const PdfLine& l : lines)
        if (!l.isEmpty() && l[0].text == first) return l;
    ADD_FAILURE() << "no line begins with " << first.toStdString();
    return {};
}

QStringList texts(const PdfLine& line) {
    QStringList out;
    for (const PdfWord& w : line) out << w.text;
    return out;
}

TEST(ReportPrinting, AsksFirstAndNoPrintsNothing) {
    ReportRig rig;
    ASSERT_TRUE(rig.open(rig.copy("twodays.trv")));
    RecordingPrinter printer;
    rig.window->setPrinter(&printer);
    // No keeps the job from being sent: the question is asked once and jobs stays 0.
    rig.prompts.queueAnswer(PromptAnswer::No);
    QTest::mouseClick(rig.window->cmdPrinter, Qt::LeftButton);
    ASSERT_EQ(rig.prompts.prompts().size(), 1u);
    const Prompt& q = rig.prompts.prompts()[0];
    EXPECT_EQ(q.title, "Print Report");
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    // The question names the device and port that RecordingPrinter reports.
    EXPECT_EQ(q.text, "Do you want to send this report to : \r\nPrinter : Office Laser\r\nLocated : LPT1:");
    EXPECT_EQ(printer.jobs, 0);

    // Yes sends one job; a PDF over 1000 bytes shows the page was drawn.
    rig.prompts.queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(rig.window->cmdPrinter, Qt::LeftButton);
    EXPECT_EQ(printer.jobs, 1);
    EXPECT_GT(QFileInfo(printer.job(1)).size(), 1000);
    EXPECT_TRUE(rig.prompts.unexpected().isEmpty());
}

TEST(ReportPrinting, PageLayoutByRaceOrTraining) {
    ReportView v;
    v.race = "1";
    v.txtRBMSN = "1234";
    v.lblRaceNum = "03";
    for (int i = 0; i < 5; ++i) v.arrivals << kSmith;
    // printedLines gives each printed line with its text, point size and left position; the title
    // is 24-point text at x 220.
    QList<PrintLine> lines = printedLines(v);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0].text, "Tarvel Race Results ");
    EXPECT_EQ(lines[0].pointSize, 24);
    EXPECT_EQ(lines[0].x, 220);
    QStringList texts;
    for (const PrintLine& l : lines) texts << l.text;
    EXPECT_TRUE(texts.contains("Memory Module: 001234   Clock Set Time: "));
    // The fifth arrival is the last body line; print pads the body to 37 lines, more than the
    // preview's 29.
    const qsizetype last = texts.indexOf("   5) SMITH A               AU24ABCD001234 07:15:02 06/01 ");
    ASSERT_GT(last, 0);
    // 37 - 5 empty lines, then the rule, an empty line and the signature line
    EXPECT_EQ(texts.size(), last + 1 + 32 + 3);
    EXPECT_EQ(texts.mid(last + 1, 32), QStringList(32, QString()));
    EXPECT_EQ(texts.last(), "Signed:            Flyer:          Club:       Clock Checked:");
    EXPECT_EQ(texts[texts.size() - 3], QString(62, '_'));

    v.lblRaceNum = "Training";
    // With 37 arrivals the body is full, so no blank lines come before the rule.
    for (int i = 0; i < 32; ++i) v.arrivals << kSmith;  // 37 lines
    lines = printedLines(v);
    EXPECT_EQ(lines[0].text, "Tarvel Training Results");
    EXPECT_EQ(lines[lines.size() - 4].text.left(5), "  37)");  // the signature block follows at once
}

// A long report goes on over pages, breaking between lines, on A4 and Letter.
TEST(ReportPrinting, LongReportBreaksIntoPagesThatFit) {
    ReportView v;
    // 120 arrivals run to at least three pages on both sizes, by paintReport's page count.
    for (int i = 0; i < 120; ++i) v.arrivals << kSmith;
    QTemporaryDir dir;
    for (QPageSize::PageSizeId size : {QPageSize::A4, QPageSize::Letter}) {
        QPdfWriter pdf(dir.filePath("long.pdf"));
        pdf.setPageSize(QPageSize(size));
        EXPECT_GE(paintReport(pdf, printedLines(v)), 3);
    }
    const QString cannot = dir.filePath("no/such/folder/r.pdf");
    // writeReportPdf returns an error text, empty on success; a folder that does not exist gives
    // an error.
    EXPECT_FALSE(writeReportPdf(cannot, v).isEmpty());
    EXPECT_TRUE(writeReportPdf(dir.filePath("r.pdf"), v).isEmpty());
    EXPECT_TRUE(readBytes(dir.filePath("r.pdf")).startsWith("%PDF"));
}

// With no printer the report is offered as a PDF file; a job the printer
// refuses is reported with its reason. Neither passes for a print.
TEST(ReportPrinting, NoPrinterOffersAPdfAndAFailedJobSaysWhy) {
    ReportRig rig;
    ASSERT_TRUE(rig.open(rig.copy("twodays.trv")));
    RecordingPrinter printer;
    rig.window->setPrinter(&printer);
    // The PDF goes to the path the scripted save dialog returns, in the race folder.
    const QString pdf = QDir(rig.races).filePath("RBM12345.pdf");
    const QString offer =
        "No printer is installed, so the report cannot be printed.\nDo you want to save it as a PDF file instead?";

    // With no printer the offer takes the place of the print question; No leaves no file.
    printer.installed = false;
    rig.prompts.queueAnswer(PromptAnswer::No);
    QTest::mouseClick(rig.window->cmdPrinter, Qt::LeftButton);
    ASSERT_EQ(rig.prompts.prompts().size(), 1u);
    const Prompt q = rig.prompts.prompts()[0];
    EXPECT_EQ(q.text, offer);
    EXPECT_EQ(q.title, "Print Report");
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    EXPECT_EQ(q.icon, PromptIcon::Question);
    EXPECT_FALSE(QFile::exists(pdf));

    rig.prompts.clear();
    rig.prompts.queueAnswer(PromptAnswer::Yes);
    rig.prompts.queueSaveFile(pdf);
    QTest::mouseClick(rig.window->cmdPrinter, Qt::LeftButton);
    // Yes goes straight to the save dialog and writes the PDF, and the printer gets no job.
    ASSERT_EQ(rig.prompts.prompts().size(), 2u);  // the offer and the save dialog, no message
    EXPECT_EQ(rig.prompts.prompts()[0].text, offer);
    EXPECT_EQ(rig.prompts.prompts()[1].title, "Save as PDF");
    EXPECT_EQ(texts(pdfLine(pdfLines(pdf), "Tarvel")), (QStringList{"Tarvel", "Race", "Results"}));
    EXPECT_EQ(printer.jobs, 0);

    printer.installed = true;
    // The refusal comes after the print question; the message adds the refusal and a full stop.
    printer.refusal = "the printer did not accept the job";
    rig.prompts.clear();
    rig.prompts.queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(rig.window->cmdPrinter, Qt::LeftButton);
    ASSERT_EQ(rig.prompts.prompts().size(), 2u);
    const Prompt failed = rig.prompts.prompts()[1];
    EXPECT_EQ(failed.text, "The report could not be printed: the printer did not accept the job.");
    EXPECT_EQ(failed.title, "Print Report");
    EXPECT_EQ(failed.icon, PromptIcon::Warning);
    EXPECT_TRUE(rig.prompts.unexpected().isEmpty()) << rig.prompts.unexpected().join('|').toStdString();
}

// 999 clockings of unknown birds, then flyer 45's bird as the 1000th.
QString thousandArrivals(const ReportRig& rig) {
    // Header with clock stop 18:00:00 and knock-off 18:00:11, both on 06/02/24.
    QByteArray file = "123405120450001234506012406300006022418000006022418001103 06/01 CHICAGO 00\r\n";
    // Bands AU24ABCD100001 to AU24ABCD100999, none in the database, so each shows as an unknown
    // flyer, clocked at 07:15:02 on 06/01.
    for (int k = 1; k < 1000; ++k) file += "AU24ABCD" + QByteArray::number(100000 + k) + "00715020601\r\n";
    // Band AU24ABCD001234 is flyer 45's, clocked at 10:15:30 on 06/01.
    file += "AU24ABCD00123401015300601\r\n";
    const QString path = QDir(rig.races).filePath("thousand.045");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    // f closes as it goes out of scope, so the bytes are on disk before the window reads them.
    return path;
}

// Entry 1000 takes the whole number column; name, band, time and date stay
// where entry 999 has them, in the preview and on the printed page.
TEST(ReportPrinting, TheThousandthArrivalKeepsItsColumns) {
    ReportRig rig;
    ASSERT_TRUE(rig.open(thousandArrivals(rig)));
    ASSERT_EQ(rig.window->List1->count(), 1000);

    QTest::mouseClick(rig.window->cmdPrint, Qt::LeftButton);
    ASSERT_NE(rig.window->preview(), nullptr);
    const QStringList shown = rig.window->preview()->Text1->toPlainText().split('\n');
    // entry right-aligned in 4, ") ", name in 22, band in 15, time in 9, date in 6
    EXPECT_TRUE(shown.contains(" 999) Unknown flyer         AU24ABCD100999 07:15:02 06/01 "));
    EXPECT_TRUE(shown.contains("1000) MULLER J              AU24ABCD001234 10:15:30 06/01 "));

    RecordingPrinter printer;
    rig.window->setPrinter(&printer);
    rig.prompts.queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(rig.window->cmdPrinter, Qt::LeftButton);
    ASSERT_EQ(printer.jobs, 1);
    const QList<PdfLine> page = pdfLines(printer.job(1));
    const PdfLine before = pdfLine(page, "999)"), last = pdfLine(page, "1000)");
    // Both lines split into six words, as "Unknown flyer" and "MULLER J" are two words each, so
    // indexes 3 to 5 are the band, time and date on both.
    EXPECT_EQ(texts(before), (QStringList{"999)", "Unknown", "flyer", "AU24ABCD100999", "07:15:02", "06/01"}));
    ASSERT_EQ(texts(last), (QStringList{"1000)", "MULLER", "J", "AU24ABCD001234", "10:15:30", "06/01"}));
    // The right edges are compared because the number column is right-aligned.
    EXPECT_NEAR(last[0].xMax, before[0].xMax, 0.01);  // the number column ends in one place
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(last[i].xMin, before[i].xMin, 0.01) << i;
}

// The printed lines are at most 65 characters of 12-point type (the deviation
// line: 24 blanks, "Deviation Time: 11 Possible clock ERROR!!"), 100 twips
// (5 pt) in: 473 pt, which A4 and Letter hold at full size within 15 mm
// margins. A5 (118 mm, 334.5 pt, inside its margins) scales them to fit.
TEST(ReportPrinting, ThePageIsScaledOnlyWhenItsWidestLineDoesNotFit) {
    ReportRig rig;
    ASSERT_TRUE(rig.open(rig.copy("twodays.trv")));
    // Fifteen millimetres in points: 15 / 25.4 × 72 = 42.52.
    constexpr double margin = 15 / 25.4 * 72;  // 42.52 pt
    // A5 is 148 mm wide; less two margins, 118 mm is 334.5 pt, and 334.5 / 473 ≈ 0.707 shrinks the
    // 473-pt line to fit.
    const double a5Scale = (148 - 30) / 25.4 * 72 / 473;
    struct Case {
        QPageSize::PageSizeId size;
        double pitch;  // points from one character to the next
    } cases[] = {{QPageSize::A4, 7.2}, {QPageSize::Letter, 7.2}, {QPageSize::A5, 7.2 * a5Scale}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QPageSize::name(c.size).toStdString());
        const QString path = QDir(rig.races).filePath("page.pdf");
        // A4 goes through the window's own button and save dialog; the other sizes are painted
        // into a writer with the same 15 mm margins.
        if (c.size == QPageSize::A4) {
            // The window's own "Save as PDF...".
            rig.prompts.queueSaveFile(path);
            QTest::mouseClick(rig.window->cmdSavePdf, Qt::LeftButton);
        } else {
            QPdfWriter pdf(path);
            pdf.setPageSize(QPageSize(c.size));
            pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
            pdf.setResolution(600);
            paintReport(pdf, printedLines(rig.window->view()));
        }
        // Qt places the page's origin and right edge to within 1.5 pt of the margins.
        const QList<PdfLine> page = pdfLines(path);
        // "Signed:            Flyer:": "Flyer:" 19 characters after "Signed:"
        const PdfLine signature = pdfLine(page, "Signed:");
        ASSERT_GE(signature.size(), 2);
        // The first word starts 5 pt in from the margin, scaled with the page.
        EXPECT_NEAR(signature[0].xMin, margin + 5 * c.pitch / 7.2, 1.5);
        // The gap divided by its 19 characters gives the points per character, held to 0.03 pt.
        EXPECT_NEAR((signature[1].xMin - signature[0].xMin) / 19, c.pitch, 0.03);
        const PdfLine deviation = pdfLine(page, "Deviation");
        ASSERT_FALSE(deviation.isEmpty());
        EXPECT_EQ(deviation.last().text, "ERROR!!");
        // The deviation line's last word ends 473 pt in, scaled with the page: it is the widest
        // line's end.
        EXPECT_NEAR(deviation.last().xMax, margin + 473 * c.pitch / 7.2, 1.5);
    }
    // The one save dialog is the only prompt of the whole test.
    EXPECT_TRUE(rig.prompts.texts().size() == 1 && rig.prompts.unexpected().isEmpty());
}

}  // namespace
}  // namespace tarvel::test
