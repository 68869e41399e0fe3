/*
 * Reads and writes flyerlist rows through one AdminDatabase slot, turning each row into a Flyer by
 * column position. Adds and edits go through storeUnique, which tests the name and writes in one
 * transaction, and treats a server's duplicate-key refusal as a taken name. removeWithBirds clears
 * the flyer's loft positions, his birds and his row in one transaction. receiveOwner finds a flyer
 * by name or, when asked, adds one in the first club.
 */
#include "FlyerStore.h"

#include "ClubStore.h"
#include "PositionStore.h"

namespace tarvel {

namespace {

const QString kTable = QStringLiteral("flyerlist");
const QString kId = QStringLiteral("FlyerID"), kClub = QStringLiteral("ClubID"),
              kName = QStringLiteral("Name");
// The order matters: read fills a Flyer from these places, in order, and storedColumns picks
// column names by index 3 to 8.
const QStringList kColumns{kId,
                           kClub,
                           kName,
                           QStringLiteral("Address"),
                           QStringLiteral("CityStateZip"),
                           QStringLiteral("email"),
                           QStringLiteral("Phone"),
                           QStringLiteral("Longitude"),
                           QStringLiteral("Latitude")};

// Every stored column but the id, in the table's order.
FieldValues storedColumns(const Flyer& f) {
    // Columns 3 to 8 are addressed by index, so reordering kColumns changes which field lands in
    // which column.
    return {{kClub, f.ClubID},
            {kName, f.Name},
            {kColumns[3], f.Address},
            {kColumns[4], f.CityStateZip},
            {kColumns[5], f.email},
            {kColumns[6], f.Phone},
            {kColumns[7], f.Longitude},
            {kColumns[8], f.Latitude}};
}

}  // namespace

DbError FlyerStore::read(const Condition& where, std::vector<Flyer>& out) {
    out.clear();
    RecordSet rs;
    if (const DbError e = db_.openRecords(slot_, kTable, where, rs, kColumns)) return e;
    out.reserve(size_t(rs.count()));
    // Places looked up once: a look-up by name for every field of 5,000 flyers made a
    // window's list a third slower.
    int at[9];
    for (int i = 0; i < 9; ++i) at[i] = rs.columnIndex(kColumns[i]);
    const auto text = [&](int i) { return rs.valueAt(at[i]).toString(); };
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.push_back({rs.valueAt(at[0]).toLongLong(), rs.valueAt(at[1]).toLongLong(), text(2),
                       text(3), text(4), text(5), text(6), text(7), text(8)});
    return {};
}

DbError FlyerStore::findOne(const Condition& where, Flyer& out) {
    std::vector<Flyer> found;
    if (const DbError e = read(where, found)) return e;
    // No match gives the engine's no-current-record error. With several matches, the first in read
    // order is taken.
    if (found.empty()) return noCurrentRecord();
    out = found.front();
    return {};
}

DbError FlyerStore::list(const QString& search, std::vector<FlyerListEntry>& out) {
    out.clear();
    RecordSet rs;
    // An empty search skips the name condition, so every flyer is listed.
    const Condition where =
        search.isEmpty() ? Condition::all() : Condition::startsWith(kName, search);
    // Only the id and the name are fetched, which is all a list entry holds.
    if (const DbError e = db_.openRecords(slot_, kTable, where, rs, {kId, kName})) return e;
    out.reserve(size_t(rs.count()));
    const int id = rs.columnIndex(kId), name = rs.columnIndex(kName);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.push_back({rs.valueAt(id).toLongLong(), rs.valueAt(name).toString()});
    return {};
}

DbError FlyerStore::find(qint64 flyerId, Flyer& out) {
    return findOne(Condition::equals(kId, flyerId), out);
}

DbError FlyerStore::nameOf(qint64 flyerId, QString& name) {
    RecordSet rs;
    if (const DbError e = db_.openRecords(slot_, kTable, Condition::equals(kId, flyerId), rs,
                                          {kName}))
        return e;
    rs.moveFirst();
    // moveFirst on an empty set leaves no current row; that case becomes noCurrentRecord.
    if (!rs.hasCurrent()) return noCurrentRecord();
    name = rs.text(kName);
    return {};
}

DbError FlyerStore::findInClub(qint64 clubId, qint64 flyerId, Flyer& out) {
    return findOne(Condition::equals(kClub, clubId) && Condition::equals(kId, flyerId), out);
}

DbError FlyerStore::findByName(const QString& name, std::optional<Flyer>& out) {
    out.reset();
    std::vector<Flyer> found;
    // A name that is not stored is not an error here: out stays empty and the result carries no
    // error.
    if (const DbError e = read(Condition::nameEquals(kName, name), found)) return e;
    if (!found.empty()) out = found.front();
    return {};
}

DbError FlyerStore::add(Flyer& flyer, bool& nameTaken) {
    // A FlyerID of 0 is what marks an add in storeUnique. Any id the caller left is dropped, and
    // the insert sets the new row's id.
    flyer.FlyerID = 0;
    return storeUnique(flyer, nameTaken);
}

DbError FlyerStore::edit(const Flyer& flyer, bool& nameTaken) {
    // A copy is made because storeUnique takes a non-const Flyer; the caller's flyer stays
    // unchanged.
    Flyer stored = flyer;
    return storeUnique(stored, nameTaken);
}

DbError FlyerStore::storeUnique(Flyer& flyer, bool& nameTaken) {
    nameTaken = false;
    const bool adding = flyer.FlyerID == 0;
    // The test and the store in one transaction: no other writer gets between them. A
    // server's unique key that refuses the name says the same as the test.
    const DbError error = db_.inTransaction(slot_, [&]() -> DbError {
        std::vector<Flyer> named;
        if (const DbError e = read(Condition::nameEquals(kName, flyer.Name), named)) return e;
        // Only a flyer of that name with a different id takes the name; an edited flyer finding
        // its own row does not. For an add (id 0), every match counts.
        for (const Flyer& other : named) nameTaken = nameTaken || other.FlyerID != flyer.FlyerID;
        // A taken name returns no error, so the transaction ends without any write and nameTaken
        // carries the answer.
        if (nameTaken) return {};
        if (adding) return db_.insertRow(slot_, kTable, storedColumns(flyer), &flyer.FlyerID);
        int changed = 0;
        if (const DbError e = db_.updateRows(slot_, kTable, storedColumns(flyer),
                                             Condition::equals(kId, flyer.FlyerID), &changed))
            return e;
        // No changed row means the id is not stored, and that is reported as no current record.
        return changed == 0 ? noCurrentRecord() : DbError{};
    });
    // A unique key's refusal coming out of the transaction is turned into nameTaken, with no error
    // returned.
    if (error.number == kDuplicateKey) {
        nameTaken = true;
        return {};
    }
    return error;
}

DbError FlyerStore::moveToClub(qint64 flyerId, qint64 clubId) {
    int changed = 0;
    // Only ClubID changes. This runs outside a transaction and does no name test.
    if (const DbError e = db_.updateRows(slot_, kTable, {{kClub, clubId}},
                                         Condition::equals(kId, flyerId), &changed))
        return e;
    return changed == 0 ? noCurrentRecord() : DbError{};
}

DbError FlyerStore::removeWithBirds(qint64 flyerId) {
    return db_.inTransaction(slot_, [&]() -> DbError {
        // The steps run in this order inside the transaction: loft positions, then his birds, then
        // the flyer row. The first failure ends the transaction with that error.
        if (const DbError e = PositionStore(db_, slot_).clearLoft(flyerId)) return e;
        if (const DbError e = db_.deleteRows(
                slot_, QStringLiteral("birds"),
                Condition::equals(QStringLiteral("BirdFlyerID"), flyerId)))
            return e;
        return db_.deleteRows(slot_, kTable, Condition::equals(kId, flyerId));
    });
}

DbError FlyerStore::receiveOwner(const QString& name, bool addInFirstClub, qint64& ownerId) {
    ownerId = 0;
    std::optional<Flyer> owner;
    if (const DbError e = findByName(name, owner)) return e;
    if (owner) {
        ownerId = owner->FlyerID;
        return {};
    }
    // When the name is not found and adding was not asked for, ownerId stays 0 and no error is
    // returned.
    if (!addInFirstClub) return {};
    std::optional<Club> club;
    if (const DbError e = ClubStore(db_, slot_).first(club)) return e;
    Flyer added;
    // With no club stored, the new flyer gets ClubID 0.
    added.ClubID = club ? club->ClubID : 0;
    added.Name = CleanText(name);
    // This add runs outside a transaction and without storeUnique's name test. The insert writes
    // the new row's id into ownerId.
    return db_.insertRow(slot_, kTable, storedColumns(added), &ownerId);
}

}  // namespace tarvel
