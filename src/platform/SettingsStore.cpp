#include "SettingsStore.h"

#include <QSettings>

namespace tarvel {

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Tarvel"), QStringLiteral("Tarvel"))) {}

SettingsStore::SettingsStore(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

// Groups match without regard to case as keys do: a hand-edited "[config]" is ours.
QString SettingsStore::storedGroup(const QString& group) const {
    const QStringList groups = settings_->childGroups();
    for (const QString& g : groups) {
        if (g.compare(group, Qt::CaseInsensitive) == 0) return g;
    }
    return group;
}

QString SettingsStore::storedKey(const QString& group, const QString& key) const {
    settings_->beginGroup(group);
    const QStringList keys = settings_->childKeys();
    settings_->endGroup();
    for (const QString& k : keys) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) return k;
    }
    return {};
}

QString SettingsStore::value(const QString& group, const QString& key,
                             const QString& fallback) const {
    settings_->sync();  // another process (the simulator) may have written it
    const QString g = storedGroup(group);
    const QString stored = storedKey(g, key);
    if (stored.isEmpty()) return fallback;
    return settings_->value(g + QLatin1Char('/') + stored, fallback).toString();
}

bool SettingsStore::contains(const QString& group, const QString& key) const {
    settings_->sync();
    return !storedKey(storedGroup(group), key).isEmpty();
}

bool SettingsStore::setValue(const QString& group, const QString& key, const QString& value) {
    const QString g = storedGroup(group);
    const QString stored = storedKey(g, key);
    if (!stored.isEmpty() && stored != key) settings_->remove(g + QLatin1Char('/') + stored);
    settings_->setValue(g + QLatin1Char('/') + key, value);
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

QString SettingsStore::fileName() const { return settings_->fileName(); }

}  // namespace tarvel
