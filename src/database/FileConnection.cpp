/*
 * Gives each FileConnection its own named entry in Qt's connection registry and opens the file
 * through a SQLite URI whose mode never creates it. open closes any earlier connection first, and
 * close drops the named entry, so a reopen or the destructor leaves no registration behind. exec
 * and value each prepare one statement on that entry, bind the values in order and run it.
 */
#include "FileConnection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>

#include "EngineStatement.h"

namespace tarvel {

FileConnection::FileConnection(const QString& path, Mode mode, int busyMs)
    : path_(path), mode_(mode), busyMs_(busyMs) {
    // An atomic counter shared by the whole process gives every instance a distinct name, even
    // when instances are built on different threads. Two connections therefore never share a
    // registry entry.
    static std::atomic<unsigned> counter{0};
    name_ = QStringLiteral("tarvel.file.%1").arg(counter++);
}

FileConnection::~FileConnection() { close(); }

DbError FileConnection::open() {
    // Reopening drops the earlier registration first, so the name is free again for addDatabase.
    close();
    // Checked beforehand so that a missing file gets kFileNotFound rather than whatever the driver
    // reports for a failed open.
    if (!QFileInfo::exists(path_))
        return {kFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path_)};
    DbError error;
    {
        // The QSqlDatabase copy lives only in this inner scope. It is gone before removeDatabase
        // runs, which needs no copies of the connection left in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        if (!db.isValid()) return {1, QStringLiteral("The SQLite driver of Qt is not installed.")};
        // QSQLITE_OPEN_URI lets the database name carry the ?mode= part. busyMs is how long the
        // engine waits on another program's lock before reporting busy.
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs_));
        // The absolute path becomes a percent-encoded file URL, so characters such as spaces, '?'
        // or '#' in the path cannot break the URI. mode=ro or mode=rw follows, and neither mode
        // creates a missing file.
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(path_).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            (mode_ == Mode::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
        if (!db.open()) error = dbErrorFrom(db.lastError());
    }
    // A failed open leaves no registration behind, so the next open starts afresh.
    if (error) QSqlDatabase::removeDatabase(name_);
    return error;
}

void FileConnection::close() {
    // With nothing registered, close does nothing; this covers closing before any open and closing
    // twice.
    if (!QSqlDatabase::contains(name_)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

// The false argument means the entry is only looked up, not opened.
QSqlDatabase FileConnection::database() const { return QSqlDatabase::database(name_, false); }

sqlite3* FileConnection::handle() const { return engineHandle(database()); }

DbError FileConnection::exec(const QString& sql, const QVariantList& values) {
    QSqlQuery q(database());
    if (!q.prepare(sql)) return dbErrorFrom(q.lastError());
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) return dbErrorFrom(q.lastError());
    return {};
}

DbError FileConnection::value(const QString& sql, QVariant& out, const QVariantList& values) {
    out = QVariant();
    QSqlQuery q(database());
    if (!q.prepare(sql)) return dbErrorFrom(q.lastError());
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) return dbErrorFrom(q.lastError());
    // No row leaves out invalid and is not an error. A failure while stepping to the row is caught
    // by the lastError check that follows.
    if (q.next()) out = q.value(0);
    if (q.lastError().isValid()) return dbErrorFrom(q.lastError());
    return {};
}

}  // namespace tarvel
