#pragma once
// The printed report: the title by race or training, the header block, one
// line per list line and the signature block, in a fixed-pitch font, painted
// as every printed page is (PrintedPage.h).
#include <QList>
#include <QString>

#include "PrintedPage.h"
#include "ReportPreview.h"

namespace tarvel {

QList<PrintLine> printedLines(const ReportView& view);
struct RaceReport;
// What the report window shows for the report of race (as the race box counts).
ReportView reportView(const RaceReport& report, int race);
// The printed page as a PDF file; an empty text or what went wrong.
QString writeReportPdf(const QString& path, const ReportView& view);

}  // namespace tarvel
