#include "ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>

namespace tarvel {

QString programFolder() {
    const QString env = qEnvironmentVariable("TARVEL_HOME");
    if (!env.isEmpty()) return QDir::toNativeSeparators(env);
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString raceDataFolder() {
    QString dir = qEnvironmentVariable("TARVEL_TRV_DIR");
    if (dir.isEmpty()) {
#ifdef Q_OS_WIN
        dir = QStringLiteral("C:\\TRV\\");
#else
        dir = QDir::homePath() + QStringLiteral("/TRV/");
#endif
    }
    dir = QDir::toNativeSeparators(dir);
    if (!dir.endsWith(QDir::separator())) dir += QDir::separator();
    return dir;
}

}  // namespace tarvel
