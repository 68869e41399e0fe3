#include "DatabaseMaintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "AdminDatabase.h"
#include "DatabaseBackups.h"
#include "DatabaseHold.h"
#include "DurableFiles.h"
#include "FileConnection.h"

namespace tarvel {

namespace {

const QStringList kTables = {QStringLiteral("clubs"), QStringLiteral("flyerlist"),
                             QStringLiteral("birds"), QStringLiteral("orte")};
constexpr int kDamaged = 11;  // the engine's number for a malformed file
// Rows copied by one statement of the repair; halved down to one around damage.
constexpr int kRepairChunk = 4096;

void step(const MaintenanceHook& hook, MaintenanceStep s) {
    if (hook) hook(s);
}

QString quoted(const QString& identifier) {
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

DbError holdExclusively(DatabaseHold& hold, const QString& databasePath) {
    switch (hold.acquire(databasePath, DatabaseHold::Kind::Exclusive)) {
        case DatabaseHold::Result::Held:
            return {};
        case DatabaseHold::Result::Busy:
            return {kOpenElsewhere,
                    QStringLiteral("'%1' is open in a window or in another program.")
                        .arg(databasePath)};
        case DatabaseHold::Result::Unavailable:
            break;
    }
    return {kDiskError, QStringLiteral("The lock file '%1' cannot be used: %2")
                            .arg(DatabaseHold::lockPathFor(databasePath), hold.reason())};
}

// The new file takes the old one's place with the old one's permissions: a database shared
// by a group stays writable for the group.
DbError replaceDatabase(const QString& work, const QString& databasePath) {
    const QFileInfo database(databasePath);
    if (database.exists() && !QFile::setPermissions(work, database.permissions()))
        return {kDiskError,
                QStringLiteral("The permissions of '%1' cannot be given to its new file.")
                    .arg(databasePath)};
    return replaceFile(work, databasePath);
}

// The maintenance replaces the database file: a read-only one is refused before anything
// is written, as its open is.
DbError holdForReplacing(DatabaseHold& hold, const QString& databasePath) {
    if (DbError e = readOnlyError(databasePath)) return e;
    return holdExclusively(hold, databasePath);
}

DbError removeWorkFile(const QString& work) {
    // A stopped earlier run may have left its working file (and SQLite its journal).
    for (const QString& f : {work, work + QStringLiteral("-journal")}) {
        if (!removeIfPresent(f))
            return {kDiskError,
                    QStringLiteral("The left-over working file '%1' cannot be removed.").arg(f)};
    }
    return {};
}

// What a file says about itself; a compaction must keep all of it.
struct FileFacts {
    qint64 applicationId = 0;
    qint64 userVersion = 0;
    QStringList schema;  // every entry of sqlite_master: type, name, table and its SQL
    QMap<QString, qint64> rows;
    bool operator==(const FileFacts&) const = default;
};

DbError readFacts(FileConnection& c, FileFacts& facts) {
    QVariant v;
    if (DbError e = c.value(QStringLiteral("PRAGMA application_id"), v)) return e;
    facts.applicationId = v.toLongLong();
    if (DbError e = c.value(QStringLiteral("PRAGMA user_version"), v)) return e;
    facts.userVersion = v.toLongLong();
    QSqlQuery q(c.database());
    if (!q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master")))
        return dbErrorFrom(q.lastError());
    facts.schema.clear();
    while (q.next())
        facts.schema << QStringList{q.value(0).toString(), q.value(1).toString(),
                                    q.value(2).toString(), q.value(3).toString()}
                            .join(u'\x1f');
    if (q.lastError().isValid()) return dbErrorFrom(q.lastError());
    facts.schema.sort();
    facts.rows.clear();
    for (const QString& table : kTables) {
        if (DbError e = c.value(QStringLiteral("SELECT count(*) FROM ") + table, v)) return e;
        facts.rows[table] = v.toLongLong();
    }
    return {};
}

DbError notOurs(const QString& path) {
    return {kWrongPassword,
            QStringLiteral("'%1' is not a Tarvel administration database.").arg(path)};
}

// Our application id and the four tables.
DbError checkOurs(FileConnection& c, const QString& path) {
    QVariant v;
    if (DbError e = c.value(QStringLiteral("PRAGMA application_id"), v)) return e;
    if (v.toLongLong() != kApplicationId) return notOurs(path);
    if (DbError e = c.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                           "'table' AND lower(name) IN ('clubs', 'flyerlist', "
                                           "'birds', 'orte')"),
                            v))
        return e;
    if (v.toInt() != 4) return notOurs(path);
    return {};
}

DbError checkIntegrity(FileConnection& c, const QString& path) {
    QSqlQuery q(c.database());
    QStringList findings;
    if (q.exec(QStringLiteral("PRAGMA integrity_check")))
        while (q.next()) findings << q.value(0).toString();
    // The check itself stops with an error at some kinds of damage.
    if (q.lastError().isValid()) findings << q.lastError().databaseText();
    if (findings == QStringList{QStringLiteral("ok")}) return {};
    return {kDamaged, QStringLiteral("'%1' is damaged: %2")
                          .arg(path, findings.isEmpty() ? QStringLiteral("no answer from the check")
                                                        : findings.first())};
}

// The new file on the disk and checked: its integrity, then what the caller asks of it.
DbError syncAndCheck(const QString& work, const MaintenanceHook& hook,
                     const std::function<DbError(FileConnection&)>& check) {
    step(hook, MaintenanceStep::SyncCopy);
    // VACUUM INTO and the repair's connection leave the file to the system's cache.
    if (DbError e = syncFile(work)) return e;
    step(hook, MaintenanceStep::CheckCopy);
    FileConnection copy(work, FileConnection::Mode::ReadOnly);
    if (DbError e = copy.open()) return e;
    if (DbError e = checkIntegrity(copy, work)) return e;
    return check(copy);
}

// The end of every replacement: the checked new file takes the database's place, or, after
// a failure at any step, is removed.
DbError replaceOrDiscard(const QString& work, const QString& databasePath,
                         const MaintenanceHook& hook, DbError error) {
    if (!error) {
        step(hook, MaintenanceStep::Replace);
        error = replaceDatabase(work, databasePath);
    }
    if (error) {
        removeWorkFile(work);
        return error;
    }
    step(hook, MaintenanceStep::Finish);
    return {};
}

// ---- Compaction ----

DbError compactHeld(const QString& databasePath, const MaintenanceHook& hook, QString* backupPath) {
    const QFileInfo database(databasePath);
    const QString work = database.absoluteDir().filePath(QLatin1String(kCompactWorkFile));
    {
        // Nothing is written for a file that is not ours.
        FileConnection source(databasePath, FileConnection::Mode::ReadWrite);
        if (DbError e = source.open()) return e;
        if (DbError e = checkOurs(source, databasePath)) return e;
    }
    if (DbError e = removeWorkFile(work)) return e;
    step(hook, MaintenanceStep::Backup);
    if (DbError e = backupDatabase(databasePath, backupPath)) return e;

    FileConnection source(databasePath, FileConnection::Mode::ReadWrite);
    FileConnection writers(databasePath, FileConnection::Mode::ReadWrite);
    if (DbError e = source.open()) return e;
    if (DbError e = writers.open()) return e;
    // Keeps any other writer out until the copy has replaced the file, so no change made
    // meanwhile can be left behind in the old one; reading goes on.
    if (DbError e = writers.exec(QStringLiteral("BEGIN IMMEDIATE"))) return e;
    FileFacts before;
    DbError error = readFacts(source, before);
    if (!error) {
        step(hook, MaintenanceStep::WriteCopy);
        error = source.exec(QStringLiteral("VACUUM INTO ?"), {work});
    }
    if (!error)
        error = syncAndCheck(work, hook, [&](FileConnection& copy) -> DbError {
            FileFacts after;
            if (DbError e = readFacts(copy, after)) return e;
            if (after == before) return {};
            return {kDamaged,
                    QStringLiteral("The compacted copy '%1' does not hold what the database holds.")
                        .arg(work)};
        });
    error = replaceOrDiscard(work, databasePath, hook, error);
    writers.exec(QStringLiteral("ROLLBACK"));
    return error;
}

// ---- Repair ----

struct Probe {
    bool read = false;  // the statement ran to its end
    bool row = false;   // and found a row
};

class TableRecovery {
  public:
    TableRecovery(FileConnection& work, const QString& table, RepairResult& result)
        : work_(work), table_(table), result_(result) {}

    DbError run();

  private:
    DbError columns();
    void knownRows();
    DbError scan();
    DbError lookUpMissing();
    Probe readable(const QString& where, qint64 rowid);
    std::optional<qint64> nextReadable(qint64 unreadable);
    DbError copy(const QString& where, const QVariantList& values, int* copied);

    FileConnection& work_;
    QString table_;
    RepairResult& result_;
    QString list_;  // the columns both files store, with the rowid unless a column is it
    bool present_ = false;
    QSet<qint64> known_;  // rows that an index of the damaged file lists
    bool knownComplete_ = false;
    bool skipped_ = false;
};

DbError TableRecovery::columns() {
    // The stored columns of each file; the generated keys are made by the new file itself.
    auto stored = [&](const QString& schema, QStringList& names, QString* rowidColumn) {
        QSqlQuery q(work_.database());
        if (!q.exec(QStringLiteral("PRAGMA %1.table_xinfo(%2)").arg(schema, quoted(table_))))
            return dbErrorFrom(q.lastError());
        QStringList keys;
        QString keyType;
        while (q.next()) {
            if (q.value(QStringLiteral("hidden")).toInt() != 0) continue;
            names << q.value(QStringLiteral("name")).toString();
            if (q.value(QStringLiteral("pk")).toInt() > 0) {
                keys << names.last();
                keyType = q.value(QStringLiteral("type")).toString();
            }
        }
        if (rowidColumn && keys.size() == 1 &&
            keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            *rowidColumn = keys.first();
        return q.lastError().isValid() ? dbErrorFrom(q.lastError()) : DbError{};
    };
    QStringList mine, theirs;
    QString rowidColumn;
    if (DbError e = stored(QStringLiteral("main"), mine, &rowidColumn)) return e;
    // A table whose entry cannot be read is lost as a whole, with no count of its rows.
    if (stored(QStringLiteral("damaged"), theirs, nullptr) || theirs.isEmpty()) return {};
    present_ = true;
    QStringList both;
    if (rowidColumn.isEmpty()) both << QStringLiteral("rowid");
    for (const QString& c : mine)
        if (theirs.contains(c, Qt::CaseInsensitive)) both << quoted(c);
    list_ = both.join(QStringLiteral(", "));
    return {};
}

void TableRecovery::knownRows() {
    // An index is a second list of the table's rows, kept on pages of its own: the rows it
    // lists that the table cannot give back are the rows lost.
    QSqlQuery names(work_.database());
    QStringList indexes;
    names.prepare(
        QStringLiteral("SELECT name FROM damaged.sqlite_master WHERE type = 'index' "
                       "AND tbl_name = ? COLLATE NOCASE"));
    names.addBindValue(table_);
    if (names.exec())
        while (names.next()) indexes << names.value(0).toString();
    for (const QString& index : indexes) {
        QSqlQuery q(work_.database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT rowid FROM damaged.%1 INDEXED BY %2")
                        .arg(quoted(table_), quoted(index))))
            continue;
        while (q.next()) known_.insert(q.value(0).toLongLong());
        if (!q.lastError().isValid()) {
            knownComplete_ = true;
            return;
        }
    }
}

DbError TableRecovery::copy(const QString& where, const QVariantList& values, int* copied) {
    QSqlQuery q(work_.database());
    if (!q.prepare(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM damaged.%1 WHERE %3")
                       .arg(quoted(table_), list_, where)))
        return dbErrorFrom(q.lastError());
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) return dbErrorFrom(q.lastError());
    *copied = q.numRowsAffected();
    return {};
}

Probe TableRecovery::readable(const QString& where, qint64 rowid) {
    QSqlQuery q(work_.database());
    q.setForwardOnly(true);
    if (!q.prepare(
            QStringLiteral("SELECT %2 FROM damaged.%1 WHERE %3").arg(quoted(table_), list_, where)))
        return {};
    q.addBindValue(rowid);
    if (!q.exec()) return {};
    const bool row = q.next();
    if (q.lastError().isValid()) return {};
    return {true, row};
}

std::optional<qint64> TableRecovery::nextReadable(qint64 unreadable) {
    const QString from = QStringLiteral("rowid >= ? ORDER BY rowid LIMIT 1");
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // Leaps of growing length find a place past the damage, halving finds its first row:
    // a few dozen reads for any stretch of damaged pages.
    qint64 bad = unreadable, good = 0, leap = 1;
    for (;;) {
        good = bad > kMax - leap ? kMax : bad + leap;
        if (readable(from, good).read) break;
        if (good == kMax) return std::nullopt;
        bad = good;
        if (leap < kMax / 2) leap *= 2;
    }
    // The distance can exceed the largest qint64 (from below zero to above): unsigned.
    for (quint64 span = quint64(good) - quint64(bad); span > 1;
         span = quint64(good) - quint64(bad)) {
        const qint64 middle = qint64(quint64(bad) + span / 2);
        (readable(from, middle).read ? good : bad) = middle;
    }
    return good;
}

DbError TableRecovery::scan() {
    // Rows in the order of their rowids, a chunk per statement; a statement that meets a
    // damaged page undoes its own rows and is tried again with fewer, down to one row.
    const QString from = QStringLiteral("rowid >= ? ORDER BY rowid LIMIT ?");
    qint64 start = std::numeric_limits<qint64>::min();
    int chunk = kRepairChunk;
    for (;;) {
        int copied = 0;
        const DbError error = copy(from, {start, chunk}, &copied);
        if (!error) {
            if (copied <= 0) return {};
            QSqlQuery last(work_.database());
            if (!last.exec(QStringLiteral("SELECT max(rowid) FROM main.%1").arg(quoted(table_))) ||
                !last.next())
                return dbErrorFrom(last.lastError());
            const qint64 lastRow = last.value(0).toLongLong();
            if (lastRow == std::numeric_limits<qint64>::max()) return {};
            start = lastRow + 1;
            chunk = kRepairChunk;
            continue;
        }
        if (chunk > 1) {
            chunk /= 2;
            continue;
        }
        // The new file refused a row that reads well: full disk or the like, not damage.
        if (readable(QStringLiteral("rowid >= ? ORDER BY rowid LIMIT 1"), start).read) return error;
        skipped_ = true;
        const std::optional<qint64> next = nextReadable(start);
        if (!next) return {};
        start = *next;
        chunk = kRepairChunk;
    }
}

DbError TableRecovery::lookUpMissing() {
    QSet<qint64> have;
    {
        QSqlQuery q(work_.database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT rowid FROM main.%1").arg(quoted(table_))))
            return dbErrorFrom(q.lastError());
        while (q.next()) have.insert(q.value(0).toLongLong());
    }
    QList<qint64> missing;
    for (qint64 rowid : known_)
        if (!have.contains(rowid)) missing << rowid;
    std::sort(missing.begin(), missing.end());
    // A row the scan passed by: found on its own through the table's inner pages, or lost.
    for (qint64 rowid : missing) {
        int copied = 0;
        const DbError error = copy(QStringLiteral("rowid = ?"), {rowid}, &copied);
        if (!error) continue;
        if (readable(QStringLiteral("rowid = ?"), rowid).read) return error;
        ++result_.lost;
    }
    return {};
}

DbError TableRecovery::run() {
    if (DbError e = columns()) return e;
    if (!present_) {
        result_.lostUncounted = true;
        return {};
    }
    knownRows();
    if (DbError e = scan()) return e;
    if (DbError e = lookUpMissing()) return e;
    if (skipped_ && !knownComplete_) result_.lostUncounted = true;
    return {};
}

QString attachUri(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QStringLiteral("?mode=ro");
}

// Every readable row of the damaged file into work, a new file of the current schema.
DbError recoverRows(const QString& damaged, const QString& work, RepairResult& result,
                    QMap<QString, qint64>& rows) {
    if (DbError e = createAdminDatabase(work)) return e;
    FileConnection w(work, FileConnection::Mode::ReadWrite);
    if (DbError e = w.open()) return e;
    // The file is synced once when it is complete, and is thrown away if the run stops.
    for (const char* pragma : {"PRAGMA journal_mode = MEMORY", "PRAGMA synchronous = OFF",
                               "PRAGMA cell_size_check = ON"})
        if (DbError e = w.exec(QLatin1String(pragma))) return e;
    if (DbError e = w.exec(QStringLiteral("ATTACH DATABASE ? AS damaged"), {attachUri(damaged)}))
        return {
            e.number,
            QStringLiteral("Nothing can be read back from '%1': %2").arg(damaged, e.description)};

    for (const QString& table : kTables) {
        TableRecovery recovery(w, table, result);
        if (DbError e = recovery.run()) return e;
        QVariant n;
        if (DbError e = w.value(QStringLiteral("SELECT count(*) FROM main.%1").arg(table), n))
            return e;
        rows[table] = n.toLongLong();
        result.recovered += n.toLongLong();
    }

    // Numbers once given stay given, also those of rows deleted or lost at the end.
    QSqlQuery sequences(w.database());
    QList<std::pair<QString, qint64>> given;
    if (sequences.exec(QStringLiteral("SELECT name, seq FROM damaged.sqlite_sequence")))
        while (sequences.next())
            given.append({sequences.value(0).toString(), sequences.value(1).toLongLong()});
    sequences.finish();
    for (const auto& [name, seq] : given) {
        if (!kTables.contains(name, Qt::CaseInsensitive)) continue;
        QSqlQuery q(w.database());
        q.prepare(
            QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, ?) WHERE name = ? "
                           "COLLATE NOCASE"));
        q.addBindValue(seq);
        q.addBindValue(name);
        if (!q.exec()) return dbErrorFrom(q.lastError());
        if (q.numRowsAffected() == 0) {
            const DbError e =
                w.exec(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (?, ?)"),
                       {name.toLower(), seq});
            if (e) return e;
        }
    }
    return w.exec(QStringLiteral("DETACH DATABASE damaged"));
}

}  // namespace

DbError checkDatabaseFile(const QString& path) {
    FileConnection c(path, FileConnection::Mode::ReadOnly);
    if (DbError e = c.open()) return e;
    if (DbError e = checkIntegrity(c, path)) return e;
    return checkOurs(c, path);
}

DbError compactDatabaseFile(const QString& databasePath, const MaintenanceHook& hook,
                            QString* backupPath) {
    DatabaseHold hold;
    if (DbError e = holdForReplacing(hold, databasePath)) return e;
    return compactHeld(databasePath, hook, backupPath);
}

DbError repairDatabaseFile(const QString& databasePath, RepairResult& result,
                           const MaintenanceHook& hook) {
    result = RepairResult{};
    DatabaseHold hold;
    if (DbError e = holdForReplacing(hold, databasePath)) return e;
    {
        FileConnection probe(databasePath, FileConnection::Mode::ReadWrite);
        if (DbError e = probe.open()) return e;
        // The application id sits in the file's header; a file whose header cannot be read
        // has nothing left to read back either.
        QVariant id;
        if (DbError e = probe.value(QStringLiteral("PRAGMA application_id"), id))
            return {
                e.number,
                QStringLiteral("'%1' cannot be read at all: %2").arg(databasePath, e.description)};
        if (id.toLongLong() != kApplicationId) return notOurs(databasePath);
        result.damaged = bool(checkIntegrity(probe, databasePath));
    }
    if (!result.damaged) return {};

    step(hook, MaintenanceStep::Backup);
    if (DbError e = backupDatabase(databasePath, &result.backupPath)) return e;
    const QString work =
        QFileInfo(databasePath).absoluteDir().filePath(QLatin1String(kRepairWorkFile));
    if (DbError e = removeWorkFile(work)) return e;
    QMap<QString, qint64> rows;
    step(hook, MaintenanceStep::WriteCopy);
    DbError error = recoverRows(databasePath, work, result, rows);
    if (!error)
        error = syncAndCheck(work, hook, [&](FileConnection& copy) -> DbError {
            if (DbError e = checkOurs(copy, work)) return e;
            FileFacts facts;
            if (DbError e = readFacts(copy, facts)) return e;
            if (facts.userVersion == currentSchemaVersion() && facts.rows == rows) return {};
            return {kDamaged,
                    QStringLiteral("The repaired copy '%1' does not hold the rows read back.")
                        .arg(work)};
        });
    return replaceOrDiscard(work, databasePath, hook, error);
}

DbError restoreDatabaseFile(const QString& databasePath, const QString& backupPath, QString* keptAs,
                            const MaintenanceHook& hook) {
    DatabaseHold hold;
    if (DbError e = holdForReplacing(hold, databasePath)) return e;
    const QFileInfo database(databasePath);
    const QString work = database.absoluteDir().filePath(QLatin1String(kRestoreWorkFile));
    if (DbError e = removeWorkFile(work)) return e;
    // The copy is taken first: the backup made next may push the chosen one out of the ten.
    step(hook, MaintenanceStep::WriteCopy);
    DbError error = copyFile(backupPath, work);
    if (!error) {
        step(hook, MaintenanceStep::CheckCopy);
        error = checkDatabaseFile(work);
        if (error)
            error.description = QStringLiteral("The backup '%1' cannot be restored: %2")
                                    .arg(QFileInfo(backupPath).fileName(), error.description);
    }
    // A database that is missing altogether is what a restore is for.
    if (!error && database.exists()) {
        step(hook, MaintenanceStep::Backup);
        error = backupDatabase(databasePath, keptAs);
    }
    return replaceOrDiscard(work, databasePath, hook, error);
}

}  // namespace tarvel
