#pragma once
// The result's look-up of a race header's flyer in the administration database: his name
// (club and flyer number of the header) and his loft. Both the result window and the
// command line find owners this one way.
#include "RaceResult.h"

namespace tarvel {

class AdminDatabase;

// Reads through the flyers slot, which must be open while the look-up is used.
LoftOwnerLookup databaseLoftOwners(AdminDatabase& db);

}  // namespace tarvel
