#include "DatabaseCopy.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "AdminDatabase.h"
#include "Progress.h"
#include "RecordSet.h"

namespace tarvel {

namespace {

// One slot of each database does the whole copy.
constexpr Slot kSlot = OrteSlot;
constexpr qint64 kProgressEvery = 250;

QString rowsText(qint64 n) {
    return n == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(n);
}

}  // namespace

// Works on the slot connections of the two databases' own objects: reading a table whole in
// its stored order and writing ids back are jobs no store has.
class DatabaseCopier {
  public:
    DatabaseCopier(AdminDatabase& from, AdminDatabase& to, Progress& progress)
        : from_(from), to_(to), progress_(progress) {}

    DbError run(CopyResult& result) {
        result.tables.clear();
        for (AdminDatabase* db : {&from_, &to_})
            if (DbError e = db->OpenAdminDatabase(kSlot, QStringLiteral("copy"))) return e;
        // The source's rows as they stand at one moment, however long the copy takes.
        if (DbError e = exec(from_, onServer(from_)
                                        ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ "
                                                         "READ ONLY")
                                        : QStringLiteral("BEGIN")))
            return e;
        DbError error = beginTarget();
        if (!error) {
            error = fill(result);
            if (!error) error = exec(to_, QStringLiteral("COMMIT"));
            if (error) {
                exec(to_, QStringLiteral("ROLLBACK"));
                result.tables.clear();
            }
        }
        exec(from_, QStringLiteral("ROLLBACK"));  // it only read
        return error;
    }

  private:
    static bool onServer(const AdminDatabase& db) { return db.engine() == Engine::Server; }
    static QString connectionOf(const AdminDatabase& db) { return db.state(kSlot).connection; }
    AdminDatabase& server() const { return onServer(to_) ? to_ : from_; }

    // sql with its values on db's connection; the first column of the first row into first.
    static DbError exec(const AdminDatabase& db, const QString& sql,
                        const QVariantList& values = {}, QVariant* first = nullptr) {
        QSqlQuery q(QSqlDatabase::database(connectionOf(db), false));
        // The server prepares no statement of a transaction's own: those go as they are.
        if (values.isEmpty()) {
            if (!q.exec(sql)) return dbErrorFrom(q.lastError());
        } else {
            if (!q.prepare(sql)) return dbErrorFrom(q.lastError());
            for (const QVariant& v : values) q.addBindValue(v);
            if (!q.exec()) return dbErrorFrom(q.lastError());
        }
        if (first) *first = q.next() ? q.value(0) : QVariant();
        return {};
    }
    static DbError count(const AdminDatabase& db, const QString& table, qint64& n) {
        QVariant v;
        const DbError e = exec(db, QStringLiteral("SELECT count(*) FROM %1").arg(table), {}, &v);
        n = v.toLongLong();
        return e;
    }

    // The file writes one at a time and says so now; on the server no other PC writes a
    // row of ours until the copy stands or is undone.
    DbError beginTarget() {
        if (!onServer(to_)) return exec(to_, QStringLiteral("BEGIN IMMEDIATE"));
        if (DbError e = exec(to_, QStringLiteral("BEGIN"))) return e;
        return exec(to_, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE")
                             .arg(RecordSet::tables().join(QStringLiteral(", "))));
    }

    DbError fill(CopyResult& result) {
        const QStringList& tables = RecordSet::tables();
        for (const QString& table : tables) {
            qint64 there = 0;
            if (DbError e = count(to_, table, there)) return e;
            if (there > 0)
                return {kAlreadyExists,
                        QStringLiteral("'%1' is not empty: its table %2 holds %3. A club's "
                                       "database is copied only into one that holds no row; "
                                       "nothing was written.")
                            .arg(to_.DatabasePath, table, rowsText(there))};
        }
        std::vector<qint64> sourceRows;
        qint64 total = 0;
        for (const QString& table : tables) {
            qint64 n = 0;
            if (DbError e = count(from_, table, n)) return e;
            sourceRows.push_back(n);
            total += n;
        }
        qint64 done = 0;
        showProgress(done, total);
        for (const QString& table : tables) {
            if (DbError e = copyTable(table, done, total)) return e;
            qint64 given = 0;
            if (DbError e = highestGiven(table, given)) return e;
            if (DbError e = keepGiven(table, given)) return e;
        }
        for (size_t i = 0; i < size_t(tables.size()); ++i) {
            qint64 copied = 0;
            if (DbError e = count(to_, tables.at(i), copied)) return e;
            if (copied != sourceRows[i])
                return {1, QStringLiteral("The copy into '%1' was undone: its table %2 got %3 "
                                          "of the %4 of '%5'.")
                               .arg(to_.DatabasePath, tables.at(i))
                               .arg(copied)
                               .arg(rowsText(sourceRows[i]), from_.DatabasePath)};
            result.tables.push_back({tables.at(i), copied});
        }
        return {};
    }

    void showProgress(qint64 done, qint64 total) {
        progress_.setProgress(int(done), int(total));
        progress_.repaint();
    }

    // The columns both engines store: the file's hidden rowid is a column of that name on
    // the server, and no generated key is ever written.
    DbError columnsOf(const QString& table, QStringList& columns) {
        const QString connection = connectionOf(server());
        if (DbError e = RecordSet::storedColumns(connection, table, columns)) return e;
        if (RecordSet::rowIdColumn(connection, table) == QLatin1String("rowid"))
            columns.prepend(QStringLiteral("rowid"));
        return {};
    }

    DbError copyTable(const QString& table, qint64& done, qint64 total) {
        QStringList columns;
        if (DbError e = columnsOf(table, columns)) return e;
        QSqlQuery read(QSqlDatabase::database(connectionOf(from_), false));
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                           .arg(columns.join(QStringLiteral(", ")), table,
                                RecordSet::rowIdColumn(connectionOf(from_), table))))
            return dbErrorFrom(read.lastError());
        QSqlQuery write(QSqlDatabase::database(connectionOf(to_), false));
        const QStringList marks(columns.size(), QStringLiteral("?"));
        if (!write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, columns.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")))))
            return dbErrorFrom(write.lastError());
        for (qint64 row = 1; read.next(); ++row) {
            for (int i = 0; i < columns.size(); ++i) write.bindValue(i, read.value(i));
            if (!write.exec()) {
                const DbError why = dbErrorFrom(write.lastError());
                return {why.number,
                        QStringLiteral("The copy into '%1' was undone at row %2 of its table %3: %4")
                            .arg(to_.DatabasePath)
                            .arg(row)
                            .arg(table, why.description.trimmed())};
            }
            if (++done % kProgressEvery == 0) showProgress(done, total);
        }
        if (read.lastError().isValid()) return dbErrorFrom(read.lastError());
        showProgress(done, total);
        return {};
    }

    // The highest id the source ever gave in the table: its highest row, or one since deleted
    // (the file's sqlite_sequence, the server's identity sequence); 0 for a table without ids.
    DbError highestGiven(const QString& table, qint64& given) {
        const QString id = RecordSet::rowIdColumn(connectionOf(from_), table);
        QVariant highest, used;
        if (DbError e = exec(from_, QStringLiteral("SELECT max(%1) FROM %2").arg(id, table), {},
                             &highest))
            return e;
        if (!onServer(from_)) {
            if (DbError e = exec(from_,
                                 QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"),
                                 {table}, &used))
                return e;
        } else {
            QVariant sequence;
            if (DbError e = exec(from_, QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"),
                                 {table, id.toLower()}, &sequence))
                return e;
            // A sequence not yet used, or restarted, holds the next id, not the last.
            if (!sequence.isNull())
                if (DbError e = exec(from_,
                                     QStringLiteral("SELECT CASE WHEN is_called THEN last_value "
                                                    "ELSE last_value - 1 END FROM %1")
                                         .arg(sequence.toString()),
                                     {}, &used))
                    return e;
        }
        given = std::max(highest.toLongLong(), used.toLongLong());
        return {};
    }

    // The target's next id in the table comes after given.
    DbError keepGiven(const QString& table, qint64 given) {
        if (given <= 0) return {};
        const QString id = RecordSet::rowIdColumn(connectionOf(to_), table);
        QVariant known;
        if (onServer(to_)) {
            if (DbError e = exec(to_, QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"),
                                 {table, id.toLower()}, &known))
                return e;
            if (known.isNull()) return {};  // no identity: the ids are another table's
            return exec(to_, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 RESTART WITH %3")
                                 .arg(table, id)
                                 .arg(given + 1));
        }
        // Only a table whose ids are never given twice has a sequence on the file.
        if (DbError e = exec(to_,
                             QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                            "'table' AND name = ? AND sql LIKE '%AUTOINCREMENT%'"),
                             {table}, &known))
            return e;
        if (known.toLongLong() == 0) return {};
        if (DbError e = exec(to_, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"),
                             {table}))
            return e;
        return exec(to_, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                    {table, given});
    }

    AdminDatabase& from_;
    AdminDatabase& to_;
    Progress& progress_;
};

DbError copyDatabase(const DatabaseAddress& from, const DatabaseAddress& to, Progress& progress,
                     CopyResult& result) {
    result.tables.clear();
    if (from.engine == Engine::File && to.engine == Engine::File)
        return {1, QStringLiteral("A database is copied from a file to a server or from a "
                                  "server to a file.")};
    if (from.engine == to.engine && from.location == to.location)
        return {1, QStringLiteral("'%1' cannot be copied into itself.").arg(to.shown())};
    const bool newFile = to.engine == Engine::File;
    if (newFile)
        if (DbError e = createAdminDatabase(to.location)) return e;
    DbError error;
    {
        AdminDatabase source(from), target(to);
        progress.show();
        progress.setDataText(QStringLiteral("Copying the database..."));
        progress.setCountText(target.DatabasePath);
        progress.repaint();
        error = DatabaseCopier(source, target, progress).run(result);
        progress.hide();
    }
    // A half-made file would be refused by the next try: leave none behind.
    if (error && newFile) {
        QFile::remove(to.location);
        QFile::remove(DatabaseFile(to.location).lockPath());
    }
    return error;
}

}  // namespace tarvel
