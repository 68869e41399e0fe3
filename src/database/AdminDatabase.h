#pragma once
// The administration database: one SQLite file in the program folder, reached through
// four connection slots, one per table. Each slot is its own named connection with its
// own current result set, which the windows add to, edit and delete through.
#include <QList>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "DatabaseAddress.h"
#include "DatabaseFile.h"
#include "DatabaseHold.h"
#include "DbError.h"
#include "Prompts.h"
#include "RecordSet.h"

class QSqlQuery;

namespace tarvel {

enum class Slot { Clubs, Flyers, Birds, Orte };
constexpr Slot ClubsSlot = Slot::Clubs, FlyersSlot = Slot::Flyers, BirdsSlot = Slot::Birds,
               OrteSlot = Slot::Orte;

inline constexpr char kDatabaseFileName[] = "zevorizovu.mdb";
// PRAGMA application_id of our files ("TRVL"); schema.sql sets the same value.
constexpr qint32 kApplicationId = 0x5452564C;

// folder + "zevorizovu.mdb" with one separator (the folder's own kind), none doubled at a root.
QString DatabasePathFor(const QString& programFolder);
// Every "|", double quote and apostrophe becomes a blank; outer blanks are removed.
QString CleanText(const QString& text);

// 3051 when the database file, or the folder that holds it and its journal, has no write
// permission bit at all: read-only, as the read-only attribute is on Windows, also for a user
// whom the system would let write anyway. A missing file is judged by its folder alone.
DbError readOnlyError(const QString& databasePath);
// Creates a new database file with the four empty tables. Refuses an existing file.
DbError createAdminDatabase(const QString& path);
// The user_version of a file that has every step of schema.sql.
int currentSchemaVersion();

class StatementHandle;

// A statement prepared once on a slot's connection and run many times with new values: a
// bulk job (an import of many thousand birds) spends its time in the engine, not in
// preparing. Made by AdminDatabase::prepareInsert and prepareCount; it must not outlive the
// slot's connection.
class PreparedStatement {
  public:
    PreparedStatement();
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;
    // Binds values in order and runs the statement.
    DbError run(const QVariantList& values);
    // After run: the new row's id (insert) or the number of rows (count).
    qint64 result() const { return result_; }

  private:
    friend class AdminDatabase;
    std::unique_ptr<StatementHandle> statement_;  // on the file
    std::unique_ptr<::QSqlQuery> query_;          // on the server
    bool counts_ = false;
    qint64 result_ = 0;
};

class AdminDatabase {
  public:
    // The database the program folder's program uses (databaseAddressFor).
    explicit AdminDatabase(const QString& programFolder);
    explicit AdminDatabase(const DatabaseAddress& address);
    ~AdminDatabase();
    AdminDatabase(const AdminDatabase&) = delete;
    AdminDatabase& operator=(const AdminDatabase&) = delete;

    // The path as the program folder names it, shown in messages; the file itself, its lock
    // and its backups are file().
    QString DatabasePath;
    QString DatabaseConnect;
    bool NoClubsFlag = false;
    bool ReceiveAddsFlyer = false;
    // How long an open or a write waits for another program's lock before giving up.
    int busyTimeoutMs = 250;

    const DatabaseFile& file() const { return file_; }
    const DatabaseAddress& address() const { return address_; }
    Engine engine() const { return address_.engine; }

    // Replaces the slot's connection with a new one to DatabasePath; never creates the file.
    DbError OpenAdminDatabase(Slot slot, const QString& workspaceName);
    void closeSlot(Slot slot);
    // The windows open side by side share the slots: each window that uses a slot holds it,
    // and releasing the last hold closes it, so that one window's end never closes what
    // another still uses. A holder that is deleted lets go by itself.
    void holdSlot(Slot slot, QObject* holder);
    void releaseSlot(Slot slot, QObject* holder);
    bool isOpen(Slot slot) const;
    QString workspaceName(Slot slot) const;
    RecordSet& recordSet(Slot slot);

    // Runs work as one transaction on the slot's connection: committed when work returns
    // no error, rolled back otherwise (the slot's result set is then read again). All
    // changes that must stand or fall together go through the same slot.
    DbError inTransaction(Slot slot, const std::function<DbError()>& work);
    // Statements on any table through the slot's connection, for changes that belong to
    // one transaction but to more than one table (a flyer and his birds).
    DbError insertRow(Slot slot, const QString& table, const FieldValues& values,
                      qint64* newId = nullptr);
    DbError deleteRows(Slot slot, const QString& table, const Condition& where,
                       int* removed = nullptr);
    // UPDATE table SET values WHERE where.
    DbError updateRows(Slot slot, const QString& table, const FieldValues& values,
                       const Condition& where, int* changed = nullptr);
    // Rows of table matching where, read into a result set of the caller's own on the slot's
    // connection: the stores read and write through it and never move the slot's shared
    // current row. It must not outlive the slot's connection.
    DbError openRecords(Slot slot, const QString& table, const Condition& where, RecordSet& out,
                        const QStringList& columns = {});
    // INSERT INTO table (columns) with one value per column at each run.
    DbError prepareInsert(Slot slot, const QString& table, const QStringList& columns,
                          PreparedStatement& out);
    // The number of rows of table matching a condition of where's shape; each run binds
    // new values in place of where's.
    DbError prepareCount(Slot slot, const QString& table, const Condition& where,
                         PreparedStatement& out);
    // The server's own upkeep of our tables (VACUUM ANALYZE), on a connection of its own;
    // nothing on a file, whose compaction is DatabaseMaintenance's.
    DbError compactOnServer();
    // EXPLAIN QUERY PLAN of the result-set query for table and where, one step per line.
    QString queryPlan(Slot slot, const QString& table, const Condition& where);

  private:
    struct SlotState {
        QString connection;  // empty: not open
        QString workspace;
        bool inTransaction = false;
        RecordSet records;
        QList<QPointer<QObject>> holders;
    };
    SlotState& state(Slot slot) { return slots_[static_cast<int>(slot)]; }
    const SlotState& state(Slot slot) const { return slots_[static_cast<int>(slot)]; }
    std::array<SlotState, 4> slots_;
    // Shared while any slot is open, so that nothing replaces the file under the slots.
    DatabaseFile file_;
    DatabaseHold hold_;
    DatabaseAddress address_;
    bool anyOpen() const;
    DbError openOnServer(SlotState& s, Slot slot, const QString& workspaceName);
    DbError prepare(const QString& connection, const QString& sql, PreparedStatement& out);
};

}  // namespace tarvel
