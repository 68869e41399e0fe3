#pragma once
// Files named by raw bytes, as an old DOS disk gives them ("RACE\xC9.001", Latin-1): Qt
// would write every name as UTF-8, so the test makes them with the system's own calls.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvel::test {

// folder's bytes + "/" + name: the path a shell would hand over.
inline QByteArray rawPath(const QString& folder, const QByteArray& name) {
    return QFile::encodeName(folder) + '/' + name;
}

// Writes bytes into the file name of folder; false when that fails.
inline bool writeRawNamed(const QString& folder, const QByteArray& name, const QByteArray& bytes) {
    const int fd = ::open(rawPath(folder, name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && whole;
}

}  // namespace tarvel::test
