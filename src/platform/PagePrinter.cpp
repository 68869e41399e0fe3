/*
 * QtPagePrinter looks its printer up through the source at every call, so hasPrinter, deviceName,
 * port and print each see the system as it is at that moment. print builds a high-resolution
 * QPrinter, lets the optional set-up step adjust it, and refuses the job before painting when Qt
 * would fall back to a file-less PDF printer or the printer is invalid. It then hands the active
 * painter to the caller's PaintJob and turns the printer's final state into a reason text.
 * printWithQuestion wraps this in the yes/no question, the PDF fallback and the failure message.
 */
#include "PagePrinter.h"

#include "Prompts.h"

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
    // With no printers at all this is a null QPrinterInfo, which hasPrinter reports as false.
    return all.isEmpty() ? QPrinterInfo() : all.first();
}

}  // namespace

// No set-up step is given here, so setUp_ is empty and print skips it.
QtPagePrinter::QtPagePrinter() : QtPagePrinter(&systemPrinter, {}) {}

QtPagePrinter::QtPagePrinter(PrinterSource source, JobSetUp setUp)
    : source_(std::move(source)), setUp_(std::move(setUp)) {}

// Each of these three calls asks the source again rather than keeping a printer from construction.
bool QtPagePrinter::hasPrinter() const { return !source_().isNull(); }

QString QtPagePrinter::deviceName() const { return source_().printerName(); }

QString QtPagePrinter::port() const { return source_().location(); }

QString QtPagePrinter::print(const QString& jobName, const PaintJob& paint) {
    QPrinter printer(source_(), QPrinter::HighResolution);
    // The set-up runs before the checks below, so a test that sets an output file passes the
    // PDF-without-file check.
    if (setUp_) setUp_(printer);
    printer.setDocName(jobName);
    // Without a printer Qt quietly makes a PDF printer that has no file to write to.
    if (printer.outputFormat() != QPrinter::NativeFormat && printer.outputFileName().isEmpty())
        return QStringLiteral("no printer is installed");
    if (!printer.isValid()) return QStringLiteral("the printer is not available");
    QPainter painter;
    // When begin fails, the paint job is never called.
    if (!painter.begin(&printer)) return QStringLiteral("the printer did not accept the job");
    paint(painter, printer);
    painter.end();
    // Read after end(), so the job has been handed over; any state other than Aborted or Error
    // counts as printed and gives the empty text.
    switch (printer.printerState()) {
        case QPrinter::Aborted: return QStringLiteral("the job was cancelled");
        case QPrinter::Error: return QStringLiteral("the printer reported an error");
        default: return {};
    }
}

void printWithQuestion(PagePrinter& printer, Prompts& prompts, const PrintNames& names,
                       const PagePrinter::PaintJob& paint, const std::function<void()>& savePdf) {
    Prompt question;
    question.title = names.title;
    question.buttons = PromptButtons::YesNo;
    question.icon = PromptIcon::Question;
    question.defaultAnswer = PromptAnswer::Yes;
    // Without a printer, print is never called; savePdf runs only on a Yes.
    if (!printer.hasPrinter()) {
        question.text = QStringLiteral("No printer is installed, so the %1 cannot be printed.\n"
                                       "Do you want to save it as a PDF file instead?")
                            .arg(names.page);
        if (prompts.ask(question) == PromptAnswer::Yes) savePdf();
        return;
    }
    question.text = QStringLiteral("Do you want to send this %1 to : \r\nPrinter : ").arg(names.page) +
                    printer.deviceName() + QStringLiteral("\r\nLocated : ") + printer.port();
    if (prompts.ask(question) != PromptAnswer::Yes) return;
    const QString failure = printer.print(names.jobName, paint);
    // The reason is a lower-case fragment, e.g. "the job was cancelled", set into the sentence
    // before its full stop.
    if (!failure.isEmpty())
        prompts.message(QStringLiteral("The %1 could not be printed: %2.").arg(names.page, failure), names.title,
                        PromptIcon::Warning);
}

}  // namespace tarvel
