// The bird store's rules: a band belongs to one bird, and every operation stands or falls
// as a whole.
#include "AdminTestSupport.h"
#include "BirdStore.h"
#include "DatabaseFileSupport.h"

namespace tarvel {
namespace {

// Reads the listed columns of every stored bird, each row joined with '|', so tests compare whole
// table contents.
QStringList birdsOf(const DatabaseAddress& database) {
    return test::storedRows(database, "birds",
                            {"BirdFlyerID", "NatOrg", "HatchYr", "clubletters", "bnumber", "sex",
                             "elecnumber", "color", "type"});
}

// Runs on each engine in kBothEngines; when the base class skips an engine, the slots are not
// opened.
class BirdStoreTest : public test::OnBothEngines {
  protected:
    void SetUp() override {
        OnBothEngines::SetUp();
        if (skipped()) return;
        for (Slot s : {FlyersSlot, BirdsSlot}) openSlot(s);
    }
    QStringList birds() { return birdsOf(address); }
    BirdStore store() { return BirdStore(*db); }
};
INSTANTIATE_TEST_SUITE_P(Engines, BirdStoreTest, test::kBothEngines, test::engineName);

// A failure made by the file's own trigger.
class BirdStoreFileTest : public test::FreshDatabase {
  protected:
    void SetUp() override {
        FreshDatabase::SetUp();
        for (Slot s : {FlyersSlot, BirdsSlot}) openSlot(s);
    }
    QStringList birds() { return birdsOf(address); }
    BirdStore store() { return BirdStore(*db); }
};

// A duplicate band is not an error. add returns no error and reports it through taken, with id
// left at 0 and nothing stored. The check ignores letter case, because bandFromFields puts
// lower-case input in capitals.
TEST_P(BirdStoreTest, AddingABandThatAnyBirdHasIsRefusedAndStoresNothing) {
    const qint64 ann = addFlyer("Ann"), bob = addFlyer("Bob");
    Bird first = bandFromFields("US", "7", "ab", "1");
    first.sex = "C";
    first.color = "[";
    bool taken = true;
    ASSERT_FALSE(store().add(ann, first, taken));
    EXPECT_FALSE(taken);
    EXPECT_GT(first.id, 0);
    // The stored row shows the unset ring as ten zeros and the type as 0.
    const QStringList once{QString::number(ann) + "|US|07|  AB|000001|C|0000000000|[|0"};
    EXPECT_EQ(birds(), once);

    // The same band typed in other letters, for another flyer.
    Bird second = bandFromFields("us", "07", "AB", "000001");
    second.sex = "H";
    second.color = "J";
    ASSERT_FALSE(store().add(bob, second, taken));
    EXPECT_TRUE(taken);
    EXPECT_EQ(second.id, 0);
    EXPECT_EQ(birds(), once);
}

// The flyer's row is deleted before add, which then fails with kNoCurrentRow instead of storing a
// bird without an owner.
TEST_P(BirdStoreTest, ABirdForAFlyerDeletedMeanwhileIsRefusedAndStoresNothing) {
    const qint64 ann = addFlyer("Ann");
    ASSERT_FALSE(db->deleteRows(FlyersSlot, "flyerlist", Condition::equals("FlyerID", ann)));
    Bird orphan = bandFromFields("US", "7", "ab", "1");
    bool taken = true;
    EXPECT_EQ(store().add(ann, orphan, taken).number, kNoCurrentRow);
    EXPECT_EQ(orphan.id, 0);
    EXPECT_TRUE(birds().isEmpty());
}

// edit skips the bird's own row when checking its band. A band already held by another bird is
// reported through taken and nothing is written: the rows keep 000001, with the sex changed by the
// first edit.
TEST_P(BirdStoreTest, EditTestsTheBandAgainstEveryBirdButItself) {
    const qint64 ann = addFlyer("Ann");
    addBird(ann, "US07  AB000001");
    addBird(ann, "US07  AB000002");
    std::vector<Bird> list;
    ASSERT_FALSE(store().birdsOf(ann, list));
    ASSERT_EQ(list.size(), 2u);
    Bird b = list[0];
    b.sex = "H";
    bool taken = true;
    ASSERT_FALSE(store().edit(b, taken));  // its own band
    EXPECT_FALSE(taken);
    b.bnumber = "000002";
    ASSERT_FALSE(store().edit(b, taken));  // the other bird's
    EXPECT_TRUE(taken);
    EXPECT_EQ(birds(), (QStringList{QString::number(ann) + "|US|07|  AB|000001|H|0000000000|[|1",
                                    QString::number(ann) + "|US|07|  AB|000002|C|0000000000|[|1"}));
}

// mergeReceived stores a new owner and the received birds. The trigger aborts the third insert, so
// the whole merge must roll back, leaving both tables as before, and the trigger's message becomes
// the error description. Each ring number takes the band's last two digits, so 000001 gets
// 0000000001.
TEST_F(BirdStoreFileTest, AMergeFailingHalfWayLeavesFlyersAndBirdsAsTheyWere) {
    const qint64 ann = addFlyer("Ann");
    addBird(ann, "US07  AB000001", "0000000001");
    const QStringList birdsBefore = birds();
    const QStringList flyersBefore = test::storedRows(folder.path(), "flyerlist", {"FlyerID", "Name"});
    // The second new bird cannot be stored: the new owner and the first birds were already.
    test::RawFile(db->DatabasePath).exec("CREATE TRIGGER keep BEFORE INSERT ON birds WHEN new.bnumber = '000003' "
         "BEGIN SELECT RAISE(ABORT, 'bird 3 is held'); END");
    std::vector<Bird> received;
    for (const char* number : {"000001", "000002", "000003"}) {
        Bird b = bandFromFields("US", "07", "AB", number);
        b.sex = "C";
        b.elecnumber = QString("00000000") + number[4] + number[5];
        b.color = "J";
        b.type = "1";
        received.push_back(b);
    }
    bool found = false;
    ReceiveCounts counts;
    QStringList refused;
    const DbError e = store().mergeReceived("Newcomer", true, received, true, found, counts, refused);
    EXPECT_EQ(e.description, "bird 3 is held");
    EXPECT_EQ(birds(), birdsBefore);
    EXPECT_EQ(test::storedRows(folder.path(), "flyerlist", {"FlyerID", "Name"}), flyersBefore);
}

}  // namespace
}  // namespace tarvel
