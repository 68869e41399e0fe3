#pragma once
// Compaction, repair and restore of the database file. Each writes a new file beside the
// database, puts it on the disk, checks it, and only then renames it over the database in
// one step: whenever the program is stopped, the file at the database path is the old one
// or the checked new one. Each first takes the database's hold exclusively (DatabaseHold),
// so none runs while a window or another program has the file open, and none can be
// opened meanwhile. A backup of the database is kept before each (DatabaseBackups). A database
// path that is a symbolic link is worked on where the link leads (DatabaseFile): the new
// file replaces the real file, and the link stays.
#include <QString>
#include <functional>

#include "DatabaseFile.h"
#include "DbError.h"

namespace tarvel {

enum class MaintenanceStep {
    Backup,     // the copy of the database kept beside it
    WriteCopy,  // the new file: VACUUM INTO, the rows read back, the backup's copy
    SyncCopy,   // the new file onto the disk
    CheckCopy,  // integrity, application id, the four tables, schema version, row counts
    Replace,    // the new file renamed over the database
    Finish,     // done; nothing is left to clean up
};
// Called before each step (the seam where tests stop the program).
using MaintenanceHook = std::function<void(MaintenanceStep)>;

// The working files, beside the database.
inline constexpr char kCompactWorkFile[] = "newtarveldata.mdb";
inline constexpr char kRepairWorkFile[] = "repairedtarveldata.mdb";
inline constexpr char kRestoreWorkFile[] = "restoredtarveldata.mdb";

// The database file is one of ours and whole: integrity check passed, our application id,
// the four tables.
DbError checkDatabaseFile(const QString& path);

// Rewrites the file without free space. 3356 while the file is open elsewhere; 3031 for a
// file that is not ours. backupPath: the backup made first.
DbError compactDatabaseFile(const DatabaseFile& database, const MaintenanceHook& hook = {},
                            QString* backupPath = nullptr);

struct RepairResult {
    bool damaged = false;        // false: the file was whole and was only compacted
    qint64 recovered = 0;        // rows read back into the new file
    qint64 lost = 0;             // rows known to have been there that could not be read
    bool lostUncounted = false;  // parts of a table without a readable index were skipped
    QString backupPath;          // the damaged file as it was
};

// Rows read back of the rows the damaged file is known to hold (its indexes' lists, or the
// table's count where it has no index): called now and then during the reading.
using RepairProgress = std::function<void(qint64 done, qint64 total)>;

// A whole file (integrity check passed) is left as it is. A damaged one is kept as a backup
// and every row that can still be read goes into a new file of the current schema (name
// keys, ids, numbers already given and the order of insertion kept), which replaces it.
DbError repairDatabaseFile(const DatabaseFile& database, RepairResult& result,
                           const MaintenanceHook& hook = {}, const RepairProgress& progress = {});

// Puts a backup in the database's place once it has passed the check; the database as it
// was is kept as a backup first (when there is one). keptAs: that backup.
DbError restoreDatabaseFile(const DatabaseFile& database, const QString& backupPath,
                            QString* keptAs = nullptr, const MaintenanceHook& hook = {});

}  // namespace tarvel
