#include "CliFindClock.h"

#include "ClockSearch.h"
#include "CliSupport.h"
#include "Prompts.h"
#include "SettingsStore.h"
#include "frmConfig.h"

namespace tarvel {

// Searches the machine's serial devices for a clock, prints one line per device tried and the
// verdict, and with --save stores the port found.
int runFindClock(const QStringList& args, SettingsStore& settings, Prompts& prompts,
                 const TraceTarget& trace) {
    // Only no arguments or exactly "--save" are accepted; anything else returns 2.
    const bool save = args == QStringList{QStringLiteral("--save")};
    if (!args.isEmpty() && !save) return 2;
    const QList<PortTried> tried = findClocks(settings, machineSerialDevices(), trace);
    printLines(searchLines(tried));
    const std::optional<int> found = offeredPort(tried);
    const QString title = QStringLiteral("Find Clock");
    if (!found) {
        // With no clock found, the verdict goes through prompts rather than plain output, and the
        // exit status is 1.
        prompts.message(searchVerdict(tried), title);
        return 1;
    }
    printLine(searchVerdict(tried));
    if (!save) {
        printLine(QStringLiteral("Not saved: --save makes it the configured port."));
        return 0;
    }
    // The port is stored as decimal text under Config/ComPorts, e.g. port 3 as "3".
    if (!settings.setValue(QStringLiteral("Config"), QStringLiteral("ComPorts"), QString::number(*found))) {
        prompts.message(frmConfig::writeFailureText(settings.errorString()), title);
        return 1;
    }
    printLine(QStringLiteral("Saved: port %1 is the configured port.").arg(*found));
    return 0;
}

}  // namespace tarvel
