#include "CliMaintenance.h"

#include <QFileInfo>
#include <cstdio>

#include "AdminDatabase.h"
#include "CliSupport.h"
#include "ConsoleProgress.h"
#include "DatabaseCommands.h"

namespace tarvel {

namespace {

// A backup is named as the backups command lists it, or by its path: only the database's own
// backups are restored, never some other file.
int restore(const DatabaseFile& database, const QString& name, bool yes, Prompts& prompts,
            Progress& progress) {
    const QFileInfo given(name);
    for (const DatabaseBackup& backup : listBackups(database)) {
        const QFileInfo file(backup.path);
        if (name != file.fileName() && given.absoluteFilePath() != file.absoluteFilePath())
            continue;
        FlagAnswers answers(prompts, [yes](const Prompt&) -> std::optional<PromptAnswer> {
            if (yes) return PromptAnswer::Yes;
            return std::nullopt;
        });
        return RestoreBackup(database, backup, answers, progress) ? 0 : 1;
    }
    prompts.message(QStringLiteral("No backup of the database is named \"%1\".").arg(name));
    return 1;
}

}  // namespace

int runMaintenanceCommand(const QStringList& args, const QString& programFolder, Prompts& prompts) {
    if (args.isEmpty()) return -1;
    const QString& command = args.first();
    const DatabaseFile database = DatabaseFile::inProgramFolder(programFolder);
    ConsoleProgress progress;
    if (command == QLatin1String("restore")) {
        QString named;
        bool yes = false, bad = false;
        for (const QString& a : args.mid(1)) {
            if (a == QLatin1String("--yes"))
                yes = true;
            else if (named.isEmpty() && !a.startsWith(QLatin1String("--")))
                named = a;
            else
                bad = true;
        }
        if (named.isEmpty() || bad) {
            std::fputs("usage: tarvel-cli restore BACKUP [--yes]\n", stderr);
            return 2;
        }
        return restore(database, named, yes, prompts, progress);
    }
    if (args.size() != 1) return -1;
    if (command == QLatin1String("compact"))
        return CompactDatabase(database, prompts, progress) ? 0 : 1;
    if (command == QLatin1String("repair"))
        return RepairDatabase(database, prompts, progress) ? 0 : 1;
    if (command == QLatin1String("backups")) {
        QStringList lines;
        for (const DatabaseBackup& b : listBackups(database)) lines << backupLine(b);
        printLines(lines);
        return 0;
    }
    return -1;
}

}  // namespace tarvel
