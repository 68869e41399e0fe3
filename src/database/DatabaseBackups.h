#pragma once
// Copies of the database kept beside it before anything rewrites it (compaction, repair,
// restore, the DOS import), named after the local date and time they were made:
// "zevorizovu-2025-01-31-140509.mdb"; a second copy within the same second is
// "zevorizovu-2025-01-31-140509-2.mdb". The ten newest are kept. They lie beside the real file
// of a database that is a symbolic link, named after it (DatabaseFile).
#include <QDateTime>
#include <QList>
#include <QString>

#include "DatabaseFile.h"
#include "DbError.h"

namespace tarvel {

constexpr int kBackupsKept = 10;

struct DatabaseBackup {
    QString path;
    QDateTime madeAt;  // from the name, to the second
    int sequence = 1;  // the n-th backup made within that second
};

// The backups of the database, newest first.
QList<DatabaseBackup> listBackups(const DatabaseFile& database);
// The line of a backup in lists: "2025-01-31 14:05:09  zevorizovu-2025-01-31-140509.mdb".
QString backupLine(const DatabaseBackup& backup);

// Copies the database file as it stands into a new backup beside it, then removes all but
// the kBackupsKept newest. The copy is byte for byte, so a damaged file is kept as it is;
// it is taken while SQLite's read lock keeps other writers out (after SQLite has undone any
// write that a crash interrupted), and it appears under its name only once it is complete
// and on the disk. The path of the new backup goes to backupPath.
//
// Call it while no statement or transaction of this program is running on the file: the
// copy reads the file through a handle of its own, and closing that handle drops the
// program's SQLite locks on the file (POSIX record locks belong to the process). Open
// slots between user actions hold no locks and are no obstacle.
DbError backupDatabase(const DatabaseFile& database, QString* backupPath = nullptr,
                       const QDateTime& now = QDateTime::currentDateTime());

}  // namespace tarvel
