// A club's PCs writing to one database at once: 8 clients, each a program of its own with its
// own connections on a thread of its own, add birds, receive inventories and import DOS
// flyers for a bounded time, against a PostgreSQL server and then against one SQLite file.
// Two clients at a time work through the same bands, owners and flyers, so that the rules
// meet at the same moment (one band per bird, one flyer per name). At the end it checks that
// every band is stored once, every store that said it stored is there and nothing more, and
// no client was left waiting; it prints rows per second and the slowest transaction.
//
//   bench_server [--seconds N] [--server URI]
// Without --server (or TARVEL_TEST_PG) it starts a throwaway server of its own.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "AdminDatabase.h"
#include "BirdStore.h"
#include "DosImport.h"
#include "FlyerStore.h"
#include "GeneratedClubFiles.h"
#include "Progress.h"
#include "ScriptedPrompts.h"
#include "ServerTestDatabase.h"
#include "ThrowawayServer.h"

namespace {

using namespace tarvel;

constexpr int kClients = 8;
constexpr int kPairs = kClients / 2;
constexpr int kReceivedBirds = 20;
constexpr int kMarginSeconds = 15;

// One client's account of what it did, checked against the database afterwards.
struct ClientLog {
    std::vector<std::pair<qint64, QString>> added;  // id and band key the store gave
    int taken = 0;                                  // adds told the band is taken
    int received = 0;                               // birds receives said they added
    int receives = 0;
    int imported = 0, importedBirds = 0, imports = 0;
    int busy = 0;                     // refused: another writer held the file
    std::map<QString, int> failures;  // anything else, by message
    qint64 slowestNs = 0;
    QString slowestJob;
    qint64 finishedMs = 0;  // since the start
    int ops() const { return int(added.size()) + taken + receives + imports; }
};

struct Shared {
    DatabaseAddress address;
    qint64 clubId = 0;
    qint64 adders[kPairs] = {};
    std::vector<test::GeneratedClub> clubs;  // one DOS club file per pair
    std::vector<ClubFile> clubFiles;
    int seconds = 20;
    QElapsedTimer started;
};

void note(ClientLog& log, const DbError& e) {
    if (e.number == kOpenElsewhere) ++log.busy;
    else ++log.failures[e.description.section(u'\n', 0, 0)];
}

void client(const Shared& shared, int index, ClientLog& log) {
    const int pair = index / 2;
    AdminDatabase db(shared.address);
    for (Slot s : {FlyersSlot, BirdsSlot})
        if (const DbError e = db.OpenAdminDatabase(s, QStringLiteral("vbdemoworkspace"))) {
            note(log, e);
            return;
        }
    // Both clients of a pair walk the same sequences.
    int addNext = 0, receiveNext = 0, importNext = 0;
    ScriptedPrompts prompts;
    NullProgress progress;
    QElapsedTimer job;
    for (int op = 0; shared.started.elapsed() < shared.seconds * 1000LL; ++op) {
        QString kind;
        job.start();
        switch (op % 3) {
            case 0: {
                kind = QStringLiteral("add a bird");
                Bird bird = bandFromFields("US", "24", QStringLiteral("A%1").arg(pair),
                                           QString::number(addNext++));
                bool taken = false;
                if (const DbError e = BirdStore(db).add(shared.adders[pair], bird, taken))
                    note(log, e);
                else if (taken) ++log.taken;
                else log.added.push_back({bird.id, bandKeyOf(bird)});
                break;
            }
            case 1: {
                // Each owner receives 4 inventories; each shares half its bands with the one
                // before, so that known bands take their new rings.
                kind = QStringLiteral("receive an inventory");
                const int n = receiveNext++;
                std::vector<Bird> birds;
                for (int i = 0; i < kReceivedBirds; ++i) {
                    const int number = n * kReceivedBirds / 2 + i;
                    Bird b = bandFromFields("RC", "24", QStringLiteral("R%1").arg(pair),
                                            QString::number(number));
                    b.sex = QStringLiteral("C");
                    b.elecnumber = QString::number(2000000000LL + pair * 100000000LL + number);
                    b.color = QStringLiteral("BB");
                    b.type = QStringLiteral("1");
                    birds.push_back(b);
                }
                bool found = false;
                ReceiveCounts counts;
                QStringList refused;
                const QString owner = QStringLiteral("RECEIVER %1 %2").arg(pair).arg(n / 4);
                if (const DbError e = BirdStore(db).mergeReceived(owner, true, birds, true, found,
                                                                  counts, refused))
                    note(log, e);
                else {
                    ++log.receives;
                    log.received += counts.added;
                }
                break;
            }
            default: {
                kind = QStringLiteral("import a DOS flyer");
                DosImportJob j;
                j.folder = shared.clubs[size_t(pair)].folder;
                j.flyers = shared.clubFiles[size_t(pair)].flyers;
                j.chosen = std::vector<int>{importNext++ % int(j.flyers.size())};
                j.clubId = shared.clubId;
                const DosImportResult r = importDosFlyers(db, j, prompts, progress);
                if (r.failure) note(log, r.failure);
                else ++log.imports;
                log.imported += r.flyers;
                log.importedBirds += r.birds;
                break;
            }
        }
        if (job.nsecsElapsed() > log.slowestNs) {
            log.slowestNs = job.nsecsElapsed();
            log.slowestJob = kind;
        }
    }
    log.finishedMs = shared.started.elapsed();
}

// Sessions of the database waiting for a lock, and the longest wait among them in ms.
std::pair<int, qint64> lockWaits(const QString& uri) {
    std::pair<int, qint64> out{0, 0};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "bench.watch");
        configureServerConnection(db, uri);
        QSqlQuery q(db);
        if (db.open() &&
            q.exec("SELECT count(*), coalesce(max(extract(epoch FROM now() - query_start)), 0) "
                   "FROM pg_stat_activity WHERE datname = current_database() "
                   "AND wait_event_type = 'Lock'") &&
            q.next())
            out = {q.value(0).toInt(), qint64(q.value(1).toDouble() * 1000)};
    }
    QSqlDatabase::removeDatabase("bench.watch");
    return out;
}

struct Figures {
    int ops = 0, rows = 0, busy = 0, failures = 0;
    double rowsPerSecond = 0;
    qint64 slowestNs = 0;
    QString slowestJob;
    int duplicateBands = 0, duplicateNames = 0, lost = 0, extra = 0;
    int lateClients = 0, waitingAtEnd = 0;
    qint64 longestLockWaitMs = 0;
    QStringList failureTexts, mismatches;
    bool sound() const {
        return duplicateBands == 0 && duplicateNames == 0 && lost == 0 && extra == 0 &&
               lateClients == 0 && waitingAtEnd == 0;
    }
};

// What the database holds against what the clients said they did.
void check(const Shared& shared, const ClientLog (&logs)[kClients], Figures& f) {
    AdminDatabase db(shared.address);
    for (Slot s : {FlyersSlot, BirdsSlot}) db.OpenAdminDatabase(s, QStringLiteral("check"));
    std::vector<FlyerListEntry> flyers;
    if (FlyerStore(db).list(QString(), flyers)) {
        ++f.lost;
        return;
    }
    std::map<QString, int> bands, names;
    std::map<qint64, QString> birdById;
    int addBirds = 0, receiveBirds = 0, dosFlyers = 0, dosBirds = 0;
    for (const FlyerListEntry& flyer : flyers) {
        ++names[foldName(flyer.Name.trimmed())];
        std::vector<Bird> birds;
        if (BirdStore(db).birdsOf(flyer.FlyerID, birds)) ++f.lost;
        const bool dos = flyer.Name.startsWith(QStringLiteral("DOS "));
        dosFlyers += dos;
        for (const Bird& b : birds) {
            ++bands[foldName(bandKeyOf(b))];
            birdById[b.id] = bandKeyOf(b);
            if (dos) ++dosBirds;
            else if (b.NatOrg == QStringLiteral("US")) ++addBirds;
            else if (b.NatOrg == QStringLiteral("RC")) ++receiveBirds;
        }
    }
    for (const auto& [key, n] : bands) f.duplicateBands += n > 1;
    for (const auto& [key, n] : names) f.duplicateNames += n > 1;
    int added = 0, received = 0, imported = 0, importedBirds = 0;
    for (const ClientLog& log : logs) {
        for (const auto& [id, key] : log.added) {
            const auto it = birdById.find(id);
            if (it == birdById.end() || it->second != key) ++f.lost;
        }
        added += int(log.added.size());
        received += log.received;
        imported += log.imported;
        importedBirds += log.importedBirds;
    }
    // More rows than reported: a second row of a taken band, or a store that said it failed.
    const auto compare = [&](const char* what, int stored, int reported) {
        if (stored > reported) f.extra += stored - reported;
        if (stored < reported) f.lost += reported - stored;
        if (stored != reported)
            f.mismatches << QStringLiteral("%1: %2 stored, %3 reported").arg(what).arg(stored).arg(reported);
    };
    compare("added birds", addBirds, added);
    compare("received birds", receiveBirds, received);
    compare("imported flyers", dosFlyers, imported);
    compare("imported birds", dosBirds, importedBirds);
    f.rows = int(flyers.size()) + int(birdById.size());
}

Figures run(Shared& shared, const QString& watchUri) {
    {
        AdminDatabase db(shared.address);
        for (Slot s : {ClubsSlot, FlyersSlot})
            if (db.OpenAdminDatabase(s, QStringLiteral("setup"))) std::abort();
        if (db.insertRow(ClubsSlot, QStringLiteral("clubs"), {{"ClubName", "Bench Club"}},
                         &shared.clubId))
            std::abort();
        for (int p = 0; p < kPairs; ++p)
            if (db.insertRow(FlyersSlot, QStringLiteral("flyerlist"),
                             {{"ClubID", shared.clubId}, {"Name", QStringLiteral("ADDER %1").arg(p)}},
                             &shared.adders[p]))
                std::abort();
    }
    ClientLog logs[kClients];
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    Figures f;
    shared.started.start();
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            client(shared, c, logs[c]);
            ++done;
        });
    const qint64 limit = (shared.seconds + kMarginSeconds) * 1000LL;
    while (done < kClients && shared.started.elapsed() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (!watchUri.isEmpty())
            f.longestLockWaitMs = std::max(f.longestLockWaitMs, lockWaits(watchUri).second);
    }
    if (done < kClients) {
        // A client still waiting: say who holds whom and stop here, for it may never end.
        std::printf("FAIL: %d client(s) still running %d s after the end\n", kClients - done,
                    kMarginSeconds);
        if (!watchUri.isEmpty())
            std::printf("sessions waiting for a lock: %d\n", lockWaits(watchUri).first);
        std::fflush(stdout);
        std::_Exit(1);
    }
    for (std::thread& t : threads) t.join();
    const double seconds = double(shared.started.elapsed()) / 1000.0;
    if (!watchUri.isEmpty()) f.waitingAtEnd = lockWaits(watchUri).first;
    for (const ClientLog& log : logs) {
        f.ops += log.ops();
        f.busy += log.busy;
        for (const auto& [text, n] : log.failures) {
            f.failures += n;
            f.failureTexts << QStringLiteral("%1x %2").arg(n).arg(text);
        }
        if (log.slowestNs > f.slowestNs) {
            f.slowestNs = log.slowestNs;
            f.slowestJob = log.slowestJob;
        }
        if (log.finishedMs > limit) ++f.lateClients;
    }
    check(shared, logs, f);
    f.rowsPerSecond = f.rows / seconds;
    return f;
}

void print(const char* engine, const Figures& f) {
    std::printf("%-7s %6d %7d %9.0f %10.1f  %-22s %6d %6d %6d %5d %5d %5d %7d %6lld\n", engine,
                f.ops, f.rows, f.rowsPerSecond, double(f.slowestNs) / 1e6,
                f.slowestJob.toLocal8Bit().constData(), f.busy, f.failures,
                f.duplicateBands + f.duplicateNames, f.lost, f.extra, f.lateClients,
                f.waitingAtEnd, static_cast<long long>(f.longestLockWaitMs));
    for (const QString& t : f.failureTexts + f.mismatches)
        std::printf("        %s: %s\n", engine, t.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Shared shared;
    QString serverUri = qEnvironmentVariable("TARVEL_TEST_PG");
    const QStringList args = app.arguments();
    // Other arguments are the other benchmarks' (scripts/bench passes its own to each).
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds")) shared.seconds = args[++i].toInt();
        else if (args[i] == QLatin1String("--server")) serverUri = args[++i];
    }
    std::unique_ptr<test::ThrowawayServer> own;
    if (serverUri.isEmpty()) {
        own = std::make_unique<test::ThrowawayServer>(QStringLiteral(TARVEL_PGSERVER));
        if (!own->start()) {
            std::printf("bench_server: skipped, %s\n", own->why().toLocal8Bit().constData());
            return 0;
        }
        serverUri = own->uri(QStringLiteral("postgres"));
    }
    qputenv("TARVEL_TEST_PG", serverUri.toUtf8());

    QTemporaryDir files;
    for (int p = 0; p < kPairs; ++p) {
        test::GeneratedClub club;
        club.folder = files.filePath(QString::number(p));
        QDir().mkpath(club.folder);
        club.prefix = "DOS " + QByteArray::number(p);
        club.letters = "DOS" + QByteArray::number(p);
        club.flyers = 1000;
        club.birdsEach = 50;
        club.overlap = 5;
        if (!club.write()) std::abort();
        shared.clubFiles.push_back(readClubFile(club.clubFile()));
        shared.clubs.push_back(club);
    }

    std::printf("%d clients for %d s; both clients of a pair store the same bands and names\n",
                kClients, shared.seconds);
    std::printf("%-7s %6s %7s %9s %10s  %-22s %6s %6s %6s %5s %5s %5s %7s %6s\n", "engine",
                "jobs", "rows", "rows/s", "slowest ms", "slowest job", "busy", "failed", "dupl.",
                "lost", "extra", "late", "waiting", "lockms");
    test::ServerTestDatabase server;
    if (!server.create()) {
        std::printf("bench_server: no server database: %s%s\n",
                    server.why().toLocal8Bit().constData(), server.error().toLocal8Bit().constData());
        return 1;
    }
    shared.address = server.address();
    const Figures onServer = run(shared, server.uri());
    print("server", onServer);

    QTemporaryDir home;
    if (createAdminDatabase(DatabasePathFor(home.path()))) std::abort();
    shared.address = DatabaseAddress::file(DatabasePathFor(home.path()));
    const Figures onFile = run(shared, QString());
    print("file", onFile);
    if (onFile.rowsPerSecond > 0)
        std::printf("server/file rows per second: %.2f\n", onServer.rowsPerSecond / onFile.rowsPerSecond);
    // The file refuses a writer it cannot wait for (busy); the server must refuse none.
    const bool ok = onServer.sound() && onServer.failures == 0 && onServer.busy == 0 &&
                    onFile.sound();
    std::printf("%s\n", ok ? "every band once, no row lost, no client left waiting"
                           : "FAIL: see the columns above");
    return ok ? 0 : 1;
}
