#pragma once
// File steps that survive a crash or a power cut at any point: what is written reaches the
// disk before it takes the place of anything, and a file takes another's place by one
// rename, so the old file or the new one is there at every moment, never neither.
#include <QString>

#include "DbError.h"

namespace tarvel {

// Writes the file's data to the disk.
DbError syncFile(const QString& path);
// Writes the folder's entries (names made, renamed, removed) to the disk.
void syncFolder(const QString& folder);
// A byte-for-byte copy at to, which must not exist yet; removed again on failure.
DbError copyFile(const QString& from, const QString& to);
// Renames from over to in one step, replacing to when it exists; the folder is synced.
DbError replaceFile(const QString& from, const QString& to);
// Removes the file if it is there; false when it is there and stays.
bool removeIfPresent(const QString& path);

}  // namespace tarvel
