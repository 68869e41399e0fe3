#pragma once
// tarvel-cli's "result": the club's result of one race from the race files of a folder,
// as CSV, with the clock audit and the birds not placed on standard error.
#include <QStringList>

namespace tarvel {

class Prompts;

// "result --race N --date MM/DD/YYYY --liberation "MM/DD/YYYY HH:MM:SS" [--dead-time
// HH:MM-HH:MM] [--unit m|yd] [--no-correction | --correct-over SECONDS] [--pdf FILE]
// [DIR]": -1 when args are not that command, 2 when misused (said on standard error),
// otherwise the exit status
// (1: no file holds the race, or its site has no position).
int runResultCli(const QStringList& args, const QString& programFolder, Prompts& console);

}  // namespace tarvel
