/*
 * Shared helpers for the clock simulator tests. shipped loads a named .sim file from the build's
 * scenario folder. SimRig runs the real ClockLink over a SimulatedPort to an in-process
 * ClockModel, all on one ManualClock, and keeps the model's log so tests can count requests.
 */
#pragma once
#include <gtest/gtest.h>

#include "ClockLink.h"
#include "ClockModel.h"
#include "ScriptedPrompts.h"
#include "SimulatedPort.h"

namespace tarvel::sim::test {

inline Scenario shipped(const QString& name) {
    QString error;
    auto s = loadScenario(QStringLiteral(TARVEL_SCENARIO_DIR "/") + name + QStringLiteral(".sim"),
                          &error);
    // A failed load is recorded as a non-fatal failure and an empty Scenario is returned, so the
    // calling test runs on.
    if (!s) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    return *s;
}

// The real clock link over the in-process simulated clock.
struct SimRig {
    explicit SimRig(Scenario s = {}) : model(std::move(s)) {
        model.setLogSink([this](const QString& line) { log << line; });
    }
    int received(const QString& what) const {
        // filter matches substrings, so "module" counts every module request whatever its command.
        return log.filter(QStringLiteral("RX ") + what).size();
    }

    ManualClock clock;
    ClockModel model;
    SimulatedPort port{model, clock};
    ScriptedPrompts prompts;
    ClockLink link{port, prompts, clock};
    QStringList log;
};

}  // namespace tarvel::sim::test
