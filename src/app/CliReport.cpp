/*
 * Runs "report": the words are parsed, the file name is resolved, the race file is loaded and the
 * race number is checked against its race count. The report is then built with a flyer lookup from
 * the program folder's database; a database that fails to open is reported but does not stop the
 * report. The report text file is always written into the race file's folder. Then either its
 * bytes go to standard output, or, with --pdf, a PDF is written and its path printed.
 */
#include "CliReport.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "AdminDatabase.h"
#include "CliSupport.h"
#include "FailureReport.h"
#include "LocalFiles.h"
#include "ProgramFolders.h"
#include "Prompts.h"
#include "RaceReport.h"
#include "ReportPage.h"

namespace tarvel {

namespace {

// A bare name, as "races" lists it, is a file of the race data folder, unless the current
// folder holds a file of that name: a name with a folder in it is always taken as it is.
QString raceFilePath(const QString& given) {
    // A name containing '/' or the native separator is used unchanged.
    if (given.contains(u'/') || given.contains(QDir::separator())) return given;
    // Example: "r1.trv" that exists in the current folder is used from there. Otherwise the race
    // data folder's copy is used if it exists; failing that, the name is kept as given so that
    // loadRaceFile reports it.
    if (localPathExists(given)) return given;
    const QString inRaceFolder = QDir(raceDataFolder()).filePath(given);
    return localPathExists(inRaceFolder) ? inRaceFolder : given;
}

}  // namespace

int runReportCli(const QStringList& args, const QString& programFolder, Prompts& console) {
    if (args.isEmpty() || args[0] != QLatin1String("report")) return -1;
    const QString command = args.first();
    QString file, pdf;
    bool text = false;
    // Counted from 1 here and turned into the zero-based index at buildRaceReport.
    int race = 1;  // counted as the race box counts
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool takesValue = a == QLatin1String("--race") || a == QLatin1String("--pdf");
        // The value is checked before ++i, so "report f --pdf" gives status 2 instead of reading
        // past the last word.
        if (takesValue && i + 1 >= args.size()) return missingValue(command, a);
        if (a == QLatin1String("--race")) {
            bool ok = false;
            race = args[++i].toInt(&ok);
            if (!ok) return badValue(command, a, args[i], QStringLiteral("a race number"));
        } else if (a == QLatin1String("--text")) {
            // --text changes nothing on its own; it only matters by excluding --pdf.
            text = true;  // the default
        } else if (a == QLatin1String("--pdf")) {
            pdf = args[++i];
        } else if (file.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            file = a;
        } else {
            return unexpectedWord(command, a);
        }
    }
    if (text && !pdf.isEmpty())
        return excludeEachOther(command, QStringLiteral("--text"), QStringLiteral("--pdf"));
    if (file.isEmpty()) return missingArgument(command, QStringLiteral("FILE"));
    file = raceFilePath(file);

    QString error;
    const std::optional<LoadedRaceFile> loaded = loadRaceFile(file, &error);
    if (!loaded) {
        console.message(error, QStringLiteral("Tarvel Race Report"), PromptIcon::Warning);
        return 1;
    }
    const int count = loaded->lists.RaceCount();
    // Example: a file holding 3 races accepts --race 1 to 3; --race 0 or 4 gets the warning and
    // status 1.
    if (race < 1 || race > count) {
        console.message(QStringLiteral("There is no race %1 in %2: it holds %3 race(s), 1 to %3.")
                            .arg(race)
                            .arg(QDir::toNativeSeparators(file))
                            .arg(count),
                        QStringLiteral("Tarvel Race Report"), PromptIcon::Warning);
        return 1;
    }

    AdminDatabase db(programFolder);
    // Both slots are tried in turn, and the loop stops at the first one that fails. A diagnosis is
    // shown only when getsDatabaseDiagnosis asks for it, and the report is built either way.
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
        // A PDF failure returns 1 at once, even when a text-file failure message has already been
        // shown.
        if (const QString pdfFailure = writeReportPdf(pdf, reportView(report, race)); !pdfFailure.isEmpty()) {
            console.message(QStringLiteral("The PDF file %1 could not be written: %2")
                                .arg(QDir::toNativeSeparators(pdf), pdfFailure),
                            QStringLiteral("Tarvel Race Report"), PromptIcon::Warning);
            return 1;
        }
        printLine(QDir::toNativeSeparators(pdf));
    } else {
        const QByteArray bytes = report.fileBytes();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    }
    // Status 1 also covers a report that was printed but whose text file could not be written.
    return failure.isEmpty() ? 0 : 1;
}

}  // namespace tarvel
