// Race night:
//  - the WinSpeed export after the readout: 1000 clockings in 10 races looked
//    up among 100,000 birds and written to the week's file (median of runs);
//  - the readout through tarvel-clocksim on a pseudo-terminal at 9600 baud,
//    over the least time the line and the protocol allow: the wire time of
//    every byte exchanged (10 bits each) and the 0.1 s that every one-byte
//    reply waits for a second byte that does not come.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "CountingPort.h"
#include "AdminDatabase.h"
#include "ClockLink.h"
#include "ClockModel.h"
#include "ClockSimProcess.h"
#include "ColourTable.h"
#include "MonotonicClock.h"
#include "Progress.h"
#include "QtSerialPort.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "SimulatedPort.h"
#include "WinSpeedFile.h"

using namespace tarvel;

namespace {

// The export looks up kRaces × kPerRace = 1000 clockings among kBirds rows; raceNight and
// fillDatabase both draw their bands from bandOf, so every clocking has a bird to find.
constexpr int kBirds = 100000;
constexpr int kRaces = 10;
constexpr int kPerRace = 100;

// Builds a 14-character band: two letters, a two-digit year from 10 + i % 10, four club letters,
// then i zero-padded to six digits; i = 1234 gives AU14ABCD001234. fillDatabase cuts it back apart
// at offsets 0, 2, 4 and 8.
QString bandOf(int i) {
    return QStringLiteral("AU%1ABCD%2").arg(10 + i % 10).arg(i, 6, 10, QLatin1Char('0'));
}

// 10 race headers, each with 100 clockings of birds spread over the inventory.
sim::Scenario raceNight() {
    sim::Scenario s;
    s.identity.moduleVersion = "0338";
    // Each race adds one header block and kPerRace clocking blocks, so 10 × 101 = 1010 blocks are
    // reserved.
    s.arrivalBlocks.reserve(kRaces * (kPerRace + 1));
    for (int r = 1; r <= kRaces; ++r) {
        // Only the race number, padded to two digits, differs between the ten headers.
        s.arrivalBlocks << QByteArray("041207120450012ABCD061425063000061525190512061525190520") +
                               QByteArray::number(r).rightJustified(2, '0') +
                               " 06/14 DOVER   00";
        for (int i = 0; i < kPerRace; ++i) {
            // Because 97 shares no factor with 100,000, the 1000 indices 0 to 999 land on 1000
            // different birds; race 2, i = 3 is index 103, giving bird 9991.
            const int bird = ((r - 1) * kPerRace + i) * 97 % kBirds;
            // A clocking block is the band, a fixed digit, a six-digit value counting up from
            // 100000 within each race, and a fixed tail.
            s.arrivalBlocks << bandOf(bird).toLatin1() + "1" +
                                   QByteArray::number(100000 + i).rightJustified(6, '0') + "06140";
        }
    }
    s.adminBlocks << "S3   0712045MULLER J            00000000000000";
    return s;
}

// Renders the scenario in the text form that the simulator process reads through --scenario: two
// header lines, then one quoted W line per arrival block and one X line per admin block, in that
// order.
QByteArray scenarioText(const sim::Scenario& s) {
    QByteArray text = "module-version 3.38\nmodel 1.50\n";
    for (const QByteArray& b : s.arrivalBlocks) text += "W \"" + b + "\"\n";
    for (const QByteArray& b : s.adminBlocks) text += "X \"" + b + "\"\n";
    return text;
}

// Every insert runs in one transaction on BirdsSlot. The first failing insert returns its error
// out of the lambda, which is printed before aborting. All birds belong to FlyerID 45, the one
// flyer inserted first.
void fillDatabase(const QString& folder) {
    if (createAdminDatabase(DatabasePathFor(folder))) std::abort();
    AdminDatabase db(folder);
    if (db.OpenAdminDatabase(BirdsSlot, "vbdemoworkspace")) std::abort();
    // Taking sizeof colours - 1 leaves out the terminating null, so i cycles over every character
    // of the string and never picks the null.
    const char colours[] = "[>1E2\"BJH$C%&#K!?@AMNO56875./0VPT4SURQ<X(+,-WL)*Y:;]'9 ";
    const DbError e = db.inTransaction(BirdsSlot, [&]() -> DbError {
        if (DbError d = db.insertRow(BirdsSlot, "flyerlist", {{"FlyerID", 45}, {"ClubID", 12}, {"Name", "MULLER J"}}))
            return d;
        for (int i = 0; i < kBirds; ++i) {
            const QString band = bandOf(i);
            if (DbError d = db.insertRow(
                    BirdsSlot, "birds",
                    {{"BirdFlyerID", 45}, {"NatOrg", band.mid(0, 2)}, {"HatchYr", band.mid(2, 2)},
                     {"clubletters", band.mid(4, 4)}, {"bnumber", band.mid(8, 6)}, {"sex", "C"},
                     {"elecnumber", "0A1B2C3D4E"},
                     {"color", QString(QLatin1Char(colours[i % (sizeof colours - 1)]))},
                     {"type", "0"}}))
                return d;
        }
        // The default-constructed DbError means success and tests false at the check below.
        return {};
    });
    if (e) {
        std::fprintf(stderr, "filling the database: %s\n", qPrintable(e.description));
        std::abort();
    }
}

// Sorts a copy and takes the element at size / 2, so for an even count the higher of the two
// middle values is reported; an empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The readout comes from the in-process simulated port on a manual clock and is not timed. Each
// run opens a new AdminDatabase on the same filled folder and times only SaveWinSpeedFile.
void benchExport(int runs) {
    QTemporaryDir dir;
    fillDatabase(dir.path());
    ManualClock clock;
    sim::ClockModel model(raceNight());
    sim::SimulatedPort port(model, clock);
    ScriptedPrompts prompts;
    ClockLink link(port, prompts, clock);
    NullProgress progress;
    PigeonColourTable colours;
    RaceCommandContext ctx(link, prompts, progress, colours, dir.path(), dir.filePath("TRV/"));
    // Pins the context's date so that runs do not depend on the day they are made.
    ctx.today = [] { return QDate(2025, 6, 20); };

    std::vector<double> ms;
    int arrivals = 0;
    for (int run = 0; run < runs; ++run) {
        AdminDatabase db(dir.path());
        // Answers the readout's input prompt with the text that every raceNight header carries.
        prompts.queueInput("06/14");
        std::optional<RaceReadout> readout = ReadRaceData(ctx, db);
        if (!readout) std::abort();
        readout->ownerName = QStringLiteral("MULLER J");  // read with the module, not the file
        arrivals = readout->lists.ArrivalCount();
        // Each run writes its own file (W0.D00, W1.D00, …), so the size check looks at this run's
        // output only.
        const QString file = dir.filePath(QStringLiteral("TRV/W%1.D00").arg(run));
        prompts.queueSaveFile(file);
        // The texts recorded during the readout are dropped, so the check below sees only those of
        // the save.
        prompts.clear();
        QElapsedTimer t;
        t.start();
        const std::optional<QString> written = SaveWinSpeedFile(ctx, db, *readout);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // The save dialog and the closing message; no "Not found!" on the way.
        if (!written || prompts.texts() != QStringList{"", "Race data copied to file OK."} ||
            QFileInfo(file).size() == 0) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(prompts.texts().join(" | ")));
            std::abort();
        }
    }
    std::printf("export: %d clockings in %d races among %d birds, median %.1f ms of %d runs "
                "(target < 200 ms)\n",
                arrivals, kRaces, kBirds, median(ms), runs);
}

void benchPacedReadout() {
    QTemporaryDir dir;
    const QString scenarioFile = dir.filePath("racenight.sim");
    {
        QFile f(scenarioFile);
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(scenarioText(raceNight()));
    }
    const QString ini = dir.filePath("Tarvel.ini");
    test::ClockSimProcess sim(ini, {"--scenario", scenarioFile, "--paced"});
    if (!sim.started()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorText()));
        std::abort();
    }
    SettingsStore settings(ini);
    QtSerialPort serial(settings);
    serial.setPortNumber(test::ClockSimProcess::kPort);
    bench::CountingPort port(serial);
    ScriptedPrompts prompts;
    SteadyClock clock;
    ClockLink link(port, prompts, clock);
    NullProgress progress;
    PigeonColourTable colours;
    RaceCommandContext ctx(link, prompts, progress, colours, dir.path(), dir.filePath("TRV/"));
    ctx.today = [] { return QDate(2025, 6, 20); };
    prompts.queueInput("06/14");

    AdminDatabase db(dir.path());  // none there: the readout does not need it
    QElapsedTimer t;
    t.start();
    const std::optional<RaceReadout> readout = ReadRaceData(ctx, db);
    const double totalMs = double(t.nsecsElapsed()) / 1e6;
    if (!readout) {
        std::fprintf(stderr, "readout failed: %s\n", qPrintable(prompts.texts().join(" | ")));
        std::abort();
    }
    port.endReply();
    const int oneByte = port.oneByteReplies();
    const double leastMs = port.leastSeconds() * 1000.0;
    // Blocks count arrivals plus race headers, 1010 for a full read. A ratio of 1.05 means, for
    // example, 1050 ms total against 1000 ms least.
    std::printf("readout paced at 9600 baud: %lld blocks, %lld bytes, %d one-byte replies, "
                "total %.0f ms, least %.0f ms, ratio %.4f (target <= 1.05)\n",
                static_cast<long long>(readout->lists.ArrivalCount() + readout->lists.RaceCount()),
                static_cast<long long>(port.wireBytes()), oneByte, totalMs, leastMs,
                totalMs / leastMs);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // --quick cuts the export to 3 runs and skips the paced readout, which cannot finish faster
    // than the wire time of the whole readout.
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    benchExport(quick ? 3 : 11);
    if (!quick) benchPacedReadout();
    return 0;
}
