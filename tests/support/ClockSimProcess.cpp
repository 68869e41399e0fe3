/*
 * Starts the simulator program as a child process and learns the pseudo-terminal it serves from
 * the first line that program prints. It also builds a rig of three such simulators whose devices
 * are written into a settings file's [Ports] section. Construction does all the starting, so
 * started() and ready() need checking before use, and the destructor stops each process.
 */
#include "ClockSimProcess.h"

#include <QFile>
#include <QFileInfo>

namespace tarvel::test {

QString ClockSimProcess::program() { return QStringLiteral(TARVEL_CLOCKSIM_PATH); }

// For example, scenario("demo") gives the scenarios folder beside the program, followed by
// demo.sim.
QString ClockSimProcess::scenario(const QString& name) {
    return QFileInfo(program()).absolutePath() + QStringLiteral("/scenarios/") + name + QStringLiteral(".sim");
}

ClockSimProcess::ClockSimProcess(const QString& settingsIni, const QStringList& extraArgs) {
    QStringList args = {QStringLiteral("--print-device"), QStringLiteral("--port"),
                        QString::number(kPort), QStringLiteral("--settings"), settingsIni,
                        QStringLiteral("--log"), dir_.filePath(QStringLiteral("frames.log"))};
    args += extraArgs;
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(program(), args);
    if (!process_.waitForStarted(5000)) {
        error_ = process_.errorString();
        return;
    }
    // The device name is the first whole line on standard output. Each wait may take up to five
    // seconds, and a timeout leaves device_ empty, so started() is false.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(5000)) {
            error_ = QStringLiteral("no device printed: ") + QString::fromLocal8Bit(process_.readAllStandardError());
            return;
        }
    }
    device_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
}

ClockSimProcess::~ClockSimProcess() { stop(); }

void ClockSimProcess::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    // A polite stop comes first; kill is used only when the process has not ended within three
    // seconds.
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool ClockSimProcess::waitForExit(int ms) {
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(ms);
}

QString ClockSimProcess::log() const {
    QFile f(dir_.filePath(QStringLiteral("frames.log")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(f.readAll());
}

// dir is declared before the simulators, so their settings paths lie in a folder that already
// exists; holder is built after settings, on which it is constructed.
ThreeDevices::ThreeDevices(const QString& settingsIni)
    : answering(dir.filePath(QStringLiteral("a.ini")), {QStringLiteral("--scenario"), ClockSimProcess::scenario(QStringLiteral("demo"))}),
      silent(dir.filePath(QStringLiteral("s.ini")), {QStringLiteral("--silent")}),
      held(dir.filePath(QStringLiteral("h.ini")), {}),
      settings(settingsIni),
      holder(settings) {
    if (!answering.started() || !silent.started() || !held.started()) return;
    if (!settings.setValues(QStringLiteral("Ports"), {{QStringLiteral("COM%1").arg(kAnswering), answering.device()},
                                                      {QStringLiteral("COM%1").arg(kSilent), silent.device()},
                                                      {QStringLiteral("COM%1").arg(kHeld), held.device()}}))
        return;
    // Holding port 23 open here is what makes it the port another program holds.
    ready_ = holder.setPortNumber(kHeld) && holder.open() == PortError::None;
}

QString ThreeDevices::device(int port) const {
    // Any port other than 21 or 22 gives the held device.
    return port == kAnswering ? answering.device() : port == kSilent ? silent.device() : held.device();
}

}  // namespace tarvel::test
