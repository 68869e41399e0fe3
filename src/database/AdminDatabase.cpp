#include "AdminDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <vector>

#include "EngineStatement.h"
#include "SchemaSql.h"
#include "WholeFile.h"

namespace tarvel {

namespace {

constexpr char kPassword[] = "PlonvekXYZ";
const char* const kSlotNames[] = {"clubs", "flyers", "birds", "orte"};

bool hasWriteBit(const QFileInfo& info) {
    return info.permissions() &
           (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
}

QString removeOuterBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin) == u' ') ++begin;
    while (end > begin && text.at(end - 1) == u' ') --end;
    return text.mid(begin, end - begin);
}

QString uniqueConnectionName(const QString& workspace, Slot slot) {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("tarvel.%1.%2.%3")
        .arg(workspace, QLatin1String(kSlotNames[static_cast<int>(slot)]))
        .arg(counter++);
}

// The file is ours when it carries our application id and the four tables.
DbError checkOurs(const QSqlDatabase& db, const QString& path) {
    const DbError notOurs{
        kWrongPassword, QStringLiteral("'%1' is not a Tarvel administration database.").arg(path)};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA application_id"))) return dbErrorFrom(q.lastError());
    if (!q.next() || q.value(0).toLongLong() != kApplicationId) return notOurs;
    q.finish();
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                               "lower(name) IN ('clubs', 'flyerlist', 'birds', 'orte')")))
        return dbErrorFrom(q.lastError());
    if (!q.next() || q.value(0).toInt() != 4) return notOurs;
    return {};
}

QStringList statementsOf(const char* sql) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(sql).split(u'\n')) {
        const qsizetype comment = line.indexOf(QStringLiteral("--"));
        lines << (comment < 0 ? line : line.left(comment));
    }
    QStringList statements;
    for (const QString& s : lines.join(u'\n').split(u';'))
        if (!s.trimmed().isEmpty()) statements << s.trimmed();
    return statements;
}

QStringList schemaStatements() { return statementsOf(kSchemaSql); }

// schema.sql in its steps: steps[n - 1] ends with the statement that sets user_version to n.
std::vector<QStringList> schemaSteps() {
    static const QRegularExpression versionSet(
        QStringLiteral("^PRAGMA\\s+user_version\\s*=\\s*\\d+$"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<QStringList> steps(1);
    for (const QString& statement : schemaStatements()) {
        steps.back() << statement;
        if (versionSet.match(statement).hasMatch()) steps.emplace_back();
    }
    steps.pop_back();  // nothing follows the last step's version
    return steps;
}

// A file of an earlier release gets the steps it lacks, all in one transaction: a file is
// always wholly at one step. When that cannot be done (another program is writing) the open
// fails like any other and the file stays as it was.
DbError upgradeSchema(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return dbErrorFrom(q.lastError());
    const qint64 version = q.value(0).toLongLong();
    q.finish();
    static const std::vector<QStringList> steps = schemaSteps();
    if (version >= qint64(steps.size())) return {};
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) return dbErrorFrom(q.lastError());
    // Every file of ours has the tables of step 1, even one that never recorded its step.
    for (size_t step = std::max<qint64>(version, 1); step < steps.size(); ++step) {
        for (const QString& statement : steps[step]) {
            if (!q.exec(statement)) {
                const DbError error = dbErrorFrom(q.lastError());
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return error;
            }
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const DbError error = dbErrorFrom(q.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return error;
    }
    return {};
}

// The tables of the connection's schema on the server, in lower case.
DbError serverTables(const QSqlDatabase& db, QStringList& tables) {
    tables.clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                               "table_schema = current_schema()")))
        return dbErrorFrom(q.lastError());
    while (q.next()) tables << q.value(0).toString().toLower();
    return {};
}

// A server database is ours when it has our tables; an empty one gets them, once, under a
// lock of the database's own that any login may take, so that two PCs opening a new
// database at once do not both create them. One with tables of another program is refused.
DbError prepareServerSchema(const QSqlDatabase& db, const QString& shown) {
    static const QStringList ours = QStringList{"tarvel_schema"} + RecordSet::tables();
    const auto isOurs = [](const QStringList& tables) {
        return std::all_of(ours.begin(), ours.end(),
                           [&](const QString& t) { return tables.contains(t); });
    };
    const DbError notOurs{kWrongPassword,
                          QStringLiteral("'%1' is not a Tarvel administration database: it "
                                         "holds tables of another program.")
                              .arg(shown)};
    QStringList tables;
    if (DbError e = serverTables(db, tables)) return e;
    if (isOurs(tables)) return {};
    if (!tables.isEmpty()) return notOurs;
    QSqlQuery q(db);
    const auto rollBack = [&](const QSqlQuery& failed) {
        const DbError error = dbErrorFrom(failed.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return error;
    };
    if (!q.exec(QStringLiteral("BEGIN"))) return dbErrorFrom(q.lastError());
    if (!q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kApplicationId)))
        return rollBack(q);
    if (DbError e = serverTables(db, tables)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return e;
    }
    if (tables.isEmpty()) {
        for (const QString& statement : statementsOf(kServerSchemaSql))
            if (!q.exec(statement)) return rollBack(q);
    }
    if (!q.exec(QStringLiteral("COMMIT"))) return rollBack(q);
    return tables.isEmpty() || isOurs(tables) ? DbError{} : notOurs;
}

}  // namespace

DbError AdminDatabase::openOnServer(SlotState& s, Slot slot, const QString& workspaceName) {
    const QString name = uniqueConnectionName(workspaceName, slot);
    DbError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isValid()) {
            error = serverUnreachable(
                DatabasePath, QStringLiteral("the PostgreSQL driver of Qt is not installed."));
        } else {
            configureServerConnection(db, address_.location);
            if (!db.open()) {
                const QSqlError why = db.lastError();
                error = serverUnreachable(
                    DatabasePath, why.databaseText().isEmpty() ? why.text() : why.databaseText());
            } else {
                error = prepareServerSchema(db, DatabasePath);
            }
            if (error) db.close();
        }
    }
    if (error) {
        QSqlDatabase::removeDatabase(name);
        return error;
    }
    s.connection = name;
    s.records.bind(name);
    return {};
}

int currentSchemaVersion() {
    static const int version = int(schemaSteps().size());
    return version;
}

DbError readOnlyError(const QString& databasePath) {
    const QFileInfo file(realFilePath(databasePath));
    if ((file.exists() && !hasWriteBit(file)) || !hasWriteBit(QFileInfo(file.absolutePath())))
        return {kCannotWrite, QStringLiteral("'%1' cannot be opened for writing: it is read-only.")
                                  .arg(databasePath)};
    return {};
}

QString DatabasePathFor(const QString& programFolder) {
    const QString file = QLatin1String(kDatabaseFileName);
    if (programFolder.isEmpty()) return file;
    if (programFolder.endsWith(u'\\') || programFolder.endsWith(u'/')) return programFolder + file;
    // Keep the separator kind the folder already uses ("C:\Tarvel" stays with "\").
    const qsizetype back = programFolder.lastIndexOf(u'\\'), fwd = programFolder.lastIndexOf(u'/');
    QChar sep = QDir::separator();
    if (back >= 0 || fwd >= 0) sep = back > fwd ? u'\\' : u'/';
    return programFolder + sep + file;
}

QString CleanText(const QString& text) {
    QString cleaned = text;
    for (QChar& c : cleaned)
        if (c == u'|' || c == u'"' || c == u'\'') c = u' ';
    return removeOuterBlanks(cleaned);
}

DbError createAdminDatabase(const QString& path) {
    if (QFileInfo::exists(path))
        return {kAlreadyExists,
                QStringLiteral("'%1' already exists; it is not replaced.").arg(path)};
    const QString name = uniqueConnectionName(QStringLiteral("create"), Slot::Clubs);
    DbError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            error = dbErrorFrom(db.lastError());
        } else {
            // One transaction: one sync to disk instead of one per statement.
            QSqlQuery q(db);
            const QStringList statements = QStringList{QStringLiteral("BEGIN")} +
                                           schemaStatements() +
                                           QStringList{QStringLiteral("COMMIT")};
            for (const QString& statement : statements) {
                if (!q.exec(statement)) {
                    error = dbErrorFrom(q.lastError());
                    break;
                }
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // A half-made file would later pass for a foreign one: leave nothing behind.
    if (error) QFile::remove(path);
    return error;
}

AdminDatabase::AdminDatabase(const QString& programFolder)
    : AdminDatabase(databaseAddressFor(programFolder)) {}

AdminDatabase::AdminDatabase(const DatabaseAddress& address)
    : DatabasePath(address.shown()),
      DatabaseConnect(QStringLiteral(";PWD=") + QLatin1String(kPassword)),
      file_(address.engine == Engine::File ? DatabaseFile(DatabasePath) : DatabaseFile()),
      address_(address) {}

AdminDatabase::~AdminDatabase() {
    for (Slot s : {Slot::Clubs, Slot::Flyers, Slot::Birds, Slot::Orte}) closeSlot(s);
}

DbError AdminDatabase::OpenAdminDatabase(Slot slot, const QString& workspaceName) {
    closeSlot(slot);
    SlotState& s = state(slot);
    s.workspace = workspaceName;
    if (engine() == Engine::Server) return openOnServer(s, slot, workspaceName);

    // The driver would create a missing file silently, and root may write to anything:
    // existence and the permission bits are checked here, before the driver sees the path.
    const QFileInfo file(DatabasePath);
    if (!file.exists() || file.isDir())
        return {kFileNotFound, QStringLiteral("Could not find file '%1'.").arg(DatabasePath)};
    if (DbError e = readOnlyError(DatabasePath)) return e;

    // A file that cannot get a companion lock (a folder nobody may write to) is used
    // without one: the maintenance that needs it cannot run there either.
    if (!hold_.held() && hold_.acquire(file_, DatabaseHold::Kind::Shared, busyTimeoutMs) ==
                             DatabaseHold::Result::Busy)
        return {kCannotWrite,
                QStringLiteral("'%1' is held exclusively by another program.").arg(DatabasePath)};

    const QString name = uniqueConnectionName(workspaceName, slot);
    DbError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            error = {1, QStringLiteral("The SQLite driver of Qt is not installed.")};
        } else {
            db.setConnectOptions(
                QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
            // mode=rw: open an existing file only, even if it vanished since the check above.
            // The real file, the one the lock and the backups go beside.
            db.setDatabaseName(QUrl::fromLocalFile(file_.path()).toString(QUrl::FullyEncoded) +
                               QStringLiteral("?mode=rw"));
            if (!db.open()) {
                error = dbErrorFrom(db.lastError());
                if (!QFileInfo::exists(DatabasePath))
                    error = {kFileNotFound,
                             QStringLiteral("Could not find file '%1'.").arg(DatabasePath)};
            } else {
                error = checkOurs(db, DatabasePath);
                // Another writer still lets us read: a file that cannot even be read
                // is held exclusively, which is the cannot-be-opened-for-writing case.
                if (error.number == kOpenElsewhere)
                    error = {kCannotWrite,
                             QStringLiteral("'%1' is held exclusively by another program.")
                                 .arg(DatabasePath)};
                // A writer that blocks the upgrade is only busy: the next open upgrades.
                if (!error) error = upgradeSchema(db);
            }
            if (error) db.close();
        }
    }
    if (error) {
        QSqlDatabase::removeDatabase(name);
        if (!anyOpen()) hold_.release();
        return error;
    }
    s.connection = name;
    s.records.bind(name);
    return {};
}

void AdminDatabase::closeSlot(Slot slot) {
    SlotState& s = state(slot);
    s.records.bind(QString());
    if (s.connection.isEmpty()) return;
    {
        QSqlDatabase db = QSqlDatabase::database(s.connection, false);
        if (s.inTransaction) QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(s.connection);
    s.connection.clear();
    s.inTransaction = false;
    if (!anyOpen()) hold_.release();
}

void AdminDatabase::holdSlot(Slot slot, QObject* holder) {
    QList<QPointer<QObject>>& holders = state(slot).holders;
    if (!holders.contains(holder)) holders.append(holder);
}

void AdminDatabase::releaseSlot(Slot slot, QObject* holder) {
    QList<QPointer<QObject>>& holders = state(slot).holders;
    holders.removeIf([holder](const QPointer<QObject>& h) { return h.isNull() || h == holder; });
    if (holders.isEmpty()) closeSlot(slot);
}

bool AdminDatabase::anyOpen() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const SlotState& s) { return !s.connection.isEmpty(); });
}

bool AdminDatabase::isOpen(Slot slot) const { return !state(slot).connection.isEmpty(); }

QString AdminDatabase::workspaceName(Slot slot) const { return state(slot).workspace; }

RecordSet& AdminDatabase::recordSet(Slot slot) { return state(slot).records; }

DbError AdminDatabase::inTransaction(Slot slot, const std::function<DbError()>& work) {
    SlotState& s = state(slot);
    if (s.connection.isEmpty()) return {kNotOpen, QStringLiteral("The database is not open.")};
    if (s.inTransaction)
        return {kInTransaction, QStringLiteral("A transaction is already running on this slot.")};
    const QSqlDatabase db = QSqlDatabase::database(s.connection, false);
    // The file: IMMEDIATE, so that a second writer is refused now, not half-way through the
    // work. The server: every transaction as if it ran alone, so that a test before a write
    // holds between PCs; one that loses to another is run again, and then sees its work.
    const bool server = engine() == Engine::Server;
    const QString begin = server ? QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE")
                                 : QStringLiteral("BEGIN IMMEDIATE");
    // Eight PCs adding, receiving and importing at once made a receive lose 20 times running.
    constexpr int kRuns = 50;
    // A server that went away says only that the connection is gone: the message names it,
    // as an open that cannot reach it does, so that the user knows which server to look at.
    const auto withServer = [&](DbError e) {
        const bool lost = e.number == kServerUnreachable || (e && !db.isOpen());
        if (!server || !lost) return e;
        return serverUnreachable(DatabasePath, e.description.section(u'\n', 0, 0));
    };
    DbError error;
    for (int run = 1;; ++run) {
        {
            QSqlQuery q(db);
            if (!q.exec(begin)) return withServer(dbErrorFrom(q.lastError()));
        }
        s.inTransaction = true;
        try {
            error = work();
        } catch (...) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            s.inTransaction = false;
            if (s.records.isOpen()) s.records.requery();
            throw;
        }
        if (!error) {
            QSqlQuery commit(db);
            if (!commit.exec(QStringLiteral("COMMIT"))) error = dbErrorFrom(commit.lastError());
        }
        if (error) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            // The set may show rows the rollback took back; read it again.
            if (s.records.isOpen()) s.records.requery();
        }
        s.inTransaction = false;
        // A unique key's refusal too: run again, the store's own test finds the other's row.
        const bool lost = error.number == kWriteConflict || error.number == kDuplicateKey;
        if (!(server && lost && run < kRuns)) break;
        // Two PCs that lost to each other and start again at once lose again: each waits a
        // while of its own first, longer each time.
        QThread::usleep(QRandomGenerator::global()->bounded(1000u << std::min(run, 6)));
    }
    return withServer(error);
}

DbError AdminDatabase::insertRow(Slot slot, const QString& table, const FieldValues& values,
                                 qint64* newId) {
    return RecordSet::insertInto(state(slot).connection, table, values, newId);
}

namespace {

// verb + the table [+ " WHERE " + the condition], once the slot, the table and the condition
// have passed the checks every statement on a slot makes.
DbError statementOn(const QString& connection, const QString& table, const QString& verb,
                    const Condition* where, QString& sql) {
    if (connection.isEmpty()) return {kNotOpen, QStringLiteral("The database is not open.")};
    if (!RecordSet::isKnownTable(table))
        return {kTableNotFound, QStringLiteral("Cannot find the table '%1'.").arg(table)};
    if (where && !where->isValid())
        return {kItemNotFound, QStringLiteral("Invalid column name in a condition.")};
    sql = verb + u' ' + table.toLower();
    if (where && !where->sql().isEmpty()) sql += QStringLiteral(" WHERE ") + where->sql();
    return {};
}

}  // namespace

DbError AdminDatabase::deleteRows(Slot slot, const QString& table, const Condition& where,
                                  int* removed) {
    const QString& connection = state(slot).connection;
    QString sql;
    if (DbError e = statementOn(connection, table, QStringLiteral("DELETE FROM"), &where, sql))
        return e;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.prepare(sql)) return dbErrorFrom(q.lastError());
    for (const QVariant& v : where.values()) q.addBindValue(v);
    if (!q.exec()) return dbErrorFrom(q.lastError());
    if (removed) *removed = q.numRowsAffected();
    return {};
}

DbError AdminDatabase::updateRows(Slot slot, const QString& table, const FieldValues& values,
                                  const Condition& where, int* changed) {
    const QString& connection = state(slot).connection;
    QString sql;
    if (DbError e = statementOn(connection, table, QStringLiteral("UPDATE"), nullptr, sql)) return e;
    if (!where.isValid()) return {kItemNotFound, QStringLiteral("Invalid column name in a condition.")};
    QStringList names;
    if (DbError e = RecordSet::columnNames(connection, table.toLower(), values, names)) return e;
    QStringList sets;
    for (const QString& name : names) sets << name + QStringLiteral(" = ?");
    sql += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!where.sql().isEmpty()) sql += QStringLiteral(" WHERE ") + where.sql();
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.prepare(sql)) return dbErrorFrom(q.lastError());
    for (const auto& [column, value] : values) q.addBindValue(value);
    for (const QVariant& v : where.values()) q.addBindValue(v);
    if (!q.exec()) return dbErrorFrom(q.lastError());
    if (changed) *changed = q.numRowsAffected();
    return {};
}

DbError AdminDatabase::openRecords(Slot slot, const QString& table, const Condition& where,
                                   RecordSet& out, const QStringList& columns) {
    SlotState& s = state(slot);
    if (s.connection.isEmpty()) return {kNotOpen, QStringLiteral("The database is not open.")};
    out.bind(s.connection);
    // The tables' column lists are asked once per connection, not once per store call: the
    // slot's own set keeps them (a reopened slot forgets them), and asking again doubled the
    // time of a look-up.
    out.allColumns_ = s.records.allColumns_;
    const DbError e = out.open(table, where, columns);
    s.records.allColumns_ = out.allColumns_;
    return e;
}

PreparedStatement::PreparedStatement() = default;
PreparedStatement::~PreparedStatement() = default;

DbError AdminDatabase::prepare(const QString& connection, const QString& sql,
                               PreparedStatement& out) {
    out.statement_.reset();
    out.query_.reset();
    if (connection.isEmpty()) return {kNotOpen, QStringLiteral("The database is not open.")};
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (engine() == Engine::File) return prepareStatement(engineHandle(db), sql, out.statement_);
    auto query = std::make_unique<QSqlQuery>(db);
    query->setForwardOnly(true);
    if (!query->prepare(sql)) return dbErrorFrom(query->lastError());
    out.query_ = std::move(query);
    return {};
}

DbError PreparedStatement::run(const QVariantList& values) {
    if (query_) {
        // The server's insert returns the new id; a count returns its number.
        for (int i = 0; i < values.size(); ++i) query_->bindValue(i, values.at(i));
        if (!query_->exec()) return dbErrorFrom(query_->lastError());
        result_ = query_->next() ? query_->value(0).toLongLong() : 0;
        query_->finish();
        return {};
    }
    if (!statement_) return {kNotOpen, QStringLiteral("The statement is not prepared.")};
    sqlite3_stmt* stmt = statement_->stmt;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        int rc = SQLITE_OK;
        switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                break;
            default:
                if (v.isNull()) {
                    rc = sqlite3_bind_null(stmt, i + 1);
                } else {
                    const QString text = v.toString();
                    rc = sqlite3_bind_text16(stmt, i + 1, text.utf16(), int(text.size() * 2),
                                             SQLITE_TRANSIENT);
                }
                break;
        }
        if (rc != SQLITE_OK) return engineError(statement_->db);
    }
    int rc = sqlite3_step(stmt);
    if (counts_ && rc == SQLITE_ROW) {
        result_ = sqlite3_column_int64(stmt, 0);
        rc = sqlite3_step(stmt);
    } else if (!counts_ && rc == SQLITE_DONE) {
        result_ = sqlite3_last_insert_rowid(statement_->db);
    }
    // Reset at once: no statement of ours stays open across a commit.
    const DbError error = rc == SQLITE_DONE ? DbError{} : engineError(statement_->db);
    sqlite3_reset(stmt);
    return error;
}

DbError AdminDatabase::prepareInsert(Slot slot, const QString& table, const QStringList& columns,
                                     PreparedStatement& out) {
    const QString& connection = state(slot).connection;
    QString into;
    if (DbError e = statementOn(connection, table, QStringLiteral("INSERT INTO"), nullptr, into))
        return e;
    FieldValues named;
    for (const QString& c : columns) named.emplace_back(c, QVariant());
    QStringList names;
    if (DbError e = RecordSet::columnNames(connection, table.toLower(), named, names)) return e;
    const QStringList marks(names.size(), QStringLiteral("?"));
    out.counts_ = false;
    QString sql = QStringLiteral("%1 (%2) VALUES (%3)").arg(into, names.join(", "), marks.join(", "));
    if (engine() == Engine::Server)
        sql += QStringLiteral(" RETURNING ") + RecordSet::rowIdColumn(connection, table);
    return prepare(connection, sql, out);
}

DbError AdminDatabase::prepareCount(Slot slot, const QString& table, const Condition& where,
                                    PreparedStatement& out) {
    const QString& connection = state(slot).connection;
    QString sql;
    if (DbError e =
            statementOn(connection, table, QStringLiteral("SELECT count(*) FROM"), &where, sql))
        return e;
    out.counts_ = true;
    return prepare(connection, sql, out);
}

DbError AdminDatabase::compactOnServer() {
    if (engine() != Engine::Server) return {};
    const bool wasOpen = isOpen(Slot::Orte);
    if (!wasOpen)
        if (DbError e = OpenAdminDatabase(Slot::Orte, QStringLiteral("maintenance"))) return e;
    // Outside any transaction, as the server requires; the tables' owner may run it.
    QSqlQuery q(QSqlDatabase::database(state(Slot::Orte).connection, false));
    const DbError error =
        q.exec(QStringLiteral("VACUUM ANALYZE ") + RecordSet::tables().join(QStringLiteral(", ")))
            ? DbError{}
            : dbErrorFrom(q.lastError());
    if (!wasOpen) closeSlot(Slot::Orte);
    return error;
}

QString AdminDatabase::queryPlan(Slot slot, const QString& table, const Condition& where) {
    const QString& connection = state(slot).connection;
    if (connection.isEmpty() || !RecordSet::isKnownTable(table) || !where.isValid()) return {};
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    QString select = RecordSet::selectSql(table.toLower(), QStringLiteral("*"), where,
                                          RecordSet::rowIdColumn(connection, table));
    QSqlQuery q(db);
    QStringList steps;
    if (engine() == Engine::File) {
        if (!q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + select)) return {};
        for (const QVariant& v : where.values()) q.addBindValue(v);
        if (!q.exec()) return {};
        while (q.next()) steps << q.value(3).toString();
        return steps.join(u'\n');
    }
    // The server explains no statement with parameters: the values go in as the driver
    // writes them. Its planner rightly reads a small table whole; the question here is
    // whether an index serves the look-up, so it is asked with whole-table scans made dear.
    for (const QVariant& v : where.values()) {
        QSqlField field(QString(), v.metaType());
        field.setValue(v);
        select.replace(select.indexOf(u'?'), 1, db.driver()->formatValue(field));
    }
    q.exec(QStringLiteral("SET enable_seqscan = off"));
    if (q.exec(QStringLiteral("EXPLAIN ") + select))
        while (q.next()) steps << q.value(0).toString();
    QSqlQuery(db).exec(QStringLiteral("RESET enable_seqscan"));
    return steps.join(u'\n');
}

}  // namespace tarvel
