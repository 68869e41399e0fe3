/*
 * deviceForPort turns a port number into a device name, and knownPortNumbers lists the numbers
 * worth trying, settings entries first and then the table's twelve. portForDevice runs that list
 * through deviceForPort in order and returns the first number whose device matches.
 */
#include "PortNames.h"

#include <QFileInfo>

#include "SettingsStore.h"

namespace tarvel {

QString deviceForPort(int number, const SettingsStore& settings) {
    // Zero and negative numbers name nothing on every platform.
    if (number < 1) return {};
#ifdef Q_OS_WIN
    Q_UNUSED(settings);
    return QStringLiteral("COM%1").arg(number);
#else
    // A COMn entry that is blank after trimming counts as absent and falls through to the table.
    const QString configured =
        settings.value(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(number)).trimmed();
    if (!configured.isEmpty()) return configured;
    static const char* const kFamilies[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"};
    // Example: number 6 gives family (6-1)/4 = 1 and index (6-1)%4 = 1, so /dev/ttyUSB1; number 13
    // gives family 3 and no device.
    const int family = (number - 1) / 4;
    if (family >= 3) return {};
    return QString::fromLatin1(kFamilies[family]) + QString::number((number - 1) % 4);
#endif
}

namespace {
// Three families of four devices each.
constexpr int kTableNumbers = 12;
}

QList<int> knownPortNumbers(const SettingsStore& settings) {
    QList<int> numbers;
    for (const QString& key : settings.keys(QStringLiteral("Ports"))) {
        bool ok = false;
        // A key such as "com7" passes, since the prefix test ignores case; a repeated number is
        // kept once.
        const int n = key.mid(3).toInt(&ok);
        if (key.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0 && ok && n >= 1 &&
            !numbers.contains(n))
            numbers << n;
    }
    // Table numbers come after the settings numbers, so a configured entry is tried first.
    for (int n = 1; n <= kTableNumbers; ++n)
        if (!numbers.contains(n)) numbers << n;
    return numbers;
}

int portForDevice(const QString& device, const SettingsStore& settings) {
    // A link and the device it names are one device.
    auto same = [](const QString& a, const QString& b) {
        if (a == b) return true;
        // canonicalFilePath is empty for a path that does not exist, so two different missing
        // paths never match.
        const QString ra = QFileInfo(a).canonicalFilePath(), rb = QFileInfo(b).canonicalFilePath();
        return !ra.isEmpty() && ra == rb;
    };
    for (int n : knownPortNumbers(settings))
        if (same(deviceForPort(n, settings), device)) return n;
    return 0;
}

}  // namespace tarvel
