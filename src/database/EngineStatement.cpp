/*
 * Reaches the SQLite handle beneath a Qt connection and prepares raw statements on it. Engine
 * failures are passed through dbErrorFrom like any Qt error. A StatementHandle owns its prepared
 * statement and finalizes it when it is destroyed.
 */
#include "EngineStatement.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

namespace tarvel {

sqlite3* engineHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // The driver hands over its handle as a QVariant whose type is given by name; a handle of any
    // other type gives null rather than being cast.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

DbError engineError(sqlite3* db) {
    // The extended result code goes in as the native error code, so dbErrorFrom maps it the same
    // way it maps Qt's own errors.
    return dbErrorFrom(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)),
                                 QSqlError::StatementError,
                                 QString::number(sqlite3_extended_errcode(db))));
}

StatementHandle::~StatementHandle() { sqlite3_finalize(stmt); }

DbError prepareStatement(sqlite3* db, const QString& sql, std::unique_ptr<StatementHandle>& out) {
    if (!db) return {kNotOpen, QStringLiteral("The database is not open.")};
    auto handle = std::make_unique<StatementHandle>();
    handle->db = db;
    const QByteArray text = sql.toUtf8();
    // The text's byte length is passed along, so no scan for a terminator is needed. On failure
    // out is left as it was, and the handle's destructor finalizes whatever stmt holds.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &handle->stmt, nullptr) !=
        SQLITE_OK)
        return engineError(db);
    out = std::move(handle);
    return {};
}

}  // namespace tarvel
