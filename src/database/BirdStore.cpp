/*
 * Maps rows of the birds table to Bird values and back, each operation reading through a RecordSet
 * of its own opened with AdminDatabase::openRecords on the slot. Writes run inside inTransaction,
 * so add and edit test the band with bandHeld and write in one transaction, and a kDuplicateKey
 * error is turned into bandTaken with no error. mergeReceived finds or adds the owner through
 * FlyerStore on the same slot, then reopens one RecordSet per received bird.
 */
#include "BirdStore.h"

#include "FlyerStore.h"

namespace tarvel {

namespace {

const QString kBirds = QStringLiteral("birds");

// Reads the current row of rs, which the caller has already moved to an existing row; id is that
// row's rowid.
Bird birdOf(const RecordSet& rs) {
    Bird b;
    b.id = rs.rowId();
    b.BirdFlyerID = rs.value(QStringLiteral("BirdFlyerID")).toLongLong();
    b.NatOrg = rs.text(QStringLiteral("NatOrg"));
    b.HatchYr = rs.text(QStringLiteral("HatchYr"));
    b.clubletters = rs.text(QStringLiteral("clubletters"));
    b.bnumber = rs.text(QStringLiteral("bnumber"));
    b.sex = rs.text(QStringLiteral("sex"));
    b.elecnumber = rs.text(QStringLiteral("elecnumber"));
    b.color = rs.text(QStringLiteral("color"));
    b.type = rs.text(QStringLiteral("type"));
    return b;
}

// Only the columns an edit replaces; BirdFlyerID, elecnumber and type are left out, so an edit
// keeps the bird's flyer and ring.
FieldValues bandValues(const Bird& b) {
    return {{QStringLiteral("NatOrg"), b.NatOrg},   {QStringLiteral("HatchYr"), b.HatchYr},
            {QStringLiteral("clubletters"), b.clubletters}, {QStringLiteral("bnumber"), b.bnumber},
            {QStringLiteral("sex"), b.sex},         {QStringLiteral("color"), b.color}};
}

// A full row for an insert; id is absent and comes back through insertRow's newId.
FieldValues allValues(const Bird& b) {
    FieldValues values{{QStringLiteral("BirdFlyerID"), b.BirdFlyerID}};
    for (auto& v : bandValues(b)) values.push_back(std::move(v));
    values.push_back({QStringLiteral("elecnumber"), b.elecnumber});
    values.push_back({QStringLiteral("type"), b.type});
    return values;
}

Condition rowIs(qint64 id) { return Condition::equals(QStringLiteral("rowid"), id); }

}  // namespace

DbError BirdStore::birdsOf(qint64 flyerId, std::vector<Bird>& out) {
    out.clear();
    RecordSet rs;
    if (DbError e = db_.openRecords(slot_, kBirds,
                                    Condition::equals(QStringLiteral("BirdFlyerID"), flyerId), rs))
        return e;
    out.reserve(size_t(rs.count()));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out.push_back(birdOf(rs));
    // Sorted after reading, so birds whose list keys tie keep the order in which their rows were
    // read.
    sortForBirdList(out);
    return {};
}

// Shared by find, findByBand and findByRing: only the first matching row is read, and no row gives
// kNoCurrentRow.
DbError BirdStore::firstOf(const Condition& where, Bird& out) {
    RecordSet rs;
    if (DbError e = db_.openRecords(slot_, kBirds, where, rs)) return e;
    rs.moveFirst();
    if (!rs.hasCurrent()) return {kNoCurrentRow, QStringLiteral("No current record.")};
    out = birdOf(rs);
    return {};
}

DbError BirdStore::find(qint64 id, Bird& out) { return firstOf(rowIs(id), out); }

DbError BirdStore::findByBand(const QString& key, Bird& out) {
    return firstOf(Condition::bandKey(key), out);
}

DbError BirdStore::findByRing(const QString& ring, Bird& out) {
    return firstOf(Condition::equals(QStringLiteral("elecnumber"), ring), out);
}

DbError BirdStore::columnOfBand(const QString& key, const QString& column, QVariant& out) {
    RecordSet rs;
    if (DbError e = db_.openRecords(slot_, kBirds, Condition::bandKey(key), rs, {column}))
        return e;
    rs.moveFirst();
    if (!rs.hasCurrent()) return noCurrentRecord();
    out = rs.value(column);
    return {};
}

DbError BirdStore::flyerOfBand(const QString& key, qint64& flyerId) {
    QVariant v;
    if (DbError e = columnOfBand(key, QStringLiteral("BirdFlyerID"), v)) return e;
    flyerId = v.toLongLong();
    return {};
}

DbError BirdStore::colourOfBand(const QString& key, QString& colour) {
    QVariant v;
    if (DbError e = columnOfBand(key, QStringLiteral("color"), v)) return e;
    colour = v.toString();
    return {};
}

// add passes 0 and edit the bird's own id, so an edit does not count its own row: with the key on
// rows 5 and 9 and except 5, held is true; with only row 5 it is false. held keeps its old value
// when the read fails.
DbError BirdStore::bandHeld(const QString& key, qint64 except, bool& held) {
    RecordSet rs;
    if (DbError e = db_.openRecords(slot_, kBirds, Condition::bandKey(key), rs)) return e;
    held = false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) held = held || rs.rowId() != except;
    return {};
}

DbError BirdStore::add(qint64 flyerId, Bird& bird, bool& bandTaken) {
    // The caller's bird is replaced only after a successful store, so a refused or failed add
    // leaves it as given.
    Bird stored = bird;
    stored.BirdFlyerID = flyerId;
    stored.elecnumber = kNoRing;
    stored.type = QStringLiteral("0");
    const QString key = bandKeyOf(stored);
    const DbError e = db_.inTransaction(slot_, [&]() -> DbError {
        // A window's list may be older than another window's deletion of the flyer: a bird
        // stored for him then could never be listed or removed.
        RecordSet owner;
        if (DbError found = db_.openRecords(slot_, QStringLiteral("flyerlist"),
                                            Condition::equals(QStringLiteral("FlyerID"), flyerId),
                                            owner, {QStringLiteral("FlyerID")}))
            return found;
        // No such flyer: the error rolls the transaction back and the bird is not stored.
        if (owner.count() == 0) return noCurrentRecord();
        if (DbError found = bandHeld(key, 0, bandTaken)) return found;
        // A taken band ends the work without error, so the transaction commits having written
        // nothing.
        if (bandTaken) return {};
        return db_.insertRow(slot_, kBirds, allValues(stored), &stored.id);
    });
    // A server's unique key that refuses the band says the same as the test.
    if (e.number == kDuplicateKey) {
        // The work returned the error, so the transaction has already rolled back.
        bandTaken = true;
        return {};
    }
    if (!e && !bandTaken) bird = stored;
    return e;
}

DbError BirdStore::edit(const Bird& bird, bool& bandTaken) {
    const QString key = bandKeyOf(bird);
    const DbError e = db_.inTransaction(slot_, [&]() -> DbError {
        if (DbError found = bandHeld(key, bird.id, bandTaken)) return found;
        if (bandTaken) return {};
        FieldValues values = bandValues(bird);
        // type is set to "1" on every edit, whatever it held before.
        values.push_back({QStringLiteral("type"), QStringLiteral("1")});
        int changed = 0;
        if (DbError e = db_.updateRows(slot_, kBirds, values, rowIs(bird.id), &changed)) return e;
        // No row of that id was updated; returning the error rolls the transaction back.
        if (changed == 0)
            return {kNoCurrentRow, QStringLiteral("The bird being edited no longer exists.")};
        return {};
    });
    if (e.number == kDuplicateKey) {
        bandTaken = true;
        return {};
    }
    return e;
}

DbError BirdStore::remove(const std::vector<qint64>& ids) {
    // The first failing delete returns its error and rolls back the deletes done before it.
    return db_.inTransaction(slot_, [&]() -> DbError {
        for (qint64 id : ids)
            if (DbError e = db_.deleteRows(slot_, kBirds, rowIs(id))) return e;
        return {};
    });
}

DbError BirdStore::mergeReceived(const QString& ownerName, bool addInFirstClub,
                                 const std::vector<Bird>& received, bool receivedColours,
                                 bool& ownerFound, ReceiveCounts& counts,
                                 QStringList& refusedRings) {
    // Set before the transaction, so a failure before the owner is found leaves it false.
    ownerFound = false;
    // Every look-up and write through one connection, so that each bird sees the ones
    // stored before it, and all of them stand or fall together.
    return db_.inTransaction(slot_, [&]() -> DbError {
        counts = {};
        refusedRings.clear();
        qint64 ownerId = 0;
        if (const DbError e =
                FlyerStore(db_, slot_).receiveOwner(ownerName, addInFirstClub, ownerId))
            return e;
        // No owner: returning without error ends the transaction before any bird is touched.
        if (ownerId == 0) return {};
        ownerFound = true;

        // rs is bound to the slot's connection by a look-up that finds nothing, and keeps
        // the table's columns between the look-ups of a thousand birds.
        RecordSet rs;
        if (const DbError e = db_.openRecords(slot_, kBirds, Condition::bandKey(QString()), rs))
            return e;
        for (const Bird& bird : received) {
            if (const DbError e = rs.open(kBirds, Condition::bandKey(bandKeyOf(bird)))) return e;
            if (rs.count() > 0) {
                // A known band, in whichever flyer's inventory: it stays his, with the
                // module's ring. An older module's position 27 is the type, not a colour,
                // so the stored colour is kept then.
                rs.moveFirst();
                ++counts.updated;
                // updated counts every known band and changed only those whose ring differs: three
                // known birds, one with a new ring, give updated 3 and changed 1.
                if (rs.text(QStringLiteral("elecnumber")) != bird.elecnumber) ++counts.changed;
                FieldValues change{{QStringLiteral("elecnumber"), bird.elecnumber}};
                if (receivedColours) change.push_back({QStringLiteral("color"), bird.color});
                if (const DbError e = rs.editCurrent(change)) return e;
                continue;
            }
            // kNoRing is not tested, so any number of received birds without a ring can be added.
            if (bird.elecnumber != kNoRing) {
                Bird holder;
                const DbError e = findByRing(bird.elecnumber, holder);
                if (!e) {
                    refusedRings << bird.elecnumber;
                    continue;
                }
                // kNoCurrentRow means no bird holds the ring and the bird is added; any other
                // error aborts the whole merge.
                if (e.number != kNoCurrentRow) return e;
            }
            ++counts.added;
            Bird stored = bird;
            stored.BirdFlyerID = ownerId;
            // Stored as received, except that BirdFlyerID is set to the owner's id.
            if (const DbError e = db_.insertRow(slot_, kBirds, allValues(stored))) return e;
        }
        return {};
    });
}

}  // namespace tarvel
