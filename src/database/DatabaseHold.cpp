#include "DatabaseHold.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tarvel {

#ifdef Q_OS_UNIX

DatabaseHold::Result DatabaseHold::acquire(const DatabaseFile& database, Kind kind, int waitMs) {
    release();
    reason_.clear();
    const QByteArray path = QFile::encodeName(database.lockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason_ = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Unavailable;
    }
    // flock, not fcntl: fcntl locks belong to the process, and SQLite keeps its own on the
    // database; flock locks belong to this open file and never meet SQLite's.
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(fd, operation) == 0) {
            fd_ = fd;
            held_ = true;
            return Result::Held;
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            reason_ = QString::fromLocal8Bit(std::strerror(error));
            ::close(fd);
            return Result::Unavailable;
        }
        if (error == EWOULDBLOCK && deadline.hasExpired()) break;
        QThread::msleep(10);
    }
    ::close(fd);
    reason_ = QStringLiteral("another program has the database open");
    return Result::Busy;
}

void DatabaseHold::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the file ends its lock
    fd_ = -1;
    held_ = false;
}

#else

// Elsewhere the system itself refuses to replace a file that a program has open, and the
// replacement reports that as the file being open elsewhere: the hold has nothing to add.
DatabaseHold::Result DatabaseHold::acquire(const DatabaseFile&, Kind, int) {
    reason_.clear();
    held_ = true;
    return Result::Held;
}

void DatabaseHold::release() { held_ = false; }

#endif

}  // namespace tarvel
