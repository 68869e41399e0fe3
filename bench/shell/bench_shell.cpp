// Start-up to the first shown main window:
//  - against tarvel-clocksim on a pseudo-terminal (real port, real time);
//  - in-process on the simulated port (the program's own share: windows,
//    settings, database open, status read without wire time);
//  - with a silent clock, where the exchange time-outs dominate.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "AdminDatabase.h"
#include "ClockModel.h"
#include "ClockSimProcess.h"
#include "MonotonicClock.h"
#include "ProgramContext.h"
#include "QtSerialPort.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "SimulatedPort.h"
#include "frmMain.h"

using namespace tarvel;
using tarvel::test::ClockSimProcess;

namespace {

// Takes the vector by value so sorting leaves the caller's order alone. An odd count picks the
// middle value. An even count averages the two middle values: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and
// gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Members initialise in declaration order, so the temporary folder exists before the ini path and
// the database are made inside it. createAdminDatabase's result is read as an error, so ok is true
// when it returns a false value.
struct Folder {
    QTemporaryDir dir;
    QString ini = dir.filePath("Tarvel.ini");
    bool ok = !createAdminDatabase(DatabasePathFor(dir.path()));
};

// Builds the program's parts, loads the main window and waits until it is on screen.
// Returns milliseconds, or a negative value when the start-up did not go as expected.
double startOnce(const QString& folder, SettingsStore& settings, SerialPort& port,
                 const MonotonicClock& clock, bool expectModule) {
    // The timer starts before the context and window are built, so their construction counts in
    // the figure.
    QElapsedTimer t;
    t.start();
    ScriptedPrompts prompts;
    ProgramContext ctx(settings, port, prompts, clock, folder, ProgramContext::HelpOpener{});
    frmMain main(ctx);
    main.show();
    // qWaitForWindowExposed gives false when the window never appears in time; -1 marks the run as
    // failed.
    if (!QTest::qWaitForWindowExposed(&main)) return -1;
    // The time is read before the checks and the close, so neither adds to the figure.
    const double ms = t.nsecsElapsed() / 1e6;
    // A non-empty module serial shows that the status read at start-up reached a module.
    const bool module = !ctx.link.status().ModuleSerial.isEmpty();
    main.close();
    // With the silent clock no module is expected, so finding one fails the run, and so does
    // finding none otherwise.
    if (module != expectModule) return -1;
    // When a module answers, any prompt raised during start-up counts as a failure, because the
    // start-up then asked the user something.
    if (expectModule && !prompts.prompts().empty()) return -1;
    return ms;
}

void report(const char* what, const std::vector<double>& runs, const char* note) {
    // A single negative run makes the whole line FAILED rather than skewing the median and the
    // extremes.
    if (std::any_of(runs.begin(), runs.end(), [](double ms) { return ms < 0; })) {
        std::printf("%s: FAILED (start-up did not reach the expected state)\n", what);
        return;
    }
    std::printf("%s: median %.1f ms, min %.1f, max %.1f over %zu runs%s\n", what, median(runs),
                *std::min_element(runs.begin(), runs.end()),
                *std::max_element(runs.begin(), runs.end()), runs.size(), note);
}

}  // namespace

int main(int argc, char** argv) {
    // Runs without a display by default; a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tarvel");
    // The first argument gives the run count, held to at least 1, so a non-numeric argument (atoi
    // gives 0) still makes one run. The default is 21.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    {
        Folder f;
        SettingsStore settings(f.ini);
        // Stores the simulator's port number so that QtSerialPort opens the pseudo-terminal.
        settings.setValue("Config", "ComPorts", QString::number(ClockSimProcess::kPort));
        ClockSimProcess sim(f.ini, {});
        if (!f.ok || !sim.started()) {
            std::fprintf(stderr, "set-up failed: %s\n", qPrintable(sim.errorText()));
            return 1;
        }
        SteadyClock clock;
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            // A new port each run, so every start-up opens the line afresh.
            QtSerialPort port(settings);
            ms.push_back(startOnce(f.dir.path(), settings, port, clock, true));
        }
        report("start-up, tarvel-clocksim on a pty", ms, "");
    }
    {
        Folder f;
        SettingsStore settings(f.ini);
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            // A fresh clock, model and port each run, so no state carries from one start-up to the
            // next. The simulated port needs no port setting.
            ManualClock clock;
            sim::ClockModel model;
            sim::SimulatedPort port(model, clock);
            ms.push_back(startOnce(f.dir.path(), settings, port, clock, true));
        }
        report("start-up, in-process simulator (no wire time)", ms, "");
    }
    {
        Folder f;
        SettingsStore settings(f.ini);
        settings.setValue("Config", "ComPorts", QString::number(ClockSimProcess::kPort));
        // The silent simulator never answers, so each start-up waits out the exchange time-outs.
        ClockSimProcess sim(f.ini, {"--silent"});
        if (!sim.started()) return 1;
        SteadyClock clock;
        std::vector<double> ms;
        // Only three runs, since each one is dominated by the time-outs.
        for (int i = 0; i < 3; ++i) {
            QtSerialPort port(settings);
            ms.push_back(startOnce(f.dir.path(), settings, port, clock, false));
        }
        report("start-up, silent clock on a pty", ms, " (the exchange waits about 2.6 s)");
    }
    return 0;
}
