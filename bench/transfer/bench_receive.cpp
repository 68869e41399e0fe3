// Receives an inventory of 1000 blocks ("S1", "S2", "S3" and 997 birds, half of them
// known) from tarvel-clocksim paced at 9600 baud into a database of 100,000 birds, and
// reports how far the whole receive takes beyond the least time the line allows: the
// wire time of every byte exchanged, plus the 0.1 s wait for a second byte after each
// one-byte reply. Target: under 2 s beyond it. Each run merges into a fresh copy.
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
#include "MonotonicClock.h"
#include "Progress.h"
#include "QtSerialPort.h"
#include "ReceiveInventory.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"

using namespace tarvel;
using tarvel::test::ClockSimProcess;

namespace {

// The total number of rows in the birds table, counting the owner's birds.
constexpr int kStoredBirds = 100000;
constexpr int kFlyers = 1000;
// Each received bird is one block, so the count plus S1, S2 and S3 makes 1000.
constexpr int kReceivedBirds = 997;  // with the three headers: 1000 blocks
const QString kOwner = QStringLiteral("BENCH OWNER");

// A front end that shows nothing. addOwner returns Stopped, so the receive cannot add an owner on
// its own. The summary text is kept in last so main can print it after the first run.
class Quiet final : public ReceiveFrontEnd {
public:
    void showClockStatus() override {}
    void noClubs() override {}
    Outcome addOwner(InventoryReceiver&) override { return Outcome::Stopped; }
    void showOwner(const QString&) override {}
    void summary(const QString& text) override { last = text; }
    QString last;
};

// Builds a 14-byte band: "AU24", a four-digit series and a six-digit number. band(1, 7) gives
// "AU240001000007", whose mid(4, 4) is "0001" and mid(8, 6) is "000007".
QByteArray band(int series, int n) {
    return "AU24" + QByteArray::number(series).rightJustified(4, '0') +
           QByteArray::number(n).rightJustified(6, '0');
}

// Pads to ten digits: ring(1000) gives "0000001000".
QByteArray ring(int n) { return QByteArray::number(n).rightJustified(10, '0'); }

// 100,000 birds over 1000 flyers; the owner holds every other received band already.
bool seed(const QString& folder) {
    // A non-zero result from createAdminDatabase means failure.
    if (createAdminDatabase(DatabasePathFor(folder))) return false;
    AdminDatabase db(folder);
    if (db.OpenAdminDatabase(BirdsSlot, QStringLiteral("seed"))) return false;
    // All inserts run inside one transaction. The first error returned by the lambda ends it and
    // comes back from inTransaction.
    const DbError e = db.inTransaction(BirdsSlot, [&]() -> DbError {
        if (DbError e = db.insertRow(BirdsSlot, "clubs", {{"ClubName", "BENCH CLUB"}})) return e;
        std::vector<qint64> flyers;
        for (int f = 0; f < kFlyers; ++f) {
            qint64 id = 0;
            // Flyer 0 carries kOwner, the same name the scenario's S3 block sends, so the received
            // owner is found.
            const QString name = f == 0 ? kOwner : QStringLiteral("FLYER %1").arg(f);
            if (DbError e = db.insertRow(BirdsSlot, "flyerlist", {{"ClubID", 1}, {"Name", name}}, &id))
                return e;
            flyers.push_back(id);
        }
        int stored = 0;
        // Takes the even n from 0 to 996 (499 rows, sex C) for the owner. These are the received
        // bands with even n, which the scenario also sends as C, so half the received birds are
        // already known.
        for (int n = 0; n < kReceivedBirds; n += 2, ++stored) {
            const QByteArray b = band(1, n);
            if (DbError e = db.insertRow(BirdsSlot, "birds",
                                         {{"BirdFlyerID", flyers[0]}, {"NatOrg", "AU"}, {"HatchYr", "24"},
                                          {"clubletters", b.mid(4, 4)}, {"bnumber", b.mid(8, 6)},
                                          {"sex", "C"}, {"elecnumber", "0000000000"}, {"color", "["},
                                          {"type", "0"}}))
                return e;
        }
        // Fills the remaining 99,501 rows. n stays below 100,000, so the series is always 2 and no
        // band clashes with series 1. 1 + n % 999 cycles over flyers 1 to 999, never the owner.
        // The electronic numbers start at 5000000, apart from the received ones.
        for (int n = 0; stored < kStoredBirds; ++n, ++stored) {
            const QByteArray b = band(2 + n / 100000, n % 100000);
            if (DbError e = db.insertRow(BirdsSlot, "birds",
                                         {{"BirdFlyerID", flyers[1 + n % (kFlyers - 1)]},
                                          {"NatOrg", "AU"}, {"HatchYr", "24"},
                                          {"clubletters", b.mid(4, 4)}, {"bnumber", b.mid(8, 6)},
                                          {"sex", "H"}, {"elecnumber", ring(5000000 + n)},
                                          {"color", "["}, {"type", "0"}}))
                return e;
        }
        return {};
    });
    // True when the transaction returned no error.
    return !e;
}

bool writeScenario(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // The module fields come first, then one X line per block, ending with the three headers
    // followed by the birds.
    QByteArray text = "module-version 3.38\nmodel 2.16\nstate 8\nmodule-serial 00BE1000\n";
    text += "X \"S1          BENCH COMBINE       AU\"\n";
    text += "X \"S2   0701   BENCH CLUB          0412\"\n";
    // Pads the owner name to its 20-character field.
    text += "X \"S3   0701001" + kOwner.toLatin1().leftJustified(20, ' ') + "00000000000000\"\n";
    for (int n = 0; n < kReceivedBirds; ++n)
        text += "X \"Z" + band(1, n) + (n % 2 ? "H" : "C") + ring(1000 + n) + "B\"\n";
    // Succeeds only if every byte was written.
    return f.write(text) == text.size();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Sorting and taking the element at size/2 gives the upper middle for an even count and 0 for
    // an empty vector. With 5 runs it is the third value.
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // --quick cuts the five runs to one.
    const int runs = app.arguments().contains(QStringLiteral("--quick")) ? 1 : 5;

    QTemporaryDir work;
    const QString seeded = work.filePath(QStringLiteral("seeded"));
    const QString home = work.filePath(QStringLiteral("home"));
    const QString scenario = work.filePath(QStringLiteral("receive1000.sim"));
    // The database is seeded once; each run copies it, so every merge starts from the same state.
    if (!QDir().mkpath(seeded) || !QDir().mkpath(home) || !seed(seeded) || !writeScenario(scenario)) {
        std::fprintf(stderr, "could not prepare the database or the scenario\n");
        return 1;
    }

    const QString ini = work.filePath(QStringLiteral("Tarvel.ini"));
    // A single paced simulator serves every run.
    ClockSimProcess sim(ini, {QStringLiteral("--scenario"), scenario, QStringLiteral("--paced")});
    if (!sim.started()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorText()));
        return 1;
    }
    SettingsStore settings(ini);
    QtSerialPort serial(settings);
    serial.setPortNumber(ClockSimProcess::kPort);

    std::vector<double> beyond, merge;
    for (int run = 0; run < runs; ++run) {
        const QString file = DatabasePathFor(home);
        // QFile::copy does not overwrite an existing file, so the previous run's copy is removed
        // first.
        QFile::remove(file);
        if (!QFile::copy(DatabasePathFor(seeded), file)) return 1;
        // A new counting port each run, so the byte and reply counts start at zero.
        bench::CountingPort port(serial);
        ScriptedPrompts prompts;
        SteadyClock clock;
        ClockLink link(port, prompts, clock);
        AdminDatabase db(home);
        InventoryReceiver receiver(link, db, prompts);
        NullProgress progress;
        Quiet ui;

        // The clock restarts after all construction, so the total covers only the receive.
        port.startClock();
        const auto outcome = receiver.receive(progress, ui);
        const double totalS = port.elapsedSeconds();
        // Called after the total is taken, so the final reply is counted without adding to the
        // time.
        port.endReply();
        if (outcome != ReceiveFrontEnd::Outcome::Completed) {
            std::fprintf(stderr, "the receive stopped: %s\n", qPrintable(prompts.texts().join(" | ")));
            return 1;
        }
        const qint64 bytes = port.wireBytes();
        const double leastS = port.leastSeconds();
        // The time from the last byte read to the end: work done after the line has gone quiet.
        const double mergeS = totalS - port.lastReadSeconds();
        // For example, a total of 12.0 s against a least time of 10.5 s records 1.5 s.
        beyond.push_back(totalS - leastS);
        merge.push_back(mergeS);
        std::printf("run %d: %lld bytes, %d one-byte replies, least %.2f s, total %.2f s, "
                    "beyond %.3f s (after the last byte %.3f s)\n",
                    run + 1, static_cast<long long>(bytes), port.oneByteReplies(), leastS, totalS,
                    totalS - leastS, mergeS);
        // replace changes ui.last in place, and the summary is printed for the first run only.
        if (run == 0) std::printf("  %s\n", qPrintable(ui.last.replace("\r\n", " / ")));
    }
    std::printf("receive 1000 blocks into %d birds at 9600 baud: median %.3f s beyond the least "
                "time (target < 2 s); of it after the last byte %.3f s (median of %d)\n",
                kStoredBirds, median(beyond), median(merge), runs);
    return 0;
}
