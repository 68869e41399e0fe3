#pragma once
// The administration database file as a value, made once from the path the settings give.
// The path may be a link to a file elsewhere (a shared folder, a synced disk): the value
// holds the real file, so that the lock, the working files, the backups and the
// replacement all go beside it, every program finds the same lock and the same backups
// whether it opens the link or the file, and the link stays a link.
#include <QDateTime>
#include <QString>

namespace tarvel {

class DatabaseFile {
  public:
    DatabaseFile() = default;
    explicit DatabaseFile(const QString& path);
    // The database of a program folder ("zevorizovu.mdb" in it).
    static DatabaseFile inProgramFolder(const QString& programFolder);

    // The real file, links followed to their end.
    const QString& path() const { return path_; }
    // The folder that holds the real file, its lock, working files and backups.
    QString folder() const;
    bool exists() const;

    // The companion file whose lock says who has the database open (DatabaseHold).
    QString lockPath() const;
    // A working file of the maintenance, beside the database.
    QString workFile(const QString& name) const;

    // A backup's path: the file's base name, the local date and time to the second, and
    // from the second backup within a second on its sequence number:
    // "zevorizovu-2025-01-31-140509.mdb", "zevorizovu-2025-01-31-140509-2.mdb".
    QString backupPath(const QDateTime& at, int sequence) const;
    // Whether fileName is one of this database's backups, and when it was made.
    bool isBackupName(const QString& fileName, QDateTime& madeAt, int& sequence) const;

  private:
    QString path_;
};

}  // namespace tarvel
