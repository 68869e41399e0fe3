#pragma once
// Fixture files of the race tests and the progress a command shows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <ostream>

#include "FileSizeLimit.h"
#include "Progress.h"
#include "Scenario.h"

namespace tarvel::test {

inline QString raceData(const QString& name) {
    return QStringLiteral(TARVEL_RACE_DATA "/") + name;
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArrayLiteral("<missing>");
    return f.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A scenario of tests/data/race, or of the simulator's shipped ones.
inline sim::Scenario raceScenario(const QString& path) {
    QString error;
    auto s = sim::loadScenario(path, &error);
    if (!s) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    return *s;
}

// The files of a folder, hidden ones included: nothing half-written may stay.
inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class RecordingProgress final : public Progress {
public:
    void show() override { shown = true; }
    void setDataText(const QString&) override {}
    void setCountText(const QString& text) override { counts << text; }
    void repaint() override {}
    void hide() override { shown = false; }

    bool shown = false;
    QStringList counts;
};

}  // namespace tarvel::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
QT_END_NAMESPACE
