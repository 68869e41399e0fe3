#pragma once
// tarvel-cli's positions of lofts and release sites: stored from the coordinates as typed,
// and listed with the text as typed and the decimal degrees distances are computed from.
#include <QStringList>

namespace tarvel {

class Prompts;

// "set-loft NAME LAT LON", "set-site NAME LAT LON", "lofts" or "sites" against the database
// of programFolder: -1 when args are none of them, 2 when they are but misused (said on
// standard error), otherwise the
// exit status. The words after the command are taken by place, so a longitude "-1.5" is a
// coordinate and not an option.
int runPositionsCommand(const QStringList& args, const QString& programFolder, Prompts& prompts);

}  // namespace tarvel
