#pragma once
// tarvel-cli winspeed. No dialogs: the answer to each of the program's
// questions is a flag, and without it the safe answer (nothing written).
#include <QStringList>
#include <optional>

namespace tarvel {

class ClockLink;

struct WinSpeedOptions {
    std::optional<QString> date;  // the liberation date; the offered race date without it
    QString out;                  // the file; the week's file in the race folder without it
    bool yes = false;             // Yes to the WinSpeed notice
    bool again = false;           // Yes to saving a race the file already holds
    enum class OldFile { Ask, Rename, Discard } oldFile = OldFile::Ask;
};

// The words after "winspeed"; nothing for bad usage, which has been said on standard error.
std::optional<WinSpeedOptions> parseWinSpeedOptions(const QStringList& args);

// Reads the module and writes the WinSpeed file: 0 when it was written (its
// path on standard output), 1 when the command stopped.
int runWinSpeedCli(const WinSpeedOptions& options, ClockLink& link);

}  // namespace tarvel
