/*
 * Wraps the whole-file helpers of WholeFile.h so that each failure comes back as a DbError. A disk
 * failure gets kDiskError and a text naming the step and the file. A failed replace on platforms
 * other than Unix gets kOpenElsewhere instead.
 */
#include "DurableFiles.h"

#include <QFile>
#include <QFileInfo>

#include "WholeFile.h"

namespace tarvel {

namespace {

DbError diskError(const QString& what, const FileError& e) {
    return {kDiskError, QStringLiteral("%1 '%2' failed: %3").arg(what, e.path, e.reason)};
}

}  // namespace

DbError syncFile(const QString& path) {
    if (const FileError e = syncFileToDisk(path)) return diskError(QStringLiteral("Writing"), e);
    return {};
}

DbError copyFile(const QString& from, const QString& to,
                 std::optional<QFileDevice::Permissions> permissions) {
    const FileError e = copyWholeFile(from, to, permissions);
    if (!e) return {};
    // copyWholeFile names the file it failed on, so a failure on the source reads as "Reading" and
    // a failure on anything else reads as "Writing".
    return diskError(e.path == from ? QStringLiteral("Reading") : QStringLiteral("Writing"), e);
}

DbError replaceFile(const QString& from, const QString& to) {
    const FileError e = renameOver(from, to);
    if (!e) return {};
#ifndef Q_OS_UNIX
    // There a file that some program has open cannot be replaced.
    return {kOpenElsewhere, e.reason};
#else
    return diskError(QStringLiteral("Replacing"), e);
#endif
}

bool removeIfPresent(const QString& path) {
    // A dangling symbolic link does not exist to QFileInfo::exists but is still an entry in the
    // folder, so it goes on to QFile::remove rather than counting as absent.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
    return QFile::remove(path);
}

}  // namespace tarvel
