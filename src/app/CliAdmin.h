#pragma once
// tarvel-cli's read-only listings of the administration database, in the windows'
// own list lines.
#include <QStringList>

namespace tarvel {

class AdminDatabase;
class Prompts;
enum class Slot;

// Opens the slot of the program's database; when it cannot, says why as the program
// does (the database diagnosis, or the failure's description and number).
bool openedForCli(AdminDatabase& db, Slot slot, const QString& programFolder, Prompts& prompts);

// Runs "clubs", "flyers [SEARCH]", "birds NAME" or "liberations" against the database
// of programFolder; returns the exit status, or -1 when args name none of them.
int runAdminListing(const QStringList& args, const QString& programFolder, Prompts& prompts);

}  // namespace tarvel
