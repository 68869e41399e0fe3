#pragma once
// A fresh database and the real clock link on the in-process simulated clock:
// whole sends, time-outs included, run in no real time.
#include <QStringList>
#include <memory>
#include <ostream>

#include "ClockLink.h"
#include "ClockModel.h"
#include "Progress.h"
#include "Protocol.h"
#include "Scenario.h"
#include "ScriptedPrompts.h"
#include "SimulatedPort.h"
#include "WindowTestSupport.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << tarvel::sim::escapeBytes(b).toStdString() << '"';
}
QT_END_NAMESPACE

namespace tarvel::test {

// Progress that keeps every label text it was given.
class RecordingProgress final : public Progress {
public:
    void show() override {
        shown = true;
        ++shows;
    }
    void setDataText(const QString& t) override { data << t; }
    void setCountText(const QString& t) override { counts << t; }
    void repaint() override {}
    void hide() override { shown = false; }
    bool shown = false;
    int shows = 0;
    QStringList data, counts;
};

// A scenario file's text: identity lines and "X" blocks.
inline sim::Scenario scenarioOf(const QByteArray& text) {
    QString error;
    std::optional<sim::Scenario> s = sim::parseScenario(text, &error);
    if (!s) ADD_FAILURE() << error.toStdString();
    return s.value_or(sim::Scenario{});
}

struct ClockRig {
    explicit ClockRig(sim::Scenario s) : model(std::move(s)) {
        model.setLogSink([this](const QString& line) { log << line; });
    }
    // The requests the clock received, as the log names them ("module \"S1...\"", "ACK").
    QStringList requests() const {
        QStringList out;
        for (const QString& l : log)
            if (l.startsWith(QLatin1String("RX "))) out << l.mid(3);
        return out;
    }
    QStringList modulePrefixed(const QString& start) const {
        return requests().filter(QStringLiteral("module \"") + start);
    }
    ManualClock clock;
    sim::ClockModel model;
    sim::SimulatedPort port{model, clock};
    ScriptedPrompts prompts;
    ClockLink link{port, prompts, clock};
    QStringList log;
};

class SendFixture : public FreshDatabase {
protected:
    void SetUp() override {
        FreshDatabase::SetUp();
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot, OrteSlot}) openSlot(s);
    }
    void startClock(const QByteArray& scenarioText) {
        rig = std::make_unique<ClockRig>(scenarioOf(scenarioText));
    }
    qint64 addClub(const QString& name) {
        qint64 id = 0;
        EXPECT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubName", name}}, &id));
        return id;
    }
    // n birds AU24LOFT000001.. in one transaction.
    void addManyBirds(qint64 flyer, int n) {
        ASSERT_FALSE(db->inTransaction(BirdsSlot, [&]() -> DbError {
            for (int i = 1; i <= n; ++i)
                if (DbError e = db->insertRow(
                        BirdsSlot, "birds",
                        {{"BirdFlyerID", flyer}, {"NatOrg", "AU"}, {"HatchYr", "24"},
                         {"clubletters", "LOFT"}, {"bnumber", QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                         {"sex", "C"}, {"elecnumber", "0000000000"}, {"color", "B"}, {"type", "1"}}))
                    return e;
            return {};
        }));
    }
    // The inventory blocks the module holds now.
    QList<QByteArray> moduleInventory() const { return rig->model.adminBlocks(); }
    int birdBlocksInModule() const {
        int n = 0;
        for (const QByteArray& b : rig->model.adminBlocks()) n += b.startsWith('Z');
        return n;
    }

    std::unique_ptr<ClockRig> rig;
};

}  // namespace tarvel::test
