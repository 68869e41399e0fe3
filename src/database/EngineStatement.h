#pragma once
// The engine's own statements on a Qt connection, for the jobs where Qt's binding costs more
// than the engine's work (bulk inserts) or would change what it carries (a repair passes each
// stored value from the old file to the new one as it is, invalid text included), and where
// the engine's own result code decides what happens next.
#include <QString>
#include <memory>

#include "DbError.h"

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace tarvel {

// The connection's engine handle; null when the driver is not the SQLite one.
sqlite3* engineHandle(const QSqlDatabase& db);
// The engine's last failure on the handle, in our numbers.
DbError engineError(sqlite3* db);

class StatementHandle {
  public:
    ~StatementHandle();
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
};

DbError prepareStatement(sqlite3* db, const QString& sql, std::unique_ptr<StatementHandle>& out);

}  // namespace tarvel
