/*
 * Each folder is chosen from environment variables and from whether share/tarvel exists beside the
 * executable's folder. The ...For variants take the executable's folder as an argument, and the
 * plain functions pass QCoreApplication's. seedProgramFolderFor depends on programFolderFor
 * resolving to the user data folder, and copies only when TARVEL_HOME is unset and the program is
 * installed.
 */
#include "ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "WholeFile.h"

namespace tarvel {

namespace {

QString executableFolder() { return QCoreApplication::applicationDirPath(); }

// $XDG_DATA_HOME/Tarvel, or ~/.local/share/Tarvel. Not QStandardPaths: it would add the
// organisation's name, and the folder must be the same for the program and tarvel-cli.
QString userDataFolder() {
    // An empty or relative XDG_DATA_HOME is ignored, so "data" and "" both fall back to
    // ~/.local/share.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))  // as the XDG rules say: ignored
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Tarvel"));
}

}  // namespace

QString installedFilesFolder(const QString& executableFolder) {
    // Example: /opt/x/bin gives /opt/x/share/tarvel; it counts only when it is a folder, not a
    // file of that name.
    const QString files = QDir::cleanPath(executableFolder + QStringLiteral("/../share/tarvel"));
    return QFileInfo(files).isDir() ? files : QString();
}

QString programFolderFor(const QString& executableFolder) {
    // TARVEL_HOME wins over both installed and build layouts, even when set to a relative path.
    const QString env = qEnvironmentVariable("TARVEL_HOME");
    if (!env.isEmpty()) return QDir::toNativeSeparators(env);
    if (!installedFilesFolder(executableFolder).isEmpty())
        return QDir::toNativeSeparators(userDataFolder());
    return QDir::toNativeSeparators(executableFolder);
}

QString programFolder() { return programFolderFor(executableFolder()); }

QString programFilesFolderFor(const QString& executableFolder) {
    const QString installed = installedFilesFolder(executableFolder);
    return QDir::toNativeSeparators(installed.isEmpty() ? executableFolder : installed);
}

QString programFilesFolder() { return programFilesFolderFor(executableFolder()); }

QString seedProgramFolderFor(const QString& fileName, const QString& executableFolder) {
    const QString files = installedFilesFolder(executableFolder);
    // With TARVEL_HOME set, programFolderFor would return that folder, which is never seeded.
    if (files.isEmpty() || !qEnvironmentVariable("TARVEL_HOME").isEmpty()) return {};
    const QString folder = programFolderFor(executableFolder);
    const QString target = QDir(folder).filePath(fileName);
    // A dangling link fails exists(), so it is tested apart; otherwise the copy would be written
    // through it or over it.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) return {};
    // mkpath succeeds when the folder already exists, so only a real failure to create it reaches
    // this message.
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder %1 cannot be made.").arg(folder);
    // The installed file is read-only for its user; his own copy is not.
    const QString source = QDir(files).filePath(fileName);
    // Owner read and write, group and others read only, whatever the source's read-only mode.
    const FileError e = copyWholeFile(
        source, target,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (e)
        return QStringLiteral("%1 cannot be copied to %2: %3").arg(source, folder, e.reason);
    return {};
}

QString seedProgramFolder(const QString& fileName) {
    return seedProgramFolderFor(fileName, executableFolder());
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
    // Example: TARVEL_TRV_DIR=/data/trv becomes /data/trv/ here; a value that already ends in the
    // separator is left as it is.
    if (!dir.endsWith(QDir::separator())) dir += QDir::separator();
    return dir;
}

}  // namespace tarvel
