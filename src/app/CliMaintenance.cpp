#include "CliMaintenance.h"

#include "AdminDatabase.h"
#include "CliSupport.h"
#include "ConsoleProgress.h"
#include "DatabaseCommands.h"

namespace tarvel {

int runMaintenanceCommand(const QStringList& args, const QString& programFolder, Prompts& prompts) {
    if (args.size() != 1) return -1;
    const QString& command = args.first();
    const QString database = DatabasePathFor(programFolder);
    ConsoleProgress progress;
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
