#include "DatabaseBackups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "DatabaseHold.h"
#include "DurableFiles.h"
#include "FileConnection.h"

namespace tarvel {

namespace {

constexpr char kStampFormat[] = "yyyy-MM-dd-HHmmss";

QRegularExpression backupPattern(const QFileInfo& database) {
    return QRegularExpression(
        QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-(\\d+))?\\.%2$")
            .arg(QRegularExpression::escape(database.completeBaseName()),
                 QRegularExpression::escape(database.suffix())),
        QRegularExpression::CaseInsensitiveOption);
}

QString backupName(const QFileInfo& database, const QDateTime& at, int sequence) {
    QString name = database.completeBaseName() + u'-' + at.toString(QLatin1String(kStampFormat));
    if (sequence > 1) name += u'-' + QString::number(sequence);
    return name + u'.' + database.suffix();
}

// Newest first: by the time in the name, then by the sequence within that second.
bool newerFirst(const DatabaseBackup& a, const DatabaseBackup& b) {
    if (a.madeAt != b.madeAt) return a.madeAt > b.madeAt;
    return a.sequence > b.sequence;
}

}  // namespace

QList<DatabaseBackup> listBackups(const QString& databasePath) {
    const QFileInfo database(realFilePath(databasePath));
    const QRegularExpression pattern = backupPattern(database);
    QList<DatabaseBackup> backups;
    for (const QFileInfo& f : database.absoluteDir().entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch m = pattern.match(f.fileName());
        if (!m.hasMatch()) continue;
        const QDateTime at = QDateTime::fromString(m.captured(1), QLatin1String(kStampFormat));
        if (!at.isValid()) continue;
        backups.append(
            {f.absoluteFilePath(), at, m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()});
    }
    std::sort(backups.begin(), backups.end(), newerFirst);
    return backups;
}

QString backupLine(const DatabaseBackup& backup) {
    return backup.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") +
           QFileInfo(backup.path).fileName();
}

DbError backupDatabase(const QString& path, QString* backupPath, const QDateTime& now) {
    const QString databasePath = realFilePath(path);
    const QFileInfo database(databasePath);
    if (!database.exists())
        return {kFileNotFound, QStringLiteral("Could not find file '%1'.").arg(databasePath)};
    const QDateTime at = now.addMSecs(-now.time().msec());
    QString target;
    for (int sequence = 1;; ++sequence) {
        target = database.absoluteDir().filePath(backupName(database, at, sequence));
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

    const QList<DatabaseBackup> backups = listBackups(databasePath);
    int kept = 0;
    for (const DatabaseBackup& b : backups) {
        // The copy just made always stays, even behind a clock set back.
        if (b.path == target || ++kept <= kBackupsKept - 1) continue;
        QFile::remove(b.path);
    }
    syncFolder(database.absolutePath());
    return {};
}

}  // namespace tarvel
