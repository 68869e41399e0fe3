#include "PortNames.h"

#include "SettingsStore.h"

namespace tarvel {

QString deviceForPort(int number, const SettingsStore& settings) {
    if (number < 1) return {};
#ifdef Q_OS_WIN
    Q_UNUSED(settings);
    return QStringLiteral("COM%1").arg(number);
#else
    const QString configured =
        settings.value(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(number)).trimmed();
    if (!configured.isEmpty()) return configured;
    static const char* const kFamilies[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"};
    const int family = (number - 1) / 4;
    if (family >= 3) return {};
    return QString::fromLatin1(kFamilies[family]) + QString::number((number - 1) % 4);
#endif
}

}  // namespace tarvel
