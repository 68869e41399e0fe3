/*
 * Adapts the administration database to the result's look-ups: a lookup that turns a race header
 * into its flyer and loft, and the release site found by the header's site name.
 */
#include "ResultDatabase.h"

#include "AdminDatabase.h"
#include "FlyerStore.h"
#include "PositionStore.h"

namespace tarvel {

LoftOwnerLookup databaseLoftOwners(AdminDatabase& db) {
    // The lambda holds db by reference, so db must outlive the lookup it returns.
    return [&db](const RaceHeader& header) {
        LoftOwner owner;
        Flyer flyer;
        if (FlyerStore(db).findInClub(fieldNumber(header.clubNumber()),
                                      fieldNumber(header.flyerNumber()), flyer))
            return owner;
        owner.known = true;
        owner.name = flyer.Name;
        if (PositionStore(db).loft(flyer.FlyerID, owner.loft)) owner.loft.reset();
        return owner;
    };
}

DbError siteOfRace(AdminDatabase& db, const RaceKey& race, std::optional<GeoPosition>& out) {
    return PositionStore(db).site(QString::fromLatin1(race.site), out);
}

}  // namespace tarvel
