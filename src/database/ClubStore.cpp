/*
 * Reads and writes the clubs table for ClubStore: read is the only reader, fetching just ClubID
 * and ClubName into Club values, and first, find and findByName keep the front of its result.
 * Writes go straight to insertRow, updateRows and deleteRows on the slot, with no transaction of
 * their own.
 */
#include "ClubStore.h"

namespace tarvel {

namespace {
const QString kTable = QStringLiteral("clubs");
const QString kId = QStringLiteral("ClubID"), kName = QStringLiteral("ClubName");
}  // namespace

DbError ClubStore::read(const Condition& where, std::vector<Club>& out) {
    out.clear();
    RecordSet rs;
    if (const DbError e = db_.openRecords(slot_, kTable, where, rs, {kId, kName})) return e;
    out.reserve(size_t(rs.count()));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.push_back({rs.value(kId).toLongLong(), rs.text(kName)});
    return {};
}

DbError ClubStore::list(const QString& search, std::vector<Club>& out) {
    return read(search.isEmpty() ? Condition::all() : Condition::startsWith(kName, search), out);
}

// Reads every club to keep only the first, in stored order.
DbError ClubStore::first(std::optional<Club>& out) {
    out.reset();
    std::vector<Club> all;
    if (const DbError e = listAll(all)) return e;
    if (!all.empty()) out = all.front();
    return {};
}

DbError ClubStore::find(qint64 clubId, Club& out) {
    std::vector<Club> found;
    if (const DbError e = read(Condition::equals(kId, clubId), found)) return e;
    // find reports an absent id as an error, while findByName answers with nullopt.
    if (found.empty()) return noCurrentRecord();
    out = found.front();
    return {};
}

DbError ClubStore::findByName(const QString& name, std::optional<Club>& out) {
    out.reset();
    std::vector<Club> found;
    if (const DbError e = read(Condition::nameEquals(kName, name), found)) return e;
    if (!found.empty()) out = found.front();
    return {};
}

DbError ClubStore::add(const QString& name, qint64* newId) {
    return db_.insertRow(slot_, kTable, {{kName, name}}, newId);
}

DbError ClubStore::rename(qint64 clubId, const QString& name) {
    int changed = 0;
    if (const DbError e =
            db_.updateRows(slot_, kTable, {{kName, name}}, Condition::equals(kId, clubId), &changed))
        return e;
    // changed is 0 when no row has that ClubID, which is reported as no current record.
    return changed == 0 ? noCurrentRecord() : DbError{};
}

DbError ClubStore::remove(qint64 clubId) {
    return db_.deleteRows(slot_, kTable, Condition::equals(kId, clubId));
}

}  // namespace tarvel
