// Sends a 999-bird inventory to a BRIVO through tarvel-clocksim on a pseudo-terminal,
// paced at 9600 baud, and compares the total time with the least the line and the
// exchange allow: the wire time of every byte exchanged (10 bits a byte) plus the
// 0.1 s the exchange waits for a second byte after each one-byte reply.
//   bench_send [--runs N]   (default 3; prints each run and the median ratio)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "CountingPort.h"
#include "AdminDatabase.h"
#include "ClockLink.h"
#include "ClockSimProcess.h"
#include "Progress.h"
#include "SendInventory.h"

using namespace tarvel;
using Session = tarvel::test::SimulatedClockLink;

namespace {

// The number of birds seeded, and the number the send must report as sent.
constexpr int kBirds = 999;

// Database errors are the only thing this view reports, and they go to stderr.
struct QuietView final : SendBirdsView {
    void reportError(const DbError& e) override {
        std::fprintf(stderr, "database: %s\n", qPrintable(e.description));
    }
};

struct Run {
    // ok starts false, so every early return reports a failed run.
    bool ok = false;
    double seconds = 0, least = 0;
    qint64 bytes = 0;
    int oneByteReplies = 0;
};

Run sendOnce(const QString& scenario, const QString& folder) {
    Run run;
    // A new simulator session each run, so the module starts each time from the scenario's state.
    Session s({QStringLiteral("--scenario"), scenario, QStringLiteral("--paced")});
    if (!s.sim.started()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(s.sim.errorText()));
        return run;
    }
    bench::CountingPort port(s.port);
    ClockLink link(port, s.prompts, s.clock);
    AdminDatabase db(folder);
    for (Slot slot : {ClubsSlot, FlyersSlot, BirdsSlot})
        if (db.OpenAdminDatabase(slot, QStringLiteral("bench"))) return run;
    NullProgress progress;
    QuietView view;

    // The timer covers only sendInventory, not the session start or the database opening.
    QElapsedTimer timer;
    timer.start();
    // The headers and loft name match the scenario's S1 and S3 blocks, so the module asks no
    // question.
    const SendBirdsResult r = sendInventory(link, db, s.prompts, progress,
                                            InventoryHeaders{"BENCH COMBINE", "AU", "00", "0000"},
                                            QStringLiteral("BENCH LOFT"), std::nullopt, view);
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    // Closes the count of the final reply before the totals are read.
    port.endReply();
    // A run counts only if it was sent, all 999 birds went across, and no prompt was raised.
    run.ok = r.outcome == SendBirdsResult::Outcome::Sent && r.birdsSent == kBirds &&
             s.prompts.prompts().empty();
    if (!run.ok)
        std::fprintf(stderr, "send did not complete: %s\n", qPrintable(s.prompts.texts().join(" | ")));
    run.bytes = port.wireBytes();
    run.oneByteReplies = port.oneByteReplies();
    run.least = port.leastSeconds();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 3;
    const QStringList args = app.arguments();
    // --runs N sets the count. A non-numeric N gives toInt 0, which the max raises to 1.
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());
    // --quick overrides any --runs value.
    if (args.contains(QStringLiteral("--quick"))) runs = 1;

    QTemporaryDir dir;
    if (createAdminDatabase(DatabasePathFor(dir.path()))) return 1;
    {
        AdminDatabase db(dir.path());
        for (Slot slot : {ClubsSlot, FlyersSlot, BirdsSlot})
            if (db.OpenAdminDatabase(slot, QStringLiteral("setup"))) return 1;
        // The club and the flyer "BENCH LOFT" (ClubID 1) that every bird row points at. The same
        // loft name is passed to sendInventory.
        db.insertRow(ClubsSlot, QStringLiteral("clubs"), {{QStringLiteral("ClubName"), QStringLiteral("BENCH CLUB")}});
        db.insertRow(FlyersSlot, QStringLiteral("flyerlist"),
                     {{QStringLiteral("ClubID"), 1}, {QStringLiteral("Name"), QStringLiteral("BENCH LOFT")}});
        const DbError e = db.inTransaction(BirdsSlot, [&]() -> DbError {
            for (int i = 1; i <= kBirds; ++i)
                if (DbError e = db.insertRow(
                        BirdsSlot, QStringLiteral("birds"),
                        {{QStringLiteral("BirdFlyerID"), 1}, {QStringLiteral("NatOrg"), QStringLiteral("AU")},
                         {QStringLiteral("HatchYr"), QStringLiteral("24")},
                         {QStringLiteral("clubletters"), QStringLiteral("BNCH")},
                         {QStringLiteral("bnumber"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                         {QStringLiteral("sex"), QStringLiteral("C")},
                         {QStringLiteral("elecnumber"), QStringLiteral("%1").arg(i, 10, 16, QLatin1Char('0')).toUpper()},
                         {QStringLiteral("color"), QStringLiteral("B")}, {QStringLiteral("type"), QStringLiteral("1")}}))
                    return e;
            return {};
        });
        if (e) return 1;
    }
    // A BRIVO whose module already holds this flyer's headers: no question is asked.
    const QString scenario = dir.filePath(QStringLiteral("brivo-bench.sim"));
    {
        QFile f(scenario);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write("module-version 4.02\nmodel 2.16\nstate 0\n"
                "X \"S1          BENCH COMBINE       AU\"\n"
                "X \"S2   0001   BENCH CLUB           0000\"\n"
                "X \"S3   0001001BENCH LOFT          00000000000000\"\n");
    }

    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        const Run r = sendOnce(scenario, dir.path());
        if (!r.ok) return 1;
        // For example, 52.5 s against a least time of 50 s gives a ratio of 1.05, the target
        // limit.
        ratios.push_back(r.seconds / r.least);
        std::printf("run %d: %d birds, %lld bytes, %d one-byte replies, total %.2f s, least %.2f s, "
                    "ratio %.4f\n",
                    i + 1, kBirds, static_cast<long long>(r.bytes), r.oneByteReplies, r.seconds, r.least,
                    ratios.back());
        // Flushing shows each run's line as soon as the run ends.
        std::fflush(stdout);
    }
    // Sorting and taking the element at size/2 gives the median; with three runs it is the middle
    // one.
    std::sort(ratios.begin(), ratios.end());
    std::printf("send %d birds paced at 9600 baud: median ratio %.4f over %d runs (target <= 1.05)\n",
                kBirds, ratios[ratios.size() / 2], runs);
    return 0;
}
