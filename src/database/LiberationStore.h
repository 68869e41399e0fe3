#pragma once
// The liberation points (the orte table): every read and write of the table goes through
// these named operations, on a result set of the store's own, so that no caller depends on
// the orte slot's shared current row. A point is known by its rowid, as the table has no key
// column; two points may carry the same number and place.
#include <optional>
#include <vector>

#include "AdminDatabase.h"
#include "Records.h"

namespace tarvel {

// A point is added while at most this many are stored: the clock holds one more.
constexpr int kMostLiberationsBeforeAdd = 50;

class LiberationStore {
  public:
    explicit LiberationStore(AdminDatabase& db, Slot slot = OrteSlot) : db_(db), slot_(slot) {}

    // Every point, in stored order.
    DbError list(std::vector<LiberationPoint>& out);
    // The point of that rowid; nullopt when there is none.
    DbError find(qint64 id, std::optional<LiberationPoint>& out);
    // The first point in stored order with that race number and place, compared as stored.
    DbError findFirst(const QString& racenum, const QString& racename,
                      std::optional<LiberationPoint>& out);
    // Stores the point at the end and sets its id, unless more than kMostLiberationsBeforeAdd
    // are stored already: then full is set and nothing is written. Count and insert are one
    // transaction.
    DbError add(LiberationPoint& point, bool& full);
    // Stores the point's fields into the row of its id; 3021 when that row is gone.
    DbError edit(const LiberationPoint& point);
    // Deletes the row of that id; a row already gone is no failure.
    DbError remove(qint64 id);

  private:
    DbError read(const Condition& where, std::vector<LiberationPoint>& out);
    AdminDatabase& db_;
    Slot slot_;
};

}  // namespace tarvel
