#pragma once
// Per-user key-value settings by group. Key names match without regard to
// letter case, since the program reads "Comports" and writes "ComPorts".
#include <QString>
#include <memory>

class QSettings;

namespace tarvel {

class SettingsStore {
public:
    // The per-user INI file of application "Tarvel".
    SettingsStore();
    // An explicit INI file (tests, tools).
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();

    QString value(const QString& group, const QString& key, const QString& fallback = {}) const;
    bool contains(const QString& group, const QString& key) const;
    // False when the store cannot be written.
    bool setValue(const QString& group, const QString& key, const QString& value);
    QString fileName() const;

private:
    QString storedGroup(const QString& group) const;
    QString storedKey(const QString& group, const QString& key) const;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace tarvel
