// The blocks and records of the sends, byte for byte.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "SendInventory.h"
#include "SendLiberations.h"
#include "SendTestSupport.h"
#include "SettingsStore.h"

namespace tarvel::test {
namespace {

const QString k10 = QString(10, u' ');

// Builds headers in the order combine name, national org, combine, concourse, so each case fits on
// one line.
InventoryHeaders headers(const QString& combineName, const QString& org, const QString& combine,
                         const QString& concourse) {
    return InventoryHeaders{combineName, org, combine, concourse};
}

// The S1 block: the combine name is trimmed, then filled or cut to 20 characters at positions
// 13-32, followed by the org. For example, The Great Northern Combine becomes The Great Northern
// C.
TEST(SendBlocks, CombineBlock) {
    struct Case {
        InventoryHeaders h;
        QByteArray want;
    } cases[] = {
        {headers("NORTHERN COMBINE", "AU", "07", "0412"), "S1          NORTHERN COMBINE    AU"},
        // The stored setting is already 20 wide; trimmed and filled again it is the same.
        {headers("Default             ", "US", "00", "0000"), "S1          Default             US"},
        {headers("  Lakes  ", "CA", "00", "0000"), "S1          Lakes               CA"},
        {headers("The Great Northern Combine", "AU", "00", "0000"), "S1          The Great Northern CAU"},
        {headers("O'Hara's Combine", "AU", "00", "0000"), "S1          O'Hara's Combine    AU"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(combineBlock(c.h), c.want);
        EXPECT_EQ(combineBlock(c.h).mid(12, 20).size(), 20);
    }
}

// The S2 block is S2, three blanks, the combine, the club number zero-filled to two digits, three
// blanks, the name in 20 characters, then the concourse. Club 12 with combine 07 gives 0712, and
// club 123 keeps all three digits, so that block is one character longer.
TEST(SendBlocks, ClubBlock) {
    struct Case {
        InventoryHeaders h;
        qint64 club;
        QString name;
        QByteArray want;
    } cases[] = {
        {headers("", "AU", "07", "0412"), 12, "DOVER ROAD RC", "S2   0712   DOVER ROAD RC        0412"},
        {headers("", "AU", "00", "0000"), 7, "Hawks", "S2   0007   Hawks                0000"},
        {headers("", "AU", "00", "0000"), 123, "Hawks", "S2   00123   Hawks                0000"},
        {headers("", "AU", "A1", "ABC0"), 7, "St. Mary's Racing Pigeon Club", "S2   A107   St. Mary's Racing Pi ABC0"},
    };
    for (const Case& c : cases) EXPECT_EQ(clubBlock(c.h, c.club, c.name), c.want);
    // With the usual widths: 37 characters, club number at 8-9, name at 13-32.
    const QByteArray usual = clubBlock(headers("", "AU", "07", "0412"), 12, "DOVER ROAD RC");
    EXPECT_EQ(usual.size(), 37);
    EXPECT_EQ(usual.mid(7, 2), "12");
    EXPECT_EQ(usual.mid(12, 20), "DOVER ROAD RC       ");
}

// The S3 block is S3, three blanks, the combine, a two-digit club and a three-digit flyer number
// (07, 12, 45 give 0712045), then the trimmed name in 20 characters and 14 zeros: 46 in all. Ü
// goes out as one Latin-1 byte.
TEST(SendBlocks, FlyerBlock) {
    struct Case {
        qint64 club, flyer;
        QString name;
        QByteArray want;
    } cases[] = {
        {12, 45, "SMITH P", "S3   0712045SMITH P             00000000000000"},
        {7, 12, "JONES R", "S3   0707012JONES R             00000000000000"},
        {7, 5, "  Jones R  ", "S3   0707005Jones R             00000000000000"},
        {1, 1, "Bartholomew Fitzgerald-Smythe", "S3   0701001Bartholomew Fitzgera00000000000000"},
        {1, 1, "O'Brien's Loft", "S3   0701001O'Brien's Loft      00000000000000"},
        {1, 1, QStringLiteral("M\u00DCLLER J"), "S3   0701001M\xDCLLER J            00000000000000"},
    };
    const InventoryHeaders h = headers("", "AU", "07", "0000");
    for (const Case& c : cases) {
        const QByteArray b = flyerBlock(h, c.club, c.flyer, c.name);
        EXPECT_EQ(b, c.want);
        EXPECT_EQ(b.size(), 46);
    }
}

// Below module version 3.38 the last character is the bird's type; from 3.38 on it is the colour.
// The club bird, with type 0 and colour [, shows both cases.
TEST(SendBlocks, BirdBlockLastCharacterByModuleVersion) {
    const SentBird bird{"AU", "24", "ABCD", "001234", "C", "0A1B2C3D4E", "B", "1"};
    const SentBird club{"US", "07", "  AB", "000123", "H", "0000000000", "[", "0"};
    struct Case {
        const SentBird& bird;
        double version;
        QByteArray want;
    } cases[] = {
        {bird, 3.37, "ZAU24ABCD001234C0A1B2C3D4E1"},  // type
        {bird, 3.38, "ZAU24ABCD001234C0A1B2C3D4EB"},  // colour
        {bird, 1.23, "ZAU24ABCD001234C0A1B2C3D4E1"},
        {bird, 4.02, "ZAU24ABCD001234C0A1B2C3D4EB"},
        {club, 3.37, "ZUS07  AB000123H00000000000"},
        {club, 3.38, "ZUS07  AB000123H0000000000["},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(birdBlock(c.bird, c.version), c.want) << c.version;
        EXPECT_EQ(birdBlock(c.bird, c.version).size(), kBirdBlockLength);
        EXPECT_EQ(birdBlock(c.bird, c.version).mid(1, 14), c.bird.bandKey().toLatin1());
    }
    // A colour stored as a name sends its first character only.
    EXPECT_EQ(birdBlock({"AU", "24", "ABCD", "001234", "C", "0000000000", "NONE", "1"}, 3.38).right(1), "N");
}

// Only model 2.16 exactly gets the 999-bird limit. Its neighbours 2.15 and 2.17, and every other
// model tested, get 500.
TEST(SendBlocks, BirdLimitByModel) {
    EXPECT_EQ(birdLimit(2.16), 999);
    for (double model : {1.5, 0.0, 2.15, 2.17, 3.0}) EXPECT_EQ(birdLimit(model), 500) << model;
    EXPECT_EQ(birdLimitMessage(500), "500 bird limit in RBM, please select 500 or less.");
    EXPECT_EQ(birdLimitMessage(999), "999 bird limit in RBM, please select 999 or less.");
}

// An empty settings file gives combine name Default, org AU, combine 00 and concourse 0000. Stored
// values replace these, and a name already 20 wide is sent unchanged.
TEST(SendBlocks, HeadersFromTheSettingsStoreWithTheSetUpDefaults) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvel.ini");
    {
        const InventoryHeaders h = inventoryHeadersFrom(SettingsStore(ini));
        EXPECT_EQ(combineBlock(h), "S1          Default             AU");
        EXPECT_EQ(clubBlock(h, 7, "Hawks"), "S2   0007   Hawks                0000");
    }
    SettingsStore s(ini);
    ASSERT_TRUE(s.setValues("Config", {{"NationalOrg", "US"}, {"Concourse", "0412"},
                                       {"Combine", "A1"}, {"CombineName", "LAKES COMBINE       "}}));
    const InventoryHeaders h = inventoryHeadersFrom(s);
    EXPECT_EQ(combineBlock(h), "S1          LAKES COMBINE       US");
    EXPECT_EQ(clubBlock(h, 7, "Hawks"), "S2   A107   Hawks                0412");
}

// The liberation record is the race number as its last two digits zero-filled (7 gives 07, 123
// gives 23), the MMDD date turned to DDMM (0614 gives 1406), the name trimmed and filled or cut to
// 8 characters with its case kept, then the one-character race type.
TEST(SendBlocks, LiberationRecord) {
    struct Case {
        QString racenum, racedate, racename, racetype;
        QByteArray want;
    } cases[] = {
        {"05", "0614", "LONDON", "1", "051406LONDON  1"},
        {"01", "0614", "DOVER", "1", "011406DOVER   1"},
        {"7", "1231", "CALAIS", "2", "073112CALAIS  2"},
        {"123", "0101", "ARRAS", "1", "230101ARRAS   1"},
        {"12", "0301", "ABBEVILL", "3", "120103ABBEVILL3"},
        {"12", "0301", "  DOVER", "1", "120103DOVER   1"},
        {"12", "0301", "LONDONDERRY", "1", "120103LONDONDE1"},
        {"12", "0301", "dover", "1", "120103dover   1"},
        {"12", "0301", "O'HARE", "1", "120103O'HARE  1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(liberationRecord(c.racenum, c.racedate, c.racename, c.racetype), c.want);
        // Each expected record is also checked against the length constant, so a case written with
        // the wrong width fails too.
        EXPECT_EQ(c.want.size(), kLiberationRecordLength);
    }
}

}  // namespace
}  // namespace tarvel::test
