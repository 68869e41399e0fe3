#pragma once
// What the program keeps for the whole run, built once by main() (or by a
// test with its own port, prompts, clock, settings and folder) and handed to
// the main window. The windows reach the clock, the database and the colour
// table only through it.
#include <QString>
#include <functional>

#include "AdminDatabase.h"
#include "ClockLink.h"
#include "ColourTable.h"

namespace tarvel {

class MonotonicClock;
class Prompts;
class SerialPort;
class SettingsStore;

struct ProgramContext {
    // Opens the help file; false when nothing could show it.
    using HelpOpener = std::function<bool(const QString& path)>;

    ProgramContext(SettingsStore& settings, SerialPort& port, Prompts& prompts,
                   const MonotonicClock& clock, const QString& programFolder,
                   HelpOpener openHelp, const QString& filesFolder = {});

    // The desktop's viewer for the file's type.
    static bool openWithDesktop(const QString& path);

    SettingsStore& settings;
    SerialPort& port;
    Prompts& prompts;
    const MonotonicClock& clock;
    const QString programFolder;
    // The program's own files (help file, manual); the program folder when not given.
    const QString filesFolder;
    HelpOpener openHelp;

    ClockLink link;
    AdminDatabase database;
    PigeonColourTable colours;
};

// folder + name with exactly one separator between them.
QString pathInFolder(const QString& folder, const QString& name);

}  // namespace tarvel
