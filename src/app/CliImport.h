#pragma once
// tarvel-cli's import of a DOS club file: the window's import, with the club and the chosen
// flyers given as flags instead of picked in lists.
#include <QStringList>
#include <functional>

namespace tarvel {

class Prompts;

// Runs "import-dos S-FILE --club NAME [--flyer NAME]..." against the database of
// programFolder; returns the exit status, or -1 when args are not this command.
// backupBeforeImport is the database's backup copy before anything is written.
int runImportDos(const QStringList& args, const QString& programFolder, Prompts& prompts,
                 const std::function<bool()>& backupBeforeImport);

}  // namespace tarvel
