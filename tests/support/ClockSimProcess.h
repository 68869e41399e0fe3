#pragma once
// Runs tarvel-clocksim on a pseudo-terminal for end-to-end tests and
// benchmarks, and points a settings file's port entry at it.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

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

}  // namespace tarvel::test
