// The database file as a value: a program folder that holds only a link to the club's
// shared file works on the real file, so the lock, the working files, the backups and
// the engine's journal all lie beside it, where every program finds them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AdminDatabase.h"
#include "DatabaseFile.h"

namespace tarvel {
namespace {

// Builds a shared folder holding a real database and a program folder holding only a symbolic link
// to it, both inside one temporary directory that is removed with the struct. The temporary
// directory is declared first, so it exists before the paths below are derived from it.
struct LinkedDatabase {
    QTemporaryDir dir;
    QString shared = dir.filePath("shared");
    QString program = dir.filePath("program");
    QString real = shared + "/zevorizovu.mdb";
    QString link = program + "/zevorizovu.mdb";

    LinkedDatabase() {
        EXPECT_TRUE(QDir().mkpath(shared));
        EXPECT_TRUE(QDir().mkpath(program));
        EXPECT_FALSE(createAdminDatabase(real));
        EXPECT_TRUE(QFile::link(real, link));
    }
};

// Each of the three starting names (the real path, a link to it, and a link to that link) must
// resolve to the same real file. So every derived path is compared against the shared folder,
// never the folder that was named.
TEST(DatabaseFile, ALinkNamesTheRealFileAndEverythingGoesBesideIt) {
    LinkedDatabase d;
    // A link to the link: followed to its end.
    const QString second = d.dir.filePath("again.mdb");
    ASSERT_TRUE(QFile::link(d.link, second));
    for (const QString& given : {d.real, d.link, second}) {
        SCOPED_TRACE(given.toStdString());
        const DatabaseFile file(given);
        EXPECT_EQ(file.path(), d.real);
        EXPECT_EQ(file.folder(), d.shared);
        EXPECT_TRUE(file.exists());
        EXPECT_EQ(file.lockPath(), d.real + ".lock");
        EXPECT_EQ(file.workFile("newtarveldata.mdb"), d.shared + "/newtarveldata.mdb");
        const QDateTime at(QDate(2025, 1, 31), QTime(14, 5, 9));
        // A backup name is the file's stem, then the stamp as year-month-day-hourminutesecond,
        // then the extension. Sequence 1 adds no suffix, while sequence 2 adds "-2" before ".mdb".
        EXPECT_EQ(file.backupPath(at, 1), d.shared + "/zevorizovu-2025-01-31-140509.mdb");
        EXPECT_EQ(file.backupPath(at, 2), d.shared + "/zevorizovu-2025-01-31-140509-2.mdb");
    }
    // Resolves from the program folder alone, which holds nothing but the link.
    EXPECT_EQ(DatabaseFile::inProgramFolder(d.program).path(), d.real);
}

TEST(DatabaseFile, BackupNamesAreKnownByTheirStamp) {
    const DatabaseFile file("/opt/tarvel/zevorizovu.mdb");
    struct Case {
        const char* name;
        bool backup;
        int sequence;
    } cases[] = {
        {"zevorizovu-2025-01-31-140509.mdb", true, 1},
        {"ZEVORIZOVU-2025-01-31-140509-3.MDB", true, 3},
        {"zevorizovu-2025-13-31-140509.mdb", false, 0},  // no such month
        {"zevorizovu-2025-01-31-1405.mdb", false, 0},
        {"zevorizovu.mdb", false, 0},
        {"other-2025-01-31-140509.mdb", false, 0},
    };
    // isBackupName reports the stamp and sequence through its out-parameters, so those are checked
    // only for names that must match. The cases show several rules: upper-case stem and extension
    // still match; an out-of-range month or a short time part fails; the bare database name and
    // another stem are not backups.
    for (const Case& c : cases) {
        QDateTime at;
        int sequence = 0;
        EXPECT_EQ(file.isBackupName(c.name, at, sequence), c.backup) << c.name;
        if (!c.backup) continue;
        // With no numeric suffix the parsed sequence is 1, as in the first case.
        EXPECT_EQ(at, QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9))) << c.name;
        EXPECT_EQ(sequence, c.sequence) << c.name;
    }
}

TEST(DatabaseFile, TheOpenThroughALinkWritesItsJournalBesideTheRealFile) {
    LinkedDatabase d;
    AdminDatabase db(d.program);
    db.busyTimeoutMs = 0;
    ASSERT_FALSE(db.OpenAdminDatabase(ClubsSlot, "vbdemoworkspace"));
    EXPECT_TRUE(QFile::exists(d.real + ".lock"));
    // Each flag starts at the opposite of the expected outcome, so a lambda that never ran fails
    // both checks below.
    bool besideReal = false, besideLink = true;
    // The journal exists only while the transaction is open, so its location is sampled inside the
    // lambda right after the insert. The insert's error is returned so inTransaction sees a failed
    // insert.
    ASSERT_FALSE(db.inTransaction(ClubsSlot, [&] {
        const DbError e = db.insertRow(ClubsSlot, "clubs", {{"ClubName", "Shared Lofts"}});
        besideReal = QFile::exists(d.real + "-journal");
        besideLink = QFile::exists(d.link + "-journal");
        return e;
    }));
    EXPECT_TRUE(besideReal);
    EXPECT_FALSE(besideLink);
}

}  // namespace
}  // namespace tarvel
