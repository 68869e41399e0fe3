// The race report: loading a race file of 1000 clockings and filling the
// report of its race, each bird looked up among 100,000 birds and its flyer
// named, the report text file written (median of runs; target under 0.2 s).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "AdminDatabase.h"
#include "RaceReport.h"

using namespace tarvel;

namespace {

// The report looks up kArrivals clockings among kBirds rows, all made by bandOf so each one finds
// its bird.
constexpr int kBirds = 100000;
constexpr int kArrivals = 1000;

QString bandOf(int i) {
    return QStringLiteral("AU%1ABCD%2").arg(10 + i % 10).arg(i, 6, 10, QLatin1Char('0'));
}

void fillDatabase(const QString& folder) {
    if (createAdminDatabase(DatabasePathFor(folder))) std::abort();
    AdminDatabase db(folder);
    if (db.OpenAdminDatabase(BirdsSlot, "vbdemoworkspace")) std::abort();
    const DbError e = db.inTransaction(BirdsSlot, [&]() -> DbError {
        // Flyers 1 to 100 go in first; bird i belongs to flyer 1 + i % 100, so every bird names an
        // existing flyer, bird 250 for instance flyer 51.
        for (int f = 1; f <= 100; ++f)
            if (DbError d = db.insertRow(BirdsSlot, "flyerlist",
                                         {{"FlyerID", f}, {"ClubID", 12}, {"Name", QString("FLYER %1").arg(f)}}))
                return d;
        for (int i = 0; i < kBirds; ++i) {
            const QString band = bandOf(i);
            if (DbError d = db.insertRow(BirdsSlot, "birds",
                                         {{"BirdFlyerID", 1 + i % 100}, {"NatOrg", band.mid(0, 2)},
                                          {"HatchYr", band.mid(2, 2)}, {"clubletters", band.mid(4, 4)},
                                          {"bnumber", band.mid(8, 6)}}))
                return d;
        }
        return {};
    });
    if (e) std::abort();
}

void writeRaceFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write("041207120450012ABCD06142506300006152519051206152519052001 06/14 DOVER   00\r\n");
    for (int a = 0; a < kArrivals; ++a) {
        // spread over the inventory, over two days
        const QByteArray band = bandOf(a * 97 % kBirds).toLatin1();
        // a % 5000 never wraps for 1000 arrivals, so the six-digit field runs from 100000 to
        // 100999; the first 500 end in 0614, the rest in 0615.
        f.write(band + "1" + QByteArray::number(100000 + a % 5000).rightJustified(6, '0') +
                (a < kArrivals / 2 ? "0614" : "0615") + "\r\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    fillDatabase(dir.path());
    const QString race = dir.filePath("04120712.045");
    writeRaceFile(race);

    std::vector<double> runs;
    // Each of the 7 timed runs covers opening the database, loading the file, building the report
    // and writing its text; after sorting, runs[3] is the median.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        AdminDatabase db(dir.path());
        if (db.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace") || db.OpenAdminDatabase(BirdsSlot, "vbdemoworkspace"))
            std::abort();
        QString error;
        const auto loaded = loadRaceFile(race, &error);
        if (!loaded) std::abort();
        const RaceReport report = buildRaceReport(loaded->lists, 0, databaseFlyerLookup(db));
        // An empty string from writeReportTextFile counts as success; any text returned, or a
        // report short of kArrivals rows, aborts.
        if (!writeReportTextFile(dir.path(), report).isEmpty() || report.arrivals.size() != kArrivals)
            std::abort();
        runs.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(runs.begin(), runs.end());
    std::printf("race report, %d clockings among %d birds: median %.3f s (target < 0.2 s)\n", kArrivals,
                kBirds, runs[runs.size() / 2]);
    return 0;
}
