// The import of a club file of 1000 flyers with 500 birds each (half a million birds, one
// transaction per flyer) into an empty database: reading the club file, marking its flyers
// and importing them, as the user waits for it from choosing the file to "Flyer(s) imported.".
// Prints the median of repeated runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "AdminDatabase.h"
#include "DosImport.h"
#include "Progress.h"
#include "ScriptedPrompts.h"

namespace {

using namespace tarvel;

constexpr int kFlyers = 1000;
constexpr int kBirdsEach = 500;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
}

// The club file and its bird files, written once.
struct ClubFolder {
    QTemporaryDir folder;
    QString clubFile = folder.filePath(QStringLiteral("S0001AA.DAT"));

    ClubFolder() {
        QByteArray club = "\"S1\",\"BENCH CLUB\"\r\n";
        for (int f = 0; f < kFlyers; ++f) {
            const QByteArray first = QByteArray::number(f / 100).rightJustified(2, '0');
            const QByteArray second = QByteArray::number(f % 100).rightJustified(2, '0');
            const QByteArray name = ("FLYER " + QByteArray::number(f)).leftJustified(20, ' ');
            club += "\"S3   " + first + second + "001" + name + "12345677654321\"\r\n";
            // Club letters from the flyer, band numbers from the bird: every band unique.
            const QByteArray letters = "F" + QByteArray::number(f).rightJustified(3, '0');
            QByteArray birds;
            for (int b = 0; b < kBirdsEach; ++b)
                birds += "\"AU21" + letters + QByteArray::number(b).rightJustified(6, '0') + "C" +
                         QByteArray::number(1000000000LL + f * kBirdsEach + b) + "1\"\r\n";
            writeFile(folder.filePath(QString::fromLatin1("Z" + first + second + ".001")), birds);
        }
        writeFile(clubFile, club);
    }
};

void BM_ImportThousandFlyersOf500Birds(benchmark::State& state) {
    static ClubFolder files;
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<QTemporaryDir>();
        if (createAdminDatabase(DatabasePathFor(home->path()))) std::abort();
        auto db = std::make_unique<AdminDatabase>(home->path());
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot})
            if (db->OpenAdminDatabase(s, QStringLiteral("vbdemoworkspace"))) std::abort();
        if (db->insertRow(ClubsSlot, QStringLiteral("clubs"), {{"ClubName", "Bench Club"}})) std::abort();
        ScriptedPrompts prompts;
        NullProgress progress;
        state.ResumeTiming();

        const ClubFile club = readClubFile(files.clubFile);
        std::vector<FlyerMark> marks;
        if (markFlyers(*db, club.flyers, marks)) state.SkipWithError("marks");
        DosImportJob job;
        job.folder = files.folder.path();
        job.flyers = club.flyers;
        job.clubId = 1;
        const DosImportResult result = importDosFlyers(*db, job, prompts, progress);

        state.PauseTiming();
        if (result.flyers != kFlyers || result.birds != kFlyers * kBirdsEach ||
            !prompts.prompts().empty())
            state.SkipWithError("not everything came in");
        db.reset();
        home.reset();
        state.ResumeTiming();
    }
    state.counters["birds"] = kFlyers * kBirdsEach;
}
BENCHMARK(BM_ImportThousandFlyersOf500Birds)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
