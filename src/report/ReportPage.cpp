#include "ReportPage.h"

#include "RaceReport.h"
#include "WholeFile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace tarvel {

namespace {

QFont printFont(int pointSize, bool bold) {
    QFont f(QStringLiteral("Courier New"), pointSize);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setBold(bold);
    return f;
}

}  // namespace

ReportView reportView(const RaceReport& r, int race) {
    return {QString::number(race), r.lblRaceNum,   r.txtRaceDate,   r.txtLiberationPoint, r.txtConcourse,
            r.txtCombine,          r.txtClubNo,    r.txtFlyerNo,    r.txtRBMSN,           r.txtClockStart,
            r.txtClockStop,        r.txtKnockOff,  r.txtDevAmount,  r.txtDevLabel,        r.arrivals};
}

QList<PrintLine> printedLines(const ReportView& v) {
    QList<PrintLine> out;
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
        if (i == 0 || i == 1 || i == 6 || i == 7) out << PrintLine{};
    }
    for (int i = 0; i < v.arrivals.size(); ++i) out << PrintLine{reportBodyLine(i + 1, v.arrivals[i])};
    for (qsizetype i = v.arrivals.size(); i < 37; ++i) out << PrintLine{};
    out << PrintLine{ruleLine()} << PrintLine{}
        << PrintLine{QStringLiteral("Signed:            Flyer:          Club:       Clock Checked:")};
    return out;
}

int paintReport(QPagedPaintDevice& device, const QList<PrintLine>& lines) {
    QPainter painter(&device);
    if (!painter.isActive()) return 0;
    return paintReport(painter, device, lines);
}

int paintReport(QPainter& painter, QPagedPaintDevice& device, const QList<PrintLine>& lines) {
    const double dpi = device.logicalDpiX();
    const double width = device.width(), height = device.height();
    // Full size unless the widest line printed does not fit the page; trailing
    // blanks print nothing, so they do not count.
    double widest = 0;
    for (const PrintLine& line : lines) {
        qsizetype printed = line.text.size();
        while (printed > 0 && line.text[printed - 1] == QLatin1Char(' ')) --printed;
        const QFontMetricsF m(printFont(line.pointSize, line.bold), &device);
        widest = std::max(widest, line.x / 1440.0 * dpi + m.horizontalAdvance(line.text.left(printed)));
    }
    const double scale = widest > width ? width / widest : 1.0;
    painter.scale(scale, scale);
    const double pageHeight = height / scale;

    int pages = 1;
    double y = 0;
    for (const PrintLine& line : lines) {
        const QFont font = printFont(line.pointSize, line.bold);
        const QFontMetricsF m(font, &device);
        if (y + m.height() > pageHeight && y > 0) {
            device.newPage();
            ++pages;
            y = 0;
        }
        painter.setFont(font);
        painter.drawText(QPointF(line.x / 1440.0 * dpi, y + m.ascent()), line.text);
        y += m.lineSpacing();
    }
    return pages;
}

QString writeReportPdf(const QString& path, const ReportView& view) {
    // Made in memory, since the PDF writer says nothing when its file fails; then
    // written whole, so that a failure names its reason and leaves the old file.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&bytes);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // The margins a printer would keep, so the file prints as it shows.
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf.setResolution(600);
        pdf.setTitle(QStringLiteral("Tarvel Race Results"));
        if (paintReport(pdf, printedLines(view)) == 0) return QStringLiteral("The page cannot be drawn.");
    }
    return writeWholeFile(path, bytes.data()).reason;
}

}  // namespace tarvel
