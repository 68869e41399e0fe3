#pragma once
// The birds table's one door. Every read and write of birds goes through these operations,
// so the two rules of the table each live in one place: a band key belongs to one bird
// across all flyers (add and edit test it in the same transaction as the write, so no other
// writer can take the band in between), and a received ring is not taken from another bird
// (the receive's merge). Reads and writes go through result sets of the store's own on the
// slot's connection; the slot's shared current row is never moved.
#include <QStringList>
#include <vector>

#include "AdminDatabase.h"
#include "BandRules.h"
#include "DbError.h"
#include "Records.h"

namespace tarvel {

// What a receive's merge did.
struct ReceiveCounts {
    int added = 0;
    int updated = 0;
    int changed = 0;  // known birds whose electronic ring number changed
};

class BirdStore {
  public:
    explicit BirdStore(AdminDatabase& db, Slot slot = BirdsSlot) : db_(db), slot_(slot) {}

    // The flyer's birds in the list order (sortForBirdList).
    DbError birdsOf(qint64 flyerId, std::vector<Bird>& out);
    // The bird of that rowid; 3021 "No current record." when there is none.
    DbError find(qint64 id, Bird& out);
    // The bird of that band key, compared as names are (foldName); 3021 when there is none.
    DbError findByBand(const QString& key, Bird& out);
    // The bird that holds the ring; 3021 when none does.
    DbError findByRing(const QString& ring, Bird& out);
    // Only the flyer of the bird of that band key (the report asks for it once per clocking,
    // so only that column is read); 3021 when no bird has the band.
    DbError flyerOfBand(const QString& key, qint64& flyerId);
    // Only the colour of the bird of that band key (the WinSpeed file's, once per clocking);
    // 3021 when no bird has the band.
    DbError colourOfBand(const QString& key, QString& colour);

    // Stores bird for the flyer with its band as given (the stored forms of bandFromFields),
    // a new bird's ring (kNoRing) and type "0"; bird.id and BirdFlyerID are set. When any
    // bird has the band, bandTaken is set and nothing is stored.
    DbError add(qint64 flyerId, Bird& bird, bool& bandTaken);
    // Replaces band, sex and colour of the bird bird.id and marks it edited (type "1"); its
    // flyer and ring stay. When another bird has the band, bandTaken is set and nothing is
    // stored; 3021 when the bird no longer exists.
    DbError edit(const Bird& bird, bool& bandTaken);
    // Removes the birds of these rowids: all of them or, on a failure, none.
    DbError remove(const std::vector<qint64>& ids);

    // The receive's merge, one transaction: the owner is found by name (or, with
    // addInFirstClub, stored as a new flyer of the first club; otherwise ownerFound stays
    // false and nothing changes). A received bird whose band is known, in whichever flyer's
    // inventory, stays where it is and takes the received ring (and, with
    // receivedColours, the colour); a new band is added to the owner unless its ring is held
    // by another bird (its ring then goes to refusedRings). received holds the birds in the
    // stored form of a new received bird (colour and type as they are to be stored).
    DbError mergeReceived(const QString& ownerName, bool addInFirstClub,
                          const std::vector<Bird>& received, bool receivedColours,
                          bool& ownerFound, ReceiveCounts& counts, QStringList& refusedRings);

  private:
    // Whether a bird other than the one of rowid except holds the band key.
    DbError bandHeld(const QString& key, qint64 except, bool& held);
    DbError firstOf(const Condition& where, Bird& out);
    // One column of the bird of that band key, read alone.
    DbError columnOfBand(const QString& key, const QString& column, QVariant& out);
    AdminDatabase& db_;
    Slot slot_;
};

}  // namespace tarvel
