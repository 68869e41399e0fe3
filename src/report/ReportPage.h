#pragma once
// The printed report: the title by race or training, the header block, one
// line per list line and the signature block, in a fixed-pitch font; the
// same page goes to the printer and into a PDF.
#include <QList>
#include <QString>

#include "ReportPreview.h"

class QPagedPaintDevice;
class QPainter;

namespace tarvel {

struct PrintLine {
    QString text;
    int x = 100;  // horizontal position in twips (1/1440 inch), as the layout is given
    int pointSize = 12;
    bool bold = false;
};

QList<PrintLine> printedLines(const ReportView& view);
struct RaceReport;
// What the report window shows for the report of race (as the race box counts).
ReportView reportView(const RaceReport& report, int race);
// Paints the lines at their size, smaller only when the widest of them would
// not fit the page width; pages break between lines. Returns the number of pages.
int paintReport(QPagedPaintDevice& device, const QList<PrintLine>& lines);
// The same with a painter already active on the device.
int paintReport(QPainter& painter, QPagedPaintDevice& device, const QList<PrintLine>& lines);
// The printed page as a PDF file; an empty text or what went wrong.
QString writeReportPdf(const QString& path, const ReportView& view);

}  // namespace tarvel
