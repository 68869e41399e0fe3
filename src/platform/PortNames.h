#pragma once
// Which device a port number names. On Windows it is COMn; elsewhere the
// entry COMn of settings group "Ports" when present, otherwise a fixed table.
#include <QString>

namespace tarvel {

class SettingsStore;

// Empty when the number names no device (an invalid port, error 8002).
QString deviceForPort(int number, const SettingsStore& settings);

}  // namespace tarvel
