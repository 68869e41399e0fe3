/*
 * Test helpers that run the WinSpeed command against the in-process clock simulator, each rig with
 * its own temporary directory, database and race folder. WinSpeedRig connects a simulated port, a
 * clock link and recording prompts, then passes them to runWinSpeed through a RaceCommandContext
 * whose today is fixed. RecordingPrompts logs every message box, input default and save dialog
 * before handing each to a ScriptedPrompts, so tests queue answers first and then check both the
 * answers and what was offered. The simulator's log lines are collected for counting, and each can
 * also be passed to a test's hook.
 */
#pragma once
// The WinSpeed command on the in-process clock simulator, with a real database
// file and race folder of its own and a fixed "today".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "AdminDatabase.h"
#include "ClockLink.h"
#include "ClockModel.h"
#include "ColourTable.h"
#include "Progress.h"
#include "RaceDatabaseFixture.h"
#include "RaceReadout.h"
#include "RaceTestSupport.h"
#include "ScriptedPrompts.h"
#include "SimulatedPort.h"
#include "WinSpeedFile.h"

namespace tarvel::test {

// Expected files and scenarios live under the folder given at build time by TARVEL_WINSPEED_DATA.
inline QString dataPath(const QString& name) {
    return QStringLiteral(TARVEL_WINSPEED_DATA "/") + name;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as a marker naming its path, so a comparison fails
    // showing the path instead of an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing: ") + path.toUtf8() + ">";
}

inline sim::Scenario scenario(const QString& name) {
    QString error;
    const auto s = sim::loadScenario(dataPath(name + QStringLiteral(".sim")), &error);
    // A scenario that fails to load records a test failure and yields a default Scenario, so the
    // test still runs on.
    if (!s) ADD_FAILURE() << error.toStdString();
    return s.value_or(sim::Scenario{});
}

// ScriptedPrompts, and what the input boxes and save dialogs were offered.
class RecordingPrompts final : public Prompts {
  public:
    PromptAnswer ask(const Prompt& p) override {
        // Recorded before delegating, so asked keeps the order in which the command raised its
        // prompts.
        asked.push_back(p);
        return script.ask(p);
    }
    std::optional<QString> input(const QString& text, const QString& title,
                                 const QString& defaultText) override {
        inputDefaults << defaultText;
        return script.input(text, title, defaultText);
    }
    std::optional<QString> saveFile(const QString& title, const QString& initialPath,
                                    const QString& filter, IfFileExists existing) override {
        saveOffers << initialPath;
        saveFilters << filter;
        return script.saveFile(title, initialPath, filter, existing);
    }
    ScriptedPrompts script;
    std::vector<Prompt> asked;  // message boxes and questions, not input boxes or dialogs
    QStringList inputDefaults, saveOffers, saveFilters;
};

struct WinSpeedRig {
    // The log sink stores each simulator line, then hands it to onLog if a test has set one. The
    // database is filled into the temporary directory with the requested content.
    explicit WinSpeedRig(sim::Scenario s, RaceDatabase::Content content = RaceDatabase::Everything)
        : model(std::move(s)) {
        model.setLogSink([this](const QString& line) {
            log << line;
            if (onLog) onLog(line);
        });
        RaceDatabase::fill(dir.path(), content);
    }
    // Counts received log lines that contain "RX " followed by what, as a substring match, not
    // equality.
    int received(const QString& what) const { return log.filter(QStringLiteral("RX ") + what).size(); }

    // Ends with a separator, so file names can be appended directly.
    QString raceFolder() const { return dir.filePath(QStringLiteral("TRV")) + QDir::separator(); }
    QString weekFile() const { return raceFolder() + QStringLiteral("W0000024.D00"); }

    RaceCommandContext context() {
        RaceCommandContext c{link, prompts, progress, colours, dir.path(), raceFolder()};
        // The command's today reads the member, so a test can change it before run().
        c.today = [this] { return today; };
        c.beep = [this] { ++beeps; };
        return c;
    }
    // The user keeps the offered liberation date and file name.
    void acceptDefaults(const QString& date = QStringLiteral("06/14")) {
        prompts.script.queueInput(date);
        // The week file is queued as the dialog's answer, the same path the command is expected to
        // offer.
        prompts.script.queueSaveFile(weekFile());
    }
    // Each call builds a fresh context over the same link, port and prompts.
    std::optional<QString> run() { return runWinSpeed(context()); }
    // The texts of the message boxes and questions, in order.
    QStringList messages() const {
        QStringList out;
        for (const Prompt& p : prompts.asked) out << p.text;
        return out;
    }

    QTemporaryDir dir;
    // The fixed today the command sees.
    QDate today{2025, 6, 20};
    ManualClock clock;
    sim::ClockModel model;
    // Members are built in declaration order, so the port is built after the model and clock it
    // refers to, and the link after the port, prompts and clock.
    sim::SimulatedPort port{model, clock};
    RecordingPrompts prompts;
    ClockLink link{port, prompts, clock};
    NullProgress progress;
    PigeonColourTable colours;
    QStringList log;
    std::function<void(const QString&)> onLog;
    // Counts calls to the context's beep.
    int beeps = 0;
};

}  // namespace tarvel::test
