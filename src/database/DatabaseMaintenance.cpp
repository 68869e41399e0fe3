#include "DatabaseMaintenance.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "AdminDatabase.h"
#include "DatabaseBackups.h"
#include "DatabaseHold.h"
#include "DurableFiles.h"
#include "EngineStatement.h"
#include "FileConnection.h"
#include "WholeFile.h"

namespace tarvel {

namespace {

// Every table of ours, with the schema step that brought it: a file of an earlier step has
// only the tables up to its own (a file that never recorded its step has those of step 1).
struct OurTable {
    QString name;
    int step;
};
const std::vector<OurTable> kTables = {{QStringLiteral("clubs"), 1},
                                       {QStringLiteral("flyerlist"), 1},
                                       {QStringLiteral("birds"), 1},
                                       {QStringLiteral("orte"), 1},
                                       {QStringLiteral("loft_positions"), 5},
                                       {QStringLiteral("site_positions"), 5}};

// The tables a file at that schema step has.
QStringList tablesAt(qint64 userVersion) {
    QStringList names;
    for (const OurTable& t : kTables)
        if (t.step <= std::max<qint64>(userVersion, 1)) names << t.name;
    return names;
}
constexpr int kDamaged = 11;  // the engine's number for a malformed file
// Beside the repair's working file: the damaged file's copy whose schema was put right.
constexpr char kDamagedCopySuffix[] = "-source";
// Rows the repair writes with one statement.
constexpr size_t kBatch = 64;

void step(const MaintenanceHook& hook, MaintenanceStep s) {
    if (hook) hook(s);
}

QString quoted(const QString& identifier) {
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

DbError holdExclusively(DatabaseHold& hold, const DatabaseFile& database) {
    const QString& databasePath = database.path();
    switch (hold.acquire(database, DatabaseHold::Kind::Exclusive)) {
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
                            .arg(database.lockPath(), hold.reason())};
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
DbError holdForReplacing(DatabaseHold& hold, const DatabaseFile& database) {
    if (DbError e = readOnlyError(database.path())) return e;
    return holdExclusively(hold, database);
}

DbError removeWorkFile(const QString& work) {
    // A stopped earlier run may have left its working file (and SQLite its journal).
    for (const QString& f :
         {work, work + QStringLiteral("-journal"), work + QLatin1String(kDamagedCopySuffix)}) {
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
    for (const QString& table : tablesAt(facts.userVersion)) {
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

DbError compactHeld(const DatabaseFile& database, const MaintenanceHook& hook,
                    QString* backupPath) {
    const QString& databasePath = database.path();
    const QString work = database.workFile(QLatin1String(kCompactWorkFile));
    {
        // Nothing is written for a file that is not ours.
        FileConnection source(databasePath, FileConnection::Mode::ReadWrite);
        if (DbError e = source.open()) return e;
        if (DbError e = checkOurs(source, databasePath)) return e;
    }
    if (DbError e = removeWorkFile(work)) return e;
    step(hook, MaintenanceStep::Backup);
    if (DbError e = backupDatabase(database, backupPath)) return e;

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
//
// The damaged file is read on a connection of its own and the new file written through
// another, a row at a time through the engine's own statements, so that each failure is
// known by the side it came from and by its kind. Damage in the old file loses that row, or
// the rows of a stretch that cannot be read, and the reading goes on past it; a new file that
// is full or cannot be written stops the repair.

// What the old file answers when the bytes it reads are not the bytes it wrote.
bool isDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_IOERR:   // a sector that cannot be read
        case SQLITE_TOOBIG:  // a length field beyond any value the file can hold
            return true;
        default:
            return false;
    }
}

// Reads what is left of a damaged file: the page count in its header is not trusted (the
// file may have been cut short), entries of its schema that no longer parse are passed over,
// and each page's cells are checked before any of them is read.
DbError openDamaged(FileConnection& c) {
    if (DbError e = c.open()) return e;
    for (const char* pragma : {"PRAGMA writable_schema = ON", "PRAGMA cell_size_check = ON"})
        if (DbError e = c.exec(QLatin1String(pragma))) return e;
    return {};
}

// The columns a file's schema says the table stores (the generated keys are made by each file
// itself), and the one that is the rowid, if any; none when the table's entry cannot be read.
DbError storedColumns(FileConnection& c, const QString& table, QStringList& names,
                      QString* rowidColumn = nullptr) {
    QSqlQuery q(c.database());
    if (!q.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoted(table))))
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
}

// Every version of ours stores the same columns of a table in the same order, and only ever
// adds more: a table's entry in the damaged file that names other columns, or none because
// it no longer parses, had a byte of its text changed. Such entries are put right from the
// new file's schema in a copy of the damaged file (the file itself is never written), and
// the rows are read from the copy. made: a copy was needed.
DbError describeAgain(FileConnection& old, FileConnection& work, const QStringList& tables,
                      const QString& copy, bool& made) {
    made = false;
    QStringList wrong;
    for (const QString& table : tables) {
        QStringList theirs, mine;
        storedColumns(old, table, theirs);
        if (DbError e = storedColumns(work, table, mine)) return e;
        bool same = !theirs.isEmpty() && theirs.size() <= mine.size();
        for (qsizetype i = 0; same && i < theirs.size(); ++i)
            same = theirs[i].compare(mine[i], Qt::CaseInsensitive) == 0;
        if (!same) wrong << table;
    }
    if (wrong.isEmpty()) return {};
    if (copyWholeFile(old.path(), copy))
        return {kDiskError, QStringLiteral("'%1' cannot be copied to '%2'.").arg(old.path(), copy)};
    made = true;
    FileConnection c(copy, FileConnection::Mode::ReadWrite);
    if (DbError e = openDamaged(c)) return e;
    for (const QString& table : wrong) {
        QVariant sql;
        if (DbError e = work.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                                  "'table' AND name = ?"),
                                   sql, {table}))
            return e;
        // Found by its name, or by the name of its table. An entry that is not found, or
        // whose page does not take the change, leaves the table lost.
        c.exec(QStringLiteral("UPDATE sqlite_master SET name = ?, tbl_name = ?, sql = ? WHERE "
                              "type = 'table' AND (name = ? COLLATE NOCASE OR tbl_name = ? "
                              "COLLATE NOCASE)"),
               {table, table, sql, table, table});
    }
    return {};
}

enum class Read { Row, End, Damaged, Failed };

// Rows read back so far, of the rows the damaged file is known to hold.
struct RowCount {
    const RepairProgress& report;
    qint64 total = 0;
    qint64 done = 0;
    void add() {
        ++done;
        if (done % qint64(kBatch) == 0 || done == total) tell();
    }
    // A row no index listed can take the count past the known total.
    void tell() const {
        if (report) report(done, std::max(total, done));
    }
};

class TableRecovery {
  public:
    TableRecovery(FileConnection& old, FileConnection& work, const QString& table,
                  RepairResult& result, RowCount& count)
        : old_(old), work_(work), table_(table), result_(result), count_(count) {}
    ~TableRecovery() { dropHeld(); }
    TableRecovery(const TableRecovery&) = delete;
    TableRecovery& operator=(const TableRecovery&) = delete;

    // Prepares the statements and reads which rows the file's indexes list.
    DbError begin();
    // The rows the table is known to hold: an index read to its end, else the table's own
    // count, else the rows the indexes listed before they failed.
    qint64 expectedRows();
    DbError run();

  private:
    DbError prepare();
    void knownRows();
    DbError scan();
    // Rows an index lists that the scan did not find; notFound: those not there either.
    DbError lookUpMissing(qint64& notFound);
    Read step(sqlite3_stmt* statement);
    Read first(qint64 from);
    DbError nextReadable(qint64 from, std::optional<qint64>& next);
    // The row the statement stands on, written with the rows held before it.
    DbError copy(sqlite3_stmt* row, bool inLine);
    DbError flush();
    DbError insert(sqlite3_value* const* values, bool inLine);
    void dropHeld();
    DbError readError() const;

    FileConnection& old_;
    FileConnection& work_;
    QString table_;
    RepairResult& result_;
    RowCount& count_;
    int columns_ = 0;
    std::unique_ptr<StatementHandle> scan_;     // rows from a rowid on, in the old file
    std::unique_ptr<StatementHandle> byRowid_;  // one row of the old file
    std::unique_ptr<StatementHandle> insert_;   // one row into the new file
    std::unique_ptr<StatementHandle> replace_;  // one row in place of the one holding its number
    std::unique_ptr<StatementHandle> batch_;    // kBatch rows into the new file
    // Rows read and not yet written: a statement per row costs more than the engine's work.
    std::vector<sqlite3_value*> held_;
    std::vector<bool> heldInLine_;
    bool present_ = false;
    QSet<qint64> known_;  // rows that an index of the damaged file lists
    qint64 listed_ = -1;  // the rows of an index that reads to its end; -1: none does
    bool skipped_ = false;
};

DbError TableRecovery::prepare() {
    QStringList mine, theirs;
    QString rowidColumn;
    if (DbError e = storedColumns(work_, table_, mine, &rowidColumn)) return e;
    // A table whose entry cannot be read is lost as a whole, with no count of its rows.
    if (storedColumns(old_, table_, theirs) || theirs.isEmpty()) return {};
    QStringList both;
    if (rowidColumn.isEmpty()) both << QStringLiteral("rowid");
    for (const QString& c : mine)
        if (theirs.contains(c, Qt::CaseInsensitive)) both << quoted(c);
    columns_ = int(both.size());
    const QString list = both.join(QStringLiteral(", "));
    const QString select =
        QStringLiteral("SELECT rowid, %2 FROM %1 WHERE ").arg(quoted(table_), list);
    const QStringList marks(columns_, QStringLiteral("?"));
    sqlite3* old = old_.handle();
    // The old file's statements fail to prepare when its table cannot be read at all.
    if (prepareStatement(old, select + QStringLiteral("rowid >= ?1 ORDER BY rowid"), scan_) ||
        prepareStatement(old, select + QStringLiteral("rowid = ?1"), byRowid_))
        return {};
    const QString values = u'(' + marks.join(u',') + u')';
    const QString rows = QStringList(qsizetype(kBatch), values).join(u',');
    for (auto [verb, statement, marked] : {std::tuple{"INSERT", &insert_, values},
                                           {"INSERT OR REPLACE", &replace_, values},
                                           {"INSERT", &batch_, rows}})
        if (DbError e =
                prepareStatement(work_.handle(),
                                 QStringLiteral("%1 INTO %2 (%3) VALUES %4")
                                     .arg(QLatin1String(verb), quoted(table_), list, marked),
                                 *statement))
            return e;
    present_ = true;
    return {};
}

void TableRecovery::knownRows() {
    // An index is a second list of the table's rows, kept on pages of its own: the rows it
    // lists that the table cannot give back are the rows lost.
    QSqlQuery names(old_.database());
    QStringList indexes;
    names.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                       "AND tbl_name = ? COLLATE NOCASE"));
    names.addBindValue(table_);
    if (names.exec())
        while (names.next()) indexes << names.value(0).toString();
    for (const QString& index : indexes) {
        QSqlQuery q(old_.database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2")
                        .arg(quoted(table_), quoted(index))))
            continue;
        qint64 rows = 0;
        for (; q.next(); ++rows) known_.insert(q.value(0).toLongLong());
        if (!q.lastError().isValid()) {
            listed_ = rows;
            return;
        }
    }
}

DbError TableRecovery::readError() const {
    const DbError e = engineError(old_.handle());
    return {e.number, QStringLiteral("'%1' cannot be read: %2").arg(old_.path(), e.description)};
}

Read TableRecovery::step(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return Read::Row;
    if (rc == SQLITE_DONE) return Read::End;
    return isDamage(rc) ? Read::Damaged : Read::Failed;
}

Read TableRecovery::first(qint64 from) {
    sqlite3_reset(scan_->stmt);
    sqlite3_bind_int64(scan_->stmt, 1, from);
    return step(scan_->stmt);
}

DbError TableRecovery::copy(sqlite3_stmt* row, bool inLine) {
    count_.add();
    // Each stored value as it is: a damaged text stays the bytes it was read as.
    for (int i = 1; i <= columns_; ++i) {
        held_.push_back(sqlite3_value_dup(sqlite3_column_value(row, i)));
        if (!held_.back()) return {7, QStringLiteral("Out of memory.")};
    }
    heldInLine_.push_back(inLine);
    return heldInLine_.size() == kBatch ? flush() : DbError{};
}

DbError TableRecovery::flush() {
    const size_t rows = heldInLine_.size();
    bool written = false;
    if (rows == kBatch) {
        for (size_t i = 0; i < held_.size(); ++i)
            sqlite3_bind_value(batch_->stmt, int(i) + 1, held_[i]);
        const int rc = sqlite3_step(batch_->stmt);
        const DbError error = rc == SQLITE_DONE ? DbError{} : engineError(work_.handle());
        sqlite3_reset(batch_->stmt);
        if (error && (rc & 0xff) != SQLITE_CONSTRAINT) {
            dropHeld();
            return {
                error.number,
                QStringLiteral("'%1' cannot be written: %2").arg(work_.path(), error.description)};
        }
        written = !error;
    }
    // Rows fewer than a batch, or a batch of which one row's number is taken: one by one.
    for (size_t r = 0; !written && r < rows; ++r) {
        if (DbError e = insert(held_.data() + r * size_t(columns_), heldInLine_[r])) {
            dropHeld();
            return e;
        }
    }
    dropHeld();
    return {};
}

DbError TableRecovery::insert(sqlite3_value* const* values, bool inLine) {
    for (StatementHandle* statement : {insert_.get(), replace_.get()}) {
        for (int i = 0; i < columns_; ++i) sqlite3_bind_value(statement->stmt, i + 1, values[i]);
        const int rc = sqlite3_step(statement->stmt);
        const DbError error = rc == SQLITE_DONE ? DbError{} : engineError(work_.handle());
        sqlite3_reset(statement->stmt);
        if (!error) return {};
        if ((rc & 0xff) != SQLITE_CONSTRAINT)
            return {
                error.number,
                QStringLiteral("'%1' cannot be written: %2").arg(work_.path(), error.description)};
        // The number is taken: a damaged cell gave one of the two rows another row's
        // number. The row in line with its neighbours keeps it.
        if (!inLine) return {};
    }
    return {};
}

void TableRecovery::dropHeld() {
    for (sqlite3_value* v : held_) sqlite3_value_free(v);
    held_.clear();
    heldInLine_.clear();
}

DbError TableRecovery::nextReadable(qint64 from, std::optional<qint64>& next) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // Readable means the first row from there on reads, or there is none: the scan goes on
    // from there. Rowid by rowid first, past a damaged row or page without passing over any
    // row that reads; then leaps of growing length find a place past a longer stretch, and
    // halving finds its first row: a few dozen reads for a stretch of any length.
    constexpr qint64 kOneByOne = 1024;
    auto readable = [&](qint64 at, bool& yes) -> DbError {
        const Read r = first(at);
        if (r == Read::Failed) return readError();
        yes = r != Read::Damaged;
        return {};
    };
    bool yes = false;
    for (qint64 at = from; at - from < kOneByOne; ++at) {
        if (DbError e = readable(at, yes)) return e;
        if (yes) {
            next = at;
            return {};
        }
        if (at == kMax) return {};
    }
    qint64 bad = from + kOneByOne - 1, good = 0, leap = kOneByOne;
    for (;;) {
        good = bad > kMax - leap ? kMax : bad + leap;
        if (DbError e = readable(good, yes)) return e;
        if (yes) break;
        if (good == kMax) return {};
        bad = good;
        if (leap < kMax / 2) leap *= 2;
    }
    while (good - bad > 1) {
        const qint64 middle = bad + (good - bad) / 2;
        if (DbError e = readable(middle, yes)) return e;
        (yes ? good : bad) = middle;
    }
    next = good;
    return {};
}

DbError TableRecovery::scan() {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 start = std::numeric_limits<qint64>::min();
    for (;;) {
        // The last row read in its place, and the one before it. A damaged cell can give a
        // row a number far from its neighbours': such a row is copied, but the scan goes on
        // from its neighbours' numbers.
        std::optional<qint64> last, before;
        Read read = first(start);
        while (read == Read::Row) {
            const qint64 rowid = sqlite3_column_int64(scan_->stmt, 0);
            const bool above = !last || rowid > *last;
            // Below the last row but above the one before: the last row stood out above.
            const bool inLine = rowid >= start && (above || !before || rowid > *before);
            if (DbError e = copy(scan_->stmt, inLine)) return e;
            if (above && inLine) before = last;
            if (inLine) last = rowid;
            read = step(scan_->stmt);
        }
        if (read == Read::End) return flush();
        if (read == Read::Failed) return readError();
        // The row after the last one read cannot be read.
        skipped_ = true;
        if (last == kMax || (!last && start == kMax)) return flush();
        const qint64 from = last && *last >= start ? *last + 1 : start + 1;
        std::optional<qint64> next;
        if (DbError e = nextReadable(from, next)) return e;
        if (!next) return flush();
        start = *next;
    }
}

DbError TableRecovery::lookUpMissing(qint64& notFound) {
    QSet<qint64> have;
    {
        QSqlQuery q(work_.database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT rowid FROM %1").arg(quoted(table_))))
            return dbErrorFrom(q.lastError());
        while (q.next()) have.insert(q.value(0).toLongLong());
    }
    QList<qint64> missing;
    for (qint64 rowid : known_)
        if (!have.contains(rowid)) missing << rowid;
    std::sort(missing.begin(), missing.end());
    // A row the scan passed by: found on its own through the table's inner pages, or lost.
    sqlite3_stmt* row = byRowid_->stmt;
    for (qint64 rowid : missing) {
        sqlite3_reset(row);
        sqlite3_bind_int64(row, 1, rowid);
        switch (step(row)) {
            case Read::Row:
                if (DbError e = copy(row, true)) return e;
                break;
            case Read::Failed:
                return readError();
            // Not there: a page whose cell count was damaged hides it, or a damaged cell
            // filed it under another number, or the index entry itself is damaged.
            case Read::End:
            case Read::Damaged:
                ++notFound;
                break;
        }
    }
    sqlite3_reset(row);
    return flush();
}

DbError TableRecovery::begin() {
    if (DbError e = prepare()) return e;
    if (present_) knownRows();
    return {};
}

qint64 TableRecovery::expectedRows() {
    if (!present_) return 0;
    if (listed_ >= 0) return listed_;
    QVariant rows;
    if (!old_.value(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table_)), rows))
        return rows.toLongLong();
    return known_.size();
}

DbError TableRecovery::run() {
    if (!present_) {
        result_.lostUncounted = true;
        return {};
    }
    if (DbError e = scan()) return e;
    sqlite3_reset(scan_->stmt);
    qint64 notFound = 0;
    if (DbError e = lookUpMissing(notFound)) return e;
    if (listed_ < 0) {
        result_.lost += notFound;
        if (skipped_) result_.lostUncounted = true;
        return {};
    }
    // An index read to its end says how many rows there were.
    QVariant rows;
    if (DbError e =
            work_.value(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table_)), rows))
        return e;
    result_.lost += std::max<qint64>(0, listed_ - rows.toLongLong());
    return {};
}

// Every readable row of the damaged file into work, a new file of the current schema.
DbError recoverRows(const QString& damaged, const QString& work, RepairResult& result,
                    QMap<QString, qint64>& rows, const RepairProgress& progress) {
    if (DbError e = createAdminDatabase(work)) return e;
    FileConnection w(work, FileConnection::Mode::ReadWrite);
    if (DbError e = w.open()) return e;
    // The file is synced once when it is complete, and is thrown away if the run stops.
    for (const char* pragma : {"PRAGMA journal_mode = MEMORY", "PRAGMA synchronous = OFF", "BEGIN"})
        if (DbError e = w.exec(QLatin1String(pragma))) return e;
    // Declared before the connections, so it is removed after they are closed.
    const struct Copy {
        QString path;
        ~Copy() {
            for (const QString& f : {path, path + QStringLiteral("-journal")}) removeIfPresent(f);
        }
    } copy{work + QLatin1String(kDamagedCopySuffix)};
    std::optional<FileConnection> old(std::in_place, damaged, FileConnection::Mode::ReadOnly);
    DbError unread = openDamaged(*old);
    // The header says the file's step, and so which tables it has: a file of an earlier step
    // lacks the later tables, which are then not lost but were never there.
    QVariant version = currentSchemaVersion();
    if (!unread && old->value(QStringLiteral("PRAGMA user_version"), version))
        version = currentSchemaVersion();
    const QStringList tables = tablesAt(version.toLongLong());
    bool described = false;
    if (!unread) unread = describeAgain(*old, w, tables, copy.path, described);
    if (!unread && described) {
        old.emplace(copy.path, FileConnection::Mode::ReadOnly);
        unread = openDamaged(*old);
    }
    if (unread)
        return {unread.number, QStringLiteral("Nothing can be read back from '%1': %2")
                                   .arg(damaged, unread.description)};

    // Every table's known rows are counted first, so that the progress has its whole.
    RowCount count{progress};
    std::map<QString, std::unique_ptr<TableRecovery>> recoveries;
    for (const QString& table : tables) {
        auto recovery = std::make_unique<TableRecovery>(*old, w, table, result, count);
        if (DbError e = recovery->begin()) return e;
        count.total += recovery->expectedRows();
        recoveries[table] = std::move(recovery);
    }
    count.tell();
    for (const QString& table : tablesAt(currentSchemaVersion())) {
        if (tables.contains(table))
            if (DbError e = recoveries[table]->run()) return e;
        QVariant n;
        if (DbError e = w.value(QStringLiteral("SELECT count(*) FROM %1").arg(table), n)) return e;
        rows[table] = n.toLongLong();
        result.recovered += n.toLongLong();
    }
    recoveries.clear();
    count.tell();

    // Numbers once given stay given, also those of rows deleted or lost at the end.
    QSqlQuery sequences(old->database());
    QList<std::pair<QString, qint64>> given;
    if (sequences.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence")))
        while (sequences.next())
            given.append({sequences.value(0).toString(), sequences.value(1).toLongLong()});
    sequences.finish();
    for (const auto& [name, seq] : given) {
        if (!tables.contains(name, Qt::CaseInsensitive)) continue;
        QSqlQuery q(w.database());
        q.prepare(
            QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ? "
                           "COLLATE NOCASE"));
        q.addBindValue(seq);
        q.addBindValue(name);
        if (!q.exec()) return dbErrorFrom(q.lastError());
        if (q.numRowsAffected() == 0) {
            const DbError e =
                w.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                       {name.toLower(), seq});
            if (e) return e;
        }
    }
    if (DbError e = w.exec(QStringLiteral("COMMIT")))
        return {e.number, QStringLiteral("'%1' cannot be written: %2").arg(work, e.description)};
    return {};
}

}  // namespace

DbError checkDatabaseFile(const QString& path) {
    FileConnection c(path, FileConnection::Mode::ReadOnly);
    if (DbError e = c.open()) return e;
    if (DbError e = checkIntegrity(c, path)) return e;
    return checkOurs(c, path);
}

DbError compactDatabaseFile(const DatabaseFile& database, const MaintenanceHook& hook,
                            QString* backupPath) {
    DatabaseHold hold;
    if (DbError e = holdForReplacing(hold, database)) return e;
    return compactHeld(database, hook, backupPath);
}

DbError repairDatabaseFile(const DatabaseFile& database, RepairResult& result,
                           const MaintenanceHook& hook, const RepairProgress& progress) {
    const QString& databasePath = database.path();
    result = RepairResult{};
    DatabaseHold hold;
    if (DbError e = holdForReplacing(hold, database)) return e;
    {
        // Read-write, so that a write a crash interrupted is rolled back first.
        FileConnection probe(databasePath, FileConnection::Mode::ReadWrite);
        if (DbError e = probe.open()) return e;
        QVariant id;
        DbError unread = probe.value(QStringLiteral("PRAGMA application_id"), id);
        if (unread.number == kOpenElsewhere) return unread;
        if (unread) {
            // A file cut short, or one whose schema no longer reads, is damaged; the
            // application id sits in the file's header, and a file whose header cannot be
            // read has nothing left to read back either.
            FileConnection rest(databasePath, FileConnection::Mode::ReadOnly);
            if (!openDamaged(rest))
                unread = rest.value(QStringLiteral("PRAGMA application_id"), id);
            if (unread)
                return {unread.number, QStringLiteral("'%1' cannot be read at all: %2")
                                           .arg(databasePath, unread.description)};
            result.damaged = true;
        } else {
            result.damaged = bool(checkIntegrity(probe, databasePath));
        }
        if (id.toLongLong() != kApplicationId) return notOurs(databasePath);
    }
    if (!result.damaged) return {};

    step(hook, MaintenanceStep::Backup);
    if (DbError e = backupDatabase(database, &result.backupPath)) return e;
    const QString work = database.workFile(QLatin1String(kRepairWorkFile));
    if (DbError e = removeWorkFile(work)) return e;
    QMap<QString, qint64> rows;
    step(hook, MaintenanceStep::WriteCopy);
    DbError error = recoverRows(databasePath, work, result, rows, progress);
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

DbError restoreDatabaseFile(const DatabaseFile& database, const QString& backupPath,
                            QString* keptAs, const MaintenanceHook& hook) {
    const QString& databasePath = database.path();
    DatabaseHold hold;
    if (DbError e = holdForReplacing(hold, database)) return e;
    const QString work = database.workFile(QLatin1String(kRestoreWorkFile));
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
        error = backupDatabase(database, keptAs);
    }
    return replaceOrDiscard(work, databasePath, hook, error);
}

}  // namespace tarvel
