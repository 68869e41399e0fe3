/*
 * Imports flyers from an S-FILE into a named club of the program folder's database, from the
 * command line. The arguments take one S-FILE path, one --club name and any number of --flyer
 * names. Next the club is resolved and the file read, and each flyer is marked against the
 * database. The flyers that are not ambiguous are printed. A DosImportJob, narrowed to the named
 * flyers when any are given, then runs through importDosFlyers with console progress. The exit
 * status is 1 whenever part of the work did not come in.
 */
#include "CliImport.h"

#include <QFileInfo>
#include <cstdio>

#include "AdminDatabase.h"
#include "CliAdmin.h"
#include "CliSupport.h"
#include "ConsoleProgress.h"
#include "DosImport.h"
#include "FailureReport.h"
#include "Prompts.h"
#include "ClubStore.h"

namespace tarvel {

namespace {

// How a name typed on the command line meets a name of the file: any letter case, no trailing
// blanks (the file fills names to 20 with blanks).
QString nameKey(const QString& name) {
    // Only trailing blanks are cut, leading ones are kept, and the rest goes through foldName;
    // "SMITH" followed by fifteen blanks thus meets a typed "SMITH".
    qsizetype n = name.size();
    while (n > 0 && name.at(n - 1) == u' ') --n;
    return foldName(name.left(n));
}

}  // namespace

int runImportDos(const QStringList& args, const QString& programFolder, Prompts& prompts,
                 const std::function<bool()>& backupBeforeImport) {
    if (args.isEmpty() || args.first() != QLatin1String("import-dos")) return -1;
    QString clubFile, clubName;
    bool haveClub = false;
    QStringList flyerNames;
    const QString command = args.first();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool takesValue = a == QLatin1String("--club") || a == QLatin1String("--flyer");
        // The missing-value check comes before the option branches, so a final "--club" is
        // reported as missing its value, even when it repeats.
        if (takesValue && i + 1 >= args.size()) return missingValue(command, a);
        // A second --club fails both option tests and starts with "--", so it falls to
        // unexpectedWord. So does a second plain word once clubFile is set.
        if (a == QLatin1String("--club") && !haveClub) {
            clubName = args.at(++i);
            haveClub = true;
        } else if (a == QLatin1String("--flyer")) {
            flyerNames << args.at(++i);
        } else if (clubFile.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            clubFile = a;
        } else {
            return unexpectedWord(command, a);
        }
    }
    if (clubFile.isEmpty()) return missingArgument(command, QStringLiteral("S-FILE"));
    if (!haveClub) return missingArgument(command, QStringLiteral("--club \"CLUB NAME\""));

    AdminDatabase db(programFolder);
    if (!openedForCli(db, ClubsSlot, programFolder, prompts) ||
        !openedForCli(db, FlyersSlot, programFolder, prompts))
        return 1;
    ClubStore clubStore(db);
    std::vector<Club> clubs;
    // The full list is read only to tell "no clubs at all" apart from "no club of that name".
    if (DbError e = clubStore.listAll(clubs)) {
        prompts.message(failureText(e));
        return 1;
    }
    if (clubs.empty()) {
        prompts.message(QStringLiteral("You must first enter a club"));
        return 1;
    }
    // The club window's rule: the first club of that name.
    std::optional<Club> club;
    if (DbError e = clubStore.findByName(clubName, club)) {
        prompts.message(failureText(e));
        return 1;
    }
    if (!club) {
        prompts.message(QStringLiteral("No club is named \"%1\".").arg(clubName));
        return 1;
    }
    const qint64 clubId = club->ClubID;

    const ClubFile file = readClubFile(clubFile);
    if (!file.error.isEmpty()) {
        prompts.message(file.error);
        return 1;
    }
    // The window shows an empty list; here "Flyers already imported." would hide a wrong file.
    if (file.flyers.empty()) {
        prompts.message(
            QStringLiteral("No flyer records in %1.").arg(QFileInfo(clubFile).fileName()));
        return 1;
    }
    std::vector<FlyerMark> marks;
    if (DbError e = markFlyers(db, file.flyers, marks)) {
        prompts.message(QStringLiteral("Error retrieving import data. ") + e.description);
        return 1;
    }
    int newFlyers = 0;
    // marks[i] is read for every flyer of the file, so markFlyers must give one mark per flyer in
    // the same order. Ambiguous flyers are neither printed nor counted as new.
    for (size_t i = 0; i < file.flyers.size(); ++i) {
        if (marks[i] == FlyerMark::Ambiguous) continue;
        if (marks[i] == FlyerMark::New) ++newFlyers;
        printLine(flyerImportLine(file.flyers[i], marks[i]));
    }
    // The flyers within the limit still come in; the job as a whole is not done.
    const bool flyersLeftOut = !file.leftOutMessage.isEmpty();
    if (flyersLeftOut) prompts.message(file.leftOutMessage);

    DosImportJob job;
    job.folder = QFileInfo(clubFile).absolutePath();
    job.flyers = file.flyers;
    job.clubId = clubId;
    job.backupBeforeImport = backupBeforeImport;
    if (!flyerNames.isEmpty()) {
        std::vector<int> chosen;
        for (const QString& wanted : flyerNames) {
            // One typed name can choose several flyers whose keys match. A name given twice adds
            // their indexes twice.
            bool found = false;
            for (size_t i = 0; i < file.flyers.size(); ++i) {
                if (nameKey(file.flyers[i].name) != nameKey(wanted)) continue;
                chosen.push_back(int(i));
                found = true;
            }
            // One unmatched name ends the run with 1 before anything is imported.
            if (!found) {
                prompts.message(QStringLiteral("No flyer is named \"%1\" in %2.")
                                    .arg(wanted, QFileInfo(clubFile).fileName()));
                return 1;
            }
        }
        job.chosen = std::move(chosen);
    }
    // Only flyers marked New count, so with none the import is skipped even when --flyer names
    // were given. The status is 1 only if the file had flyers left out.
    if (newFlyers == 0) {
        printLine(QStringLiteral("Flyers already imported."));
        return flyersLeftOut ? 1 : 0;
    }

    ConsoleProgress progress;
    const DosImportResult result = importDosFlyers(db, job, prompts, progress);
    if (result.failure)
        prompts.message(failureText(result.failure));
    // A stop without a failure ends with 1 and no summary. A failure still prints the summary
    // after its message.
    if (result.stopped && !result.failure) return 1;
    printLine(QStringLiteral("Flyer(s) imported."));
    printLine(importSummary(result));
    // Any partial result gives 1. For example, a run that imports three flyers but leaves one bird
    // out prints the summary and still returns 1.
    return result.stopped || result.failedFlyers > 0 || result.birdsLeftOut > 0 || flyersLeftOut
               ? 1
               : 0;
}

}  // namespace tarvel
