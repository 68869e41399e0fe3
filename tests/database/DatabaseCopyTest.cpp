// A club's database moved from its file onto the server and back: the same rows with the same
// ids in the same order, or nothing at all.
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "AdminTestSupport.h"
#include "DatabaseCopy.h"
#include "Progress.h"

namespace tarvel {
namespace {

// The last "n of m" the copy showed.
struct LastProgress final : NullProgress {
    void setProgress(int done, int total) override { last = {done, total}; }
    std::pair<int, int> last{-1, -1};
};

QStringList everyRowOfEveryTable(const DatabaseAddress& database) {
    QStringList out;
    for (const QString& table : RecordSet::tables())
        for (const QString& row : test::storedRows(database, table, {}))
            out << table + u':' + row;
    return out;
}

class CopyDatabase : public test::FreshDatabase {
  protected:
    void SetUp() override {
        test::FreshDatabase::SetUp();
        if (skipped()) return;
        if (!target.create()) {
            ASSERT_TRUE(target.error().isEmpty()) << target.error().toStdString();
            GTEST_SKIP() << target.why().toStdString();
        }
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot, OrteSlot}) openSlot(s);
    }

    // Three clubs, the last one deleted (the file gives its number to no other); flyers and
    // birds with apostrophes and Latin-1 letters, a flyer and a bird deleted in between.
    void fillClub() {
        for (const char* name : {"O'Brien's Lofts", "Société Colombophile", "Gone"})
            ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubName", QString::fromUtf8(name)}}));
        ASSERT_FALSE(db->deleteRows(ClubsSlot, "clubs", Condition::equals("ClubID", 3)));
        const qint64 first = addFlyer(QStringLiteral("D'Artagnan Þór"));
        const qint64 gone = addFlyer(QStringLiteral("Gone"), 2);
        const qint64 third = addFlyer(QStringLiteral("Ærø Ñandú"), 2);
        ASSERT_FALSE(db->deleteRows(FlyersSlot, "flyerlist", Condition::equals("FlyerID", gone)));
        addBird(third, QStringLiteral("BE25ÉÀ  000002"), "H", "0012345678", "[", "1");
        addBird(first, QStringLiteral("NL25    000001"));
        addBird(first, QStringLiteral("NL25    000009"));
        addBird(third, QStringLiteral("BE25ÉÀ  000003"), "C", "", "]", "0");
        ASSERT_FALSE(db->deleteRows(BirdsSlot, "birds", Condition::equals("rowid", 3)));
        ASSERT_FALSE(db->insertRow(OrteSlot, "orte",
                                   {{"racenum", "01"}, {"racedate", "0412"},
                                    {"racename", "L'Île-Rousse"}, {"racetype", "1"}}));
        ASSERT_FALSE(db->insertRow(OrteSlot, "orte",
                                   {{"racenum", "02"}, {"racedate", "0419"},
                                    {"racename", "Orléans"}, {"racetype", "0"}}));
        ASSERT_FALSE(db->insertRow(OrteSlot, "loft_positions",
                                   {{"FlyerID", third}, {"LatitudeText", "51:13:09.8N"},
                                    {"LongitudeText", "4 24 09.0 E"}, {"Latitude", 51.219389},
                                    {"Longitude", 4.4025}}));
        ASSERT_FALSE(db->insertRow(OrteSlot, "site_positions",
                                   {{"SiteName", "L'Île-Rousse"}, {"LatitudeText", "42.63"},
                                    {"LongitudeText", "8.94"}, {"Latitude", 42.63},
                                    {"Longitude", 8.94}}));
    }
    // The rows fillClub leaves: 2 clubs, 2 flyers, 3 birds, 2 points, a loft and a site.
    static constexpr int kClubRows = 2 + 2 + 3 + 2 + 1 + 1;

    qint64 countOn(const DatabaseAddress& database, const QString& table) {
        return test::storedRows(database, table, {}).size();
    }
    bool holdsNoRow(const DatabaseAddress& database) {
        return everyRowOfEveryTable(database).isEmpty();
    }
    // A statement on the target through a connection of the test's own.
    void onTarget(const QString& sql) {
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "raw");
            configureServerConnection(raw, target.uri());
            ASSERT_TRUE(raw.open());
            QSqlQuery q(raw);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase("raw");
    }

    test::ServerTestDatabase target;
    LastProgress progress;
    CopyResult result;
};

TEST_F(CopyDatabase, ToTheServerAndBackKeepsEveryRowItsIdAndItsPlace) {
    fillClub();
    const QStringList onFile = everyRowOfEveryTable(address);
    ASSERT_EQ(onFile.size(), kClubRows);

    const DbError up = copyDatabase(address, target.address(), progress, result);
    ASSERT_FALSE(up) << up.description.toStdString();
    EXPECT_EQ(everyRowOfEveryTable(target.address()), onFile);
    EXPECT_EQ(progress.last, std::make_pair(kClubRows, kClubRows));
    ASSERT_EQ(result.tables.size(), 6u);
    EXPECT_EQ(result.tables[2].table, "birds");
    EXPECT_EQ(result.tables[2].rows, 3);

    const QString back = folder.filePath("back.mdb");
    const DbError down =
        copyDatabase(target.address(), DatabaseAddress::file(back), progress, result);
    ASSERT_FALSE(down) << down.description.toStdString();
    EXPECT_EQ(everyRowOfEveryTable(DatabaseAddress::file(back)), onFile);

    // Both get new ids after every id the file gave: club 3 was given and deleted, birds
    // went up to 4.
    for (const DatabaseAddress& copy : {target.address(), DatabaseAddress::file(back)}) {
        AdminDatabase later(copy);
        ASSERT_FALSE(later.OpenAdminDatabase(ClubsSlot, "later"));
        qint64 club = 0, bird = 0;
        EXPECT_FALSE(later.insertRow(ClubsSlot, "clubs", {{"ClubName", "New"}}, &club));
        EXPECT_FALSE(later.insertRow(ClubsSlot, "birds", {{"BirdFlyerID", 1}, {"NatOrg", "DV"},
                                                          {"HatchYr", "25"}, {"clubletters", "0"},
                                                          {"bnumber", "1"}},
                                     &bird));
        EXPECT_EQ(club, 4) << copy.shown().toStdString();
        EXPECT_EQ(bird, 5) << copy.shown().toStdString();
    }
}

TEST_F(CopyDatabase, ATargetThatHoldsARowIsRefusedAndLeftAsItWas) {
    fillClub();
    {
        AdminDatabase other(target.address());
        ASSERT_FALSE(other.OpenAdminDatabase(OrteSlot, "other"));
        ASSERT_FALSE(other.insertRow(OrteSlot, "orte", {{"racename", "Already here"}}));
    }
    const DbError e = copyDatabase(address, target.address(), progress, result);
    EXPECT_EQ(e.number, kAlreadyExists);
    EXPECT_EQ(e.description,
              QStringLiteral("'%1' is not empty: its table orte holds 1 row. A club's database is "
                             "copied only into one that holds no row; nothing was written.")
                  .arg(target.uri()));
    EXPECT_EQ(test::storedRows(target.address(), "orte", {}).size(), 1);
    EXPECT_EQ(countOn(target.address(), "clubs") + countOn(target.address(), "birds"), 0);
    EXPECT_TRUE(result.tables.empty());

    // A file is copied only into a new one.
    const QString existing = folder.filePath("existing.mdb");
    ASSERT_FALSE(createAdminDatabase(existing));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const DbError exists =
        copyDatabase(target.address(), DatabaseAddress::file(existing), progress, result);
    EXPECT_EQ(exists.number, kAlreadyExists);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// The server's band key is unique; a file of an older release may hold one band twice in
// two letter cases. The copy stops at that bird and undoes every row before it.
TEST_F(CopyDatabase, ACopyCutOffHalfWayIsUndoneAndLeavesTheTargetEmpty) {
    fillClub();
    addBird(1, QStringLiteral("be25éà  000002"));
    const DbError e = copyDatabase(address, target.address(), progress, result);
    EXPECT_EQ(e.number, kDuplicateKey);
    EXPECT_TRUE(e.description.startsWith(
        QStringLiteral("The copy into '%1' was undone at row 4 of its table birds: ")
            .arg(target.uri())))
        << e.description.toStdString();
    EXPECT_TRUE(holdsNoRow(target.address()));
    EXPECT_TRUE(result.tables.empty());

    // Without that bird the same target takes the club whole.
    ASSERT_FALSE(db->deleteRows(BirdsSlot, "birds", Condition::equals("rowid", 5)));
    ASSERT_FALSE(copyDatabase(address, target.address(), progress, result));
    EXPECT_EQ(everyRowOfEveryTable(target.address()), everyRowOfEveryTable(address));
}

// A target that quietly drops a row (a rule of its administrator's) ends with fewer rows
// than the file: the count check undoes the copy.
TEST_F(CopyDatabase, ACopyWhoseRowCountsDifferIsUndone) {
    fillClub();
    {
        AdminDatabase first(target.address());  // the first open makes the tables
        ASSERT_FALSE(first.OpenAdminDatabase(OrteSlot, "first"));
    }
    onTarget("CREATE FUNCTION drop_row() RETURNS trigger LANGUAGE plpgsql AS "
             "$$ BEGIN RETURN NULL; END $$");
    onTarget("CREATE TRIGGER drop_second BEFORE INSERT ON orte FOR EACH ROW "
             "WHEN (NEW.racenum = '02') EXECUTE FUNCTION drop_row()");
    const DbError e = copyDatabase(address, target.address(), progress, result);
    EXPECT_EQ(e.description,
              QStringLiteral("The copy into '%1' was undone: its table orte got 1 of the 2 rows "
                             "of '%2'.")
                  .arg(target.uri(), address.location));
    EXPECT_TRUE(holdsNoRow(target.address()));
}

// A copy to a new file that fails leaves no file behind, so that the next try may make it.
TEST_F(CopyDatabase, AFailedCopyToANewFileLeavesNoFile) {
    const QString path = folder.filePath("new.mdb");
    QTemporaryDir nothingListens;
    const DatabaseAddress nowhere = DatabaseAddress::server(
        QStringLiteral("postgresql:///club?host=%1").arg(nothingListens.path()));
    const DbError e = copyDatabase(nowhere, DatabaseAddress::file(path), progress, result);
    EXPECT_EQ(e.number, kServerUnreachable);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".lock"));
}

}  // namespace
}  // namespace tarvel
