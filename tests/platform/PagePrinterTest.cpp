// The printer adapter over Qt's real printer, with no printer installed (as on
// a machine without a print system) and with jobs sent into a file.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include "PagePrinter.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tarvel::test {
namespace {

QPrinterInfo noPrinter() { return QPrinterInfo(); }

TEST(QtPagePrinter, NoPrinterIsSaidAndNothingIsTakenForPrinted) {
    QtPagePrinter printer(noPrinter, {});
    EXPECT_FALSE(printer.hasPrinter());
    EXPECT_EQ(printer.deviceName(), "");
    bool painted = false;
    EXPECT_EQ(printer.print("Tarvel Race Report", [&](QPainter&, QPagedPaintDevice&) { painted = true; }),
              "no printer is installed");
    EXPECT_FALSE(painted);
}

// The job's printer set up to print into a file: one that cannot be opened
// is a job the printer did not accept.
TEST(QtPagePrinter, AJobThatCannotStartSaysWhyAndOneThatStartsIsPainted) {
    QTemporaryDir dir;
    struct Case {
        QString file;
        const char* failure;
    } cases[] = {
        {dir.filePath("no/such/folder/job.pdf"), "the printer did not accept the job"},
        {dir.filePath("job.pdf"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QtPagePrinter printer(noPrinter, [&](QPrinter& p) { p.setOutputFileName(c.file); });
        bool painted = false;
        const QString failure = printer.print("Tarvel Race Report", [&](QPainter& painter, QPagedPaintDevice&) {
            EXPECT_TRUE(painter.isActive());
            painter.drawText(100, 100, "Tarvel Race Results");
            painted = true;
        });
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(painted, failure.isEmpty());
        QFile pdf(c.file);
        EXPECT_EQ(pdf.open(QIODevice::ReadOnly) && pdf.read(4) == "%PDF", failure.isEmpty());
    }
}

}  // namespace
}  // namespace tarvel::test
