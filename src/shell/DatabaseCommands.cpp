/*
 * Puts a dialog face on the database maintenance steps: compaction, repair, restoring a backup, a
 * backup before an import, and copying to a server. Each returns true only on success and reports
 * a failure through the prompts; most run their operation between showing and hiding the progress
 * window. Compaction, repair and restore report through showFailure, which swaps the text for a
 * file open elsewhere for databaseAlreadyOpenText; server compaction and copying show the error's
 * own text. A repair ends in a compaction, whose result it returns.
 */
#include "DatabaseCommands.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>

#include "AdminDatabase.h"
#include "DatabaseCopy.h"
#include "FailureReport.h"
#include "Progress.h"
#include "Prompts.h"

namespace tarvel {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kRestoreTitle = QStringLiteral("Restore Backup");

void showProgress(Progress& progress, const QString& what) {
    progress.show();
    progress.setDataText(QStringLiteral("Please wait..."));
    progress.setCountText(what);
    // repaint paints at once rather than when the event loop next runs.
    progress.repaint();
}

QString rows(qint64 n) {
    // One gives 1 row; zero and any other count give rows, as in 0 rows.
    return QString::number(n) + (n == 1 ? QStringLiteral(" row") : QStringLiteral(" rows"));
}

QString madeAt(const DatabaseBackup& backup) {
    return backup.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A file open elsewhere gets the one message that tells the user what to do.
void showFailure(Prompts& prompts, const DbError& error, const QString& afterwards = {}) {
    // Any afterwards text is dropped in this case, since the fixed message replaces the error's
    // description.
    if (error.number == kOpenElsewhere)
        prompts.message(databaseAlreadyOpenText());
    else
        prompts.message(error.description + afterwards);
}

}  // namespace

QString databaseAlreadyOpenText() {
    return QStringLiteral("Database already open!") + kCrLf +
           QStringLiteral("Please close all data entry forms and try again.");
}

QString repairReportText(const RepairResult& result) {
    // For 120 recovered and 1 lost this reads 120 rows recovered, 1 row lost.
    QString text = QStringLiteral("The database was damaged and has been repaired.") + kCrLf +
                   rows(result.recovered) + QStringLiteral(" recovered, ") + rows(result.lost) +
                   QStringLiteral(" lost.");
    if (result.lostUncounted)
        text += kCrLf + QStringLiteral(
                            "Rows on pages that could not be read at all are not "
                            "counted among the lost.");
    if (!result.backupPath.isEmpty())
        text += kCrLf + QStringLiteral("The damaged file is kept as ") +
                QFileInfo(result.backupPath).fileName() + u'.';
    return text;
}

bool CompactDatabase(const DatabaseFile& database, Prompts& prompts, Progress& progress,
                     const MaintenanceHook& hook) {
    showProgress(progress, QStringLiteral("Compacting Database"));
    const DbError error = compactDatabaseFile(database, hook);
    progress.hide();
    // Nothing a compaction can fail at has touched the database.
    if (error)
        showFailure(prompts, error, kCrLf + QStringLiteral("The database was left as it was."));
    return !error;
}

bool CompactServerDatabase(AdminDatabase& database, Prompts& prompts, Progress& progress) {
    showProgress(progress, QStringLiteral("Compacting Database"));
    const DbError error = database.compactOnServer();
    progress.hide();
    // The server's error is shown as it stands; the open-elsewhere case of showFailure is not
    // applied here.
    if (error) prompts.message(error.description);
    return !error;
}

bool RepairDatabase(const DatabaseFile& database, Prompts& prompts, Progress& progress,
                    const MaintenanceHook& hook) {
    showProgress(progress, QStringLiteral("Repairing database"));
    RepairResult result;
    const DbError error =
        repairDatabaseFile(database, result, hook, [&](qint64 done, qint64 total) {
            // Counts are clamped to INT_MAX because the progress takes ints; beyond that both sit
            // at the limit.
            progress.setProgress(int(std::min<qint64>(done, INT_MAX)),
                                 int(std::min<qint64>(total, INT_MAX)));
            progress.repaint();
        });
    progress.hide();
    if (error) {
        showFailure(prompts, error);
        return false;
    }
    // The report appears only when damage was found; an undamaged file goes straight to
    // compaction.
    if (result.damaged)
        prompts.message(repairReportText(result), QStringLiteral("Repair Database"));
    // The compaction's result is returned, so a repair that worked but whose compaction failed
    // returns false.
    return CompactDatabase(database, prompts, progress, hook);
}

bool RestoreBackup(const DatabaseFile& database, const DatabaseBackup& backup, Prompts& prompts,
                   Progress& progress, const MaintenanceHook& hook) {
    const PromptAnswer answer = prompts.ask(
        Prompt{QStringLiteral("Restore the database from the backup of ") + madeAt(backup) + u'?' +
                   kCrLf + QStringLiteral("The database as it is now is kept as a backup first."),
               kRestoreTitle, PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::No});
    // The default answer is No; anything but Yes returns false without touching the database.
    if (answer != PromptAnswer::Yes) return false;
    showProgress(progress, QStringLiteral("Restoring Backup"));
    const DbError error = restoreDatabaseFile(database, backup.path, nullptr, hook);
    progress.hide();
    if (error) {
        showFailure(prompts, error, kCrLf + QStringLiteral("The database was left as it was."));
        return false;
    }
    prompts.message(
        QStringLiteral("The database was restored from the backup of ") + madeAt(backup) + u'.',
        kRestoreTitle);
    return true;
}

bool BackupBeforeImport(const DatabaseFile& database, Prompts& prompts) {
    // A false return means the caller imports nothing, as the message tells the user.
    const DbError error = backupDatabase(database);
    if (error)
        prompts.message(QStringLiteral("No backup of the database could be made, so nothing "
                                       "was imported.") +
                        kCrLf + error.description);
    return !error;
}

bool CopyDatabaseToServer(const DatabaseAddress& database, Prompts& prompts, Progress& progress) {
    const QString title = QStringLiteral("Copy Database to Server");
    const std::optional<QString> answer = prompts.input(
        QStringLiteral("Every row of the club's database is copied into the empty database of a "
                       "PostgreSQL server. The server's address "
                       "(postgresql://host/database?user=NAME):"),
        title, QString());
    // Cancelling or typing only blanks ends quietly with false.
    if (!answer || answer->trimmed().isEmpty()) return false;
    const DatabaseAddress server = DatabaseAddress::parse(*answer);
    // An address that does not parse to the server engine is refused before anything is copied.
    if (server.engine != Engine::Server) {
        prompts.message(QStringLiteral("'%1' is not a server's postgresql:// address.")
                            .arg(server.location),
                        title, PromptIcon::Warning);
        return false;
    }
    CopyResult result;
    if (const DbError e = copyDatabase(database, server, progress, result)) {
        prompts.message(failureText(e), title, PromptIcon::Critical);
        return false;
    }
    qint64 copied = 0;
    // The rows of all copied tables are summed for the closing message.
    for (const CopiedTable& t : result.tables) copied += t.rows;
    prompts.message(QStringLiteral("The database, %1, was copied to '%2'.").arg(rows(copied),
                                                                              server.shown()) +
                        kCrLf +
                        QStringLiteral("Every PC whose settings say Server=%1 in their [Database] "
                                       "section uses it from its next start.")
                            .arg(server.shown()),
                    title, PromptIcon::Information);
    return true;
}

}  // namespace tarvel
