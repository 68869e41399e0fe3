#pragma once
// The program folder (database, its backups and lock), the folder of the program's own
// files (the empty database, the manual, the simulator's scenarios) and the race data
// folder.
//
// Run from a build folder, all of them but the race data folder are the executable's
// folder. Installed, the executable lies in PREFIX/bin beside PREFIX/share/tarvel, which
// is read-only and replaced by every update: the program's files are read from there and
// the user's data lives in a folder of his own, $XDG_DATA_HOME/Tarvel (by default
// ~/.local/share/Tarvel), where the first start puts a copy of the empty database. The
// test for "installed" is only whether ../share/tarvel exists beside the executable's
// folder, so an unpacked package under any root behaves as the installed one does.
#include <QString>

namespace tarvel {

// The executable's folder's ../share/tarvel, when that exists; else empty.
QString installedFilesFolder(const QString& executableFolder);

// TARVEL_HOME when set; installed, $XDG_DATA_HOME/Tarvel (~/.local/share/Tarvel when
// unset); else the executable's folder.
QString programFolder();
QString programFolderFor(const QString& executableFolder);

// Where the program's own files are: installed, share/tarvel; else the executable's folder.
QString programFilesFolder();
QString programFilesFolderFor(const QString& executableFolder);

// The first start of an installed program: the program files' copy of fileName (the empty
// database) into the program folder, made if need be. A file already there is never
// replaced, and a program folder of TARVEL_HOME or of a build is left alone. Empty when
// done or nothing was to do, else why not.
QString seedProgramFolder(const QString& fileName);
QString seedProgramFolderFor(const QString& fileName, const QString& executableFolder);

// C:\TRV\ on Windows, ~/TRV/ elsewhere, or TARVEL_TRV_DIR when set; ends in a separator.
QString raceDataFolder();

}  // namespace tarvel
