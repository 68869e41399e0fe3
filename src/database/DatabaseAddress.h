#pragma once
// Where the administration database lives: the SQLite file of a program folder, or a
// PostgreSQL server that a club's PCs share. The rest of the program sees the same stores on
// either; only src/database knows which engine is behind them, and only through this.
//
// A server is named by a PostgreSQL connection URI (postgresql://host:port/dbname?user=…,
// a Unix socket folder as host=/path). A password is never taken from it, nor from the
// settings: the client library's own password file and environment (~/.pgpass,
// PGPASSWORD, PGSERVICE) apply, as for every client of the server.
#include <QString>

#include "DbError.h"

class QSqlDatabase;

namespace tarvel {

enum class Engine { File, Server };

struct DatabaseAddress {
    Engine engine = Engine::File;
    // The file's path, or the server's URI as given.
    QString location;

    static DatabaseAddress file(const QString& path) { return {Engine::File, path}; }
    static DatabaseAddress server(const QString& uri) { return {Engine::Server, uri}; }
    // A postgresql:// or postgres:// URI names a server; anything else a file.
    static DatabaseAddress parse(const QString& text);
    // What messages and the set-up window show: the path, or the URI without any password.
    QString shown() const;
};

// The database a program folder's program uses: the one chosen for this process
// (tarvel-cli --database), else the settings' [Database] Server=, else the folder's file.
DatabaseAddress databaseAddressFor(const QString& programFolder);
// Chooses the database of every later databaseAddressFor in this process; empty clears it.
void chooseDatabaseForProcess(const QString& address);

// Sets up db (a QPSQL connection not yet open) from a server URI: host, port, database,
// user and the other parameters as the driver's options. A password in the URI is ignored.
void configureServerConnection(QSqlDatabase& db, const QString& uri);
// What Repair, Restore Backup and the backups say of a server's database.
QString serverKeepsItsOwnDatabase(const DatabaseAddress& address);
// The message of a server that cannot be used: its shown address and the reason.
DbError serverUnreachable(const QString& shownAddress, const QString& reason);

}  // namespace tarvel
