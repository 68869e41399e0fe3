/*
 * Turns folder and file names into the bytes the local file system holds and back, lists folders,
 * and opens regular files only. On Unix a name may be stored in UTF-8 or in Latin-1:
 * localPathBytes finds which spelling exists, part by part, and localNameText reads either one
 * back. Elsewhere the functions defer to QFileInfo and QDir.
 */
#include "LocalFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tarvel {

namespace {

QString notRegular(const QString& path) {
    return QStringLiteral("%1 is not a regular file.").arg(QFileInfo(path).fileName());
}

#ifdef Q_OS_UNIX
bool exists(const QByteArray& path) {
    struct stat st;
    // Uses lstat, so a link counts as present even when its target is missing.
    return ::lstat(path.constData(), &st) == 0;
}

// Text whose Latin-1 bytes differ from its UTF-8 ones.
bool hasLatin1Spelling(const QString& text) {
    // All-ASCII text, and text beyond 0xFF, has only one spelling, so trying Latin-1 for it could
    // find nothing new.
    bool beyondAscii = false;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) return false;
        beyondAscii = beyondAscii || c.unicode() >= 0x80;
    }
    return beyondAscii;
}
#endif

}  // namespace

QString localNameText(const QByteArray& bytes) {
    // A byte-order mark is part of a name like any other character.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are read as Latin-1: the lone byte 0xE9, for example, gives
    // é.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QByteArray localPathBytes(const QString& path) {
    const QByteArray utf8 = QFile::encodeName(path);
#ifdef Q_OS_UNIX
    // The usual encoding is kept when it exists or when the path is empty; otherwise the path is
    // rebuilt one part at a time.
    if (utf8.isEmpty() || exists(utf8)) return utf8;
    QByteArray bytes;
    const QStringList parts = path.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) bytes += '/';
        QByteArray spelled = bytes + QFile::encodeName(parts[i]);
        // Each part is tried as encoded first, then in Latin-1, on top of the spelling found for
        // the parts before it. A part found in neither form keeps its encoded form, so the
        // caller's later access fails.
        if (!exists(spelled) && hasLatin1Spelling(parts[i])) {
            const QByteArray latin1 = bytes + parts[i].toLatin1();
            if (exists(latin1)) spelled = latin1;
        }
        bytes = spelled;
    }
    return bytes;
#else
    return utf8;
#endif
}

QList<LocalEntry> localEntries(const QString& folder) {
    QList<LocalEntry> entries;
#ifdef Q_OS_UNIX
    // An empty folder means the current one, and the trailing '/' lets each entry name be appended
    // directly.
    const QByteArray base = localPathBytes(folder.isEmpty() ? QStringLiteral(".") : folder) + '/';
    DIR* dir = ::opendir(base.constData());
    if (!dir) return entries;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..") continue;
        struct stat st;
        const bool known = ::stat((base + name).constData(), &st) == 0;  // links followed
        entries.push_back(
            {localNameText(name), known && S_ISDIR(st.st_mode), known && S_ISREG(st.st_mode)});
    }
    ::closedir(dir);
#else
    const QFileInfoList infos = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) entries.push_back({info.fileName(), info.isDir(), info.isFile()});
#endif
    return entries;
}

bool localPathExists(const QString& path) {
#ifdef Q_OS_UNIX
    return exists(localPathBytes(path));
#else
    return QFileInfo::exists(path);
#endif
}

bool isLocalDirectory(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(localPathBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
#else
    return QFileInfo(path).isDir();
#endif
}

// Opens path read-only into file, but only when it is a regular file. Missing comes back with no
// reason; NotRegular and Failed set *reason when reason is given.
OpenedFile openRegularFile(QFile& file, const QString& path, QString* reason) {
    const auto failed = [&](OpenedFile result, const QString& why) {
        if (reason) *reason = why;
        return result;
    };
#ifdef Q_OS_UNIX
    const QByteArray bytes = localPathBytes(path);
    // Anything but a regular file is refused before it is opened: opening a FIFO waits for a
    // writer, and a device may act on being opened.
    struct stat st;
    if (::stat(bytes.constData(), &st) != 0) {
        const int error = errno;
        // A missing file and a path part that is no folder both count as missing.
        if (error == ENOENT || error == ENOTDIR) return OpenedFile::Missing;
        return failed(OpenedFile::Failed, qt_error_string(error));
    }
    if (!S_ISREG(st.st_mode)) return failed(OpenedFile::NotRegular, notRegular(path));
    // Without waiting all the same, should another file have taken the name meanwhile.
    const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return OpenedFile::Missing;
        return failed(OpenedFile::Failed, qt_error_string(error));
    }
    // The type is checked again on the opened descriptor, since the name may now refer to another
    // file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(OpenedFile::NotRegular, notRegular(path));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success, file owns the descriptor and closes it; on failure, the descriptor is closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(OpenedFile::Failed, file.errorString());
    }
    return OpenedFile::Open;
#else
    // Without Unix, QFileInfo decides the checks, and the file is opened by name.
    const QFileInfo info(path);
    if (!info.exists()) return OpenedFile::Missing;
    if (!info.isFile()) return failed(OpenedFile::NotRegular, notRegular(path));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) return failed(OpenedFile::Failed, file.errorString());
    return OpenedFile::Open;
#endif
}

}  // namespace tarvel
