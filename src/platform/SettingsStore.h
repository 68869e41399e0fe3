#pragma once
// Per-user key-value settings by group, kept in an INI file that people and
// other tools read and edit. Group and key names match without regard to
// letter case, since the program reads "Comports" and writes "ComPorts".
//
// The file is read as it stands on every call, since another process (the
// simulator) may have written it. A write replaces the whole file at once
// (a new file beside it, renamed over it), so a failed write leaves the old
// file as it was, and lines the store does not understand are kept as they are.
//
// Values: the text after "=", outer blanks removed, taken as written (commas,
// apostrophes, quotes inside). A value wholly in double quotes keeps its outer
// blanks; there and elsewhere \" and \\ stand for " and \ (\t, \n and \r for
// those controls). A line that is not UTF-8 is read as Latin-1, as older
// Windows tools write it; the store writes UTF-8. Values it writes are quoted
// and escaped as Qt's own INI reader expects.
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace tarvel {

class SettingsStore {
  public:
    using Entries = QList<std::pair<QString, QString>>;

    // The per-user INI file of application "Tarvel".
    SettingsStore();
    // An explicit INI file (tests, tools).
    explicit SettingsStore(const QString& iniPath);

    QString value(const QString& group, const QString& key, const QString& fallback = {}) const;
    bool contains(const QString& group, const QString& key) const;
    // The group's keys in file order, each once, as first spelt.
    QStringList keys(const QString& group) const;
    // False when the store cannot be written; errorString() says why.
    bool setValue(const QString& group, const QString& key, const QString& value);
    // All entries are written, in the spellings given, or none is.
    bool setValues(const QString& group, const Entries& entries);
    // The system's own words for the last failed write, with the file's name.
    QString errorString() const { return error_; }
    QString fileName() const { return path_; }

  private:
    QString path_;
    QString error_;
};

}  // namespace tarvel
