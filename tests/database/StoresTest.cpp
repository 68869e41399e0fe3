// The club and flyer stores on a real database file: each operation stands or falls whole.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "AdminTestSupport.h"
#include "ClubStore.h"
#include "FlyerStore.h"

namespace tarvel {
namespace {

class Stores : public test::OnBothEngines {
  protected:
    void SetUp() override {
        OnBothEngines::SetUp();
        if (skipped()) return;
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot}) openSlot(s);
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 1}, {"ClubName", "NORTH"}}));
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 12}, {"ClubName", "SOUTH"}}));
    }
    // Every row of both tables a flyer deletion touches, read on a connection of its own.
    QStringList flyersAndBirds() {
        return test::storedRows(address, "flyerlist", {"FlyerID", "ClubID", "Name"}) +
               test::storedRows(address, "birds", {"BirdFlyerID", "bnumber"});
    }
    // A statement on the flyers slot's own connection, where the store runs.
    void onFlyersConnection(const QString& sql) {
        const QStringList names = QSqlDatabase::connectionNames().filter(".flyers.");
        ASSERT_EQ(names.size(), 1);
        QSqlQuery q(QSqlDatabase::database(names.first(), false));
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, Stores, test::kBothEngines, test::engineName);
// What only the file has (its own triggers, its earlier steps).
class StoresOnFile : public Stores {
  protected:
    Engine engine() const override { return Engine::File; }
};

// The birds go first; a refusal of the flyer's own delete must bring them back.
TEST_F(StoresOnFile, FlyerDeletionFailingAfterHisBirdsLeavesBothTablesAsTheyWere) {
    const qint64 jones = addFlyer("JONES", 1), smith = addFlyer("SMITH", 12);
    addBird(jones, "AU24ABCD000001");
    addBird(jones, "AU24ABCD000002");
    addBird(smith, "AU24ABCD000003");
    const QStringList before = flyersAndBirds();
    onFlyersConnection(
        "CREATE TEMP TRIGGER refuse_flyer_delete BEFORE DELETE ON main.flyerlist "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");

    const DbError e = FlyerStore(*db).removeWithBirds(jones);
    EXPECT_TRUE(e);
    EXPECT_TRUE(e.description.contains("refused by the test")) << e.description.toStdString();
    EXPECT_EQ(flyersAndBirds(), before);

    // Without the refusal the same call takes him and only his birds.
    onFlyersConnection("DROP TRIGGER refuse_flyer_delete");
    ASSERT_FALSE(FlyerStore(*db).removeWithBirds(jones));
    EXPECT_EQ(flyersAndBirds(), (QStringList{"2|12|SMITH", "2|000003"}));
}

TEST_P(Stores, FlyerNamesStayUniqueWithoutRegardToCaseOrTrailingBlanks) {
    const qint64 jones = addFlyer("Jones", 1);
    addFlyer("SMITH", 1);
    FlyerStore flyers(*db);
    struct Case {
        qint64 id;  // 0 adds
        QString name;
        bool taken;
    } cases[] = {
        {0, "JONES", true},   {0, "jones  ", true},        {0, "JONESY", false},
        {jones, "JONES", false},  // his own name in another case
        {jones, "smith", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Flyer f;
        f.FlyerID = c.id;
        f.ClubID = 12;
        f.Name = c.name;
        bool taken = false;
        const QStringList before = flyersAndBirds();
        const DbError e = c.id == 0 ? flyers.add(f, taken) : flyers.edit(f, taken);
        ASSERT_FALSE(e) << e.description.toStdString();
        EXPECT_EQ(taken, c.taken);
        if (c.taken) {
            EXPECT_EQ(flyersAndBirds(), before);
        }
    }
    EXPECT_EQ(test::storedRows(address, "flyerlist", {"FlyerID", "ClubID", "Name"}),
              (QStringList{"1|12|JONES", "2|1|SMITH", "3|12|JONESY"}));
}

TEST_P(Stores, LookUpsOfAMissingRowGiveNoCurrentRecord) {
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist",
                               {{"FlyerID", 23}, {"ClubID", 1}, {"Name", "JONES"}}));
    Flyer f;
    Club c;
    struct Case {
        const char* what;
        DbError have;
        int want;
    } cases[] = {
        {"club 1 flyer 23", FlyerStore(*db).findInClub(1, 23, f), 0},
        // Apart, not as one run of digits "123".
        {"club 12 flyer 3", FlyerStore(*db).findInClub(12, 3, f), kNoCurrentRow},
        {"club 12 flyer 23", FlyerStore(*db).findInClub(12, 23, f), kNoCurrentRow},
        {"flyer 2", FlyerStore(*db).find(2, f), kNoCurrentRow},
        {"club 2", ClubStore(*db).find(2, c), kNoCurrentRow},
        {"rename club 2", ClubStore(*db).rename(2, "WEST"), kNoCurrentRow},
        {"move flyer 2", FlyerStore(*db).moveToClub(2, 1), kNoCurrentRow},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.have.number, k.want) << k.what;
        if (k.want) {
            EXPECT_EQ(k.have.description, "No current record.") << k.what;
        }
    }
    EXPECT_EQ(test::storedRows(address, "clubs", {"ClubID", "ClubName"}),
              (QStringList{"1|NORTH", "12|SOUTH"}));
}

}  // namespace
}  // namespace tarvel
