/*
 * Builds the program-wide context and supplies two path helpers: opening a file with the desktop
 * and joining a folder to a name. The clock link is built on the same port, prompts and clock the
 * context stores, and the database object is built from the program folder.
 */
#include "ProgramContext.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace tarvel {

ProgramContext::ProgramContext(SettingsStore& settings, SerialPort& port, Prompts& prompts,
                               const MonotonicClock& clock, const QString& programFolder,
                               HelpOpener openHelp, const QString& filesFolder)
    : settings(settings),
      port(port),
      prompts(prompts),
      clock(clock),
      programFolder(programFolder),
      filesFolder(filesFolder.isEmpty() ? programFolder : filesFolder),
      openHelp(std::move(openHelp)),
      link(port, prompts, clock),
      database(programFolder) {}

bool ProgramContext::openWithDesktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Either slash counts as a separator already there, so "C:\data\" with "x" gives "C:\data\x" and
// no doubled separator.
QString pathInFolder(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + name;
    return folder + QDir::separator() + name;
}

}  // namespace tarvel
