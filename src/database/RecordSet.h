#pragma once
// A slot's current result set. Rows are read into memory when the set opens, so no
// statement stays open between user actions and the four slot connections never hold
// read locks against each other's writes. Every row carries its rowid, so adding,
// editing and deleting write through to the table also for the result of a query.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

#include "DbError.h"

namespace tarvel {

// Names compare without regard to case over the clock's whole character set, Latin-1: A-Z and
// the upper-case letters from 192 to 222 (not 215, the multiplication sign) match the
// lower-case letters 32 above them. 223 and 255 are lower-case letters with no upper case in
// Latin-1 and match only themselves; characters beyond Latin-1 are left as they are. This is
// the folding of the database's name keys (schema.sql), done on the text looked for.
QString foldName(const QString& name);
// Names are compared, and site names stored, without the blanks that fill them at the end.
QString withoutTrailingBlanks(const QString& text);
// The capitals of a band over Latin-1: a-z and 224 to 254 (not 247, the division sign) become
// the capitals 32 below them; every other character stays, so that no letter gets a capital
// outside the clock's character set ("ÿ") or grows into two ("ß").
QString latin1Capitals(const QString& text);

// A WHERE condition with its values; made only by the factories below, so every value
// reaches SQL as a bound parameter and no caller writes SQL text.
class Condition {
  public:
    // Every row.
    static Condition all();
    // column = value
    static Condition equals(const QString& column, const QVariant& value);
    // These two take the name columns only (clubs.ClubName, flyerlist.Name,
    // site_positions.SiteName; any other column makes an invalid condition) and compare
    // through the names' keys: without regard to case (foldName) and without trailing blanks,
    // on the key's index.
    // The column's name equals name.
    static Condition nameEquals(const QString& column, const QString& name);
    // The column's name begins with text; no character of text is a wildcard.
    static Condition startsWith(const QString& column, const QString& text);
    // NatOrg || HatchYr || clubletters || bnumber equals key, compared as names are (foldName,
    // trailing blanks included) through the birds' band keys and their index.
    static Condition bandKey(const QString& key);

    Condition operator&&(const Condition& other) const;

    bool isValid() const { return valid_; }
    const QString& sql() const { return sql_; }
    const QVariantList& values() const { return values_; }

  private:
    Condition(QString sql, QVariantList values, bool valid = true)
        : sql_(std::move(sql)), values_(std::move(values)), valid_(valid) {}
    QString sql_;
    QVariantList values_;
    bool valid_ = true;
};

using FieldValues = std::vector<std::pair<QString, QVariant>>;

class RecordSet {
  public:
    // The four tables and the two of positions; any other name is refused.
    static bool isKnownTable(const QString& table);
    // Those tables, the four first.
    static const QStringList& tables();

    // The whole table, rows in insertion order.
    DbError openTable(const QString& table) { return open(table, Condition::all()); }
    // Rows of table matching where; columns empty means all. Replaces the previous set.
    DbError open(const QString& table, const Condition& where, const QStringList& columns = {});
    // Runs the same query again (after a rolled-back transaction, for example).
    DbError requery();
    void close();
    bool isOpen() const { return open_; }
    const QString& table() const { return table_; }

    int count() const { return int(rows_.size()); }
    bool bof() const { return rows_.empty() || pos_ < 0; }
    bool eof() const { return rows_.empty() || pos_ >= count(); }
    bool hasCurrent() const { return open_ && !deleted_ && pos_ >= 0 && pos_ < count(); }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    // A column of the current row, by name in any letter case. An invalid QVariant and
    // 3021 without a current row, 3265 for a column the set does not have.
    QVariant value(const QString& column, DbError* error = nullptr) const;
    QString text(const QString& column) const { return value(column).toString(); }
    // For readers of many rows: a column's place, looked up once (-1 when the set lacks it),
    // and the current row's value at that place (invalid for -1 or without a current row).
    int columnIndex(const QString& column) const;
    QVariant valueAt(int index) const {
        return hasCurrent() && index > 0 && index < columns_.size() ? rows_[pos_].at(index)
                                                                      : QVariant();
    }
    QStringList columns() const { return columns_.mid(1); }
    // The table's rowid of the current row (birds and liberation points have no id column
    // of their own); 0 without a current row.
    qint64 rowId() const { return hasCurrent() ? rows_[pos_][0].toLongLong() : 0; }

    // Inserts a row into the table; it joins the end of this set, the current row stays.
    DbError addNew(const FieldValues& values);
    qint64 lastAddedId() const { return lastAddedId_; }
    // Stores values into the table's row behind the current row.
    DbError editCurrent(const FieldValues& values);
    // Deletes the table's row behind the current row; until the next move there is no
    // current row, and moveNext goes to the row after the deleted one.
    DbError deleteCurrent();

  private:
    friend class AdminDatabase;
    friend class DatabaseCopier;
    void bind(const QString& connectionName) {
        close();
        connection_ = connectionName;
        allColumns_.clear();
    }
    DbError notOpen() const;
    // Whether the connection is to a server rather than to the file.
    static bool onServer(const QString& connection);
    // The column that tells a table's rows apart: the file's rowid; on the server the id
    // column of the tables that have one, the column named rowid of the others.
    static QString rowIdColumn(const QString& connection, const QString& table);
    // The table's own columns, generated ones (the name keys) left out, in table order.
    static DbError storedColumns(const QString& connection, const QString& table,
                                 QStringList& names);
    static QString selectSql(const QString& table, const QString& selectList,
                             const Condition& where, const QString& rowId);
    // The table's own spelling of each column in values; 3265 for one it does not have.
    static DbError columnNames(const QString& connection, const QString& table,
                               const FieldValues& values, QStringList& names);
    static DbError insertInto(const QString& connection, const QString& table,
                              const FieldValues& values, qint64* newId);
    DbError fetchRow(qint64 rowid, QVariantList& row) const;

    QString connection_;
    bool open_ = false;
    QString table_;
    QString selectList_;
    QString rowId_ = QStringLiteral("rowid");
    QHash<QString, QString> allColumns_;  // table: its select list for "all columns"
    Condition where_ = Condition::all();
    QStringList columns_;  // columns_[0] is the hidden rowid
    std::vector<QVariantList> rows_;
    int pos_ = 0;
    bool deleted_ = false;
    qint64 lastAddedId_ = 0;
};

}  // namespace tarvel
