/*
 * Turns a computed race result into text: the column texts of each placed bird, the header lines
 * naming the race and its options, and the printed page. resultLines lays out the title, the
 * header, the placed table padded by columnsLine to kColumnWidths, the birds not placed and the
 * clock audit, in that order. It sends the two free-text parts through wrapped, so their long
 * lines break under the table's width. writeResultPdf hands those lines to writePrintedPdf
 * unchanged.
 */
#include "ResultPage.h"

#include <array>
#include <cstdlib>

namespace tarvel {

namespace {

// Widths of the printed columns, the last left open; a negative width aligns right.
constexpr std::array<int, 8> kColumnWidths = {-5, 20, 14, -11, 18, -8, -12, -9};

// Columns may number at most eight, the size of kColumnWidths. Right-aligned texts are padded but
// never cut, while left-aligned ones are padded and cut, so a 25-letter flyer name keeps its first
// 20. Trailing blanks are then chopped, so a short last column adds no padding.
QString columnsLine(const QStringList& columns) {
    QString line;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int width = kColumnWidths[size_t(i)];
        if (i > 0) line += QLatin1Char(' ');
        line += width < 0 ? columns[i].rightJustified(-width)
                          : columns[i].leftJustified(width, QLatin1Char(' '), true);
    }
    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    return line;
}

// The width of a table line; longer lines (the audit's) go on below, indented, broken at
// a blank, so that the page keeps the table's size rather than shrinking to the longest.
constexpr int kPageColumns = 104;
constexpr int kBodyPoints = 10;

QList<PrintLine> wrapped(const QString& text) {
    QList<PrintLine> out;
    QString rest = text;
    const QString indent(4, QLatin1Char(' '));
    while (rest.size() > kPageColumns) {
        // The last blank at or before position 104 ends the line. A blank at 100 in a
        // 150-character line gives a 100-character line, then the indent plus the 49 characters
        // after the blank.
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), kPageColumns);
        // With no blank past the indent (cut is -1, or falls in a continuation line's four indent
        // blanks) the cut is hard at 104. Otherwise a continuation line would cut off only its
        // indent and loop forever.
        if (cut <= indent.size()) cut = kPageColumns;
        out << PrintLine{rest.left(cut), 100, kBodyPoints};
        rest = indent + rest.mid(cut).trimmed();
    }
    out << PrintLine{rest, 100, kBodyPoints};
    return out;
}

QString unitName(DistanceUnit unit) {
    return unit == DistanceUnit::Yards ? QStringLiteral("yd") : QStringLiteral("m");
}

QString timeOfDay(int minute) {
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

QString positionText(const GeoPosition& p) {
    return QStringLiteral("%1 %2 (%3, %4)")
        .arg(p.latitudeText, p.longitudeText, QString::number(p.latitude, 'f', 6),
             QString::number(p.longitude, 'f', 6));
}

}  // namespace

// The sign is taken off first so each part divides a non-negative count: -3723456 gives
// -1:02:03.456.
QString flightText(qint64 ms) {
    const QString sign = ms < 0 ? QStringLiteral("-") : QString();
    ms = std::llabs(ms);
    return sign + QStringLiteral("%1:%2:%3.%4")
                      .arg(ms / 3600000)
                      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString correctionText(qint64 ms) {
    // Only a positive value gets a plus. A negative value's minus comes from thousandthsText, and
    // zero has no sign.
    return (ms > 0 ? QStringLiteral("+") : QString()) + thousandthsText(ms);
}

QStringList placedHeadings(DistanceUnit unit) {
    return {QStringLiteral("Place"),   QStringLiteral("Flyer"),
            QStringLiteral("Band"),    QStringLiteral("Distance ") + unitName(unit),
            QStringLiteral("Arrival"), QStringLiteral("Corr s"),
            QStringLiteral("Flight"),  unitName(unit) + QStringLiteral("/min")};
}

// The order must match placedHeadings and kColumnWidths. A distance of 123456789 thousandths
// prints as 123456.789.
QStringList placedColumns(const PlacedBird& b) {
    return {QString::number(b.place),
            b.flyer,
            QString::fromLatin1(b.band),
            thousandthsText(b.distance),
            b.arrival.toString(QStringLiteral("MM/dd hh:mm:ss.zzz")),
            correctionText(b.correctionMs),
            flightText(b.flightMs),
            velocityText(b)};
}

// The flyer is cut to 20 characters, as in the table's flyer column; the band is padded to 14 but
// not cut.
QString notPlacedLine(const NotPlacedBird& b) {
    return b.flyer.leftJustified(20, QLatin1Char(' '), true) + QLatin1Char(' ') +
           QString::fromLatin1(b.band).leftJustified(14) + QStringLiteral("  ") + b.reason;
}

QStringList resultHeader(const RaceResult& r) {
    const ResultOptions& o = r.options;
    QString correction;
    switch (o.correction) {
        case Correction::None:
            correction = QStringLiteral("none");
            break;
        case Correction::ProRata:
            correction = QStringLiteral("pro rata");
            break;
        case Correction::ProRataOver:
            correction = QStringLiteral("pro rata over %1 s").arg(o.correctOverSeconds);
            break;
    }
    // Minutes after midnight become hh:mm, so a dead time from 1290 to 300 prints as 21:30-05:00.
    const QString dead = o.deadTime ? timeOfDay(o.deadTime->startMinute) + QLatin1Char('-') +
                                          timeOfDay(o.deadTime->endMinute)
                                    : QStringLiteral("none");
    const QString unit = o.unit == DistanceUnit::Yards ? QStringLiteral("yards per minute")
                                                       : QStringLiteral("metres per minute");
    return {
        QStringLiteral("Race %1   Date %2   Site %3")
            .arg(r.key.raceNumber)
            .arg(QString::fromLatin1(r.key.raceDate), QString::fromLatin1(r.key.site).trimmed()),
        QStringLiteral("Site position: ") + positionText(r.site),
        QStringLiteral("Liberation: ") +
            o.liberation.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")),
        QStringLiteral("Clock correction: %1   Dead time: %2   Velocity in %3")
            .arg(correction, dead, unit)};
}

QList<PrintLine> resultLines(const RaceResult& r) {
    QList<PrintLine> out;
    const auto line = [&out](const QString& text, bool bold = false) {
        out << PrintLine{text, 100, kBodyPoints, bold};
    };
    out << PrintLine{QStringLiteral("Race Result"), 100, 18, true};
    line({});
    for (const QString& text : resultHeader(r)) line(text);
    line({});
    line(columnsLine(placedHeadings(r.options.unit)), true);
    for (const PlacedBird& b : r.placed) line(columnsLine(placedColumns(b)));
    // The table's heading line is printed even with no bird placed. The clock audit below is
    // always printed.
    if (r.placed.isEmpty()) line(QStringLiteral("No bird is placed."));
    if (!r.notPlaced.isEmpty()) {
        line({});
        line(QStringLiteral("Not placed"), true);
        for (const NotPlacedBird& b : r.notPlaced) out << wrapped(notPlacedLine(b));
    }
    line({});
    line(QStringLiteral("Clock audit"), true);
    for (const LoftAudit& a : r.audit) out << wrapped(a.line());
    return out;
}

QString writeResultPdf(const QString& path, const RaceResult& result) {
    return writePrintedPdf(path, QStringLiteral("Race Result"), resultLines(result));
}

}  // namespace tarvel
