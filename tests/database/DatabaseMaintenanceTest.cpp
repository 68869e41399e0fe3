// Compaction, repair, restore and backups of the database file, on real files: what stays
// at the database path when the program is stopped at each step, which rows come back from
// a file with damaged pages, and that nothing is done to a file another holder has open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "AdminDatabase.h"
#include "DatabaseBackups.h"
#include "DatabaseFileSupport.h"
#include "DatabaseMaintenance.h"
#include "FileSizeLimit.h"

// These overloads sit in the namespace Qt's types live in, so googletest's argument-dependent
// lookup finds them. A failing QString or QStringList is then shown as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// A list prints as { "a" "b" }, and an empty list prints as "{ }".
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{";
    for (const QString& s : l) *os << " \"" << s.toStdString() << "\"";
    *os << " }";
}
QT_END_NAMESPACE

namespace tarvel {
namespace {

using test::bytesOf;
using test::contentsOf;
using test::FileContents;
using test::RawFile;

// A loft and a release site, in the tables of the positions.
const char* const kLoftAndSite[] = {
    "INSERT INTO loft_positions VALUES (7, '51:13:09.8N', '4 24 09.0 E', 51.2193889, 4.4025)",
    "INSERT INTO site_positions (SiteName, LatitudeText, LongitudeText, Latitude, Longitude) "
    "VALUES ('Orléans', '47.9', '1.9', 47.9, 1.9)"};

// Each test gets its own temporary folder and a freshly created database at the path
// DatabasePathFor gives for it. The folder and all it holds are removed when the test ends.
struct Maintenance : ::testing::Test {
    QTemporaryDir folder;
    QString path = DatabasePathFor(folder.path());

    void SetUp() override { ASSERT_FALSE(createAdminDatabase(path)); }

    // Every file beside the database but the database and its lock.
    QStringList filesBeside() const {
        // Sorted by name, so comparisons with expected lists do not depend on directory order. The
        // lock may stay beside the database between commands, so only other files are counted.
        QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
        files.removeAll(QStringLiteral("zevorizovu.mdb"));
        files.removeAll(QStringLiteral("zevorizovu.mdb.lock"));
        return files;
    }
    QString inFolder(const QString& name) const { return folder.filePath(name); }
};

// The file's own mode bits, without Qt's "User" bits: those say what this process may do,
// which for root is everything.
QFile::Permissions modeOf(const QString& path) {
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// Milliseconds default to 0; they matter only where two backups fall in the same second.
QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// ---- Backups ----

TEST_F(Maintenance, BackupsAreNamedByTheirTimeListedNewestFirstAndTheTenNewestKept) {
    test::fillDatabase(path, 3, 5);
    // Names that only look like backups are neither listed nor removed.
    for (const char* other : {"zevorizovu-old.mdb", "zevorizovu-2025-01-30-100000.mdb.part",
                              "zevorizovu-2025-01-30-100000.txt"})
        test::writeBytes(inFolder(QLatin1String(other)), "x");

    QString made;
    // The name drops the milliseconds, so the second backup in the same second gets the suffix -2
    // instead of overwriting the first.
    ASSERT_FALSE(backupDatabase(DatabaseFile(path), &made, at(2025, 1, 31, 14, 5, 9, 730)));
    EXPECT_EQ(made, inFolder("zevorizovu-2025-01-31-140509.mdb"));
    EXPECT_EQ(bytesOf(made), bytesOf(path));
    ASSERT_FALSE(backupDatabase(DatabaseFile(path), &made, at(2025, 1, 31, 14, 5, 9, 990)));
    EXPECT_EQ(made, inFolder("zevorizovu-2025-01-31-140509-2.mdb"));
    QStringList lines;
    // Newest first: the -2 copy lists above the first, though both show the same second.
    for (const DatabaseBackup& b : listBackups(DatabaseFile(path))) lines << backupLine(b);
    EXPECT_EQ(lines, (QStringList{"2025-01-31 14:05:09  zevorizovu-2025-01-31-140509-2.mdb",
                                  "2025-01-31 14:05:09  zevorizovu-2025-01-31-140509.mdb"}));

    // Ten more backups a minute apart make twelve in all. Only the ten newest are kept, so the two
    // earlier copies are removed and the list below runs from minute 9 down to minute 0.
    for (int minute = 0; minute < 10; ++minute)
        ASSERT_FALSE(backupDatabase(DatabaseFile(path), nullptr, at(2025, 2, 1, 0, minute, 0)));
    QStringList want;
    for (int minute = 9; minute >= 0; --minute) {
        // Pads the minute to two digits, e.g. 7 gives "07"; this holds only because minute stays
        // below 10.
        const QString mm = QStringLiteral("0%1").arg(minute);
        want << "2025-02-01 00:" + mm + ":00  zevorizovu-2025-02-01-00" + mm + "00.mdb";
    }
    lines.clear();
    for (const DatabaseBackup& b : listBackups(DatabaseFile(path))) lines << backupLine(b);
    EXPECT_EQ(lines, want);

    // With the clock set back, the copy just made still stays; the oldest other one goes.
    ASSERT_FALSE(backupDatabase(DatabaseFile(path), &made, at(2024, 12, 31, 23, 0, 0)));
    // The new copy has the oldest stamp of all, yet it stays. Exactly one other goes, so the count
    // returns to kBackupsKept.
    EXPECT_EQ(listBackups(DatabaseFile(path)).size(), kBackupsKept);
    EXPECT_TRUE(QFile::exists(made));
    // The minute-0 copy is the oldest of the others and is the one removed; minute 1 survives, so
    // only one was removed.
    EXPECT_FALSE(QFile::exists(inFolder("zevorizovu-2025-02-01-000000.mdb")));
    EXPECT_TRUE(QFile::exists(inFolder("zevorizovu-2025-02-01-000100.mdb")));
    for (const char* other : {"zevorizovu-old.mdb", "zevorizovu-2025-01-30-100000.mdb.part",
                              "zevorizovu-2025-01-30-100000.txt"})
        EXPECT_TRUE(QFile::exists(inFolder(QLatin1String(other)))) << other;
}

// ---- Compaction ----

TEST_F(Maintenance, CompactionDropsTheFreeSpaceAndKeepsEverythingTheFileHolds) {
    test::fillDatabase(path, 30, 100);
    {
        RawFile f(path);
        // Deleting rows leaves free pages in the file. freelist_count then confirms there is free
        // space for the compaction to drop.
        f.exec("DELETE FROM birds WHERE BirdFlyerID > 20");
        f.exec("DELETE FROM flyerlist WHERE FlyerID > 20");
        for (const char* sql : kLoftAndSite) f.exec(sql);
    }
    const FileContents before = contentsOf(path);
    ASSERT_EQ(before.rows["site_positions"].size(), 1);
    const QByteArray bytesBefore = bytesOf(path);
    ASSERT_GT(RawFile(path).value("PRAGMA freelist_count").toInt(), 0);

    QString backup;
    // No step callback is given; the backup's path comes back through the last argument.
    const DbError e = compactDatabaseFile(DatabaseFile(path), {}, &backup);
    ASSERT_FALSE(e) << e.description.toStdString();

    EXPECT_EQ(contentsOf(path), before);  // rows, name keys, schema, user_version, id
    EXPECT_EQ(before.userVersion, QString::number(currentSchemaVersion()));
    EXPECT_LT(QFileInfo(path).size(), bytesBefore.size());
    RawFile compacted(path);
    EXPECT_EQ(compacted.value("PRAGMA freelist_count").toInt(), 0);
    // Flyer numbers 21 to 30 were given once and are not given again.
    EXPECT_EQ(compacted.value("SELECT seq FROM sqlite_sequence WHERE name = 'flyerlist'").toInt(),
              30);
    // The backup holds the file exactly as it was before compaction, free pages included.
    EXPECT_EQ(bytesOf(backup), bytesBefore);
    // The only new file beside the database is that backup; the compaction's work file is gone.
    EXPECT_EQ(filesBeside(), QStringList{QFileInfo(backup).fileName()});

    // The program finds names through the kept keys, Latin-1 letters in any case.
    AdminDatabase db(folder.path());
    ASSERT_FALSE(db.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace"));
    ASSERT_FALSE(
        db.recordSet(FlyersSlot).open("flyerlist", Condition::nameEquals("Name", "MÜLLER 7")));
    EXPECT_EQ(db.recordSet(FlyersSlot).count(), 1);
}

// The callback runs at each step. At CheckCopy it spoils the work file after it was written and
// before it is checked, so each fault must be caught by that check.
TEST_F(Maintenance, ACopyThatFailsItsCheckNeverTakesTheDatabasesPlace) {
    test::fillDatabase(path, 20, 50);
    // The compaction writes its new copy under this name beside the database.
    const QString work = inFolder(kCompactWorkFile);
    // What a failing disk or a faulty copy could have made of the new file.
    const std::vector<std::pair<const char*, std::function<void()>>> faults = {
        {"a row missing", [&] { RawFile(work).exec("DELETE FROM birds WHERE rowid = 7"); }},
        {"a schema step missing", [&] { RawFile(work).exec("PRAGMA user_version = 1"); }},
        {"a page overwritten",
         [&] { test::overwritePage(work, test::pagesOf(work, "birds", "leaf").at(2).number); }},
        {"another program's id", [&] { RawFile(work).exec("PRAGMA application_id = 7"); }},
    };
    // Each fault gets its own full compaction of the same database.
    for (const auto& [what, fault] : faults) {
        SCOPED_TRACE(what);
        const QByteArray bytes = bytesOf(path);
        const DbError e = compactDatabaseFile(DatabaseFile(path), [&](MaintenanceStep s) {
            if (s == MaintenanceStep::CheckCopy) fault();
        });
        // Each fault must give an error, leave the database byte for byte as it was, and remove
        // the work file.
        EXPECT_TRUE(e);
        EXPECT_EQ(bytesOf(path), bytes);
        EXPECT_FALSE(QFile::exists(work));
    }
}

TEST_F(Maintenance, NothingIsDoneToAFileThatIsHeldOpenReadOnlyOrNotOurs) {
    test::fillDatabase(path, 2, 3);
    QString backup;
    ASSERT_FALSE(backupDatabase(DatabaseFile(path), &backup, at(2025, 3, 1, 8, 0, 0)));
    // Taken after the backup above, so the list holds exactly that one backup.
    const QStringList besideBefore = filesBeside();
    const QByteArray bytes = bytesOf(path);

    {
        // A window of this program or of another one: its slot is open between user actions.
        AdminDatabase window(folder.path());
        ASSERT_FALSE(window.OpenAdminDatabase(OrteSlot, "vbdemoworkspace"));
        RepairResult repaired;
        const std::vector<std::pair<const char*, std::function<DbError()>>> commands = {
            {"compact", [&] { return compactDatabaseFile(DatabaseFile(path)); }},
            {"repair", [&] { return repairDatabaseFile(DatabaseFile(path), repaired); }},
            {"restore", [&] { return restoreDatabaseFile(DatabaseFile(path), backup); }},
        };
        for (const auto& [name, run] : commands) {
            // While the window's slot is open, every command refuses with kOpenElsewhere, writes
            // nothing, and leaves no backup or work file.
            EXPECT_EQ(run().number, kOpenElsewhere) << name;
            EXPECT_EQ(bytesOf(path), bytes) << name;
            EXPECT_EQ(filesBeside(), besideBefore) << name;
        }
        // Closing the slot removes that reason, so the next loop meets only the write protection.
        window.closeSlot(OrteSlot);
        // Write-protected by its owner: replaced by none of them, also when run as root.
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        ASSERT_TRUE(QFile::setPermissions(path, readOnly));
        for (const auto& [name, run] : commands) {
            // Each command refuses with kCannotWrite and leaves the mode as it was, so none of
            // them restored write permission.
            EXPECT_EQ(run().number, kCannotWrite) << name;
            EXPECT_EQ(bytesOf(path), bytes) << name;
            EXPECT_EQ(modeOf(path), readOnly) << name;
            EXPECT_EQ(filesBeside(), besideBefore) << name;
        }
        // Giving the owner write permission back lets the compaction below succeed.
        ASSERT_TRUE(QFile::setPermissions(path, readOnly | QFile::WriteOwner));
    }
    EXPECT_FALSE(compactDatabaseFile(DatabaseFile(path)));

    // A file made with one CREATE TABLE and not by createAdminDatabase, in a folder of its own.
    // Compaction refuses it with kWrongPassword and adds nothing beside it but the lock.
    QTemporaryDir elsewhere;
    const QString foreign = elsewhere.filePath("zevorizovu.mdb");
    {
        RawFile f(foreign);
        f.exec("CREATE TABLE clubs (ClubID INTEGER PRIMARY KEY, ClubName TEXT)");
    }
    const QByteArray foreignBytes = bytesOf(foreign);
    EXPECT_EQ(compactDatabaseFile(DatabaseFile(foreign)).number, kWrongPassword);
    EXPECT_EQ(bytesOf(foreign), foreignBytes);
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files),
              (QStringList{"zevorizovu.mdb", "zevorizovu.mdb.lock"}));
}

// Each command puts a new file in the database's place. The test requires that file and the backup
// made on the way to carry the old file's mode bits.
TEST_F(Maintenance, TheNewFileAndTheBackupKeepThePermissionsOfTheDatabase) {
    test::fillDatabase(path, 3, 40);
    QString backup;
    ASSERT_FALSE(backupDatabase(DatabaseFile(path), &backup, at(2025, 3, 1, 8, 0, 0)));
    // Shared by a group and closed to others, as a club's office machine may keep it.
    const QFile::Permissions shared =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    RepairResult repaired;
    const std::vector<std::pair<const char*, std::function<DbError()>>> commands = {
        {"compact", [&] { return compactDatabaseFile(DatabaseFile(path)); }},
        {"repair",
         [&] {
             // A whole file is left as it is by repair, with no backup made. A page is overwritten
             // first so the repair really writes a new file and a backup.
             test::overwritePage(path, test::pagesOf(path, "birds", "leaf").first().number);
             return repairDatabaseFile(DatabaseFile(path), repaired);
         }},
        {"restore", [&] { return restoreDatabaseFile(DatabaseFile(path), backup); }},
    };
    for (const auto& [name, run] : commands) {
        // Set before each command, so each one starts from the shared mode whatever the previous
        // one left.
        ASSERT_TRUE(QFile::setPermissions(path, shared));
        const QByteArray before = bytesOf(path);
        ASSERT_FALSE(run()) << name;
        EXPECT_NE(bytesOf(path), before) << name;  // a new file took its place
        EXPECT_EQ(modeOf(path), shared) << name;
        // The newest backup is listed first, so this is the one the command just made.
        EXPECT_EQ(modeOf(listBackups(DatabaseFile(path)).first().path), shared) << name;
    }
    // Confirms the repair found damage, so its file really was a new one.
    EXPECT_TRUE(repaired.damaged);
}

// The callback runs at Replace, while the old file is being swapped. A window opening then gets
// kCannotWrite at once and holds no open slot; once the compaction has returned, the same open
// succeeds.
TEST_F(Maintenance, WhileTheFileIsBeingReplacedNoWindowCanOpenIt) {
    AdminDatabase window(folder.path());
    window.busyTimeoutMs = 0;
    DbError duringCompaction;
    ASSERT_FALSE(compactDatabaseFile(DatabaseFile(path), [&](MaintenanceStep s) {
        if (s == MaintenanceStep::Replace)
            duringCompaction = window.OpenAdminDatabase(ClubsSlot, "vbclubdata");
    }));
    EXPECT_EQ(duringCompaction.number, kCannotWrite);
    EXPECT_FALSE(window.isOpen(ClubsSlot));
    EXPECT_FALSE(window.OpenAdminDatabase(ClubsSlot, "vbclubdata"));
}

// ---- Stopped at every step ----

struct Stopped {
    // killed is true when the child ended by crashing, which counts as stopped at its step.
    int exitCode = 0;
    bool killed = false;
};

// Runs the helper program with the command, the database path and a step number, waiting up to 60
// seconds. A timeout returns exit code -1 and not killed, which the caller reports as a run that
// did not end with 0.
Stopped runChildStoppedAt(const QStringList& args) {
    QProcess child;
    child.start(QStringLiteral(TARVEL_MAINTENANCE_CHILD), args);
    if (!child.waitForFinished(60000)) return {-1, false};
    // A normal exit means the command ran past the given step to its end.
    return {child.exitCode(), child.exitStatus() == QProcess::CrashExit};
}

// For each command, the child is stopped before step n for each n from 1 on. After each stop the
// database path must hold the old file or the checked new one. A full rerun in this process must
// then succeed and leave no work file.
TEST_F(Maintenance, StoppedAtEveryStepTheDatabasePathHoldsTheOldOrTheCheckedNewFile) {
    test::fillDatabase(path, 30, 40);
    {
        RawFile f(path);
        f.exec("DELETE FROM birds WHERE BirdFlyerID > 15");
    }
    const QByteArray original = bytesOf(path);
    const FileContents originalContents = contentsOf(path);

    // A damaged copy, and what its repair makes of it when it runs to the end.
    const QByteArray damaged = [&] {
        const QList<test::Page> leaves = test::pagesOf(path, "birds", "leaf");
        EXPECT_GE(leaves.size(), 3);
        QTemporaryDir scratch;
        const QString copy = scratch.filePath("zevorizovu.mdb");
        QFile::copy(path, copy);
        test::overwritePage(copy, leaves.at(1).number);
        return bytesOf(copy);
    }();
    // What a repair of that damaged copy makes when it runs uninterrupted; every rerun after a
    // stop must reach the same contents.
    const FileContents repairedContents = [&] {
        QTemporaryDir scratch;
        const QString copy = scratch.filePath("zevorizovu.mdb");
        test::writeBytes(copy, damaged);
        RepairResult r;
        EXPECT_FALSE(repairDatabaseFile(DatabaseFile(copy), r));
        EXPECT_TRUE(r.damaged);
        return contentsOf(copy);
    }();
    // The restore puts back a backup that holds one club more.
    QTemporaryDir store;
    // Kept in its own folder under a backup-style name. It holds one club more, so its contents
    // differ from the original.
    const QString backup = store.filePath("zevorizovu-2025-04-01-090000.mdb");
    QFile::copy(path, backup);
    {
        RawFile f(backup);
        f.exec("INSERT INTO clubs (ClubName) VALUES ('Restored Club')");
    }
    const FileContents backupContents = contentsOf(backup);

    struct Case {
        const char* command;
        QByteArray start;
        int steps;  // the steps the command announces, Finish included
        std::function<bool()> valid;
    };
    // The file must pass the check and hold the same rows, schema and keys as before.
    auto holdsOriginal = [&] {
        return !checkDatabaseFile(path) && contentsOf(path) == originalContents;
    };
    const std::vector<Case> cases = {
        // Backup, WriteCopy, SyncCopy, CheckCopy, Replace, Finish.
        {"compact", original, 6, holdsOriginal},
        {"repair", damaged, 6,
         [&] {
             // A stopped repair leaves either the damaged bytes untouched or the checked repaired
             // file, never a mixture.
             return bytesOf(path) == damaged ||
                    (!checkDatabaseFile(path) && contentsOf(path) == repairedContents);
         }},
        // WriteCopy, CheckCopy, Backup, Replace, Finish.
        {"restore", original, 5,
         [&] {
             // A stopped restore leaves either the original or the backup's contents.
             return holdsOriginal() ||
                    (!checkDatabaseFile(path) && contentsOf(path) == backupContents);
         }},
    };
    for (const Case& c : cases) {
        int stoppedAt = 0;
        // One run more than the announced steps. For compact, stops before steps 1 to 6 are tried,
        // and run 7 must exit with 0 and end the loop, leaving stoppedAt at 6.
        for (int n = 1; n <= c.steps + 1; ++n) {
            // Every file is removed, backups and lock from the previous run included, so each run
            // starts from the start bytes alone.
            for (const QString& f : QDir(folder.path()).entryList(QDir::Files))
                QFile::remove(inFolder(f));
            test::writeBytes(path, c.start);
            QStringList args{QLatin1String(c.command), path, QString::number(n)};
            // A restore also needs the path of the backup to put back.
            if (QLatin1String(c.command) == QLatin1String("restore")) args << backup;
            const Stopped run = runChildStoppedAt(args);
            if (!run.killed) {
                EXPECT_EQ(run.exitCode, 0) << c.command << " ran to its end";
                break;
            }
            stoppedAt = n;
            EXPECT_TRUE(c.valid()) << c.command << " stopped before step " << n;

            // The next run clears what the stopped one left and does the whole job.
            DbError again;
            RepairResult r;
            if (QLatin1String(c.command) == QLatin1String("compact"))
                again = compactDatabaseFile(DatabaseFile(path));
            if (QLatin1String(c.command) == QLatin1String("repair"))
                again = repairDatabaseFile(DatabaseFile(path), r);
            if (QLatin1String(c.command) == QLatin1String("restore"))
                again = restoreDatabaseFile(DatabaseFile(path), backup);
            EXPECT_FALSE(again) << c.command << " after a stop before step " << n << ": "
                                << again.description.toStdString();
            for (const char* work : {kCompactWorkFile, kRepairWorkFile, kRestoreWorkFile})
                EXPECT_FALSE(QFile::exists(inFolder(QLatin1String(work))))
                    << c.command << " " << n << " left " << work;
            if (QLatin1String(c.command) == QLatin1String("restore"))
                EXPECT_EQ(contentsOf(path), backupContents);
            else if (QLatin1String(c.command) == QLatin1String("repair"))
                EXPECT_EQ(contentsOf(path), repairedContents) << n;
            else
                EXPECT_EQ(contentsOf(path), originalContents) << n;
        }
        // A command that ends early or never stops gives a different count.
        EXPECT_EQ(stoppedAt, c.steps) << c.command;
    }
}

// ---- Repair ----

TEST_F(Maintenance, RepairReadsBackEveryRowOffThePagesThatStillRead) {
    // Damaging pages later needs many birds leaf pages, so fewer than 30 stops the test.
    test::fillDatabase(path, 40, 100);  // 2 clubs, 40 flyers, 4000 birds, 2 liberation points
    {
        RawFile f(path);
        f.exec("INSERT INTO flyerlist (ClubID, Name) VALUES (1, 'Gone Again')");
        f.exec("DELETE FROM flyerlist WHERE FlyerID = 41");
        for (const char* sql : kLoftAndSite) f.exec(sql);
    }
    const QByteArray intact = bytesOf(path);
    const FileContents original = contentsOf(path);
    const QList<test::Page> birdLeaves = test::pagesOf(path, "birds", "leaf");
    ASSERT_GE(birdLeaves.size(), 30);
    const QList<test::Page> bandIndex = test::pagesOf(path, "birds_band", "leaf");
    ASSERT_GE(bandIndex.size(), 4);
    const QList<test::Page> flyerPages = test::pagesOf(path, "flyerlist", "leaf");
    const QList<test::Page> ortePages = test::pagesOf(path, "orte", "leaf");
    ASSERT_EQ(flyerPages.size(), 1);
    ASSERT_EQ(ortePages.size(), 1);
    // The rows fillDatabase makes plus the loft and the site; the flyer added and deleted above
    // adds nothing.
    const qint64 total = 2 + 40 + 4000 + 2 + 2;
    // A repaired file has the schema of a new one: every step, every key and index.
    QTemporaryDir reference;
    ASSERT_FALSE(createAdminDatabase(reference.filePath("fresh.mdb")));
    const QStringList freshSchema = contentsOf(reference.filePath("fresh.mdb")).schema;

    struct Case {
        const char* what;
        QList<test::Page> damage;
        qint64 lost;
        bool uncounted;
    };
    // Positions 4, 10 and 25 fall inside the at least 30 leaves asserted above.
    const test::Page& middle = birdLeaves.at(10);
    const test::Page& early = birdLeaves.at(4);
    const test::Page& late = birdLeaves.at(25);
    const test::Page& last = birdLeaves.last();
    const test::Page& first = birdLeaves.first();
    // Rows on an overwritten table leaf are lost, counted by that page's cells. A damaged index
    // page loses no row, since rows are read from the table pages.
    const std::vector<Case> cases = {
        {"a birds page in the middle", {middle}, middle.cells, false},
        {"two birds pages apart", {early, late}, early.cells + late.cells, false},
        {"the first birds page", {first}, first.cells, false},
        {"the last birds page", {last}, last.cells, false},
        {"a page of a band index: every row reads", {bandIndex.at(3)}, 0, false},
        // Its index still lists the 40 flyers that are gone.
        {"the flyer table's only page", {flyerPages.first()}, 40, false},
        // No index lists the liberation points: gone, and not counted.
        {"the liberation table's only page", {ortePages.first()}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(inFolder(f));
        // Every case starts from the intact bytes in an otherwise empty folder.
        test::writeBytes(path, intact);
        for (const test::Page& p : c.damage) test::overwritePage(path, p.number);
        const QByteArray damaged = bytesOf(path);

        RepairResult result;
        QList<std::pair<qint64, qint64>> told;
        // The progress callback's pairs are recorded. The first must be (0, known) and the last
        // (recovered, known), and the first number never falls.
        const DbError e = repairDatabaseFile(DatabaseFile(path), result, {},
                                             [&](qint64 n, qint64 m) { told.append({n, m}); });
        ASSERT_FALSE(e) << e.description.toStdString();
        EXPECT_TRUE(result.damaged);
        EXPECT_EQ(result.recovered, total - c.lost);
        // The whole is what an index or the table's count still tells; rows on a page no
        // index lists are not in it.
        const qint64 known = total - (c.uncounted ? c.lost : 0);
        ASSERT_GE(told.size(), 3);
        EXPECT_EQ(told.first(), std::make_pair(qint64(0), known));
        EXPECT_EQ(told.last(), std::make_pair(total - c.lost, known));
        for (qsizetype i = 1; i < told.size(); ++i)
            EXPECT_GE(told.at(i).first, told.at(i - 1).first);
        // Lost rows are counted only where an index or count still knew of them; otherwise
        // lostUncounted is set and lost is 0.
        EXPECT_EQ(result.lost, c.uncounted ? 0 : c.lost);
        EXPECT_EQ(result.lostUncounted, c.uncounted);
        // The backup holds the damaged bytes exactly, so nothing of the old file is gone.
        EXPECT_EQ(bytesOf(result.backupPath), damaged);
        EXPECT_FALSE(checkDatabaseFile(path));

        // Every row that came back is the row that was there, under its own rowid.
        const FileContents repaired = contentsOf(path);
        qint64 rows = 0;
        for (auto it = repaired.rows.cbegin(); it != repaired.rows.cend(); ++it) {
            for (const QString& row : it.value())
                EXPECT_TRUE(original.rows.value(it.key()).contains(row)) << row.toStdString();
            rows += it.value().size();
        }
        EXPECT_EQ(rows, total - c.lost);
        EXPECT_EQ(repaired.userVersion, QString::number(currentSchemaVersion()));
        EXPECT_EQ(repaired.schema, freshSchema);
        // Flyer id 41 was given and then deleted; the repaired file still does not give it again.
        EXPECT_EQ(RawFile(path).value("SELECT seq FROM sqlite_sequence WHERE name = 'flyerlist'"),
                  41);
    }
}

TEST_F(Maintenance, RepairGoesOnPastEveryRowThatBytesChangedAtRandomMadeUnreadable) {
    test::fillDatabase(path, 40, 100);  // 2 clubs, 40 flyers, 4000 birds, 2 liberation points
    const QByteArray intact = bytesOf(path);
    const FileContents original = contentsOf(path);
    const qint64 total = 2 + 40 + 4000 + 2;
    struct Case {
        quint32 seed;
        int bytes;
    };
    // Rows that read but whose copy fails, schema entries that no longer parse, damage
    // spread over many pages.
    for (const Case& c : {Case{18, 25}, Case{20, 12}, Case{28, 12}, Case{31, 50}}) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, seed " << c.seed);
        for (const QString& f : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(inFolder(f));
        test::writeBytes(path, intact);
        // Damage depends only on the seed and byte count, so each case repeats exactly.
        ASSERT_TRUE(test::damageBytes(path, c.seed, c.bytes));
        const QByteArray damaged = bytesOf(path);
        // Computed from the damaged file before the repair replaces it.
        const QMap<QString, QStringList> whole = test::rowsStillWhole(path, original);

        RepairResult result;
        const DbError e = repairDatabaseFile(DatabaseFile(path), result);
        ASSERT_FALSE(e) << e.description.toStdString();
        EXPECT_TRUE(result.damaged);
        EXPECT_EQ(bytesOf(result.backupPath), damaged);
        EXPECT_FALSE(checkDatabaseFile(path));

        // Every row that still reads whole came back, under its own number.
        const FileContents repaired = contentsOf(path);
        qint64 rows = 0, stillWhole = 0;
        for (auto it = whole.cbegin(); it != whole.cend(); ++it) {
            stillWhole += it.value().size();
            for (const QString& row : it.value())
                EXPECT_TRUE(repaired.rows.value(it.key()).contains(row)) << row.toStdString();
        }
        for (const QStringList& table : repaired.rows) rows += table.size();
        // More than nine tenths of rows must still read whole: with 4044 rows that means more than
        // 3639.
        EXPECT_GT(stillWhole, total * 9 / 10);
        EXPECT_EQ(result.recovered, rows);
        // Each row either came back or is counted lost, but where no list of a table's rows
        // could be read to its end.
        EXPECT_LE(result.recovered + result.lost, total);
        // The sum can be checked exactly only when every table's row list could be read to its
        // end.
        if (!result.lostUncounted) {
            EXPECT_EQ(result.recovered + result.lost, total);
        }
    }
}

TEST_F(Maintenance, RepairStopsWhenTheNewFileCannotBeWrittenAndLeavesTheDatabaseAsItWas) {
    test::fillDatabase(path, 40, 100);
    test::overwritePage(path, test::pagesOf(path, "birds", "leaf").at(5).number);
    const QByteArray damaged = bytesOf(path);
    // The disk fills up once the backup is made: the empty new file fits, its rows do not.
    std::optional<test::FileSizeLimit> full;
    RepairResult result;
    const DbError e = repairDatabaseFile(DatabaseFile(path), result, [&](MaintenanceStep s) {
        // The size limit starts at WriteCopy, after the backup was made.
        if (s == MaintenanceStep::WriteCopy) full.emplace(100 * 1024);
    });
    // Lifted right after the call, so nothing after the repair runs under it.
    full.reset();
    ASSERT_TRUE(e);
    // The error names the work file, and the database keeps its damaged bytes. Only the backup
    // stays beside it, so the work file was removed.
    EXPECT_TRUE(e.description.contains(kRepairWorkFile)) << e.description.toStdString();
    EXPECT_EQ(bytesOf(path), damaged);
    EXPECT_EQ(filesBeside(), QStringList{QFileInfo(result.backupPath).fileName()});
}

TEST_F(Maintenance, RepairReadsATableWhoseSchemaEntryHasAByteChangedAsTheTableItWas) {
    test::fillDatabase(path, 40, 100);
    const FileContents original = contentsOf(path);
    QByteArray bytes = bytesOf(path);
    // The flyers' entry no longer parses; the clubs' entry names another column.
    bytes[bytes.indexOf("CREATE TABLE flyerlist") + 3] = 'x';
    bytes[bytes.indexOf("ClubName TEXT") + 2] = 'Q';
    test::writeBytes(path, bytes);

    RepairResult result;
    const DbError e = repairDatabaseFile(DatabaseFile(path), result);
    ASSERT_FALSE(e) << e.description.toStdString();
    EXPECT_TRUE(result.damaged);
    // Every one of the 4044 rows comes back and none is lost.
    EXPECT_EQ(result.recovered, 2 + 40 + 4000 + 2);
    EXPECT_EQ(result.lost, 0);
    EXPECT_FALSE(result.lostUncounted);
    EXPECT_EQ(contentsOf(path).rows, original.rows);
    EXPECT_EQ(bytesOf(result.backupPath), bytes);
    EXPECT_EQ(filesBeside(), QStringList{QFileInfo(result.backupPath).fileName()});
}

TEST_F(Maintenance, RepairOfAFileCutShortReadsBackTheRowsOnThePagesBeforeTheCut) {
    test::fillDatabase(path, 40, 100);
    const FileContents original = contentsOf(path);
    // Keeps a third of the file's 4096-byte pages, rounded down; a 1200-page file would keep 400.
    const qint64 kept = QFileInfo(path).size() / 4096 / 3;
    qint64 beforeCut = 0;
    for (const char* table : {"clubs", "flyerlist", "birds", "orte"})
        for (const test::Page& p : test::pagesOf(path, table, "leaf"))
            if (p.number <= kept) beforeCut += p.cells;
    // More than 500 rows before the cut, so recovering them is not a trivial case.
    ASSERT_GT(beforeCut, 500);
    ASSERT_TRUE(QFile::resize(path, kept * 4096));

    RepairResult result;
    const DbError e = repairDatabaseFile(DatabaseFile(path), result);
    ASSERT_FALSE(e) << e.description.toStdString();
    EXPECT_TRUE(result.damaged);
    EXPECT_EQ(result.recovered, beforeCut);
    // The backup holds the cut file as it was.
    EXPECT_EQ(QFileInfo(result.backupPath).size(), kept * 4096);
    EXPECT_FALSE(checkDatabaseFile(path));
    const FileContents repaired = contentsOf(path);
    for (auto it = repaired.rows.cbegin(); it != repaired.rows.cend(); ++it)
        for (const QString& row : it.value())
            EXPECT_TRUE(original.rows.value(it.key()).contains(row)) << row.toStdString();
}

TEST_F(Maintenance, RepairLeavesAWholeFileAsItIsAndRefusesOneWithoutAHeader) {
    test::fillDatabase(path, 5, 10);
    const QByteArray whole = bytesOf(path);
    RepairResult result;
    // A whole file gets no error, no damage flag, no backup and no new file.
    ASSERT_FALSE(repairDatabaseFile(DatabaseFile(path), result));
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(bytesOf(path), whole);
    EXPECT_EQ(filesBeside(), QStringList());

    // Page 1 holds the file's header; with it overwritten, repair refuses, leaves the bytes as
    // they are and makes no backup.
    test::overwritePage(path, 1);
    const QByteArray headless = bytesOf(path);
    const DbError e = repairDatabaseFile(DatabaseFile(path), result);
    EXPECT_TRUE(e);
    EXPECT_TRUE(e.description.contains("cannot be read at all")) << e.description.toStdString();
    EXPECT_EQ(bytesOf(path), headless);
    EXPECT_EQ(filesBeside(), QStringList());
}

// ---- Restore ----

TEST_F(Maintenance, RestoreChecksTheBackupAndKeepsTheDatabaseAsABackupFirst) {
    test::fillDatabase(path, 3, 4);
    QString first;
    ASSERT_FALSE(backupDatabase(DatabaseFile(path), &first, at(2025, 5, 1, 10, 0, 0)));
    const FileContents then = contentsOf(path);
    {
        RawFile f(path);
        f.exec("INSERT INTO clubs (ClubName) VALUES ('Later Club')");
    }
    const FileContents now = contentsOf(path);

    QString keptAs;
    // The database is kept as a backup before being replaced, and keptAs names that backup. It
    // holds the later club, while the database returns to the earlier contents.
    ASSERT_FALSE(restoreDatabaseFile(DatabaseFile(path), first, &keptAs));
    EXPECT_EQ(contentsOf(path), then);
    EXPECT_EQ(contentsOf(keptAs), now);
    EXPECT_EQ(listBackups(DatabaseFile(path)).size(), 2);

    // A damaged backup is refused before anything else happens.
    QTemporaryDir store;
    // Stored in another folder with its first birds leaf overwritten. The refusal names only the
    // file's name, and no backup is made, so the count stays 2.
    const QString bad = store.filePath("zevorizovu-2025-05-02-100000.mdb");
    QFile::copy(first, bad);
    test::overwritePage(bad, test::pagesOf(bad, "birds", "leaf").first().number);
    const QByteArray before = bytesOf(path);
    const DbError e = restoreDatabaseFile(DatabaseFile(path), bad);
    EXPECT_TRUE(e);
    EXPECT_TRUE(
        e.description.startsWith("The backup 'zevorizovu-2025-05-02-100000.mdb' cannot be "
                                 "restored: "))
        << e.description.toStdString();
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(listBackups(DatabaseFile(path)).size(), 2);

    // A missing database is what a restore is for.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_FALSE(restoreDatabaseFile(DatabaseFile(path), first));
    EXPECT_EQ(contentsOf(path), then);
    EXPECT_FALSE(QFile::exists(inFolder(kRestoreWorkFile)));
}

}  // namespace
}  // namespace tarvel
