// Runs one maintenance command on a database file and kills itself just before its n-th
// step, as a power cut or a killed program would stop it: no clean-up runs.
// Usage: maintenance_child compact|repair|restore DATABASE N [BACKUP]
#include <QCoreApplication>
#include <csignal>

#include "DatabaseMaintenance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) return 2;
    const QString& command = args[0];
    const tarvel::DatabaseFile database(args[1]);
    const int killAt = args[2].toInt();
    int steps = 0;
    const tarvel::MaintenanceHook hook = [&](tarvel::MaintenanceStep) {
        if (++steps == killAt) std::raise(SIGKILL);
    };
    tarvel::DbError error;
    if (command == QLatin1String("compact")) {
        error = tarvel::compactDatabaseFile(database, hook);
    } else if (command == QLatin1String("repair")) {
        tarvel::RepairResult result;
        error = tarvel::repairDatabaseFile(database, result, hook);
    } else if (command == QLatin1String("restore") && args.size() == 4) {
        error = tarvel::restoreDatabaseFile(database, args[3], nullptr, hook);
    } else {
        return 2;
    }
    return error ? 1 : 0;
}
