#pragma once
// Every whole file the program writes (race files, the WinSpeed file, the report text and
// its PDF, database backups, the settings) is written one way: into a work file beside
// the target, every byte written and checked, synced to the disk, then renamed over the
// target in one step. So the old file or the complete new one is there at every moment;
// a failure leaves the old file as it was and names the system's reason ("No space left
// on device"). A symbolic link, or anything else that is not a plain file, at the target
// is refused: a name given by the clock or planted in a shared folder must never lead
// the write to some other file.
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <memory>
#include <optional>

class QFile;

namespace tarvel {

struct FileError {
    QString path;    // the file the failed step was about
    QString reason;  // in the system's words where it gives any
    explicit operator bool() const { return !reason.isEmpty(); }
};

class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString& target);
    ~WholeFileWriter();  // a work file that was not committed goes
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // permissions of the new file: by default those of the file it replaces, or the
    // system's default for a new file.
    FileError open(std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    // All of bytes, or the reason why not: a disk that fills up cuts a write short
    // first and names its cause only at the next try, which is made.
    FileError write(QByteArrayView bytes);
    // Synced and renamed into place; the folder's entry synced too.
    FileError commit();

private:
    FileError fail(const QString& reason);
    void discard();

    QString target_;
    QString work_;
    int fd_ = -1;                  // POSIX systems
    std::unique_ptr<QFile> file_;  // elsewhere
};

// The whole file at once.
FileError writeWholeFile(const QString& target, QByteArrayView bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);
// A byte-for-byte copy of from, streamed: the file may be larger than memory allows.
FileError copyWholeFile(const QString& from, const QString& target,
                        std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The steps the writer is made of, for files that another writer (the database engine)
// has filled: the data to the disk; the folder's entries (names made, renamed, removed)
// to the disk; from renamed over to in one step, replacing to when it exists, and the
// folder synced.
FileError syncFileToDisk(const QString& path);
void syncFolderToDisk(const QString& folder);
FileError renameOver(const QString& from, const QString& to);

// The file that path names when links are followed to their end: a file kept elsewhere
// under a link (a database, the settings) is replaced there, and the link stays. A missing
// file resolves as far as its links and folder exist.
QString realFilePath(const QString& path);

// A file-size limit (ulimit -f) would otherwise end the program by a signal in the
// middle of a write, leaving the work file behind; ignored, the write fails with
// "File too large" and is reported like a full disk. Both programs call this first.
void ignoreFileSizeSignal();

}  // namespace tarvel
