#pragma once
// A printed page of fixed-pitch lines, each at its own position, size and weight: the
// race report and the race result are both such pages. The same painting goes to the
// printer and into a PDF, so the file prints as the page shows.
#include <QList>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace tarvel {

struct PrintLine {
    QString text;
    int x = 100;  // horizontal position in twips (1/1440 inch), as the layout is given
    int pointSize = 12;
    bool bold = false;
};

// Paints the lines at their size, smaller only when the widest of them would
// not fit the page width; pages break between lines. Returns the number of pages.
int paintReport(QPagedPaintDevice& device, const QList<PrintLine>& lines);
// The same with a painter already active on the device.
int paintReport(QPainter& painter, QPagedPaintDevice& device, const QList<PrintLine>& lines);
// The lines as an A4 PDF file titled title; an empty text or what went wrong.
QString writePrintedPdf(const QString& path, const QString& title, const QList<PrintLine>& lines);

}  // namespace tarvel
