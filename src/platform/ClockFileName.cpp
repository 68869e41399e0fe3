/*
 * Decides whether a name sent by the clock can serve as one file name, and words the message for a
 * refused name.
 */
#include "ClockFileName.h"

namespace tarvel {

bool isValidClockFileName(const QString& name) {
    if (name.isEmpty() || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("<>:\"/\\|?*").contains(c))
            return false;
    }
    return true;
}

QString invalidFileNameMessage(const QString& path) {
    return QStringLiteral("Invalid file name - ") + path;
}

}  // namespace tarvel
