#include "DatabaseBackups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "DatabaseHold.h"
#include "DurableFiles.h"
#include "FileConnection.h"
#include "WholeFile.h"

namespace tarvel {

namespace {

// Newest first: by the time in the name, then by the sequence within that second.
bool newerFirst(const DatabaseBackup& a, const DatabaseBackup& b) {
    if (a.madeAt != b.madeAt) return a.madeAt > b.madeAt;
    return a.sequence > b.sequence;
}

}  // namespace

QList<DatabaseBackup> listBackups(const DatabaseFile& database) {
    QList<DatabaseBackup> backups;
    for (const QFileInfo& f : QDir(database.folder()).entryInfoList(QDir::Files)) {
        DatabaseBackup b{f.absoluteFilePath(), {}, 1};
        if (database.isBackupName(f.fileName(), b.madeAt, b.sequence)) backups.append(b);
    }
    std::sort(backups.begin(), backups.end(), newerFirst);
    return backups;
}

QString backupLine(const DatabaseBackup& backup) {
    return backup.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") +
           QFileInfo(backup.path).fileName();
}

DbError backupDatabase(const DatabaseFile& file, QString* backupPath, const QDateTime& now) {
    const QString& databasePath = file.path();
    const QFileInfo database(databasePath);
    if (!database.exists())
        return {kFileNotFound, QStringLiteral("Could not find file '%1'.").arg(databasePath)};
    const QDateTime at = now.addMSecs(-now.time().msec());
    QString target;
    for (int sequence = 1;; ++sequence) {
        target = file.backupPath(at, sequence);
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) break;
    }

    DbError error;
    {
        // Reading the schema under a read transaction rolls back an interrupted write first
        // and keeps writers out until the copy is made. A file too damaged for that is
        // copied as it is.
        FileConnection lock(databasePath, FileConnection::Mode::ReadWrite, 2000);
        QVariant tables;
        DbError locking = lock.open();
        if (!locking) locking = lock.exec(QStringLiteral("BEGIN"));
        if (!locking)
            locking = lock.value(QStringLiteral("SELECT count(*) FROM sqlite_master"), tables);
        // A writer that does not finish in time would leave a copy torn in the middle.
        if (locking.number == kOpenElsewhere) return locking;
        // A backup is no more open to others than the database; its owner may always
        // remove it.
        error = copyFile(databasePath, target, database.permissions() | QFile::WriteOwner);
        if (!locking) lock.exec(QStringLiteral("COMMIT"));
    }
    if (error) return error;
    if (backupPath) *backupPath = target;

    const QList<DatabaseBackup> backups = listBackups(file);
    int kept = 0;
    for (const DatabaseBackup& b : backups) {
        // The copy just made always stays, even behind a clock set back.
        if (b.path == target || ++kept <= kBackupsKept - 1) continue;
        QFile::remove(b.path);
    }
    syncFolderToDisk(database.absolutePath());
    return {};
}

}  // namespace tarvel
