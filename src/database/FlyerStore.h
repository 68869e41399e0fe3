#pragma once
// The flyerlist table behind named operations. A flyer is known by his FlyerID; every
// read goes through a result set of the store's own, so no operation moves a row that a
// window or another store relies on.
//
// Flyer names are unique without regard to letter case, since every window finds a
// flyer by name: add and edit test that and store in one transaction, and that test is
// the only one of its kind. A flyer is deleted with all his birds, in one transaction:
// birds without their flyer could never be listed or removed. His loft's position goes
// with him.
//
// The store runs on one slot's connection (the flyers slot unless told otherwise) and
// opens nothing: the window or job that uses it holds the slot open.
#include <QString>
#include <optional>
#include <vector>

#include "AdminDatabase.h"
#include "Records.h"

namespace tarvel {

// A line of a flyer list: the lists show the name and remember the id, and nothing else.
struct FlyerListEntry {
    qint64 FlyerID = 0;
    QString Name;
};

class FlyerStore {
  public:
    explicit FlyerStore(AdminDatabase& db, Slot slot = FlyersSlot) : db_(db), slot_(slot) {}

    // Flyers whose name begins with search, without regard to case (all when search is
    // empty), in stored order. Only the two columns a list shows are read: reading all
    // nine of 5,000 flyers made the flyer window's load a quarter slower.
    DbError list(const QString& search, std::vector<FlyerListEntry>& out);
    // 3021 "No current record." when no flyer has that id.
    DbError find(qint64 flyerId, Flyer& out);
    // Only his name (read once per clocking by the report); 3021 as find.
    DbError nameOf(qint64 flyerId, QString& name);
    // The flyer of that number in that club; 3021 "No current record." when there is none.
    // Club and flyer are compared apart: as one run of digits, club 1 flyer 23 would pass
    // for club 12 flyer 3.
    DbError findInClub(qint64 clubId, qint64 flyerId, Flyer& out);
    // The first flyer of that name (compared as names are), nullopt when none has it.
    DbError findByName(const QString& name, std::optional<Flyer>& out);

    // Stores flyer as a new flyer (FlyerID set to his new id) unless another flyer has the
    // name: then nameTaken is set and nothing is stored.
    DbError add(Flyer& flyer, bool& nameTaken);
    // Stores every column of flyer over the flyer of flyer.FlyerID, unless another flyer has
    // the name (nameTaken).
    DbError edit(const Flyer& flyer, bool& nameTaken);
    // Only the club changes; 3021 "No current record." when the flyer is gone.
    DbError moveToClub(qint64 flyerId, qint64 clubId);
    // The flyer with all his birds and his loft's position, or none of them.
    DbError removeWithBirds(qint64 flyerId);

    // The owner of a received inventory: the flyer of that name, or, with addInFirstClub,
    // a new flyer of the cleaned name with no details in the first club (club 0 when there
    // is none). ownerId is 0 when he is neither found nor added. Runs inside the caller's
    // transaction on the store's slot, where the received birds are merged.
    DbError receiveOwner(const QString& name, bool addInFirstClub, qint64& ownerId);

  private:
    DbError read(const Condition& where, std::vector<Flyer>& out);
    DbError findOne(const Condition& where, Flyer& out);
    // The name test and the store of add and edit (id 0 adds).
    DbError storeUnique(Flyer& flyer, bool& nameTaken);
    AdminDatabase& db_;
    Slot slot_;
};

}  // namespace tarvel
