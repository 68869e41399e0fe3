#pragma once
// Where the lofts and the release sites are: two tables beside the flyers and the
// liberation points, whose own columns stay as they are. A loft belongs to a flyer (by
// FlyerID, and goes with him when he is deleted); a site is known by its name as race
// headers carry it (trailing blanks aside, letter case aside), since a race file names
// its liberation point and nothing else.
#include <QString>
#include <optional>
#include <vector>

#include "AdminDatabase.h"
#include "GeoPosition.h"

namespace tarvel {

struct LoftPosition {
    qint64 FlyerID = 0;
    QString flyerName;
    std::optional<GeoPosition> position;  // nullopt: the flyer has no position yet
};

struct SitePosition {
    QString siteName;  // as stored: trailing blanks removed
    GeoPosition position;
};

class PositionStore {
  public:
    // Runs on the flyers slot's connection unless told otherwise, and opens nothing.
    explicit PositionStore(AdminDatabase& db, Slot slot = FlyersSlot) : db_(db), slot_(slot) {}

    // Stores (or replaces) the flyer's loft; 3021 "No current record." when no flyer has
    // that id.
    DbError setLoft(qint64 flyerId, const GeoPosition& position);
    DbError clearLoft(qint64 flyerId);
    DbError loft(qint64 flyerId, std::optional<GeoPosition>& out);
    // Every flyer, with his loft when he has one, in name order.
    DbError listLofts(std::vector<LoftPosition>& out);

    // Stores (or replaces) the site of that name.
    DbError setSite(const QString& siteName, const GeoPosition& position);
    DbError removeSite(const QString& siteName);
    DbError site(const QString& siteName, std::optional<GeoPosition>& out);
    // Every stored site, in name order.
    DbError listSites(std::vector<SitePosition>& out);

  private:
    // The position of the first row of table that matches where, nullopt when none does.
    DbError readOne(const QString& table, const Condition& where, std::optional<GeoPosition>& out);
    AdminDatabase& db_;
    Slot slot_;
};

}  // namespace tarvel
