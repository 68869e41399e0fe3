#pragma once
// A connection of its own to one database file, outside the four slots: the maintenance
// opens the database, its copies and its backups through it. Closed and forgotten when it
// goes out of scope.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "DbError.h"

struct sqlite3;

namespace tarvel {

class FileConnection {
  public:
    enum class Mode { ReadWrite, ReadOnly };

    // busyMs: how long a statement waits for another program's lock.
    FileConnection(const QString& path, Mode mode, int busyMs = 0);
    ~FileConnection();
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    // Opens an existing file only; never creates one.
    DbError open();
    void close();
    QSqlDatabase database() const;
    // The engine's own handle of the open connection (see EngineStatement.h).
    sqlite3* handle() const;
    QString path() const { return path_; }

    DbError exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row (invalid when there is no row).
    DbError value(const QString& sql, QVariant& out, const QVariantList& values = {});

  private:
    QString path_;
    Mode mode_;
    int busyMs_;
    QString name_;
};

}  // namespace tarvel
