// The import of one flyer: the name and band rules, and one transaction for the flyer and his
// birds.
#include "AdminTestSupport.h"
#include "DatabaseFileSupport.h"
#include "FlyerImport.h"

namespace tarvel {
namespace {

class FlyerImports : public test::FreshDatabase {
  protected:
    void SetUp() override {
        FreshDatabase::SetUp();
        for (Slot s : {FlyersSlot, BirdsSlot}) openSlot(s);
        addBird(addFlyer("Smith"), "us19prex000001");
    }
    static Flyer flyerNamed(const QString& name) {
        Flyer f;
        f.ClubID = 3;
        f.Name = name;
        return f;
    }
    static Bird band(const QString& key) {
        return {0,
                0,
                key.mid(0, 2),
                key.mid(2, 2),
                key.mid(4, 4),
                key.mid(8, 6),
                "C",
                "0000000001",
                "NONE",
                "1"};
    }
    QStringList rows(const char* sql) { return test::RawFile(db->DatabasePath).rows(sql); }
};

TEST_F(FlyerImports, AStoredNameWritesNothing) {
    FlyerImport import(*db);
    Flyer known = flyerNamed("SMITH   ");
    FlyerImported out;
    ASSERT_FALSE(import.importFlyer(known, {band("AU21ABCD000123")}, out));
    EXPECT_TRUE(out.known);
    EXPECT_EQ(known.FlyerID, 0);
    EXPECT_EQ(rows("SELECT count(*) FROM flyerlist"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT count(*) FROM birds"), QStringList{"1"});
}

// A band key taken by a stored bird, in any letter case, or by one of his own birds before it.
TEST_F(FlyerImports, BirdsWithATakenBandKeyAreLeftOutAndTheOthersStored) {
    FlyerImport import(*db);
    Flyer jones = flyerNamed("JONES");
    FlyerImported out;
    ASSERT_FALSE(import.importFlyer(jones,
                                    {band("AU21ABCD000123"), band("US19PREX000001"),
                                     band("AU21ABCD000123"), band("AU21ABCD000124")},
                                    out));
    EXPECT_FALSE(out.known);
    EXPECT_EQ(jones.FlyerID, 2);
    EXPECT_EQ(out.birdsStored, 2);
    EXPECT_EQ(out.duplicates, (std::vector<int>{1, 2}));
    EXPECT_EQ(rows("SELECT FlyerID, ClubID, Name FROM flyerlist WHERE FlyerID = 2"),
              QStringList{"2|3|JONES"});
    EXPECT_EQ(rows("SELECT BirdFlyerID, bnumber FROM birds WHERE BirdFlyerID = 2 ORDER BY rowid"),
              (QStringList{"2|000123", "2|000124"}));
}

// A failure of the engine at his second bird (a trigger stands for a full disk) takes back the
// flyer and his first bird; the next flyer comes in on the same prepared statements.
TEST_F(FlyerImports, AFailingBirdTakesBackTheWholeFlyer) {
    test::RawFile(db->DatabasePath)
        .exec(
            "CREATE TRIGGER full_disk BEFORE INSERT ON birds WHEN NEW.bnumber = '000200' "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    FlyerImport import(*db);
    Flyer brown = flyerNamed("BROWN");
    FlyerImported out;
    const DbError e =
        import.importFlyer(brown, {band("AU21ABCD000199"), band("AU21ABCD000200")}, out);
    EXPECT_TRUE(e.description.contains("database or disk is full")) << e.description.toStdString();
    EXPECT_EQ(brown.FlyerID, 0);
    EXPECT_EQ(out.birdsStored, 0);
    EXPECT_EQ(rows("SELECT Name FROM flyerlist"), QStringList{"Smith"});
    EXPECT_EQ(rows("SELECT bnumber FROM birds"), QStringList{"000001"});

    Flyer green = flyerNamed("GREEN");
    ASSERT_FALSE(import.importFlyer(green, {band("AU21ABCD000199")}, out));
    EXPECT_EQ(out.birdsStored, 1);
    EXPECT_EQ(rows("SELECT Name FROM flyerlist ORDER BY FlyerID"), (QStringList{"Smith", "GREEN"}));
}

}  // namespace
}  // namespace tarvel
