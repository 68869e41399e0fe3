// Compaction of a database of 1000 flyers with 500 birds each: the whole command (backup,
// VACUUM INTO, sync, check, rename) and the share of each step. Also the repair of the same
// file with one birds page damaged. Prints medians.
// Usage: bench_maintenance [RUNS]
//
// With --damage, no timing but what a repair gets back: copies of a database of 400 flyers
// with 500 birds each (200,000 birds), each with BYTES bytes changed at random (seeds 1 to
// COPIES), and one copy cut to a third of its pages; per copy the rows recovered, those among
// them that are the original rows unchanged, and the rows counted lost.
// Usage: bench_maintenance --damage [COPIES [BYTES]]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "AdminDatabase.h"
#include "DatabaseBackups.h"
#include "DatabaseMaintenance.h"
#include "FileDamage.h"

using namespace tarvel;

namespace {

// The timed database has 1000 flyers; the damage runs use 400 flyers, giving 200,000 birds.
constexpr int kFlyers = 1000;
constexpr int kBirdsPerFlyer = 500;
constexpr int kDamagedFlyers = 400;

// Sorts a copy of the values. An odd count gives the middle value and an even count gives the mean
// of the two middle ones; for example, {1, 2, 3, 10} gives 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// flyers sets how many flyers get 500 birds each. Everything goes through one raw connection and
// one transaction, and ok turns false at the first failed statement, which skips every later step.
bool fill(const QString& path, int flyers = kFlyers) {
    bool ok = true;
    {
        // The connection and its queries are scoped to this block, so they are gone before
        // removeDatabase drops the named connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-fill");
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec("BEGIN") && q.exec("INSERT INTO clubs (ClubName) VALUES ('Hawks')");
        QSqlQuery flyer(db), bird(db);
        ok = ok &&
             flyer.prepare(
                 "INSERT INTO flyerlist (ClubID, Name, Address, CityStateZip, email, "
                 "Phone, Longitude, Latitude) VALUES (1, ?, 'Empty', 'Empty', 'Empty', "
                 "'Empty', '0', '0')") &&
             bird.prepare("INSERT INTO birds VALUES (?, 'AU', '24', ?, ?, 'C', ?, 'NONE', '0')");
        for (int f = 1; ok && f <= flyers; ++f) {
            flyer.addBindValue(QStringLiteral("Flyer %1").arg(f));
            ok = flyer.exec();
            for (int b = 0; ok && b < kBirdsPerFlyer; ++b) {
                // Worked example for f = 3, b = 7: n = 3007, so the placeholders receive 3,
                // "AB03", "003007" and "0000003007", in that order.
                const int n = f * 1000 + b;
                bird.addBindValue(f);
                bird.addBindValue(QStringLiteral("AB%1").arg(f % 100, 2, 10, QLatin1Char('0')));
                bird.addBindValue(QStringLiteral("%1").arg(n % 1000000, 6, 10, QLatin1Char('0')));
                bird.addBindValue(QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')));
                ok = bird.exec();
            }
        }
        ok = ok && q.exec("COMMIT");
        if (!ok) std::fprintf(stderr, "fill: %s\n", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase("bench-fill");
    return ok;
}

// Removes each listed backup of the database, so runs do not accumulate them.
void removeBackups(const QString& path) {
    for (const DatabaseBackup& b : listBackups(DatabaseFile(path))) QFile::remove(b.path);
}

const char* stepName(MaintenanceStep s) {
    switch (s) {
        case MaintenanceStep::Backup:
            return "backup copy";
        case MaintenanceStep::WriteCopy:
            return "VACUUM INTO / rows read back";
        case MaintenanceStep::SyncCopy:
            return "sync to disk";
        case MaintenanceStep::CheckCopy:
            return "check (integrity_check, id, tables, counts)";
        case MaintenanceStep::Replace:
            return "rename over the database";
        case MaintenanceStep::Finish:
            return "";
    }
    return "";
}

// Milliseconds of the whole run and of each step (from its start to the next step's).
struct Timed {
    // A value of -1 marks a failed run; report turns any negative total into FAILED.
    double total = -1;
    std::map<MaintenanceStep, double> steps;
};

template <class Run>
Timed timed(Run run) {
    Timed t;
    QElapsedTimer clock;
    MaintenanceStep current = MaintenanceStep::Finish;
    qint64 stepStart = 0;
    clock.start();
    // Called at the start of each step, the hook charges the time since the previous call to the
    // previous step. The initial Finish value means the first call records nothing, and a final
    // Finish call closes the last step. For example, Backup at 0 ms and WriteCopy at 120 ms give
    // Backup 120 ms.
    const MaintenanceHook hook = [&](MaintenanceStep s) {
        const qint64 now = clock.nsecsElapsed();
        if (current != MaintenanceStep::Finish) t.steps[current] += (now - stepStart) / 1e6;
        current = s;
        stepStart = now;
    };
    const DbError e = run(hook);
    t.total = e ? -1 : clock.nsecsElapsed() / 1e6;
    if (e) std::fprintf(stderr, "failed: %s\n", qPrintable(e.description));
    return t;
}

void report(const char* what, const std::vector<Timed>& runs) {
    std::vector<double> totals;
    for (const Timed& t : runs) totals.push_back(t.total);
    // A single failed run marks the whole command FAILED instead of reporting a median over the
    // rest.
    if (std::any_of(totals.begin(), totals.end(), [](double ms) { return ms < 0; })) {
        std::printf("%s: FAILED\n", what);
        return;
    }
    std::printf("%s: median %.0f ms, min %.0f, max %.0f over %zu runs\n", what, median(totals),
                *std::min_element(totals.begin(), totals.end()),
                *std::max_element(totals.begin(), totals.end()), totals.size());
    // Step names come from the first run, in enum order; a step a later run lacks counts as 0 ms
    // there.
    for (const auto& [step, _] : runs.front().steps) {
        std::vector<double> ms;
        for (const Timed& t : runs) ms.push_back(t.steps.count(step) ? t.steps.at(step) : 0);
        std::printf("  %-45s median %.0f ms\n", stepName(step), median(ms));
    }
}

// Every row of every table by table and rowid, its columns joined.
QMap<QString, QHash<qint64, QString>> rowsOf(const QString& path) {
    QMap<QString, QHash<qint64, QString>> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-rows");
        db.setDatabaseName(path);
        if (db.open()) {
            // Reads four fixed tables. A table whose query fails, for example one missing after a
            // repair, is skipped and gets no entry.
            for (const char* table : {"clubs", "flyerlist", "birds", "orte"}) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (!q.exec(QStringLiteral("SELECT rowid, * FROM %1").arg(table))) continue;
                while (q.next()) {
                    QStringList cells;
                    // Column 0 is the rowid, so cells start at index 1. A row with rowid 7 and
                    // values 1 and "AU" is stored as "1|AU" under key 7.
                    for (int i = 1; i < q.record().count(); ++i) cells << q.value(i).toString();
                    rows[table].insert(q.value(0).toLongLong(), cells.join(u'|'));
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-rows");
    return rows;
}

int damageRuns(int copies, int bytes) {
    QTemporaryDir folder;
    const QString path = DatabasePathFor(folder.path());
    const QString intact = folder.filePath("intact.copy");
    // The intact file is created and filled at its own path, and every run copies it to the
    // database path.
    if (createAdminDatabase(intact) || !fill(intact, kDamagedFlyers)) return 1;
    const auto original = rowsOf(intact);
    qint64 total = 0;
    // total counts the rows of all four tables, not only birds, and is the base for the recovered
    // percentage.
    for (const auto& table : original) total += table.size();
    std::printf("database: %d flyers x %d birds, %lld rows, %.1f MB\n", kDamagedFlyers,
                kBirdsPerFlyer, total, QFileInfo(intact).size() / 1e6);

    // Each copy damaged by seed, or (seed 0) cut to a third of its pages.
    auto run = [&](int seed) {
        // Clears the folder except for the intact file, which removes the previous copy, its
        // backups and anything else the last repair left behind.
        for (const QString& f : QDir(folder.path()).entryList(QDir::Files))
            if (f != QLatin1String("intact.copy")) QFile::remove(folder.filePath(f));
        QFile::copy(intact, path);
        if (seed > 0) {
            if (!test::damageBytes(path, quint32(seed), bytes)) return false;
            std::printf("seed %2d, %d bytes: ", seed, bytes);
        } else {
            // Rounds down to whole 4096-byte pages. A 12,300,000-byte file is 3002 pages; a third
            // of that is 1000 pages, so the file is cut to 4,096,000 bytes.
            QFile::resize(path, QFileInfo(path).size() / 4096 / 3 * 4096);
            std::printf("cut to a third: ");
        }
        RepairResult result;
        QElapsedTimer clock;
        clock.start();
        const DbError e = repairDatabaseFile(DatabaseFile(path), result);
        // elapsed() gives milliseconds, so this converts to seconds.
        const double seconds = clock.elapsed() / 1e3;
        if (e) {
            std::printf("FAILED after %.1f s: %s\n", seconds, qPrintable(e.description));
            return false;
        }
        const auto repaired = rowsOf(path);
        qint64 unchanged = 0;
        // A recovered row counts as unchanged only if the original has the same table, the same
        // rowid and the same joined text. A missing table or rowid yields an empty string, so such
        // rows never match.
        for (auto t = repaired.cbegin(); t != repaired.cend(); ++t)
            for (auto r = t.value().cbegin(); r != t.value().cend(); ++r)
                if (original.value(t.key()).value(r.key()) == r.value()) ++unchanged;
        std::printf(
            "repaired in %.1f s, %lld rows recovered (%.3f%%), %lld of them unchanged, "
            "%lld lost%s\n",
            seconds, result.recovered, 100.0 * result.recovered / total, unchanged, result.lost,
            result.lostUncounted ? " and more not counted" : "");
        // The lambda returns false when the damage step or the repair fails.
        return true;
    };
    int repaired = 0;
    // Counts the seeded copies whose damage and repair both succeeded.
    for (int seed = 1; seed <= copies; ++seed) repaired += run(seed) ? 1 : 0;
    std::printf("repaired %d of %d copies\n", repaired, copies);
    // The truncated copy runs after the tally, so it is not counted in it.
    run(0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // --damage takes optional COPIES (default 16) and BYTES (default 100) arguments, each raised
    // to at least 1, and skips the timing runs.
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("--damage"))
        return damageRuns(argc > 2 ? std::max(1, atoi(argv[2])) : 16,
                          argc > 3 ? std::max(1, atoi(argv[3])) : 100);
    // Without --damage, the first argument is the run count: 5 by default, and 1 for a non-numeric
    // or non-positive value.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir folder;
    const QString path = DatabasePathFor(folder.path());
    if (createAdminDatabase(path) || !fill(path)) return 1;
    std::printf("database: %d flyers x %d birds, %.1f MB\n", kFlyers, kBirdsPerFlyer,
                QFileInfo(path).size() / 1e6);

    std::vector<Timed> compactions;
    for (int i = 0; i < runs; ++i) {
        compactions.push_back(timed(
            [&](const MaintenanceHook& h) { return compactDatabaseFile(DatabaseFile(path), h); }));
        removeBackups(path);
    }
    report("compact", compactions);

    // The same file with one birds page in the middle overwritten, repaired afresh each run.
    const QString intact = folder.filePath("intact.copy");
    QFile::copy(path, intact);
    qint64 damagedPage = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-pages");
        db.setDatabaseName(intact);
        QSqlQuery q(db);
        std::vector<qint64> leaves;
        // Collects the birds table's leaf page numbers from SQLite's dbstat table. If the query
        // fails, the list stays empty and the program exits with 1.
        if (db.open() && q.exec("SELECT pageno FROM dbstat WHERE name = 'birds' AND pagetype = "
                                "'leaf' ORDER BY pageno"))
            while (q.next()) leaves.push_back(q.value(0).toLongLong());
        // The middle leaf page is chosen for damage.
        if (!leaves.empty()) damagedPage = leaves[leaves.size() / 2];
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-pages");
    if (damagedPage <= 0) return 1;
    std::vector<Timed> repairs;
    // Repairs are capped at three runs, and each starts from a fresh copy of the intact file.
    for (int i = 0; i < std::min(runs, 3); ++i) {
        QFile::remove(path);
        QFile::copy(intact, path);
        {
            QFile f(path);
            // Pages are taken as 4096 bytes and numbered from 1, so page n starts at (n - 1) *
            // 4096. The file is closed at the end of this block, before the repair opens it.
            if (!f.open(QIODevice::ReadWrite) || !f.seek((damagedPage - 1) * 4096)) return 1;
            f.write(QByteArray(4096, char(0xA5)));
        }
        RepairResult result;
        repairs.push_back(timed([&](const MaintenanceHook& h) {
            return repairDatabaseFile(DatabaseFile(path), result, h);
        }));
        // Row counts are printed only for the first repair.
        if (i == 0)
            std::printf("repair read back %lld rows, %lld lost\n", result.recovered, result.lost);
        removeBackups(path);
    }
    report("repair (one damaged page; compaction not included)", repairs);
    return 0;
}
