#include "PagePrinter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace tarvel {

namespace {

// The default printer, or the first one when the system marks none as default.
QPrinterInfo systemPrinter() {
    const QPrinterInfo preferred = QPrinterInfo::defaultPrinter();
    if (!preferred.isNull()) return preferred;
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    return all.isEmpty() ? QPrinterInfo() : all.first();
}

}  // namespace

QtPagePrinter::QtPagePrinter() : QtPagePrinter(&systemPrinter, {}) {}

QtPagePrinter::QtPagePrinter(PrinterSource source, JobSetUp setUp)
    : source_(std::move(source)), setUp_(std::move(setUp)) {}

bool QtPagePrinter::hasPrinter() const { return !source_().isNull(); }

QString QtPagePrinter::deviceName() const { return source_().printerName(); }

QString QtPagePrinter::port() const { return source_().location(); }

QString QtPagePrinter::print(const QString& jobName, const PaintJob& paint) {
    QPrinter printer(source_(), QPrinter::HighResolution);
    if (setUp_) setUp_(printer);
    printer.setDocName(jobName);
    // Without a printer Qt quietly makes a PDF printer that has no file to write to.
    if (printer.outputFormat() != QPrinter::NativeFormat && printer.outputFileName().isEmpty())
        return QStringLiteral("no printer is installed");
    if (!printer.isValid()) return QStringLiteral("the printer is not available");
    QPainter painter;
    if (!painter.begin(&printer)) return QStringLiteral("the printer did not accept the job");
    paint(painter, printer);
    painter.end();
    switch (printer.printerState()) {
        case QPrinter::Aborted: return QStringLiteral("the job was cancelled");
        case QPrinter::Error: return QStringLiteral("the printer reported an error");
        default: return {};
    }
}

}  // namespace tarvel
