// The printed result laid out by hand from its column widths: place 5 right, flyer 20,
// band 14, distance 11 right, arrival 18, correction 8 right, flight 12 right, velocity
// 9 right, one blank between columns.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "PdfText.h"
#include "ResultPage.h"

namespace tarvel {
namespace {

// Builds a UTC instant on a day of May 2026; the millisecond argument lets arrivals carry
// thousandths, as in the first bird's 10:25:45.500.
QDateTime at(int day, int h, int m, int s, int ms = 0) {
    return QDateTime(QDate(2026, 5, day), QTime(h, m, s, ms), Qt::UTC);
}

// Fills a RaceResult by hand instead of computing one, so only the page layout is under test:
// yards, pro rata over 10 s, a 21:30-05:00 dead time, two placed birds, one not placed and two
// audit rows.
RaceResult handMadeResult() {
    RaceResult r;
    r.key = {3, "05/14", "MIDDLETN"};
    r.site = {"50:00:00.0N", "4 00 00.0 E", 50.0, 4.0};
    r.options.liberation = at(14, 7, 0, 0);
    // Dead time is held as minutes after midnight: 21 * 60 + 30 = 1290 and 300, which the page
    // prints back as "21:30-05:00".
    r.options.deadTime = DeadTime{21 * 60 + 30, 5 * 60};
    r.options.unit = DistanceUnit::Yards;
    r.options.correction = Correction::ProRataOver;
    r.options.correctOverSeconds = 10;
    // 123456.789 / (12345.5 s / 60) = 600.0087; 98765.432 / (14706.007 s / 60) = 402.9595
    r.placed << PlacedBird{1,
                           "SMITH A",
                           "AU24ABCD001234",
                           123456789,
                           at(14, 10, 25, 47),
                           -1500,
                           at(14, 10, 25, 45, 500),
                           12345500}
             << PlacedBird{
                    2,    "VAN DEN BROECK-JANSSENS M", "AU23XYZ 000877", 98765432, at(15, 5, 5, 4),
                    2007, at(15, 5, 5, 6, 7),          14706007};
    r.notPlaced << NotPlacedBird{"Club 01 flyer 012", "AU24ABCD000001",
                                 "flyer not in the database"};
    LoftAudit a;
    a.flyer = "SMITH A";
    a.fileName = "12345678.003";
    // The same audit row is added twice, so the final count check (15 + audit size) proves one
    // printed line per loft.
    r.audit << a << a;
    return r;
}

// Keeps only each line's text and drops attributes such as bold, so whole pages compare as string
// lists.
QStringList texts(const QList<PrintLine>& lines) {
    QStringList out;
    for (const PrintLine& l : lines) out << l.text;
    return out;
}

TEST(ResultPage, FiguresAsTheyPrint) {
    struct Case {
        QString have, want;
    };
    // Hours in flightText do not wrap at 24: 25 * 3600000 + 61001 ms is 25 h 1 min 1.001 s.
    // correctionText puts "+" before positive values only, and thousandthsText places the point
    // three digits from the right.
    const Case cases[] = {
        {flightText(12345500), "3:25:45.500"},
        {flightText(25 * 3600000LL + 61001),
         "25:01:01.001"},  // a flight over the night stays in hours
        {flightText(0), "0:00:00.000"},
        {correctionText(0), "0.000"},
        {correctionText(-500), "-0.500"},
        {correctionText(46000), "+46.000"},
        {thousandthsText(7), "0.007"},
        {thousandthsText(5551759400), "5551759.400"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.have, c.want);
}

TEST(ResultPage, LinesOfARace) {
    const RaceResult r = handMadeResult();
    const QList<PrintLine> lines = resultLines(r);
    const QStringList t = texts(lines);
    ASSERT_GE(t.size(), 16);
    EXPECT_EQ(t[0], "Race Result");
    EXPECT_TRUE(lines[0].bold);
    EXPECT_EQ(
        t.mid(2, 4),
        QStringList({"Race 3   Date 05/14   Site MIDDLETN",
                     "Site position: 50:00:00.0N 4 00 00.0 E (50.000000, 4.000000)",
                     "Liberation: 05/14/2026 07:00:00",
                     "Clock correction: pro rata over 10 s   Dead time: 21:30-05:00   Velocity in "
                     "yards per minute"}));
    // Column widths sum to 104 with the blanks. The flyer is cut to 20 characters ("VAN DEN
    // BROECK-JANSS"), and velocities round to three places: 600.0087 gives 600.009, 402.9595 gives
    // 402.960.
    EXPECT_EQ(
        t.mid(7, 3),
        QStringList(
            {"Place Flyer                Band           Distance yd Arrival              Corr s "
             "      Flight    yd/min",
             "    1 SMITH A              AU24ABCD001234  123456.789 05/14 10:25:45.500   -1.500 "
             " 3:25:45.500   600.009",
             "    2 VAN DEN BROECK-JANSS AU23XYZ 000877   98765.432 05/15 05:05:06.007   +2.007 "
             " 4:05:06.007   402.960"}));
    EXPECT_EQ(t.mid(10, 3),
              QStringList({"", "Not placed",
                           "Club 01 flyer 012    AU24ABCD000001  flyer not in the database"}));
    EXPECT_EQ(t.mid(13, 2), QStringList({"", "Clock audit"}));
    EXPECT_EQ(t.size(), 15 + r.audit.size());  // one line per loft ends the page
}

// With nothing placed and nothing not placed, the column header still prints, "No bird is placed."
// takes the first row, and the "Not placed" section is left out.
TEST(ResultPage, NothingPlacedSaysSo) {
    RaceResult r = handMadeResult();
    r.placed.clear();
    r.notPlaced.clear();
    r.options.deadTime.reset();
    r.options.correction = Correction::None;
    r.options.unit = DistanceUnit::Metres;
    const QStringList t = texts(resultLines(r));
    EXPECT_EQ(t[5], "Clock correction: none   Dead time: none   Velocity in metres per minute");
    EXPECT_TRUE(t[7].endsWith("Distance m Arrival              Corr s       Flight     m/min"));
    EXPECT_EQ(t[8], "No bird is placed.");
    EXPECT_FALSE(t.contains("Not placed"));
}

// An audit line wider than the table's 104 columns goes on below, indented, broken at a
// blank: the page keeps the table's size.
TEST(ResultPage, LongAuditLinesBreakAtABlank) {
    RaceResult r = handMadeResult();
    // A single audit row means the page must end exactly two lines after "Clock audit".
    r.audit.resize(1);
    r.audit[0].correction = QString("not corrected: ") + QString(20, 'x') + " " + QString(60, 'y');
    const QString whole = r.audit[0].line();
    ASSERT_GT(whole.size(), 104);
    const QStringList t = texts(resultLines(r));
    // This index shadows the helper at() inside this test.
    const qsizetype at = t.indexOf("Clock audit") + 1;
    ASSERT_EQ(t.size(), at + 2);
    EXPECT_LE(t[at].size(), 104);
    // The first part ends with the x run, so the break falls at the last blank that fits; joining
    // with one blank restores the whole line, proving the break blank is consumed and nothing else
    // is lost.
    EXPECT_TRUE(t[at].endsWith(QString(20, 'x')));
    EXPECT_EQ(t[at + 1].left(4), "    ");
    EXPECT_EQ(t[at] + " " + t[at + 1].mid(4), whole);
}

// The PDF holds the lines as text: what a reader copies from it is what was printed.
TEST(ResultPage, PdfHoldsThePrintedLines) {
    QTemporaryDir dir;
    const RaceResult r = handMadeResult();
    // writeResultPdf returns an empty string on success and a message on failure, here a folder
    // that does not exist.
    EXPECT_FALSE(writeResultPdf(dir.filePath("no/such/folder/r.pdf"), r).isEmpty());
    const QString path = dir.filePath("r.pdf");
    ASSERT_EQ(writeResultPdf(path, r), QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    // pdfWords collapses runs of blanks, so the expected text uses single blanks where the page
    // pads columns.
    const QString shown = test::pdfWords(path);
    EXPECT_TRUE(shown.startsWith("Race Result Race 3 Date 05/14 Site MIDDLETN"));
    EXPECT_TRUE(shown.contains(
        "1 SMITH A AU24ABCD001234 123456.789 05/14 10:25:45.500 -1.500 3:25:45.500 600.009"))
        << shown.toStdString();
}

}  // namespace
}  // namespace tarvel
