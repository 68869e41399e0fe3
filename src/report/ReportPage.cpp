/*
 * Turns a built RaceReport into the view the printed page uses, lays out that page and writes it
 * as a PDF. reportView copies the report's texts and arrivals beside the race number the caller
 * gives. printedLines builds a title, the header block and one body line per arrival. Blank lines
 * fill the body to 37 rows, and a signature line closes the page.
 */
#include "ReportPage.h"

#include "RaceReport.h"

namespace tarvel {

ReportView reportView(const RaceReport& r, int race) {
    return {QString::number(race), r.lblRaceNum,   r.txtRaceDate,   r.txtLiberationPoint, r.txtConcourse,
            r.txtCombine,          r.txtClubNo,    r.txtFlyerNo,    r.txtRBMSN,           r.txtClockStart,
            r.txtClockStop,        r.txtKnockOff,  r.txtDevAmount,  r.txtDevLabel,        r.arrivals};
}

QList<PrintLine> printedLines(const ReportView& v) {
    QList<PrintLine> out;
    // Training is recognised by the text buildRaceReport puts in lblRaceNum, so that text and this
    // check must stay the same.
    const bool training = v.lblRaceNum == QLatin1String("Training");
    out << PrintLine{training ? QStringLiteral("Tarvel Training Results")
                              : QStringLiteral("Tarvel Race Results "),
                     220, 24, true};
    out << PrintLine{ruleLine(), 100, 12, true};
    out << PrintLine{QString(), 0, 12, true};
    const QString wide(24, QLatin1Char(' '));
    const QStringList header{
        QStringLiteral("Race No.: ") + v.race + QStringLiteral("  Date: ") + v.txtRaceDate +
            QStringLiteral("  Liberation Point: ") + v.txtLiberationPoint,
        QStringLiteral("Concourse: ") + v.txtConcourse + QStringLiteral("   Combine: ") + v.txtCombine +
            QStringLiteral("  Club: ") + v.txtClubNo + QStringLiteral("  Flyer: ") + v.txtFlyerNo,
        QStringLiteral("Memory Module: ") + moduleNumberText(v.txtRBMSN) +
            QStringLiteral("   Clock Set Time: ") + v.txtClockStart,
        wide + QStringLiteral("Verified Time : ") + v.txtClockStop,
        wide + QStringLiteral("Clock Time    : ") + v.txtKnockOff,
        wide + QStringLiteral("Deviation Time: ") + v.txtDevAmount + QLatin1Char(' ') + v.txtDevLabel,
        ruleLine(),
        QStringLiteral("Pos   Flyer Name            Band Number     Time    Date")};
    for (int i = 0; i < header.size(); ++i) {
        out << PrintLine{header[i]};
        // A blank line follows the race line, the concourse line, the rule and the column heading.
        if (i == 0 || i == 1 || i == 6 || i == 7) out << PrintLine{};
    }
    // reportBodyLine receives the list index plus one rather than ReportArrival::position.
    for (int i = 0; i < v.arrivals.size(); ++i) out << PrintLine{reportBodyLine(i + 1, v.arrivals[i])};
    // With 37 or more arrivals no padding is added and the page simply grows.
    for (qsizetype i = v.arrivals.size(); i < 37; ++i) out << PrintLine{};
    out << PrintLine{ruleLine()} << PrintLine{}
        << PrintLine{QStringLiteral("Signed:            Flyer:          Club:       Clock Checked:")};
    return out;
}

QString writeReportPdf(const QString& path, const ReportView& view) {
    return writePrintedPdf(path, QStringLiteral("Tarvel Race Results"), printedLines(view));
}

}  // namespace tarvel
