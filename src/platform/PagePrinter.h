#pragma once
// The printer behind the report window: the default printer's name and port
// for the question before printing, and one print job painted page by page.
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QPrinterInfo;

namespace tarvel {

class PagePrinter {
public:
    virtual ~PagePrinter() = default;
    // false when the system has no printer to send a job to.
    virtual bool hasPrinter() const = 0;
    virtual QString deviceName() const = 0;
    virtual QString port() const = 0;
    // paint draws the pages with the painter, which is active on the device,
    // starting each after the first with newPage(). An empty text when the
    // job was printed, otherwise why it was not.
    using PaintJob = std::function<void(QPainter&, QPagedPaintDevice&)>;
    virtual QString print(const QString& jobName, const PaintJob& paint) = 0;
};

class Prompts;

// How a window's print names what it prints: the questions' title ("Print Report"), the
// print job ("Tarvel Race Report") and the page in the questions' words ("report").
struct PrintNames {
    QString title, jobName, page;
};
// Asks whether to send the page to the printer (naming it and its port), then prints
// it; with no printer offers savePdf instead. A job that fails is told with its reason.
void printWithQuestion(PagePrinter& printer, Prompts& prompts, const PrintNames& names,
                       const PagePrinter::PaintJob& paint, const std::function<void()>& savePdf);

// The system's default printer, or its first one when none is marked default,
// looked up at each use: a printer installed meanwhile is found.
class QtPagePrinter final : public PagePrinter {
public:
    using PrinterSource = std::function<QPrinterInfo()>;
    using JobSetUp = std::function<void(QPrinter&)>;
    QtPagePrinter();
    // A test's view of the system: which printer is the default, and a step
    // that sets up each job's printer before it starts (to print into a file).
    QtPagePrinter(PrinterSource source, JobSetUp setUp);

    bool hasPrinter() const override;
    QString deviceName() const override;
    QString port() const override;
    QString print(const QString& jobName, const PaintJob& paint) override;

private:
    PrinterSource source_;
    JobSetUp setUp_;
};

}  // namespace tarvel
