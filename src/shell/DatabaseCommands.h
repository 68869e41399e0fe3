#pragma once
// The database maintenance of the Options menu: the progress window, the work (see
// DatabaseMaintenance.h) and the messages. The main window and tarvel-cli both run these.
#include <QString>

#include "DatabaseAddress.h"
#include "DatabaseBackups.h"
#include "DatabaseMaintenance.h"

namespace tarvel {

class AdminDatabase;

class Progress;
class Prompts;

// "Database already open!", a line break, "Please close all data entry forms and try again."
QString databaseAlreadyOpenText();
// What a repair of a damaged file found: rows recovered and lost, and where the file went.
QString repairReportText(const RepairResult& result);

// "Compact Database". True when the database was compacted.
bool CompactDatabase(const DatabaseFile& database, Prompts& prompts, Progress& progress,
                     const MaintenanceHook& hook = {});
// "Compact Database" on a server: the server's own maintenance of our tables.
bool CompactServerDatabase(AdminDatabase& database, Prompts& prompts, Progress& progress);
// "Repair Database": repairs a damaged file, then compacts. True when both were done.
bool RepairDatabase(const DatabaseFile& database, Prompts& prompts, Progress& progress,
                    const MaintenanceHook& hook = {});
// "Restore Backup…" for one backup: asks first (No is the default). True when restored.
bool RestoreBackup(const DatabaseFile& database, const DatabaseBackup& backup, Prompts& prompts,
                   Progress& progress, const MaintenanceHook& hook = {});
// The backup before an import writes; a failure is shown and the import must not go on.
bool BackupBeforeImport(const DatabaseFile& database, Prompts& prompts);
// "Copy Database to Server…": asks the server's address and copies the database (a file)
// into that server's empty database (DatabaseCopy.h). True when it was copied.
bool CopyDatabaseToServer(const DatabaseAddress& database, Prompts& prompts, Progress& progress);

}  // namespace tarvel
