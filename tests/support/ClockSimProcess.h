#pragma once
// Runs tarvel-clocksim on a pseudo-terminal for end-to-end tests and
// benchmarks, and points a settings file's port entry at it.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "ClockLink.h"
#include "MonotonicClock.h"
#include "QtSerialPort.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"

namespace tarvel::test {

class ClockSimProcess {
public:
    static constexpr int kPort = 20;

    // extraArgs: scenario and fault options. Writes COM20 into settingsIni.
    ClockSimProcess(const QString& settingsIni, const QStringList& extraArgs);
    ~ClockSimProcess();

    bool started() const { return !device_.isEmpty(); }
    QString device() const { return device_; }
    QString errorText() const { return error_; }
    QString log() const;  // the frames it received
    bool waitForExit(int ms);
    void stop();

    static QString program();
    static QString scenario(const QString& name);  // path of a shipped scenario

private:
    QProcess process_;
    QTemporaryDir dir_;
    QString device_;
    QString error_;
};

// The real clock link on the real serial port, talking to the simulator
// program: its own settings file, prompts and port number.
struct SimulatedClockLink {
    explicit SimulatedClockLink(const QStringList& simArgs)
        : ini(dir.filePath(QStringLiteral("Tarvel.ini"))), sim(ini, simArgs), settings(ini),
          port(settings), link(port, prompts, clock) {
        port.setPortNumber(ClockSimProcess::kPort);
    }
    QTemporaryDir dir;
    QString ini;
    ClockSimProcess sim;
    SettingsStore settings;
    QtSerialPort port;
    ScriptedPrompts prompts;
    SteadyClock clock;
    ClockLink link;
};

// What a search for the clock meets, as [Ports] entries of the given settings:
// port 21 the demo clock, port 22 a clock that never answers, port 23 a clock
// another program holds (the rig holds it open).
struct ThreeDevices {
    static constexpr int kAnswering = 21, kSilent = 22, kHeld = 23;
    explicit ThreeDevices(const QString& settingsIni);
    bool ready() const { return ready_; }
    QString device(int port) const;

    QTemporaryDir dir;
    ClockSimProcess answering, silent, held;
    SettingsStore settings;
    QtSerialPort holder;

private:
    bool ready_ = false;
};

}  // namespace tarvel::test
