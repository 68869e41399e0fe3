#pragma once
// The printer behind the report window: the default printer's name and port
// for the question before printing, and one print job painted page by page.
#include <QString>
#include <functional>

class QPagedPaintDevice;

namespace tarvel {

class PagePrinter {
public:
    virtual ~PagePrinter() = default;
    virtual QString deviceName() const = 0;
    virtual QString port() const = 0;
    // paint draws the pages, starting each after the first with newPage().
    // false when the printer could not take the job.
    virtual bool print(const QString& jobName, const std::function<void(QPagedPaintDevice&)>& paint) = 0;
};

// The system's default printer.
class QtPagePrinter final : public PagePrinter {
public:
    QString deviceName() const override;
    QString port() const override;
    bool print(const QString& jobName, const std::function<void(QPagedPaintDevice&)>& paint) override;
};

}  // namespace tarvel
