#pragma once
// Each test gets its own program folder, settings file and prompts.
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "ScriptedPrompts.h"
#include "SettingsStore.h"

namespace tarvel::test {

struct ShellFolders {
    QTemporaryDir dir;
    QString iniPath = dir.filePath(QStringLiteral("Tarvel.ini"));
    SettingsStore settings{iniPath};
    ScriptedPrompts prompts;

    // Raw lines appended to the INI file, as a user would edit it.
    void writeIni(const QByteArray& text);
    // A key as it stands in the file: exact name, no case folding.
    QString rawValue(const QString& key) const;
    QStringList rawKeys(const QString& group) const;
};

// The master side of a pseudo-terminal; its device stands for a connected line.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    QString device() const { return device_; }

private:
    int master_ = -1;
    QString device_;
};

}  // namespace tarvel::test

// Readable failures: gtest shows a QString as its text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
