/*
 * Replaces a file's whole content at once. The bytes go into a hidden work file beside the target,
 * which is synced to disk and then renamed over the target, so a reader sees either the old file
 * or the new one. WholeFileWriter runs open(), write() and commit() in that order, and its
 * destructor removes any work file left uncommitted. writeWholeFile and copyWholeFile wrap that
 * sequence. The remaining functions sync a file or folder to disk, rename over a target, and find
 * the file a path names through links.
 */
#include "WholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvel {

namespace {

// A work file this old was left by a write that never finished (a crash, a kill).
constexpr qint64 kStaleWorkSeconds = 3600;
// Work file names look like ".settings.ini.tarvel-" followed by six random letters or digits,
// which removeStaleWorkFiles matches by pattern.
const QLatin1String kWorkMark(".tarvel-");
constexpr int kWorkRandomLength = 6;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

const QString kSymbolicLink =
    QStringLiteral("it is a symbolic link, and no file is written through a link");

// Hidden, so that lists of a folder's files do not show it while it is being written.
QString workFileName(const QString& target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The target's name is cut to 80 characters, so the hidden name stays within common name
    // limits.
    QString name = QLatin1Char('.') + QFileInfo(target).fileName().left(80) + kWorkMark;
    for (int i = 0; i < kWorkRandomLength; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return name;
}

void removeStaleWorkFiles(const QString& folder) {
    // The pattern matches the work files of any target in the folder, not just this one.
    const QString pattern =
        QStringLiteral(".*") + kWorkMark + QString(kWorkRandomLength, QLatin1Char('?'));
    const QDateTime now = QDateTime::currentDateTime();
    for (const QFileInfo& f :
         QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        // Only files older than an hour are removed, so a younger work file of another write still
        // in progress is left alone.
        if (f.lastModified().secsTo(now) > kStaleWorkSeconds) QFile::remove(f.absoluteFilePath());
    }
}

// What stands at the target may be replaced only when it is a plain file.
QString targetRefusal(const QString& target) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // lstat looks at the link itself rather than what it names; a missing target (ENOENT) is no
    // refusal, since the rename will create it.
    if (::lstat(QFile::encodeName(target).constData(), &st) != 0)
        return errno == ENOENT ? QString() : systemReason(errno);
    if (S_ISLNK(st.st_mode)) return kSymbolicLink;
    if (S_ISDIR(st.st_mode)) return systemReason(EISDIR);
    if (!S_ISREG(st.st_mode)) return QStringLiteral("it is not a plain file");
#else
    const QFileInfo info(target);
    if (info.isSymLink()) return kSymbolicLink;
    if (info.isDir()) return QStringLiteral("it is a folder");
    if (info.exists() && !info.isFile()) return QStringLiteral("it is not a plain file");
#endif
    return {};
}

}  // namespace

WholeFileWriter::WholeFileWriter(const QString& target) : target_(target) {}

WholeFileWriter::~WholeFileWriter() { discard(); }

// The work file is removed, and the error names the target, not the work file.
FileError WholeFileWriter::fail(const QString& reason) {
    discard();
    return {target_, reason};
}

// This can be called repeatedly, and the destructor calls it, so a writer dropped before commit()
// leaves no work file behind.
void WholeFileWriter::discard() {
#ifdef Q_OS_UNIX
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
#endif
    file_.reset();
    if (!work_.isEmpty()) QFile::remove(work_);
    work_.clear();
}

FileError WholeFileWriter::open(std::optional<QFileDevice::Permissions> permissions) {
    discard();
    if (const QString refusal = targetRefusal(target_); !refusal.isEmpty()) return {target_, refusal};
    const QString folder = QFileInfo(target_).absolutePath();
    removeStaleWorkFiles(folder);
#ifdef Q_OS_UNIX
    // O_EXCL makes creation fail if the name exists. On EEXIST a new random name is tried, up to
    // 101 attempts in all; any other error ends at once.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        work_ = QDir(folder).filePath(workFileName(target_));
        fd_ = ::open(QFile::encodeName(work_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     0666);
        if (fd_ < 0) {
            const int error = errno;
            work_.clear();
            if (error != EEXIST || attempt == 100) return fail(systemReason(error));
        }
    }
    struct stat old {};
    // Permissions given by the caller win; otherwise the target's existing mode is copied. A
    // target that does not exist yet keeps 0666 less the umask.
    if (permissions) {
        if (!QFile::setPermissions(work_, *permissions))
            return fail(QStringLiteral("its permissions cannot be set"));
    } else if (::stat(QFile::encodeName(target_).constData(), &old) == 0) {
        // A file shared by a group stays writable for the group.
        if (::fchmod(fd_, old.st_mode & 07777) != 0) return fail(systemReason(errno));
    }
#else
    for (int attempt = 0; !file_; ++attempt) {
        work_ = QDir(folder).filePath(workFileName(target_));
        file_ = std::make_unique<QFile>(work_);
        // NewOnly fails when the name exists, as O_EXCL does above; "taken" decides whether
        // another name is worth trying.
        if (!file_->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            const QString reason = file_->errorString();
            const bool taken = file_->exists();
            file_.reset();
            work_.clear();
            if (!taken || attempt == 100) return fail(reason);
        }
    }
    if (permissions) {
        if (!file_->setPermissions(*permissions))
            return fail(QStringLiteral("its permissions cannot be set"));
    } else if (QFileInfo::exists(target_)) {
        file_->setPermissions(QFile::permissions(target_));
    }
#endif
    return {};
}

FileError WholeFileWriter::write(QByteArrayView bytes) {
    const char* at = bytes.data();
    qsizetype left = bytes.size();
#ifdef Q_OS_UNIX
    if (fd_ < 0) return {target_, QStringLiteral("the file is not open for writing")};
    while (left > 0) {
        // The loop covers short writes and calls interrupted by a signal, so all the bytes reach
        // the file or an error is returned.
        const ssize_t n = ::write(fd_, at, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(systemReason(errno));
        }
        if (n == 0) return fail(systemReason(EIO));  // no progress; no regular file does this
        at += n;
        left -= n;
    }
#else
    if (!file_) return {target_, QStringLiteral("the file is not open for writing")};
    while (left > 0) {
        const qint64 n = file_->write(at, left);
        if (n <= 0) return fail(file_->errorString());
        at += n;
        left -= n;
    }
#endif
    return {};
}

FileError WholeFileWriter::commit() {
#ifdef Q_OS_UNIX
    if (fd_ < 0) return {target_, QStringLiteral("the file is not open for writing")};
    // The content must be on disk before the rename, or a crash after it could leave the target
    // empty.
    if (::fsync(fd_) != 0) return fail(systemReason(errno));
    const int closed = ::close(fd_);
    // The descriptor is marked closed before the result is checked, so discard() does not close it
    // a second time.
    fd_ = -1;
    if (closed != 0) return fail(systemReason(errno));
#else
    if (!file_) return {target_, QStringLiteral("the file is not open for writing")};
    if (!file_->flush()) return fail(file_->errorString());
    file_->close();
    file_.reset();
#endif
    // Looked at again: something may have been put in its place meanwhile. The rename
    // itself never follows a link, so what remains is at worst a replaced link.
    if (const QString refusal = targetRefusal(target_); !refusal.isEmpty()) return fail(refusal);
    if (FileError e = renameOver(work_, target_)) return fail(e.reason);
    // The work file now is the target, and clearing its name keeps discard() from trying to remove
    // anything.
    work_.clear();
    return {};
}

FileError writeWholeFile(const QString& target, QByteArrayView bytes,
                         std::optional<QFileDevice::Permissions> permissions) {
    // On any early return the writer's destructor removes the work file.
    WholeFileWriter writer(target);
    if (FileError e = writer.open(permissions)) return e;
    if (FileError e = writer.write(bytes)) return e;
    return writer.commit();
}

FileError copyWholeFile(const QString& from, const QString& target,
                        std::optional<QFileDevice::Permissions> permissions) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return {from, in.errorString()};
    WholeFileWriter writer(target);
    if (FileError e = writer.open(permissions)) return e;
    // The copy goes through a 1 MiB buffer, so a large source is never held whole in memory.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        // A read error names the source, while write errors name the target.
        if (n < 0) return {from, in.errorString()};
        if (n == 0) break;
        if (FileError e = writer.write(QByteArrayView(buffer.constData(), n))) return e;
    }
    // An empty source gives an empty target.
    return writer.commit();
}

FileError syncFileToDisk(const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {path, systemReason(errno)};
    const int synced = ::fsync(fd);
    // errno is saved before close(), which may change it.
    const int error = errno;
    ::close(fd);
    if (synced != 0) return {path, systemReason(error)};
#else
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return {path, f.errorString()};
    if (!f.flush()) return {path, f.errorString()};
#endif
    return {};
}

void syncFolderToDisk(const QString& folder) {
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the folder is best effort: a folder that cannot be opened is skipped without an
    // error.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);  // the system writes a rename through with the file
#endif
}

FileError renameOver(const QString& from, const QString& to) {
#ifdef Q_OS_UNIX
    // POSIX rename() replaces an existing target in one step.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return {to, systemReason(errno)};
#else
    // MoveFileEx with MOVEFILE_REPLACE_EXISTING.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdWString()),
                            std::filesystem::path(to.toStdWString()), ec);
    if (ec) return {to, QString::fromLocal8Bit(ec.message().c_str())};
#endif
    // The folder is synced so that the renamed entry also survives a crash.
    syncFolderToDisk(QFileInfo(to).absolutePath());
    return {};
}

QString realFilePath(const QString& path) {
    QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    // A canonical path is found only when the file exists. For a link to a file not yet made, the
    // loop below follows the chain and keeps the last name.
    if (!canonical.isEmpty()) return canonical;
    // A chain of links as long as the system follows, and no longer: a loop ends.
    for (int hops = 0; file.isSymbolicLink() && hops < 40; ++hops)
        file = QFileInfo(file.symLinkTarget());
    const QString folder = file.absoluteDir().canonicalPath();
    // Only the folder is made canonical; when it cannot be resolved either, the absolute path is
    // returned as it stands.
    return folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
}

void ignoreFileSizeSignal() {
#ifdef SIGXFSZ
    // With SIGXFSZ ignored, a write past the file size limit fails with an error instead of ending
    // the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace tarvel
