#pragma once
// Which device a port number names. On Windows it is COMn; elsewhere the
// entry COMn of settings group "Ports" when present, otherwise a fixed table.
#include <QList>
#include <QString>

namespace tarvel {

class SettingsStore;

// Empty when the number names no device (an invalid port, error 8002).
QString deviceForPort(int number, const SettingsStore& settings);

// The port numbers a search for the clock tries: every COMn entry of "Ports",
// then the fixed table's numbers, each once.
QList<int> knownPortNumbers(const SettingsStore& settings);
// The number that names the device (the first of knownPortNumbers); 0 for none.
int portForDevice(const QString& device, const SettingsStore& settings);

}  // namespace tarvel
