#pragma once
// tarvel-cli's database maintenance: the Options menu's commands over the same code.
#include <QStringList>

namespace tarvel {

class Prompts;

// Runs "compact", "repair", "backups" or "restore BACKUP [--yes]" on the database of
// programFolder; returns the exit status (2 for bad usage), or -1 when args name none of them.
int runMaintenanceCommand(const QStringList& args, const QString& programFolder, Prompts& prompts);

}  // namespace tarvel
