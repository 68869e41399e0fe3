/*
 * Searches for the clock. findClocks builds one list from the settings' port entries and the
 * machine's serial devices, each real device once, and probe asks each numbered one for the clock
 * status. Each probe uses waits five times shorter and prompts that answer every question with its
 * default. The PortTried records it fills feed offeredPort, searchLines and searchVerdict, which
 * only read them.
 */
#include "ClockSearch.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include "ClockLink.h"
#include "MonotonicClock.h"
#include "PortNames.h"
#include "Progress.h"
#include "Prompts.h"
#include "SettingsStore.h"

namespace tarvel {

namespace {

// A port that does not answer is an expected outcome of the search, not an
// error to show: the exchanges' messages are kept from the user.
class QuietPrompts final : public Prompts {
public:
    // Every question takes its default answer, and every input or save dialog gives no value, so
    // the search never waits on the user.
    PromptAnswer ask(const Prompt& p) override { return p.defaultAnswer; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&, IfFileExists) override {
        return {};
    }
};

// Resolves links so two names for one device count once. A path that does not resolve is used as
// written.
QString sameDeviceKey(const QString& device) {
    const QString real = QFileInfo(device).canonicalFilePath();
    return real.isEmpty() ? device : real;
}

void probe(PortTried& t, const SettingsStore& settings, const TraceTarget& trace) {
    ClockPort clockPort(settings, trace);
    SerialPort& port = clockPort.port();
    if (!port.setPortNumber(t.portNumber)) {
        t.reason = QStringLiteral("no such device");
        return;
    }
    QuietPrompts quiet;
    SteadyClock clock;
    // With kSearchSpeedUp at 5, the first-byte wait drops from 2500 to 500 ms and the ETX wait
    // from 5000 to 1000 ms.
    ClockLink link(port, quiet, clock, ClockLink::Waits{}.shorterBy(kSearchSpeedUp));
    const QByteArray error = link.ReadClockStatus();
    // Checked first, because a port held elsewhere gives an empty error and an empty serial, which
    // would otherwise read as no answer.
    if (link.portUnavailable()) {
        t.outcome = PortTried::Outcome::Held;
        t.reason = QStringLiteral("held by another program or not accessible (%1)")
                       .arg(clockPort.real().openFailure());
    } else if (error == "E5") {
        t.reason = QStringLiteral("no such device");
    } else if (!error.isEmpty() || link.status().ModuleSerial.isEmpty()) {
        t.outcome = PortTried::Outcome::NoAnswer;
    } else {
        t.outcome = PortTried::Outcome::Answered;
        // Panel 4 is the serial as the status bar writes it.
        t.moduleSerial = statusPanelTexts(link.status())[4];
        NullProgress progress;
        const std::optional<QString> owner = link.ReadOwnerName(progress);
        // A failed owner read still counts as an answer, marked "(not read)".
        t.owner = owner ? owner->trimmed() : QStringLiteral("(not read)");
    }
    // A request that never left (no line behind the device) would hold up the close.
    if (port.isOpen()) port.discardBuffers();
    port.close();
}

}  // namespace

QStringList machineSerialDevices() {
    QStringList out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) out << info.systemLocation();
    return out;
}

QList<PortTried> findClocks(const SettingsStore& settings, const QStringList& machineDevices,
                            const TraceTarget& trace) {
    QList<PortTried> tried;
    QStringList seen;
    auto add = [&](const QString& device, int number) {
        const QString key = sameDeviceKey(device);
        // Empty devices and repeats are skipped, so the first entry for a device keeps its name
        // and number.
        if (device.isEmpty() || seen.contains(key)) return;
        seen << key;
        PortTried t;
        t.device = device;
        t.portNumber = number;
        tried << t;
    };
    // The entries the user (or the simulator) wrote come first: they are his own guesses.
    for (int n : knownPortNumbers(settings))
        if (settings.contains(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n)))
            add(deviceForPort(n, settings), n);
    for (const QString& device : machineDevices) add(device, portForDevice(device, settings));

    for (PortTried& t : tried) {
        // A device with no port number cannot be opened by number, so it stays NotTried with a
        // hint for the settings.
        if (t.portNumber == 0) {
            t.reason = QStringLiteral("no port number names it: add COMn=%1 under [Ports]").arg(t.device);
            continue;
        }
        probe(t, settings, trace);
    }
    return tried;
}

std::optional<int> offeredPort(const QList<PortTried>& tried) {
    for (const PortTried& t : tried)
        if (t.outcome == PortTried::Outcome::Answered) return t.portNumber;
    return std::nullopt;
}

QStringList searchLines(const QList<PortTried>& tried) {
    QStringList lines;
    for (const PortTried& t : tried) {
        QString what;
        switch (t.outcome) {
            case PortTried::Outcome::Answered:
                what = QStringLiteral("answered: module %1, owner %2").arg(t.moduleSerial, t.owner);
                break;
            case PortTried::Outcome::NoAnswer:
                what = QStringLiteral("no answer");
                break;
            case PortTried::Outcome::Held:
                what = QStringLiteral("passed over: ") + t.reason;
                break;
            case PortTried::Outcome::NotTried:
                what = QStringLiteral("not tried: ") + t.reason;
                break;
        }
        const QString number = t.portNumber > 0 ? QStringLiteral("port %1").arg(t.portNumber)
                                                : QStringLiteral("no port");
        lines << QStringLiteral("%1  %2  %3").arg(t.device, number, what);
    }
    return lines;
}

QString searchVerdict(const QList<PortTried>& tried) {
    if (const std::optional<int> n = offeredPort(tried)) {
        for (const PortTried& t : tried)
            if (t.portNumber == *n) return QStringLiteral("The clock answers on port %1 (%2).").arg(*n).arg(t.device);
    }
    if (tried.isEmpty()) return QStringLiteral("No clock answered: no serial device was found to try.");
    return QStringLiteral("No clock answered on any serial device.");
}

}  // namespace tarvel
