#pragma once
// tarvel-cli's "report": the race report of one race of a race file, printed
// as the report window writes its report text file.
#include <QStringList>

namespace tarvel {

class Prompts;

// "report FILE [--race N] [--text | --pdf OUT]": -1 when args are not that command, 2 when
// they are but misused (said on standard error), otherwise the exit status (1: the file
// cannot be read or has no such race). FILE without a folder in it is looked for in the
// race data folder when the current folder has no file of that name. With --pdf, the PDF's
// path goes to standard output.
int runReportCli(const QStringList& args, const QString& programFolder, Prompts& console);

}  // namespace tarvel
