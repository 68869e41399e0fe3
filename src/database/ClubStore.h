#pragma once
// The clubs table behind named operations. Every read goes through a result set of the
// store's own, so no operation moves a row that a window or another store relies on; a
// club is known by its ClubID, never by a current row.
//
// The store runs on one slot's connection (the clubs slot unless told otherwise) and opens
// nothing: the window or job that uses it holds the slot open.
#include <QString>
#include <optional>
#include <vector>

#include "AdminDatabase.h"
#include "Records.h"

namespace tarvel {

class ClubStore {
  public:
    explicit ClubStore(AdminDatabase& db, Slot slot = ClubsSlot) : db_(db), slot_(slot) {}

    // Clubs whose name begins with search, without regard to case (all when search is
    // empty), in stored order.
    DbError list(const QString& search, std::vector<Club>& out);
    DbError listAll(std::vector<Club>& out) { return list(QString(), out); }
    // The first club stored, nullopt when there is none.
    DbError first(std::optional<Club>& out);
    // 3021 "No current record." when no club has that id.
    DbError find(qint64 clubId, Club& out);
    // The first club of that name (compared as names are), nullopt when none has it.
    DbError findByName(const QString& name, std::optional<Club>& out);
    DbError add(const QString& name, qint64* newId = nullptr);
    // The club of that id gets the name; 3021 "No current record." when it is gone.
    DbError rename(qint64 clubId, const QString& name);
    DbError remove(qint64 clubId);

  private:
    DbError read(const Condition& where, std::vector<Club>& out);
    AdminDatabase& db_;
    Slot slot_;
};

}  // namespace tarvel
