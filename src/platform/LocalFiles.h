#pragma once
// Files of outside origin (a club's old DOS disk, a race folder) as the system keeps them.
// Qt reads every file name as UTF-8 and turns the bytes of any other name into U+FFFD, which
// then names no file: "RACE\xC9.001", a Latin-1 name, could be neither listed nor opened.
// Here a name whose bytes are not UTF-8 reads as Latin-1, the clock's character set, and a
// path turns back into the bytes of the file it names. Such files are read only when they
// are regular files, and opening one never waits (a FIFO would wait for a writer).
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace tarvel {

// A name's bytes as text: UTF-8 when they are UTF-8, Latin-1 otherwise.
QString localNameText(const QByteArray& bytes);

// The bytes of the file that path names: each part as UTF-8, or as Latin-1 when only that
// spelling exists. A part that exists neither way stays UTF-8.
QByteArray localPathBytes(const QString& path);

struct LocalEntry {
    QString name;  // localNameText of the entry's bytes
    bool directory = false;
    bool regular = false;  // a regular file, or a link to one
};
// The entries of folder but "." and "..", hidden ones included, in no particular order;
// empty when the folder cannot be read.
QList<LocalEntry> localEntries(const QString& folder);
bool isLocalDirectory(const QString& path);
// Whether anything (a file, a folder, a link) is there under either spelling of the name.
bool localPathExists(const QString& path);

enum class OpenedFile { Open, Missing, NotRegular, Failed };
// Opens path for reading when it is a regular file (links followed); anything else is refused
// before it is opened. reason is the system's reason for Failed, and "NAME is not a regular
// file." (the file's name) for NotRegular.
OpenedFile openRegularFile(QFile& file, const QString& path, QString* reason = nullptr);

}  // namespace tarvel
