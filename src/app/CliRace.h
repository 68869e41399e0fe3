#pragma once
// tarvel-cli's race-file commands: "trv" saves the module as a race file,
// "races" lists the race files as the race file browser does.
#include <QStringList>
#include <optional>

namespace tarvel {

class ClockLink;
class Prompts;

// The answer to "File already exists!": without a flag nothing is replaced.
enum class ExistingFile { Keep, Replace, Alternative };

// "trv [--replace | --alternative]": the answer, or nothing when args are not
// that command (*badUsage when they are, misused: said on standard error).
std::optional<ExistingFile> parseTrvCommand(const QStringList& args, bool* badUsage);
// Saves the race file into the race data folder and prints its path; exit status.
int runTrvSave(ClockLink& link, Prompts& console, ExistingFile answer);

// "races [DIR]": the browser's list lines for DIR (default: the race data
// folder); returns the exit status, or -1 when args are not that command.
int runRaceListing(const QStringList& args, Prompts& console);

}  // namespace tarvel
