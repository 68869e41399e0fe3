#pragma once
// The result's look-ups in the administration database: a race header's flyer (by club
// and flyer number, as the header carries them) with his loft, and the release site by
// the name the headers carry. The caller opens the flyers slot.
#include <optional>

#include "DbError.h"
#include "RaceResult.h"

namespace tarvel {

class AdminDatabase;

// A flyer the database does not hold, or cannot give, is not known; his birds are then
// not placed, with that reason.
LoftOwnerLookup databaseLoftOwners(AdminDatabase& db);
// nullopt in out when no site of that name is stored.
DbError siteOfRace(AdminDatabase& db, const RaceKey& race, std::optional<GeoPosition>& out);

}  // namespace tarvel
