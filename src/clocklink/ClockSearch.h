#pragma once
// Finding the clock: every serial device of the machine and every port entry
// of the settings is asked for the clock's status, each with a short
// time-out, and what answers is shown with the port number that names it.
// The set-up window and `tarvel-cli find-clock` run this one search.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "TracingPort.h"

namespace tarvel {

class SettingsStore;

struct PortTried {
    enum class Outcome { Answered, NoAnswer, Held, NotTried };
    QString device;
    int portNumber = 0;  // 0: no number names the device
    Outcome outcome = Outcome::NotTried;
    QString reason;        // why it was held or not tried
    QString moduleSerial;  // as the status bar shows it
    QString owner;         // the module's owner name, trailing blanks removed
};

// Each protocol time-out is this many times shorter during the search.
constexpr int kSearchSpeedUp = 5;

// The devices QSerialPortInfo lists (pseudo-terminals are not among them).
QStringList machineSerialDevices();

// Tries the settings' port entries, then the machine's devices, each device once.
QList<PortTried> findClocks(const SettingsStore& settings, const QStringList& machineDevices,
                            const TraceTarget& trace = {});

// The number offered for Save: the first answer's.
std::optional<int> offeredPort(const QList<PortTried>& tried);

// One line a device: "DEVICE  port N  answered: module SERIAL, owner NAME".
QStringList searchLines(const QList<PortTried>& tried);
// What the search found, in a sentence for the user.
QString searchVerdict(const QList<PortTried>& tried);

}  // namespace tarvel
