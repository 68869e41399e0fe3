/*
 * Dispatches tarvel-cli's database maintenance commands. The first word picks compact, repair,
 * backups or restore, and the remaining words are checked before anything else. A database on a
 * server is then turned over to onServer. For a file database, compact and repair go straight to
 * the shared database commands with the console's prompts, and backups prints one line per listed
 * backup. restore looks up the named backup among listBackups before restoring it, and its
 * questions are answered Yes only with --yes.
 */
#include "CliMaintenance.h"

#include <QFileInfo>
#include <cstdio>

#include "AdminDatabase.h"
#include "CliSupport.h"
#include "ConsoleProgress.h"
#include "CliAdmin.h"
#include "DatabaseCommands.h"

namespace tarvel {

namespace {

// A backup is named as the backups command lists it, or by its path: only the database's own
// backups are restored, never some other file.
int restore(const DatabaseFile& database, const QString& name, bool yes, Prompts& prompts,
            Progress& progress) {
    // Either match is enough: the bare file name as the backups command lists it, or the same file
    // reached through a relative or absolute path.
    const QFileInfo given(name);
    for (const DatabaseBackup& backup : listBackups(database)) {
        const QFileInfo file(backup.path);
        if (name != file.fileName() && given.absoluteFilePath() != file.absoluteFilePath())
            continue;
        // This runs only for questions that FlagAnswers actually puts. With --yes each one is
        // answered Yes; otherwise nullopt lets the console's own answer stand.
        FlagAnswers answers(prompts, [yes](const Prompt&) -> std::optional<PromptAnswer> {
            if (yes) return PromptAnswer::Yes;
            return std::nullopt;
        });
        if (RestoreBackup(database, backup, answers, progress)) return 0;
        // The hint appears only when a question was refused for lack of --yes. A failure with no
        // question asked gets no hint, because the flag would not have changed it.
        if (answers.asked() && !yes) printNote(QStringLiteral("--yes restores the backup"));
        return 1;
    }
    // Also reached when the database has no backups at all.
    prompts.message(QStringLiteral("No backup of the database is named \"%1\".").arg(name));
    return 1;
}

// A server's database is looked after by the server: compact is its own maintenance of our
// tables; repairs, backups and restores are its administrator's.
int onServer(const QString& command, const DatabaseAddress& address, Prompts& prompts) {
    // On a server only compact is carried out; restore, repair and backups get the server's
    // message and status 1.
    if (command != QLatin1String("compact")) {
        prompts.message(serverKeepsItsOwnDatabase(address));
        return 1;
    }
    AdminDatabase db(address);
    return reportedFailure(db.compactOnServer(), prompts) ? 1 : 0;
}

}  // namespace

int runMaintenanceCommand(const QStringList& args, const QString& programFolder, Prompts& prompts) {
    if (args.isEmpty()) return -1;
    const QString& command = args.first();
    const DatabaseFile database = DatabaseFile::inProgramFolder(programFolder);
    const DatabaseAddress address = databaseAddressFor(programFolder);
    ConsoleProgress progress;
    if (command == QLatin1String("restore")) {
        QString named;
        bool yes = false;
        // Example: "restore b1 --yes" sets named to b1 and yes to true. In "restore b1 b2" the
        // word b2 is an unexpected argument (status 2), and so is any other word starting with
        // "--".
        for (const QString& a : args.mid(1)) {
            if (a == QLatin1String("--yes"))
                yes = true;
            else if (named.isEmpty() && !a.startsWith(QLatin1String("--")))
                named = a;
            else
                return unexpectedWord(command, a);
        }
        if (named.isEmpty()) return missingArgument(command, QStringLiteral("BACKUP"));
        // Usage is checked before the engine, so bad usage gives status 2 even on a server.
        if (address.engine == Engine::Server) return onServer(command, address, prompts);
        return restore(database, named, yes, prompts, progress);
    }
    const bool known = command == QLatin1String("compact") ||
                       command == QLatin1String("repair") || command == QLatin1String("backups");
    if (!known) return -1;
    // These three commands take no further words.
    if (args.size() > 1) return unexpectedWord(command, args.at(1));
    if (address.engine == Engine::Server) return onServer(command, address, prompts);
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
