#include "CliReport.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "AdminDatabase.h"
#include "FailureReport.h"
#include "Prompts.h"
#include "RaceReport.h"
#include "ReportPage.h"

namespace tarvel {

int runReportCli(const QStringList& args, const QString& programFolder, Prompts& console) {
    if (args.isEmpty() || args[0] != QLatin1String("report")) return -1;
    QString file, pdf;
    int race = 1;  // counted as the race box counts
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--race") && i + 1 < args.size()) {
            bool ok = false;
            race = args[++i].toInt(&ok);
            if (!ok) return 2;
        } else if (args[i] == QLatin1String("--text")) {
            pdf.clear();  // the default
        } else if (args[i] == QLatin1String("--pdf") && i + 1 < args.size()) {
            pdf = args[++i];
        } else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            file = args[i];
        } else {
            return 2;
        }
    }
    if (file.isEmpty()) return 2;

    QString error;
    const std::optional<LoadedRaceFile> loaded = loadRaceFile(file, &error);
    if (!loaded) {
        console.message(error, QStringLiteral("Tarvel Race Report"), PromptIcon::Warning);
        return 1;
    }
    const int count = loaded->lists.RaceCount();
    if (race < 1 || race > count) {
        console.message(QStringLiteral("There is no race %1 in %2: it holds %3 race(s), 1 to %3.")
                            .arg(race)
                            .arg(QDir::toNativeSeparators(file))
                            .arg(count),
                        QStringLiteral("Tarvel Race Report"), PromptIcon::Warning);
        return 1;
    }

    AdminDatabase db(programFolder);
    for (Slot slot : {FlyersSlot, BirdsSlot}) {
        if (const DbError e = db.OpenAdminDatabase(slot, QStringLiteral("vbdemoworkspace"))) {
            if (getsDatabaseDiagnosis(e, Diagnosed::Always))
                ReportDatabaseUnavailable(console, e.number, programFolder);
            break;
        }
    }
    const RaceReport report = buildRaceReport(loaded->lists, race - 1, databaseFlyerLookup(db));
    // The report is still given as asked when its text file cannot be written, as the
    // window still shows it; the command then did not complete.
    const QString failure = writeReportTextFile(QFileInfo(file).absolutePath(), report);
    if (!failure.isEmpty())
        console.message(failure, QStringLiteral("Tarvel Race Report"), PromptIcon::Warning);
    if (!pdf.isEmpty()) {
        if (const QString pdfFailure = writeReportPdf(pdf, reportView(report, race)); !pdfFailure.isEmpty()) {
            console.message(QStringLiteral("The PDF file %1 could not be written: %2")
                                .arg(QDir::toNativeSeparators(pdf), pdfFailure),
                            QStringLiteral("Tarvel Race Report"), PromptIcon::Warning);
            return 1;
        }
    } else {
        const QByteArray bytes = report.fileBytes();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    }
    return failure.isEmpty() ? 0 : 1;
}

}  // namespace tarvel
