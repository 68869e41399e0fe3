#include "PagePrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace tarvel {

QString QtPagePrinter::deviceName() const { return QPrinterInfo::defaultPrinter().printerName(); }

QString QtPagePrinter::port() const { return QPrinterInfo::defaultPrinter().location(); }

bool QtPagePrinter::print(const QString& jobName, const std::function<void(QPagedPaintDevice&)>& paint) {
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setDocName(jobName);
    if (!printer.isValid()) return false;
    paint(printer);
    return printer.printerState() != QPrinter::Error;
}

}  // namespace tarvel
