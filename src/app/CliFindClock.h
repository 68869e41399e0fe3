#pragma once
// tarvel-cli find-clock: the set-up window's "Find Clock" without windows.
#include <QStringList>

#include "TracingPort.h"

namespace tarvel {

class Prompts;
class SettingsStore;

// Tries every port and prints one line per device tried, then the verdict. The
// port found is only shown; with --save it becomes the configured port, as the
// set-up window's Save would store it. Exit status: 0 a clock answered, 1 none
// did (or the settings could not be written), 2 bad usage.
int runFindClock(const QStringList& args, SettingsStore& settings, Prompts& prompts,
                 const TraceTarget& trace);

}  // namespace tarvel
