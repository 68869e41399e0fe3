#pragma once
// Names of files built from bytes the clock sent (the race file, the report text file): the
// bytes are whatever the module holds, so a name is taken only when it names one file in
// the folder it is meant for.
#include <QString>

namespace tarvel {

// False for a name that no file system of the program's could hold as given: the
// module's "********.***" placeholder, path separators (so no "..", no other folder),
// control characters, and a name ending in a dot or blank (Windows would drop them).
bool isValidClockFileName(const QString& name);
// "Invalid file name - " and the path, the message of a refused name.
QString invalidFileNameMessage(const QString& path);

}  // namespace tarvel
