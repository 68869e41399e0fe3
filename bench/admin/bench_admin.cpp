// Opening a slot and walking a flyer list, a band-key look-up among many birds, and the
// flyer-name look-ups (an owner name as the module gives it, a search keystroke) among many
// flyers. Prints medians of repeated runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <iterator>
#include <memory>

#include "AdminDatabase.h"
#include "FlyerStore.h"

namespace {

using namespace tarvel;

// kFlyers is the number of flyerlist rows in the main fixture, and the walk benchmark checks that
// it sees exactly this many. kBirds and kNamedFlyers set the table sizes that the look-ups cycle
// through.
constexpr int kFlyers = 5000;
constexpr int kBirds = 100000;
constexpr int kNamedFlyers = 100000;

// Surnames with Latin-1 letters, as owner names read from modules carry them.
const char16_t* const kSurnames[] = {u"M\u00fcller",     u"\u00d8ster", u"\u00c5ngstr\u00f6m",
                                     u"N\u00fa\u00f1ez", u"Smith",      u"\u00c7elik",
                                     u"Dubois",          u"J\u00e6ger"};
// The number of surnames, which flyerNameOf cycles through with i modulo this count.
constexpr int kSurnameCount = int(std::size(kSurnames));

// Gives each index a distinct name by appending the index to a cycled surname. For example, i = 9
// picks the second surname (9 % 8 = 1) and yields it followed by " 9".
QString flyerNameOf(int i) {
    return QString::fromUtf16(kSurnames[i % kSurnameCount]) + QStringLiteral(" %1").arg(i);
}

// Builds a band text of fixed layout: "AU", a two-digit year from 10 to 19, "ABCD", then i padded
// to six digits. For example, i = 42 gives "AU12ABCD000042", which the fixture slices back into
// its four band columns at offsets 0, 2, 4 and 8.
QString bandOf(int i) {
    return QStringLiteral("AU%1ABCD%2").arg(10 + i % 10).arg(i, 6, 10, QLatin1Char('0'));
}

// One database for all runs, filled once.
struct Fixture {
    QTemporaryDir folder;
    std::unique_ptr<AdminDatabase> db;

    // Built once, on the first call to fixture(). Any failure in creating, opening or filling the
    // database aborts the process, because every benchmark here depends on these rows.
    Fixture() {
        if (createAdminDatabase(DatabasePathFor(folder.path()))) std::abort();
        db = std::make_unique<AdminDatabase>(folder.path());
        if (db->OpenAdminDatabase(FlyersSlot, "vbdemoworkspace")) std::abort();
        // All inserts run in one transaction. The lambda returns the first insert error, which
        // ends the filling and is what inTransaction reports.
        const DbError e = db->inTransaction(FlyersSlot, [&]() -> DbError {
            // ClubID cycles through 1 to 7.
            for (int i = 0; i < kFlyers; ++i)
                if (DbError d = db->insertRow(FlyersSlot, "flyerlist",
                                              {{"ClubID", 1 + i % 7},
                                               {"Name", QStringLiteral("Flyer %1").arg(i)},
                                               {"Address", "1 Loft Lane"},
                                               {"Phone", "555-0100"}}))
                    return d;
            // Birds are dealt to flyer ids 1 to kFlyers in turn, so each flyer gets 20 birds and
            // each bird gets a unique elecnumber.
            for (int i = 0; i < kBirds; ++i) {
                const QString band = bandOf(i);
                if (DbError d = db->insertRow(FlyersSlot, "birds",
                                              {{"BirdFlyerID", 1 + i % kFlyers},
                                               {"NatOrg", band.mid(0, 2)},
                                               {"HatchYr", band.mid(2, 2)},
                                               {"clubletters", band.mid(4, 4)},
                                               {"bnumber", band.mid(8, 6)},
                                               {"sex", "C"},
                                               {"elecnumber", QString::number(1000000000 + i)},
                                               {"color", "["},
                                               {"type", "1"}}))
                    return d;
            }
            return {};
        });
        if (e) std::abort();
        // Closed after filling, so the walk benchmark opens the slot itself inside its timed loop.
        db->closeSlot(FlyersSlot);
    }
};

// A second database whose flyer table alone holds many rows.
struct NamedFlyers {
    QTemporaryDir folder;
    std::unique_ptr<AdminDatabase> db;

    // Unlike Fixture, this leaves FlyersSlot open after filling. BM_OwnerNameLookup reads through
    // that slot without opening it.
    NamedFlyers() {
        if (createAdminDatabase(DatabasePathFor(folder.path()))) std::abort();
        db = std::make_unique<AdminDatabase>(folder.path());
        if (db->OpenAdminDatabase(FlyersSlot, "vbdemoworkspace")) std::abort();
        const DbError e = db->inTransaction(FlyersSlot, [&]() -> DbError {
            for (int i = 0; i < kNamedFlyers; ++i)
                if (DbError d = db->insertRow(FlyersSlot, "flyerlist",
                                              {{"ClubID", 1 + i % 7}, {"Name", flyerNameOf(i)}}))
                    return d;
            return {};
        });
        if (e) std::abort();
    }
};

// A function-local static is built on its first call and kept for the life of the process. main
// calls both accessors before any benchmark runs, so filling is never part of a timing.
NamedFlyers& namedFlyers() {
    static NamedFlyers f;
    return f;
}

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Each iteration times opening the flyers slot plus a full forward walk that reads every Name. The
// row-count check reports a short walk as an error instead of letting it pass as a fast time.
void BM_OpenSlotAndWalkFlyerList(benchmark::State& state) {
    AdminDatabase& db = *fixture().db;
    for (auto _ : state) {
        if (db.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace")) state.SkipWithError("open");
        RecordSet& rs = db.recordSet(FlyersSlot);
        if (rs.openTable("flyerlist")) state.SkipWithError("table");
        int seen = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            benchmark::DoNotOptimize(rs.text("Name"));
            ++seen;
        }
        if (seen != kFlyers) state.SkipWithError("row count");
    }
    db.closeSlot(FlyersSlot);
}
BENCHMARK(BM_OpenSlotAndWalkFlyerList)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_BandKeyLookup(benchmark::State& state) {
    AdminDatabase& db = *fixture().db;
    if (db.OpenAdminDatabase(BirdsSlot, "vbdemoworkspace")) state.SkipWithError("open");
    RecordSet& rs = db.recordSet(BirdsSlot);
    int i = 0;
    for (auto _ : state) {
        // Stepping by 7919 modulo 100000 scatters consecutive look-ups across the table: 7919,
        // 15838, 23757 and so on. Because 7919 shares no factor with 100000, every index is
        // reached before any index repeats.
        i = (i + 7919) % kBirds;
        // Lower case: the look-up must ignore case and still use its index.
        if (rs.open("birds", Condition::bandKey(bandOf(i).toLower())) || rs.count() != 1)
            state.SkipWithError("look-up");
        // Reading elecnumber makes the single matched row actually be fetched.
        benchmark::DoNotOptimize(rs.text("elecnumber"));
    }
    db.closeSlot(BirdsSlot);
}
BENCHMARK(BM_BandKeyLookup)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_OwnerNameLookup(benchmark::State& state) {
    AdminDatabase& db = *namedFlyers().db;
    // No slot is opened here; this relies on NamedFlyers having left FlyersSlot open.
    RecordSet& rs = db.recordSet(FlyersSlot);
    int i = 0;
    for (auto _ : state) {
        // Uses the same scattering stride, over the kNamedFlyers rows.
        i = (i + 7919) % kNamedFlyers;
        // The module's form: upper case, blank-filled to 20.
        if (rs.open("flyerlist",
                    Condition::nameEquals("Name", flyerNameOf(i).toUpper().leftJustified(20))) ||
            rs.count() != 1)
            state.SkipWithError("look-up");
        benchmark::DoNotOptimize(rs.value("FlyerID"));
    }
}
BENCHMARK(BM_OwnerNameLookup)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_FlyerSearchKeystroke(benchmark::State& state) {
    AdminDatabase& db = *namedFlyers().db;
    int i = 0;
    for (auto _ : state) {
        i = (i + 7919) % kNamedFlyers;
        // Typed in lower case, one digit short: the name and the ten after it match.
        const QString typed = flyerNameOf(i).toLower().chopped(1);
        std::vector<FlyerListEntry> flyers;
        // A new FlyerStore is made over the same database in each iteration, so its construction
        // is part of the timed work. An empty result is reported as a failed search.
        if (FlyerStore(db).list(typed, flyers) || flyers.empty()) state.SkipWithError("search");
    }
}
BENCHMARK(BM_FlyerSearchKeystroke)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();  // fill before timing
    namedFlyers();
    // Runs every registered benchmark, each with nine repetitions and only the aggregate rows
    // reported.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
