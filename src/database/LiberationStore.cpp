/*
 * Keeps the orte table's liberation points behind named reads and writes on the store's slot.
 * Every read goes through read, which opens a fresh result set ordered by rowid and copies each
 * row into a LiberationPoint, so the single-point look-ups return the first match in stored order.
 * Writes address a row by its rowid, and adding first counts the stored rows inside the same
 * transaction as the insert.
 */
#include "LiberationStore.h"

namespace tarvel {

namespace {

const QString kTable = QStringLiteral("orte");

Condition rowIs(qint64 id) { return Condition::equals(QStringLiteral("rowid"), id); }

// The four columns a point stores, kept in one place for add and edit; the rowid is never written,
// since the table assigns it.
FieldValues storedFields(const LiberationPoint& p) {
    return {{QStringLiteral("racenum"), p.racenum},
            {QStringLiteral("racedate"), p.racedate},
            {QStringLiteral("racename"), p.racename},
            {QStringLiteral("racetype"), p.racetype}};
}

}  // namespace

DbError LiberationStore::read(const Condition& where, std::vector<LiberationPoint>& out) {
    out.clear();
    RecordSet rows;
    if (DbError e = db_.openRecords(slot_, kTable, where, rows)) return e;
    out.reserve(size_t(rows.count()));
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        out.push_back({rows.rowId(), rows.text(QStringLiteral("racenum")),
                       rows.text(QStringLiteral("racedate")), rows.text(QStringLiteral("racename")),
                       rows.text(QStringLiteral("racetype"))});
    return {};
}

DbError LiberationStore::list(std::vector<LiberationPoint>& out) {
    return read(Condition::all(), out);
}

DbError LiberationStore::find(qint64 id, std::optional<LiberationPoint>& out) {
    out.reset();
    std::vector<LiberationPoint> found;
    if (DbError e = read(rowIs(id), found)) return e;
    // Rowids are unique, so at most one row matches; an empty result leaves out as nullopt and is
    // no error.
    if (!found.empty()) out = found.front();
    return {};
}

DbError LiberationStore::findFirst(const QString& racenum, const QString& racename,
                                   std::optional<LiberationPoint>& out) {
    out.reset();
    std::vector<LiberationPoint> found;
    if (DbError e = read(Condition::equals(QStringLiteral("racename"), racename) &&
                             Condition::equals(QStringLiteral("racenum"), racenum),
                         found))
        return e;
    if (!found.empty()) out = found.front();
    return {};
}

DbError LiberationStore::add(LiberationPoint& point, bool& full) {
    full = false;
    return db_.inTransaction(slot_, [&]() -> DbError {
        RecordSet rows;
        if (DbError e =
                db_.openRecords(slot_, kTable, Condition::all(), rows, {QStringLiteral("racenum")}))
            return e;
        // Only racenum is read, because only the count matters. With 50 points stored the count is
        // not above the limit and the 51st is added; with 51 stored, full is set and nothing is
        // inserted.
        full = rows.count() > kMostLiberationsBeforeAdd;
        if (full) return {};
        return db_.insertRow(slot_, kTable, storedFields(point), &point.id);
    });
}

DbError LiberationStore::edit(const LiberationPoint& point) {
    int changed = 0;
    if (DbError e = db_.updateRows(slot_, kTable, storedFields(point), rowIs(point.id), &changed))
        return e;
    if (changed == 0)
        return {kNoCurrentRow, QStringLiteral("The current record was deleted elsewhere.")};
    return {};
}

DbError LiberationStore::remove(qint64 id) { return db_.deleteRows(slot_, kTable, rowIs(id)); }

}  // namespace tarvel
