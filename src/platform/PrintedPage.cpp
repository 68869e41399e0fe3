#include "PrintedPage.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "WholeFile.h"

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
        widest =
            std::max(widest, line.x / 1440.0 * dpi + m.horizontalAdvance(line.text.left(printed)));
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

QString writePrintedPdf(const QString& path, const QString& title, const QList<PrintLine>& lines) {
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
        pdf.setTitle(title);
        if (paintReport(pdf, lines) == 0) return QStringLiteral("The page cannot be drawn.");
    }
    return writeWholeFile(path, bytes.data()).reason;
}

}  // namespace tarvel
