/*
 * Serves the clock model on a pseudo-terminal. open creates the pair, makes the slave raw, keeps
 * the slave open and sets the master non-blocking. run then loops: it writes whatever the Wire
 * reports as due, polls the master and the stop descriptor until the next due time or the linger
 * deadline, and passes the bytes it reads to the Wire with a timestamp in nanoseconds since run
 * started. run ends on the stop descriptor, on a read after the model's disconnect, when the
 * linger runs out, or on an I/O error.
 */
#include "PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace tarvel::sim {

namespace {

QString sysError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

// Monotonic time, so the Wire's schedule is not shifted by changes to the wall clock.
qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PtyServer::~PtyServer() { closeAll(); }

// Setting both descriptors to -1 makes a later call, such as the destructor's after run returned,
// close nothing.
void PtyServer::closeAll() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
}

bool PtyServer::open(QString* error) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return *error = sysError("posix_openpt"), false;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        *error = sysError("grantpt/unlockpt");
        closeAll();
        return false;
    }
    const char* name = ::ptsname(master_);
    if (!name) {
        *error = sysError("ptsname");
        closeAll();
        return false;
    }
    path_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    termios tio{};
    if (slave_ < 0 || ::tcgetattr(slave_, &tio) != 0) {
        *error = sysError("opening the slave device");
        closeAll();
        return false;
    }
    // Raw before anyone sees the device: no echo, no line editing, all 256 bytes.
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0) {
        *error = sysError("tcsetattr");
        closeAll();
        return false;
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

PtyServer::End PtyServer::run(int stopFd) {
    const qint64 start = steadyNs();
    auto now = [&] { return steadyNs() - start; };
    QByteArray toWrite;
    qint64 lingerUntil = -1;
    char buf[4096];

    for (;;) {
        toWrite += wire_.takeDue(now());
        while (!toWrite.isEmpty()) {
            const ssize_t n = ::write(master_, toWrite.constData(), size_t(toWrite.size()));
            if (n > 0) {
                toWrite.remove(0, n);
                continue;
            }
            // On EAGAIN the unwritten rest stays in toWrite, and the next poll also waits for
            // POLLOUT.
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
            closeAll();
            return End::Failed;
        }
        if (model_.disconnected() && toWrite.isEmpty() && wire_.idle()) {
            // The linger starts only after the final reply is fully written and the Wire has
            // nothing pending. 500 ms is 500,000,000 ns.
            if (lingerUntil < 0) lingerUntil = now() + qint64(kLingerMs) * 1'000'000;
            if (now() >= lingerUntil) break;
        }

        qint64 waitNs = -1;
        if (const auto due = wire_.nextDueNs()) waitNs = std::max<qint64>(0, *due - now());
        if (lingerUntil >= 0) {
            const qint64 l = std::max<qint64>(0, lingerUntil - now());
            waitNs = waitNs < 0 ? l : std::min(waitNs, l);
        }
        // Rounds up to whole milliseconds, so 1 ns remaining waits 1 ms rather than 0, which would
        // spin until the due time. -1 blocks until input arrives.
        const int timeout = waitNs < 0 ? -1 : int((waitNs + 999'999) / 1'000'000);

        pollfd fds[2] = {{master_, short(POLLIN | (toWrite.isEmpty() ? 0 : POLLOUT)), 0},
                         {stopFd, POLLIN, 0}};
        const int r = ::poll(fds, 2, timeout);
        if (r < 0) {
            if (errno == EINTR) continue;
            closeAll();
            return End::Failed;
        }
        if (fds[1].revents) {
            closeAll();
            return End::Stopped;
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                // The next request after the disconnect finds no device.
                if (model_.disconnected()) break;
                // The read time is passed with the bytes, which lets the Wire decide when the
                // model's reply becomes due.
                wire_.send(QByteArray(buf, qsizetype(n)), now());
            } else if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                closeAll();
                return End::Failed;
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Only when no slave handle is left; take one again so the device stays.
            if (slave_ >= 0) ::close(slave_);
            slave_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
            if (slave_ < 0) {
                closeAll();
                return End::Failed;
            }
        }
    }
    closeAll();
    return End::Disconnected;
}

}  // namespace tarvel::sim
