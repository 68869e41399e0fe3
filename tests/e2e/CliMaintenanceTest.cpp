// tarvel-cli compact, repair, backups and restore, run as a user would, also against a file that
// this test process holds open as another program would, a damaged or cut file, and a database
// that is a link to a file elsewhere.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "AdminDatabase.h"
#include "CliProcess.h"
#include "DatabaseBackups.h"
#include "DatabaseFileSupport.h"
#include "ServerTestDatabase.h"

namespace tarvel::test {
namespace {

// Each test gets its own temporary home holding a new admin database filled by fillDatabase. The
// tests below count 4044 rows in it, 4000 of them birds. ASSERT_FALSE means createAdminDatabase
// must return a false value before the rows are added.
struct CliMaintenance : ::testing::Test {
    QTemporaryDir home;
    QString path = DatabasePathFor(home.path());

    void SetUp() override {
        ASSERT_FALSE(createAdminDatabase(path));
        fillDatabase(path, 40, 100);
    }
    using Run = CliRun;
    // Points TARVEL_HOME at the fixture's folder, so the process works on the same file that path
    // names.
    Run cli(const QStringList& args) { return runCli(args, {{"TARVEL_HOME", home.path()}}); }
};

TEST_F(CliMaintenance, CompactIsRefusedWhileAnotherProgramHasTheFileOpen) {
    // Taken before the file is opened, so the later comparison shows that the refused compact
    // wrote nothing.
    const QByteArray bytes = bytesOf(path);
    {
        // The scope matters: program's destructor at the closing brace ends the open, and the
        // second compact succeeds only after that.
        AdminDatabase program(home.path());
        ASSERT_FALSE(program.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace"));
        const Run refused = cli({"compact"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err,
                  "[Tarvel]\nDatabase already open!\n"
                  "Please close all data entry forms and try again.\n");
        EXPECT_EQ(bytesOf(path), bytes);
        // An empty list shows that the refused compact made no backup either.
        EXPECT_EQ(cli({"backups"}).out, "");
    }
    const Run done = cli({"compact"});
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(done.err, "");
    const Run listed = cli({"backups"});
    EXPECT_EQ(listed.exitCode, 0);
    // The pattern has one line and ends at its newline, so exactly one backup exists. That line is
    // a date and time, two spaces, then the backup's name, such as
    // "zevorizovu-2025-01-31-140509.mdb".
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  "
                                   "zevorizovu-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.mdb\\n$")
                    .match(listed.out)
                    .hasMatch())
        << listed.out.toStdString();
}

TEST_F(CliMaintenance, RepairSaysWhatCameBackAndExitsZero) {
    const QList<Page> leaves = pagesOf(path, "birds", "leaf");
    // At least ten leaf pages are needed so that the page at index 7 exists.
    ASSERT_GE(leaves.size(), 10);
    overwritePage(path, leaves.at(7).number);
    const Run r = cli({"repair"});
    EXPECT_EQ(r.exitCode, 0);
    // Every row on the overwritten page is lost and the rest come back. A page of 60 cells would
    // give "3984 rows recovered, 60 rows lost."
    const qint64 lost = leaves.at(7).cells;
    EXPECT_TRUE(
        r.err.startsWith("[Repair Database]\nThe database was damaged and has been "
                         "repaired.\n" +
                         QString::number(4044 - lost) + " rows recovered, " +
                         QString::number(lost) + " rows lost.\n"))
        << r.err.toStdString();
    // RawFile opens the SQLite file directly. integrity_check returns the single value "ok" only
    // when it finds no fault.
    EXPECT_EQ(RawFile(path).value("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(cli({"backups"}).out.count('\n'), 2);  // the damaged file, the repaired one
}

// Damage as a failing disk leaves it: bytes changed at random places, or the file cut short.
TEST_F(CliMaintenance, RepairGoesOnPastDamagedRowsAndReadsWhatIsLeftOfAFileCutShort) {
    // intact restores the file before each case, and original is what rowsStillWhole compares the
    // damaged file against.
    const QByteArray intact = bytesOf(path);
    const FileContents original = contentsOf(path);
    // The total row count over the four tables the loop below walks, 4044 in all.
    const qint64 total = 2 + 40 + 4000 + 2;
    // The number of whole 4096-byte pages a third of the file holds, with integer division. A
    // 1,228,800-byte file has 300 pages, so 100 are kept.
    const qint64 kept = intact.size() / 4096 / 3;
    qint64 beforeCut = 0;
    for (const char* table : {"clubs", "flyerlist", "birds", "orte"})
        for (const Page& p : pagesOf(path, table, "leaf"))
            if (p.number <= kept) beforeCut += p.cells;
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::function<void(qint64 recovered, qint64 lost, qint64 stillWhole)> check;
    };
    const std::vector<Case> cases = {
        {"25 bytes changed at random", [&] { ASSERT_TRUE(damageBytes(path, 18, 25)); },
         [&](qint64 recovered, qint64 lost, qint64 stillWhole) {
             // Random damage may break rows anywhere. Repair must at least bring back every row
             // still readable and count each row as either recovered or lost.
             EXPECT_GE(recovered, stillWhole);
             EXPECT_EQ(recovered + lost, total);
         }},
        {"cut to a third of its pages", [&] { ASSERT_TRUE(QFile::resize(path, kept * 4096)); },
         [&](qint64 recovered, qint64, qint64) { EXPECT_EQ(recovered, beforeCut); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears backups and any other files a previous case left, so each case starts from the
        // intact file alone.
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            QFile::remove(home.filePath(f));
        writeBytes(path, intact);
        c.damage();
        // Counted after the damage but before repair rewrites the file.
        qint64 stillWhole = 0;
        for (const QStringList& rows : rowsStillWhole(path, original)) stillWhole += rows.size();
        const Run r = cli({"repair"});
        EXPECT_EQ(r.exitCode, 0);
        const QRegularExpressionMatch counts =
            QRegularExpression(
                "^\\[Repair Database\\]\nThe database was damaged and has been "
                "repaired\\.\n(\\d+) rows recovered, (\\d+) rows lost\\.\n")
                .match(r.err);
        // A failed match ends the whole test, not only this case, because ASSERT returns from the
        // test body.
        ASSERT_TRUE(counts.hasMatch()) << r.err.toStdString();
        c.check(counts.captured(1).toLongLong(), counts.captured(2).toLongLong(), stillWhole);
        EXPECT_EQ(RawFile(path).value("PRAGMA integrity_check").toString(), "ok");
    }
}

// The club keeps its database in a shared folder; the program folder holds a link to it.
TEST_F(CliMaintenance, CompactRepairAndRestoreReplaceTheFileALinkNamesAndTheLinkStays) {
    QTemporaryDir shared;
    const QString real = shared.filePath("zevorizovu.mdb");
    // The file moves to another folder and a symbolic link takes its place, so the CLI reaches it
    // only through the link.
    ASSERT_TRUE(QFile::rename(path, real));
    ASSERT_TRUE(QFile::link(real, path));
    // True only while path is still the link to real, which shows that the file behind the link
    // was replaced and not the link itself.
    auto linkStands = [&] {
        return QFileInfo(path).isSymbolicLink() && QFileInfo(path).symLinkTarget() == real;
    };
    auto birds = [&] { return RawFile(real).value("SELECT count(*) FROM birds").toInt(); };

    {
        // A program that opens the file itself, not the link, holds the one lock.
        AdminDatabase direct(shared.path());
        ASSERT_FALSE(direct.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace"));
        const Run refused = cli({"compact"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.err.contains("Database already open!")) << refused.err.toStdString();
        EXPECT_TRUE(linkStands());
    }

    RawFile(real).exec("DELETE FROM birds WHERE BirdFlyerID > 20");
    // Deleting birds leaves free pages, so compact has something to remove, and the count at zero
    // afterwards shows that it did.
    ASSERT_GT(RawFile(real).value("PRAGMA freelist_count").toInt(), 0);
    EXPECT_EQ(cli({"compact"}).exitCode, 0);
    EXPECT_TRUE(linkStands());
    EXPECT_EQ(RawFile(real).value("PRAGMA freelist_count").toInt(), 0);
    EXPECT_EQ(birds(), 2000);

    // Destroys the fourth leaf page of birds in the real file.
    overwritePage(real, pagesOf(real, "birds", "leaf").at(3).number);
    const Run repaired = cli({"repair"});
    EXPECT_EQ(repaired.exitCode, 0) << repaired.err.toStdString();
    EXPECT_TRUE(linkStands());
    EXPECT_EQ(RawFile(real).value("PRAGMA integrity_check").toString(), "ok");

    // The oldest backup is the one the compaction made: 2000 birds.
    const QStringList listed = cli({"backups"}).out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(listed.size(), 3) << listed.join(u'\n').toStdString();
    RawFile(real).exec("DELETE FROM birds");
    // The text after the two-space separator is the backup's name. The list's last line is the
    // compaction's backup, taken when 2000 birds were left.
    const Run restored = cli({"restore", listed.last().section("  ", 1), "--yes"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_TRUE(linkStands());
    EXPECT_EQ(birds(), 2000);

    // Backups, lock and working files all lie beside the real file.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList{"zevorizovu.mdb"});
    for (const DatabaseBackup& b : listBackups(DatabaseFile(path)))
        EXPECT_EQ(QFileInfo(b.path).absolutePath(), QFileInfo(real).absolutePath());
}

TEST_F(CliMaintenance, RestorePutsBackTheNamedBackupOnlyWhenAnsweredYes) {
    ASSERT_EQ(cli({"compact"}).exitCode, 0);
    const QString listed = cli({"backups"}).out;
    // trimmed drops the line's newline, which would otherwise end the name.
    const QString name = listed.section("  ", 1).trimmed();
    ASSERT_TRUE(name.startsWith("zevorizovu-")) << listed.toStdString();
    RawFile(path).exec("DELETE FROM birds");

    // Without --yes the question is printed, the command exits 1 and the database stays empty.
    const Run unanswered = cli({"restore", name});
    EXPECT_EQ(unanswered.exitCode, 1);
    EXPECT_TRUE(unanswered.err.contains("Restore the database from the backup of "))
        << unanswered.err.toStdString();
    EXPECT_TRUE(unanswered.err.endsWith("\ntarvel-cli: --yes restores the backup\n"))
        << unanswered.err.toStdString();
    EXPECT_EQ(RawFile(path).value("SELECT count(*) FROM birds").toInt(), 0);

    const Run restored = cli({"restore", name, "--yes"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(RawFile(path).value("SELECT count(*) FROM birds").toInt(), 4000);
    // The emptied database was kept as a backup of its own.
    EXPECT_EQ(cli({"backups"}).out.count('\n'), 2);

    const Run unknown = cli({"restore", "zevorizovu-1999-01-01-000000.mdb", "--yes"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err,
              "[Tarvel]\nNo backup of the database is named "
              "\"zevorizovu-1999-01-01-000000.mdb\".\n");
    // A missing backup name is a usage error, exit 2, unlike an unknown name, which exits 1.
    EXPECT_EQ(cli({"restore"}).exitCode, 2);
}

// On a server, compact is the server's own upkeep of the tables and keeps every row; repair,
// restore and the backups are its administrator's, and touch nothing.
TEST(CliMaintenanceOnServer, CompactIsTheServersUpkeepAndTheRestItsAdministrators) {
    ServerTestDatabase server;
    // When no server can be made, an empty error skips the test with the reason. Any other error
    // fails it.
    if (!server.create()) {
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        GTEST_SKIP() << server.why().toStdString();
    }
    QTemporaryDir home;
    {
        AdminDatabase db(server.address());
        ASSERT_FALSE(db.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace"));
        ASSERT_FALSE(db.insertRow(FlyersSlot, "flyerlist", {{"Name", "Ann"}}));
    }
    // Every command gets --database with the server's URI ahead of its own arguments.
    const auto cli = [&](const QStringList& args) {
        return runCli(QStringList{"--database", server.uri()} + args,
                      {{"TARVEL_HOME", home.path()}});
    };
    const CliRun compact = cli({"compact"});
    EXPECT_EQ(compact.exitCode, 0) << compact.err.toStdString();
    const QString keptByServer =
        QStringLiteral("The database on the server '%1' is repaired, backed up and restored by "
                       "the server's administrator.")
            .arg(server.uri());
    for (const QStringList& args : {QStringList{"repair"}, QStringList{"backups"},
                                    QStringList{"restore", "zevorizovu-2025-01-31-140509.mdb"}}) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(keptByServer)) << r.err.toStdString();
    }
    // The row inserted before compact is still there afterwards.
    EXPECT_EQ(cli({"flyers"}).out, "Ann\n");
    EXPECT_TRUE(QDir(home.path()).isEmpty());  // no file was made or touched
}

}  // namespace
}  // namespace tarvel::test
