// Compaction of a database of 1000 flyers with 500 birds each: the whole command (backup,
// VACUUM INTO, sync, check, rename) and the share of each step. Also the repair of the same
// file with one birds page damaged. Prints medians.
// Usage: bench_maintenance [RUNS]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "AdminDatabase.h"
#include "DatabaseBackups.h"
#include "DatabaseMaintenance.h"

using namespace tarvel;

namespace {

// Sizes of the filled database: 1000 flyers, giving 500,000 birds.
constexpr int kFlyers = 1000;
constexpr int kBirdsPerFlyer = 500;

// Sorts a copy of the values. An odd count gives the middle value and an even count gives the mean
// of the two middle ones; for example, {1, 2, 3, 10} gives 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Writes straight through a QSqlDatabase connection rather than through AdminDatabase, inside one
// transaction. ok turns false at the first failed statement, and every later step is then skipped.
bool fill(const QString& path) {
    bool ok = true;
    {
        // The connection and its queries live in this inner block, so they are destroyed before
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
        for (int f = 1; ok && f <= kFlyers; ++f) {
            flyer.addBindValue(QStringLiteral("Flyer %1").arg(f));
            ok = flyer.exec();
            for (int b = 0; ok && b < kBirdsPerFlyer; ++b) {
                // Worked example for f = 3, b = 7: n = 3007, so the four placeholders receive 3,
                // "AB03", "003007" and "0000003007", in that order.
                const int n = f * 1000 + b;
                bird.addBindValue(f);
                bird.addBindValue(QStringLiteral("AB%1").arg(f % 100, 2, 10, QLatin1Char('0')));
                bird.addBindValue(QStringLiteral("%1").arg(n % 1000000, 6, 10, QLatin1Char('0')));
                bird.addBindValue(QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')));
                ok = bird.exec();
            }
        }
        // If any earlier step failed, ok is already false, so no COMMIT is issued.
        ok = ok && q.exec("COMMIT");
        if (!ok) std::fprintf(stderr, "fill: %s\n", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase("bench-fill");
    return ok;
}

// Deletes every backup that compaction or repair left beside the database, so backups do not pile
// up from run to run.
void removeBackups(const QString& path) {
    for (const DatabaseBackup& b : listBackups(path)) QFile::remove(b.path);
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
    // A value of -1 marks a failed run; report treats any negative total as a failure.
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
    // The hook is called at the start of each step and adds the time since the previous call to
    // the previous step, so Finish closes the last step. Time before the first call belongs to no
    // step. For example, Backup at 0 ms and WriteCopy at 120 ms charge 120 ms to Backup.
    const MaintenanceHook hook = [&](MaintenanceStep s) {
        const qint64 now = clock.nsecsElapsed();
        // current starts as Finish, so the first call records nothing.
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
    // A single failed run marks the whole result FAILED, rather than reporting a median over the
    // remaining runs.
    if (std::any_of(totals.begin(), totals.end(), [](double ms) { return ms < 0; })) {
        std::printf("%s: FAILED\n", what);
        return;
    }
    std::printf("%s: median %.0f ms, min %.0f, max %.0f over %zu runs\n", what, median(totals),
                *std::min_element(totals.begin(), totals.end()),
                *std::max_element(totals.begin(), totals.end()), totals.size());
    // The step list comes from the first run, in enum order. A step missing from a later run
    // counts as 0 ms for that run.
    for (const auto& [step, _] : runs.front().steps) {
        std::vector<double> ms;
        for (const Timed& t : runs) ms.push_back(t.steps.count(step) ? t.steps.at(step) : 0);
        std::printf("  %-45s median %.0f ms\n", stepName(step), median(ms));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Defaults to 5 runs; a non-numeric or non-positive argument gives 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir folder;
    const QString path = DatabasePathFor(folder.path());
    if (createAdminDatabase(path) || !fill(path)) return 1;
    std::printf("database: %d flyers x %d birds, %.1f MB\n", kFlyers, kBirdsPerFlyer,
                QFileInfo(path).size() / 1e6);

    std::vector<Timed> compactions;
    for (int i = 0; i < runs; ++i) {
        compactions.push_back(
            timed([&](const MaintenanceHook& h) { return compactDatabaseFile(path, h); }));
        removeBackups(path);
    }
    report("compact", compactions);

    // The same file with one birds page in the middle overwritten, repaired afresh each run.
    const QString intact = folder.filePath("intact.copy");
    // Keeps an untouched copy, so each repair run starts from the same undamaged file.
    QFile::copy(path, intact);
    qint64 damagedPage = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-pages");
        db.setDatabaseName(intact);
        // Collects the page numbers of the birds table's leaf pages from SQLite's dbstat table. If
        // the query fails, the list stays empty and the program exits with 1.
        QSqlQuery q(db);
        std::vector<qint64> leaves;
        if (db.open() && q.exec("SELECT pageno FROM dbstat WHERE name = 'birds' AND pagetype = "
                                "'leaf' ORDER BY pageno"))
            while (q.next()) leaves.push_back(q.value(0).toLongLong());
        // The middle leaf page is the one chosen for damage.
        if (!leaves.empty()) damagedPage = leaves[leaves.size() / 2];
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-pages");
    if (damagedPage <= 0) return 1;
    std::vector<Timed> repairs;
    // Repairs are capped at three runs, whatever the run count.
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
        repairs.push_back(
            timed([&](const MaintenanceHook& h) { return repairDatabaseFile(path, result, h); }));
        // Row counts are printed only for the first repair.
        if (i == 0)
            std::printf("repair read back %lld rows, %lld lost\n", result.recovered, result.lost);
        removeBackups(path);
    }
    report("repair (one damaged page; compaction not included)", repairs);
    return 0;
}
