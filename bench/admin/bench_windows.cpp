// The administration windows' list fills as a user meets them: loading the flyer
// window over 5,000 flyers, one keystroke in its search field, and listing the
// birds of a flyer with 999 birds. Prints medians of repeated runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <memory>

#include "AdminContext.h"
#include "AdminDatabase.h"
#include "ColourTable.h"
#include "ScriptedPrompts.h"
#include "frmBirdInventory.h"
#include "frmFlyerList.h"

namespace {

using namespace tarvel;

constexpr int kFlyers = 5000;
constexpr int kBirdsOfOne = 999;

struct Fixture {
    QTemporaryDir folder;
    std::unique_ptr<AdminDatabase> db;
    ScriptedPrompts prompts;
    PigeonColourTable colours;
    std::unique_ptr<AdminContext> context;

    Fixture() {
        if (createAdminDatabase(DatabasePathFor(folder.path()))) std::abort();
        db = std::make_unique<AdminDatabase>(folder.path());
        if (db->OpenAdminDatabase(FlyersSlot, "vbdemoworkspace")) std::abort();
        const DbError e = db->inTransaction(FlyersSlot, [&]() -> DbError {
            if (DbError d = db->insertRow(FlyersSlot, "clubs", {{"ClubName", "Bench Club"}})) return d;
            for (int i = 0; i < kFlyers; ++i)
                if (DbError d = db->insertRow(FlyersSlot, "flyerlist",
                                              {{"ClubID", 1},
                                               {"Name", QStringLiteral("Flyer %1").arg(i, 4, 10, QLatin1Char('0'))},
                                               {"Address", "1 Loft Lane"},
                                               {"Phone", "555-0100"}}))
                    return d;
            for (int i = 0; i < kBirdsOfOne; ++i)
                if (DbError d = db->insertRow(FlyersSlot, "birds",
                                              {{"BirdFlyerID", 1},
                                               {"NatOrg", "AU"},
                                               {"HatchYr", QString::number(10 + i % 15)},
                                               {"clubletters", "ABCD"},
                                               {"bnumber", QStringLiteral("%1").arg(i * 997 % 1000000, 6, 10, QLatin1Char('0'))},
                                               {"sex", i % 2 ? "H" : "C"},
                                               {"elecnumber", QString::number(1000000000 + i)},
                                               {"color", QString(QChar(32 + i % 60))},
                                               {"type", "1"}}))
                    return d;
            return {};
        });
        if (e) std::abort();
        db->closeSlot(FlyersSlot);
        context = std::make_unique<AdminContext>(AdminContext{*db, prompts, colours, [] { return QStringLiteral("AU"); }});
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The window made and loaded: its slots opened and its flyer list and club box filled.
void BM_FlyerWindowLoad5000(benchmark::State& state) {
    for (auto _ : state) {
        frmFlyerList w(*fixture().context);
        if (!w.Form_Load() || w.lstFlyerList->count() != kFlyers) state.SkipWithError("load");
        state.PauseTiming();
        w.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FlyerWindowLoad5000)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One keystroke in the search field. range(0) = 1: the first letter, which matches
// every flyer (the worst case); 0: the keystroke that narrows "Flyer 123" to one.
void BM_FlyerSearchKeystroke(benchmark::State& state) {
    frmFlyerList w(*fixture().context);
    if (!w.Form_Load()) state.SkipWithError("load");
    const bool first = state.range(0) == 1;
    const QString before = first ? QString() : QStringLiteral("Flyer 123");
    const QString after = first ? QStringLiteral("f") : QStringLiteral("Flyer 1234");
    const int expected = first ? kFlyers : 1;
    for (auto _ : state) {
        state.PauseTiming();
        w.txtSearch->setText(before);
        state.ResumeTiming();
        w.txtSearch->setText(after);
        if (w.lstFlyerList->count() != expected) state.SkipWithError("search");
    }
}
BENCHMARK(BM_FlyerSearchKeystroke)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Choosing the flyer with 999 birds in the bird window: his birds selected, sorted,
// listed and counted. Another flyer (no birds) is chosen in between, untimed.
void BM_BirdListOf999(benchmark::State& state) {
    frmBirdInventory w(*fixture().context);
    if (!w.Form_Load()) state.SkipWithError("load");
    w.txtBISearch->setText(QStringLiteral("Flyer 000"));  // flyers 0000 to 0009
    for (auto _ : state) {
        state.PauseTiming();
        w.lstBIFlyerList->setCurrentRow(1);  // the selection runs the window's click
        state.ResumeTiming();
        w.lstBIFlyerList->setCurrentRow(0);
        if (w.lstPigeonList->count() != kBirdsOfOne) state.SkipWithError("birds");
    }
}
BENCHMARK(BM_BirdListOf999)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();  // fill before timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
