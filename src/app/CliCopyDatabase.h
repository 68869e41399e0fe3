#pragma once
// tarvel-cli's move of a club's database onto a server and back, over the same copy as the
// main window's.
#include <QStringList>

namespace tarvel {

class Prompts;

// Runs "copy-database --to URI" (the program's database into that server's empty database)
// or "copy-database --from URI [--file PATH]" (the server's database into a new file, by
// default the program folder's); returns the exit status (2 for bad usage), or -1 when args
// name another command.
int runCopyDatabase(const QStringList& args, const QString& programFolder, Prompts& prompts);

}  // namespace tarvel
