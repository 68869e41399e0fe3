/*
 * Builds the paths kept beside the real database file. The constructor resolves links once, and
 * the lock, working files and backups all derive from that resolved path. backupPath and
 * isBackupName share kStampFormat, so every name one writes the other reads back.
 */
#include "DatabaseFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "AdminDatabase.h"
#include "WholeFile.h"

namespace tarvel {

namespace {

constexpr char kStampFormat[] = "yyyy-MM-dd-HHmmss";

}  // namespace

DatabaseFile::DatabaseFile(const QString& path) : path_(realFilePath(path)) {}

DatabaseFile DatabaseFile::inProgramFolder(const QString& programFolder) {
    return DatabaseFile(DatabasePathFor(programFolder));
}

QString DatabaseFile::folder() const { return QFileInfo(path_).absolutePath(); }

bool DatabaseFile::exists() const { return QFileInfo::exists(path_); }

QString DatabaseFile::lockPath() const { return path_ + QStringLiteral(".lock"); }

QString DatabaseFile::workFile(const QString& name) const { return QDir(folder()).filePath(name); }

QString DatabaseFile::backupPath(const QDateTime& at, int sequence) const {
    const QFileInfo database(path_);
    // completeBaseName drops only the last suffix: for "club.old.mdb" a backup begins "club.old-".
    QString name = database.completeBaseName() + u'-' + at.toString(QLatin1String(kStampFormat));
    if (sequence > 1) name += u'-' + QString::number(sequence);
    return database.absoluteDir().filePath(name + u'.' + database.suffix());
}

bool DatabaseFile::isBackupName(const QString& fileName, QDateTime& madeAt, int& sequence) const {
    const QFileInfo database(path_);
    // The base name and suffix are escaped as literal text and matched in any case.
    const QRegularExpression pattern(
        QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-(\\d+))?\\.%2$")
            .arg(QRegularExpression::escape(database.completeBaseName()),
                 QRegularExpression::escape(database.suffix())),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch()) return false;
    madeAt = QDateTime::fromString(m.captured(1), QLatin1String(kStampFormat));
    sequence = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    // A name of the right shape but with an impossible time, such as month 13, does not count as a
    // backup.
    return madeAt.isValid();
}

}  // namespace tarvel
