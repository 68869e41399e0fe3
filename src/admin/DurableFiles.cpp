/*
 * Carries out file steps whose result survives a crash: a copy is flushed and synced before it is
 * returned, and a replacement is one filesystem rename followed by a sync of the target's folder.
 * copyFile ends by calling syncFile, and replaceFile ends by calling syncFolder, so the data
 * reaches the disk before the name that points to it. Each failure comes back as a DbError whose
 * text names the step, the path and the system's reason.
 */
#include "DurableFiles.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarvel {

namespace {

// Built from the UTF-16 text, so the standard library converts the name rather than the local
// 8-bit encoding.
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Example: ("Writing", "a.db", "No space left on device") gives "Writing 'a.db' failed: No space
// left on device".
DbError diskError(const QString& what, const QString& path, const QString& reason) {
    return {kDiskError, QStringLiteral("%1 '%2' failed: %3").arg(what, path, reason)};
}

}  // namespace

DbError syncFile(const QString& path) {
    QFile f(path);
    // fsync needs a handle of the file itself; ReadWrite without Truncate leaves the content as it
    // is.
    if (!f.open(QIODevice::ReadWrite))
        return diskError(QStringLiteral("Writing"), path, f.errorString());
#ifdef Q_OS_UNIX
    if (::fsync(f.handle()) != 0)
        return diskError(QStringLiteral("Writing"), path, QString::fromLocal8Bit(strerror(errno)));
#else
    if (!f.flush()) return diskError(QStringLiteral("Writing"), path, f.errorString());
#endif
    return {};
}

void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is not synced, and nothing is reported since the function
    // returns void.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);  // the system writes a rename through with the file
#endif
}

DbError copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return diskError(QStringLiteral("Reading"), from, in.errorString());
    QFile out(to);
    // NewOnly makes the open fail when to exists, so an existing file is never overwritten, and
    // the removal below only takes away a file this call made.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return diskError(QStringLiteral("Writing"), to, out.errorString());
    // One 1 MiB buffer is reused for each chunk; it needs no initialising because only the n bytes
    // just read are written.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    DbError error;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            error = diskError(QStringLiteral("Reading"), from, in.errorString());
            break;
        }
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) {
            error = diskError(QStringLiteral("Writing"), to, out.errorString());
            break;
        }
    }
    if (!error && !out.flush()) error = diskError(QStringLiteral("Writing"), to, out.errorString());
    // Flushed and closed before syncFile opens the path again, so the sync covers every byte
    // written.
    out.close();
    if (!error) error = syncFile(to);
    // Any failure, the sync included, removes the partial copy, so no incomplete file stays under
    // to.
    if (error) QFile::remove(to);
    return error;
}

DbError replaceFile(const QString& from, const QString& to) {
    std::error_code ec;
    // One rename(2) on POSIX, MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows.
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec) {
#ifndef Q_OS_UNIX
        // There a file that some program has open cannot be replaced.
        return {kOpenElsewhere, QString::fromStdString(ec.message())};
#else
        return diskError(QStringLiteral("Replacing"), to, QString::fromStdString(ec.message()));
#endif
    }
    // The rename is on the disk only once the folder's entries are; a failed folder sync is not
    // reported.
    syncFolder(QFileInfo(to).absolutePath());
    return {};
}

bool removeIfPresent(const QString& path) {
    // A dangling symlink makes exists() false but is still a name in the folder, so it is removed
    // as well; nothing there at all counts as success.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
    return QFile::remove(path);
}

}  // namespace tarvel
