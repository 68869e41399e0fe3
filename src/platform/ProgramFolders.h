#pragma once
// The program folder (database, help file) and the race data folder.
#include <QString>

namespace tarvel {

// The executable's folder, or TARVEL_HOME when set.
QString programFolder();
// C:\TRV\ on Windows, ~/TRV/ elsewhere, or TARVEL_TRV_DIR when set; ends in a separator.
QString raceDataFolder();

}  // namespace tarvel
