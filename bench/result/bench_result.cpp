// The result of a race of 100 lofts with 1,000 clockings each (100 race files), as the
// secretary waits for it: the race files read and grouped, every bird's distance,
// correction, flight and place, and the CSV. Prints the median of repeated runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "RaceResult.h"

namespace {

using namespace tarvel;

constexpr int kLofts = 100;
constexpr int kClockingsEach = 1000;

// One race file per loft, as the clock writes them: the header, then the arrivals. Each
// clock is a few seconds fast at the knock-off, so every clocking is corrected.
struct RaceFolder {
    QTemporaryDir folder;

    RaceFolder() {
        for (int loft = 0; loft < kLofts; ++loft) {
            const QByteArray flyer = QByteArray::number(loft).rightJustified(3, '0');
            const QByteArray fast = QByteArray::number(loft % 50).rightJustified(2, '0');
            const QByteArray start = "12340501",
                             serialAndTimes = "00012345051326040000051426200000";
            QByteArray text =
                start + flyer + serialAndTimes + "0514262000" + fast + "03 05/13 BENCHPT 00\r\n";
            for (int b = 0; b < kClockingsEach; ++b) {
                const int seconds = 9 * 3600 + loft * 7 + b * 11;  // from 09:00, within the day
                const QByteArray time =
                    QByteArray::number(seconds / 3600).rightJustified(2, '0') +
                    QByteArray::number(seconds / 60 % 60).rightJustified(2, '0') +
                    QByteArray::number(seconds % 60).rightJustified(2, '0');
                text += "AU26B" + flyer + QByteArray::number(b).rightJustified(6, '0') + "0" +
                        time + "0514\r\n";
            }
            QFile file(folder.filePath(QString::fromLatin1("12340501." + flyer)));
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) std::abort();
        }
    }
};

void BM_ResultOf100LoftsOf1000Clockings(benchmark::State& state) {
    static RaceFolder files;
    const GeoPosition site{QStringLiteral("50.5"), QStringLiteral("3.5"), 50.5, 3.5};
    const LoftOwnerLookup owners = [](const RaceHeader& h) {
        const int n = fieldNumber(h.flyerNumber());
        const double lat = 51.5 + n * 0.01, lon = 4.0 + n * 0.02;
        return LoftOwner{true, QStringLiteral("FLYER %1").arg(n, 3, 10, QLatin1Char('0')),
                         GeoPosition{QString::number(lat), QString::number(lon), lat, lon}};
    };
    ResultOptions options;
    options.liberation = QDateTime(QDate(2026, 5, 14), QTime(6, 0), Qt::UTC);
    for (auto _ : state) {
        const QList<RaceGroup> groups = raceGroups(files.folder.path());
        if (groups.size() != 1) state.SkipWithError("not one race");
        const RaceResult result = computeRaceResult(groups.first(), site, options, owners);
        const QByteArray csv = resultCsv(result);
        if (result.placed.size() != kLofts * kClockingsEach ||
            result.audit[0].correction != "corrected pro rata")
            state.SkipWithError("not every bird placed");
        benchmark::DoNotOptimize(csv.data());
    }
    state.counters["clockings"] = kLofts * kClockingsEach;
}
BENCHMARK(BM_ResultOf100LoftsOf1000Clockings)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
