/*
 * Condition builds a WHERE clause from checked column names and bound values. RecordSet runs a
 * SELECT over one known table, holds every result row in memory with its row id in column 0, and
 * moves a position over them. Writes through a set reach the database by row id and then patch the
 * cached rows, so no new query is needed. One code path serves an SQLite file and a PostgreSQL
 * server: the driver decides the row-id column, how columns are listed and how a new id returns,
 * and dbErrorFrom maps both engines' codes.
 */
#include "RecordSet.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tarvel {

namespace {

// Table names are spliced into SQL text, so only these are accepted; open and insertInto refuse
// any other with a table-not-found error.
const QStringList kTables{"clubs", "flyerlist", "birds", "orte", "loft_positions",
                          "site_positions"};

// Column names are spliced into SQL text too, so only plain identifiers pass; a condition on any
// other name is built invalid.
bool isIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// The generated key column of a name column; empty for any other column.
QString nameKeyColumn(const QString& column) {
    if (column.compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NameKey");
    if (column.compare(QStringLiteral("ClubName"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ClubNameKey");
    if (column.compare(QStringLiteral("SiteName"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SiteNameKey");
    return {};
}

// The least text above every text that begins with prefix, in code-point order (the order of
// the keys' binary comparison of UTF-8); empty when no text is above them all.
QString prefixEnd(const QString& prefix) {
    QList<uint> points = prefix.toUcs4();
    // Bumps the last code point: "sm" gives "sn", so keys from "sm" up to but not including "sn"
    // are exactly those that start with "sm". A last point of 0x10FFFF cannot grow, so it is
    // dropped and the one before it is bumped; an empty prefix gives empty.
    while (!points.isEmpty()) {
        uint next = points.takeLast() + 1;
        if (next == 0xD800) next = 0xE000;  // surrogates are no characters
        if (next <= 0x10FFFF) {
            points << next;
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                                     points.size());
        }
    }
    return {};
}

}  // namespace

// Only spaces count as blanks; tabs and other white space stay.
QString withoutTrailingBlanks(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ') --n;
    return text.left(n);
}

// Lowers A-Z and the Latin-1 capitals 0xC0-0xDE except the multiplication sign 0xD7 by adding
// 0x20, so "ÉCLUSE" becomes "écluse". Every other character, ß included, stays as it is, so keys
// compare equal only across these case pairs.
QString foldName(const QString& name) {
    QString folded = name;
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            c = QChar(char16_t(u + 0x20));
    }
    return folded;
}

// The reverse of foldName's mapping: a-z and 0xE0-0xFE except the division sign 0xF7 lose 0x20,
// while ß and ÿ, which have no Latin-1 capital, stay.
QString latin1Capitals(const QString& text) {
    QString capitals = text;
    for (QChar& c : capitals) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = QChar(char16_t(u - 0x20));
    }
    return capitals;
}

DbError dbErrorFrom(const QSqlError& error) {
    // The server's codes are five-character SQLSTATEs; the file engine's are numbers of at
    // most four digits.
    const QString state = error.nativeErrorCode();
    if (state.size() == 5) {
        const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        // In PostgreSQL, 23505 is a unique violation, 40001 a serialization failure and 40P01 a
        // deadlock; class 08 covers connection exceptions and 57P operator intervention.
        if (state == QStringLiteral("23505")) return {kDuplicateKey, text};
        if (state == QStringLiteral("40001") || state == QStringLiteral("40P01"))
            return {kWriteConflict, text};
        if (state.startsWith(QStringLiteral("08")) || state.startsWith(QStringLiteral("57P")))
            return {kServerUnreachable, text};
        // Any other server error becomes the generic code 1 with the server's text.
        return {1, text};
    }
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // SQLite's extended codes keep the primary code in the low byte, so 517 masks to 5 and counts
    // as busy. A code that is not a number skips the switch.
    switch (ok ? code & 0xff : -1) {
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            return {kOpenElsewhere, text};
        case 8:  // SQLITE_READONLY
            return {kCannotWrite, text};
        case 26:  // SQLITE_NOTADB
            return {kWrongPassword, text};
        default:
            break;
    }
    // Qt's own failures carry no engine number; 1 is the engine's generic error.
    return {ok && code != 0 ? code : 1, text};
}

// ---- Condition ----

Condition Condition::all() { return Condition(QString(), {}); }

// An invalid column yields a condition that open refuses, instead of SQL text built from that
// name.
Condition Condition::equals(const QString& column, const QVariant& value) {
    if (!isIdentifier(column)) return Condition(QString(), {}, false);
    return Condition(column + QStringLiteral(" = ?"), {value});
}

Condition Condition::nameEquals(const QString& column, const QString& name) {
    const QString key = nameKeyColumn(column);
    if (key.isEmpty()) return Condition(QString(), {}, false);
    // Compares the trimmed, folded name with the key column, so the look-up ignores trailing
    // spaces and the letter-case pairs that foldName covers.
    return Condition(key + QStringLiteral(" = ?"), {foldName(withoutTrailingBlanks(name))});
}

Condition Condition::startsWith(const QString& column, const QString& text) {
    const QString key = nameKeyColumn(column);
    if (key.isEmpty()) return Condition(QString(), {}, false);
    // A range of the keys rather than LIKE: LIKE folds A-Z only and uses no index of a key.
    const QString from = foldName(text), to = prefixEnd(from);
    // With no upper bound the range is open-ended; an empty prefix gives key >= '' and so matches
    // every row that has a key.
    if (to.isEmpty()) return Condition(key + QStringLiteral(" >= ?"), {from});
    return Condition(QStringLiteral("%1 >= ? AND %1 < ?").arg(key), {from, to});
}

Condition Condition::bandKey(const QString& key) {
    return Condition(QStringLiteral("BandKey = ?"), {foldName(key)});
}

Condition Condition::operator&&(const Condition& other) const {
    // An invalid side makes the whole condition invalid, so a bad name cannot vanish inside a
    // conjunction. An empty side (all) adds nothing, and the values keep the order of the
    // placeholders, with this side's values first.
    if (!valid_ || !other.valid_) return Condition(QString(), {}, false);
    if (sql_.isEmpty()) return other;
    if (other.sql_.isEmpty()) return *this;
    return Condition(QStringLiteral("(%1) AND (%2)").arg(sql_, other.sql_),
                     values_ + other.values_);
}

// ---- RecordSet ----

bool RecordSet::isKnownTable(const QString& table) {
    return kTables.contains(table, Qt::CaseInsensitive);
}

const QStringList& RecordSet::tables() { return kTables; }

bool RecordSet::onServer(const QString& connection) {
    // Passing false finds the connection without opening it; only the QPSQL driver counts as the
    // server, and any other driver is treated as the file.
    return QSqlDatabase::database(connection, false).driverName() == QStringLiteral("QPSQL");
}

QString RecordSet::rowIdColumn(const QString& connection, const QString& table) {
    // On the file every table has SQLite's hidden rowid; on the server, clubs, flyerlist and
    // loft_positions use their ID columns and the other tables a column named rowid.
    if (!onServer(connection)) return QStringLiteral("rowid");
    const QString t = table.toLower();
    if (t == QStringLiteral("clubs")) return QStringLiteral("ClubID");
    if (t == QStringLiteral("flyerlist") || t == QStringLiteral("loft_positions"))
        return QStringLiteral("FlyerID");
    return QStringLiteral("rowid");
}

DbError RecordSet::notOpen() const {
    return {kNotOpen, QStringLiteral("The result set is not open.")};
}

DbError RecordSet::open(const QString& table, const Condition& where, const QStringList& columns) {
    // Closing first means that any refusal below leaves the set closed instead of still showing
    // the previous table's rows.
    close();
    if (connection_.isEmpty() || !QSqlDatabase::contains(connection_)) return notOpen();
    if (!isKnownTable(table))
        return {kTableNotFound, QStringLiteral("Cannot find the table '%1'.").arg(table)};
    if (!where.isValid())
        return {kItemNotFound, QStringLiteral("Invalid column name in a condition.")};
    for (const QString& c : columns)
        if (!isIdentifier(c))
            return {kItemNotFound, QStringLiteral("Invalid column name '%1'.").arg(c)};
    table_ = table.toLower();
    rowId_ = rowIdColumn(connection_, table_);
    if (!columns.isEmpty()) {
        selectList_ = columns.join(", ");
    } else if (const auto known = allColumns_.constFind(table_); known != allColumns_.cend()) {
        selectList_ = *known;
    } else {
        // All columns but the generated name keys, which are the index's business. Asked once
        // per connection: asking on every open doubled the time of a look-up.
        QStringList own;
        if (DbError e = storedColumns(connection_, table_, own)) {
            table_.clear();
            return e;
        }
        // Each name is put in double quotes with any inner quotes doubled, so a stored name that
        // is a keyword, or that has odd characters, still selects.
        for (QString& c : own) c = u'"' + c.replace(u'"', QStringLiteral("\"\"")) + u'"';
        selectList_ = allColumns_[table_] = own.join(", ");
    }
    where_ = where;
    return requery();
}

DbError RecordSet::requery() {
    if (table_.isEmpty() || connection_.isEmpty() || !QSqlDatabase::contains(connection_))
        return notOpen();
    // Cleared before the query, so a failure leaves the set not open and holding no stale rows.
    rows_.clear();
    columns_.clear();
    open_ = false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.prepare(selectSql(table_, selectList_, where_, rowId_)))
        return dbErrorFrom(q.lastError());
    for (const QVariant& v : where_.values()) q.addBindValue(v);
    if (!q.exec()) return dbErrorFrom(q.lastError());
    const QSqlRecord rec = q.record();
    // Column 0 is the tarvel_rowid alias; the requested columns follow it.
    for (int i = 0; i < rec.count(); ++i) columns_ << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i) row << q.value(i);
        rows_.push_back(std::move(row));
    }
    // An error raised while fetching, after exec succeeded, discards the partial rows.
    if (q.lastError().isValid()) {
        rows_.clear();
        return dbErrorFrom(q.lastError());
    }
    open_ = true;
    pos_ = 0;
    deleted_ = false;
    return {};
}

void RecordSet::close() {
    open_ = false;
    rows_.clear();
    columns_.clear();
    table_.clear();
    pos_ = 0;
    deleted_ = false;
}

void RecordSet::moveFirst() {
    pos_ = 0;
    deleted_ = false;
}

void RecordSet::moveLast() {
    pos_ = count() - 1;
    deleted_ = false;
}

void RecordSet::moveNext() {
    // After a delete the row that followed has already moved into the current index.
    if (!deleted_ && pos_ < count()) ++pos_;
    deleted_ = false;
}

void RecordSet::movePrevious() {
    if (pos_ >= 0) --pos_;
    deleted_ = false;
}

int RecordSet::columnIndex(const QString& column) const {
    // Starts at 1, so the tarvel_rowid alias in column 0 is never found by name; the result is -1
    // when no column matches.
    for (int i = 1; i < columns_.size(); ++i)
        if (columns_.at(i).compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant RecordSet::value(const QString& column, DbError* error) const {
    if (!hasCurrent()) {
        if (error) *error = {kNoCurrentRow, QStringLiteral("No current record.")};
        return {};
    }
    for (int i = 1; i < columns_.size(); ++i) {
        if (columns_.at(i).compare(column, Qt::CaseInsensitive) == 0) {
            if (error) *error = {};
            return rows_[pos_].at(i);
        }
    }
    // Both a missing current row and an unknown column return a null QVariant, so a caller that
    // passes no error pointer cannot tell either from a stored null.
    if (error)
        *error = {kItemNotFound,
                  QStringLiteral("Item '%1' not found in this collection.").arg(column)};
    return {};
}

DbError RecordSet::storedColumns(const QString& connection, const QString& table,
                                 QStringList& names) {
    // The file's table_info leaves out generated columns (table_xinfo would list them).
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (onServer(connection)) {
        // The server's rowid column stands for the file's hidden rowid: not a stored column.
        q.prepare(QStringLiteral(
            "SELECT column_name FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = ? AND is_generated = 'NEVER' AND column_name "
            "<> 'rowid' ORDER BY ordinal_position"));
        q.addBindValue(table);
        if (!q.exec()) return dbErrorFrom(q.lastError());
    } else if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        return dbErrorFrom(q.lastError());
    }
    const int nameAt = onServer(connection) ? 0 : 1;
    names.clear();
    while (q.next()) names << q.value(nameAt).toString();
    if (names.isEmpty())
        return {kTableNotFound, QStringLiteral("Cannot find the table '%1'.").arg(table)};
    return {};
}

QString RecordSet::selectSql(const QString& table, const QString& selectList,
                             const Condition& where, const QString& rowId) {
    // For orte on the file this gives, for example, "SELECT rowid AS tarvel_rowid, racenum FROM
    // orte WHERE rowid = ? ORDER BY rowid"; ordering by the row id is what makes stored order.
    QString sql =
        QStringLiteral("SELECT %1 AS tarvel_rowid, %2 FROM %3").arg(rowId, selectList, table);
    if (!where.sql().isEmpty()) sql += QStringLiteral(" WHERE ") + where.sql();
    return sql + QStringLiteral(" ORDER BY ") + rowId;
}

DbError RecordSet::columnNames(const QString& connection, const QString& table,
                               const FieldValues& values, QStringList& names) {
    if (values.empty()) return {kItemNotFound, QStringLiteral("No columns to store.")};
    QStringList tableColumns;
    if (DbError e = storedColumns(connection, table, tableColumns)) return e;
    // Each field name is matched without regard to case against the table's own spelling;
    // generated key columns are not in that list, so writing one is refused as an unknown item.
    for (const auto& field : values) {
        QString canonical;
        for (const QString& column : tableColumns)
            if (column.compare(field.first, Qt::CaseInsensitive) == 0) canonical = column;
        if (canonical.isEmpty())
            return {kItemNotFound,
                    QStringLiteral("Item '%1' not found in table '%2'.").arg(field.first, table)};
        names << canonical;
    }
    return {};
}

DbError RecordSet::insertInto(const QString& connection, const QString& table,
                              const FieldValues& values, qint64* newId) {
    if (connection.isEmpty() || !QSqlDatabase::contains(connection))
        return {kNotOpen, QStringLiteral("The database is not open.")};
    if (!isKnownTable(table))
        return {kTableNotFound, QStringLiteral("Cannot find the table '%1'.").arg(table)};
    QStringList names;
    if (DbError e = columnNames(connection, table.toLower(), values, names)) return e;
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    QSqlQuery q(QSqlDatabase::database(connection, false));
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table.toLower(), names.join(", "), marks.join(", "));
    // The server tells no last insert id of its own: the insert returns it.
    const bool server = onServer(connection);
    if (server) sql += QStringLiteral(" RETURNING ") + rowIdColumn(connection, table);
    if (!q.prepare(sql)) return dbErrorFrom(q.lastError());
    for (const auto& field : values) q.addBindValue(field.second);
    if (!q.exec()) return dbErrorFrom(q.lastError());
    // On the server the RETURNING row gives the id, or 0 when no row came back; on the file the
    // driver's last insert id is the new rowid.
    if (newId) *newId = server ? (q.next() ? q.value(0).toLongLong() : 0)
                               : q.lastInsertId().toLongLong();
    return {};
}

DbError RecordSet::fetchRow(qint64 rowid, QVariantList& row) const {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // Uses the same select list as the open set, so the row has the same column layout as the
    // cached rows.
    if (!q.prepare(QStringLiteral("SELECT %1 AS tarvel_rowid, %2 FROM %3 WHERE %1 = ?")
                       .arg(rowId_, selectList_, table_)))
        return dbErrorFrom(q.lastError());
    q.addBindValue(rowid);
    if (!q.exec()) return dbErrorFrom(q.lastError());
    if (!q.next()) return {kNoCurrentRow, QStringLiteral("No current record.")};
    row.clear();
    for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
    return {};
}

DbError RecordSet::addNew(const FieldValues& values) {
    if (!open_) return notOpen();
    qint64 id = 0;
    if (DbError e = insertInto(connection_, table_, values, &id)) return e;
    // Set before the row is fetched, so the id is known even when the re-read fails.
    lastAddedId_ = id;
    QVariantList row;
    if (DbError e = fetchRow(id, row)) return e;
    rows_.push_back(std::move(row));
    return {};
}

DbError RecordSet::editCurrent(const FieldValues& values) {
    if (!open_) return notOpen();
    if (!hasCurrent()) return {kNoCurrentRow, QStringLiteral("No current record.")};
    QStringList names;
    if (DbError e = columnNames(connection_, table_, values, names)) return e;
    QStringList sets;
    for (const QString& n : names) sets << n + QStringLiteral(" = ?");
    // Column 0 of the cached row holds the row id that the UPDATE targets.
    const qint64 rowid = rows_[pos_].at(0).toLongLong();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                       .arg(table_, sets.join(", "), rowId_)))
        return dbErrorFrom(q.lastError());
    for (const auto& field : values) q.addBindValue(field.second);
    q.addBindValue(rowid);
    if (!q.exec()) return dbErrorFrom(q.lastError());
    if (q.numRowsAffected() == 0)
        return {kNoCurrentRow, QStringLiteral("The current record was deleted elsewhere.")};
    // Re-reads the row so that the cache shows the values as the database stored them.
    return fetchRow(rowid, rows_[pos_]);
}

DbError RecordSet::deleteCurrent() {
    if (!open_) return notOpen();
    if (!hasCurrent()) return {kNoCurrentRow, QStringLiteral("No current record.")};
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table_, rowId_)))
        return dbErrorFrom(q.lastError());
    q.addBindValue(rows_[pos_].at(0));
    if (!q.exec()) return dbErrorFrom(q.lastError());
    // The following rows shift down into pos_; deleted_ tells moveNext not to step past the row
    // that is now at the current index.
    rows_.erase(rows_.begin() + pos_);
    deleted_ = true;
    return {};
}

}  // namespace tarvel
