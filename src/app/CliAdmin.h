#pragma once
// tarvel-cli's read-only listings of the administration database, in the windows'
// own list lines.
#include <QStringList>
#include <optional>

#include "Records.h"

namespace tarvel {

class AdminDatabase;
struct DbError;
class Prompts;
enum class Slot;

// Opens the slot of the program's database; when it cannot, says why as the program
// does (the database diagnosis, or the failure's description and number).
bool openedForCli(AdminDatabase& db, Slot slot, const QString& programFolder, Prompts& prompts);
// Says a failure on the console as the program does; whether there was one.
bool reportedFailure(const DbError& e, Prompts& prompts);
// The flyer of that name (the flyers slot open); nullopt, said on the console, when no flyer
// has it or the look-up fails.
std::optional<Flyer> flyerForCli(AdminDatabase& db, const QString& name, Prompts& prompts);

// Runs "clubs", "flyers [SEARCH]", "birds NAME" or "liberations" against the database
// of programFolder; returns the exit status, or -1 when args name none of them.
int runAdminListing(const QStringList& args, const QString& programFolder, Prompts& prompts);

}  // namespace tarvel
