#pragma once
// The import of flyers with their birds from another program's files, as the flyer and bird
// tables see it. The statements are prepared once for the whole import, so that an import of
// many thousand birds spends its time in the engine and not in preparing them; each flyer
// comes in with his birds in one transaction, or not at all. It works through one slot's
// connection (the flyers slot) for both tables, and must not outlive it.
#include <vector>

#include "AdminDatabase.h"
#include "Records.h"

namespace tarvel {

// What the import of one flyer found and did.
struct FlyerImported {
    bool known = false;  // a flyer of that name was stored already: nothing was written
    int birdsStored = 0;
    // Positions of the birds left out because a stored bird has their band key.
    std::vector<int> duplicates;
};

class FlyerImport {
  public:
    explicit FlyerImport(AdminDatabase& db, Slot slot = FlyersSlot) : db_(db), slot_(slot) {}

    // Makes the import's statements ready, once; the operations below do it on first use as
    // well, so that calling it first only moves a failure to the start.
    DbError begin();
    // How many flyers are called name, compared as names are (any letter case, trailing
    // blanks not counted).
    DbError flyersNamed(const QString& name, qint64& count);
    // One flyer and his birds, in one transaction: nothing is written when a flyer of his name
    // is stored already; otherwise the flyer is stored (his FlyerID set) and then each bird
    // whose band key no stored bird has, in order, as a bird of his. A failure takes back the
    // flyer and every bird of his.
    DbError importFlyer(Flyer& flyer, const std::vector<Bird>& birds, FlyerImported& out);

  private:
    AdminDatabase& db_;
    Slot slot_;
    bool prepared_ = false;
    PreparedStatement named_, banded_, addFlyer_, addBird_;
};

}  // namespace tarvel
