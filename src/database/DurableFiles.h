#pragma once
// The platform's whole-file steps in the database's error terms, for the maintenance that
// replaces the database file: what is written reaches the disk before it takes the place
// of anything, and a file takes another's place by one rename, so the old file or the new
// one is there at every moment, never neither.
#include <QFileDevice>
#include <QString>
#include <optional>

#include "DbError.h"

namespace tarvel {

// Writes the file's data to the disk.
DbError syncFile(const QString& path);
// A byte-for-byte copy at to, written whole beside it and renamed into place; the old file
// at to, if any, stays as it was on failure. permissions: as for the platform's writer.
DbError copyFile(const QString& from, const QString& to,
                 std::optional<QFileDevice::Permissions> permissions = std::nullopt);
// Renames from over to in one step, replacing to when it exists; the folder is synced.
DbError replaceFile(const QString& from, const QString& to);
// Removes the file if it is there; false when it is there and stays.
bool removeIfPresent(const QString& path);

}  // namespace tarvel
