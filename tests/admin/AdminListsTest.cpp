// List lines, stored forms and field rules of the administration windows.
#include <gtest/gtest.h>

#include "AdminLists.h"
#include "ColourTable.h"
#include "TextCases.h"

namespace tarvel {
namespace {

using test::expectAll;

// The club number fills three columns right-justified and keeps only its last three digits, so
// 1234 shows as "234"; the name is everything after the first " - ", so a name that itself holds "
// - " comes back whole.
TEST(ClubLines, NumberRightJustifiedInThreeThenName) {
    EXPECT_EQ(clubListLine(7, "Hawks"), "  7 - Hawks");
    EXPECT_EQ(clubListLine(42, "O Neil Loft"), " 42 - O Neil Loft");
    EXPECT_EQ(clubListLine(1234, "Big"), "234 - Big");
    EXPECT_EQ(clubNameOfLine("  7 - Hawks - East"), "Hawks - East");
    EXPECT_EQ(clubNumberText(7), "07");
    EXPECT_EQ(clubNumberText(123), "123");
}

TEST(ClubCombo, ClubNumberIsTheTextUpToTheFirstBlank) {
    EXPECT_EQ(clubComboItem(3, "Hawks"), "3 Hawks");
    EXPECT_EQ(clubIdOfComboText("3 Hawks"), 3);
    EXPECT_EQ(clubIdOfComboText("12"), 12);
    // A combo text with no leading number, the empty one included, yields club 0.
    EXPECT_EQ(clubIdOfComboText("No Clubs Listed"), 0);
    EXPECT_EQ(clubIdOfComboText(""), 0);
}

// The colour code is looked up in the table. The later checks fix what each range of codes outside
// the table shows, and a code past the table's end still gives a line that ends in a blank after
// elecnumber.
TEST(BirdLines, FixedColumnsUnderTheirHeadings) {
    const PigeonColourTable colours;
    Bird b{.NatOrg = "AU", .HatchYr = "07", .clubletters = "  AB", .bnumber = "000123", .sex = "C",
           .elecnumber = "0012345678", .color = QString(QChar(91)), .type = "1"};
    //                 1 2-15            16 17 18-27      28 29-
    EXPECT_EQ(birdListLine(b, colours), " AU07  AB000123C 0012345678 BLS");
    EXPECT_EQ(bandKeyOfLine(birdListLine(b, colours)), "AU07  AB000123");
    b.color = "NONE";  // older modules: the colour of the first character, 'N' (78)
    EXPECT_EQ(birdListLine(b, colours).mid(28), "CHP");
    b.color = QString(QChar(20));  // not in the table, below 64
    EXPECT_EQ(birdListLine(b, colours).mid(28), "1");
    b.color = QString(QChar(95));  // not in the table, 64 to 96
    EXPECT_EQ(birdListLine(b, colours).mid(27), " ");
    b.color = QString(QChar(200));  // beyond the table: the bird is still listed
    EXPECT_EQ(birdListLine(b, colours), " AU07  AB000123C 0012345678 ");
}

TEST(BirdCounts, LeadingBlankBeforeTheCount) {
    EXPECT_EQ(pigeonCountText(12), " 12 Pigeon(s) listed");
    EXPECT_EQ(pigeonCountText(0), " 0 Pigeon(s) listed");
    EXPECT_EQ(pigeonCountText(12, 3), " 12 Pigeon(s) listed, 3 Pigeon(s) Selected");
}

TEST(BandFields, NextBandNumber) {
    // Band numbers keep six zero-filled digits: 999999 wraps to 000000, and an empty field starts
    // at 000001.
    expectAll(nextBandNumber, {{"000123", "000124"}, {"999999", "000000"}, {"", "000001"}});
}

TEST(BandFields, BandExistsMessage) {
    EXPECT_EQ(bandExistsMessage("US07  AB000123"),
              "US07  AB000123 already exists, please select another Nat Org, Hatch Year, Club, "
              "or Band number");
}

TEST(BandFields, NationalOrganisationRule) {
    EXPECT_EQ(natOrgMessage(), "Only AU, CA, CU, IF, MX, NP or US are allowed for Nat Org.");
    // Nat Org is checked without regard to case, and an empty field passes. Otherwise only an
    // exact two-letter code from the list passes, so a leading blank or a third letter fails.
    for (const char* ok : {"", "AU", "us", "Mx", "NP"}) EXPECT_TRUE(natOrgAllowed(ok)) << ok;
    for (const char* bad : {"UC", "A", "AUS", " AU"}) EXPECT_FALSE(natOrgAllowed(bad)) << bad;
    EXPECT_EQ(hatchYearMessage(), "Valid years are 0--> <--31");
}

TEST(BandFields, HatchYearRange) {
    // Hatch years 0 to 31 pass with or without a leading zero, as does an empty field; anything
    // past 31 or not a number fails.
    for (const char* ok : {"", "0", "00", "7", "31"}) EXPECT_TRUE(hatchYearAllowed(ok)) << ok;
    for (const char* bad : {"32", "99", "x"}) EXPECT_FALSE(hatchYearAllowed(bad)) << bad;
}

TEST(BandFields, ColourBoxPositionsAndStoredColours) {
    const PigeonColourTable colours;
    struct {
        int code;
        std::optional<int> position;
    } shown[] = {{91, 0}, {32, 57}, {74, 9}, {78, 22}, {5, 5}, {0, 0}, {31, 31},
                 {61, std::nullopt}, {71, std::nullopt}, {200, std::nullopt}, {-1, std::nullopt}};
    // A code gives its place in the colour box, or no place when the box does not show it, as for
    // 61, 71, 200 and -1.
    for (const auto& c : shown) EXPECT_EQ(colourBoxPosition(colours, c.code), c.position) << c.code;
    // Nothing chosen is Barless; a text that names no colour has no stored form.
    struct {
        QString name;
        std::optional<QString> stored;
    } stored[] = {{"Other", " "},
                  {"Barless", "["},
                  {"blue", "J"},
                  {"Check Pied", "N"},
                  {"", "["},
                  {"  ", "["},
                  {"Blue ", "J"},
                  {"Bleu", std::nullopt},
                  {"Lavender Pied", std::nullopt},
                  {"Blue Bar Pied", std::nullopt}};
    // Names are matched after trimming and without regard to case. Empty or blank text stores as
    // Barless, and a misspelt or unlisted name has no stored form.
    for (const auto& c : stored)
        EXPECT_EQ(colourStoredForName(colours, c.name), c.stored) << c.name.toStdString();
    EXPECT_EQ(unknownColourMessage("Lavender Pied"),
              "Lavender Pied is not in the Color list, please select a color from the list.");
}

TEST(LiberationLines, NumberMarkDateAndPlaceInFixedColumns) {
    EXPECT_EQ(orteListLine("07", "0214", "ORLEANS"), "07  02/14  ORLEANS");
    // Race number 00 puts "**" between number and date, where other numbers have two blanks.
    EXPECT_EQ(orteListLine("00", "1231", "X"), "00**12/31  X");
    EXPECT_EQ(raceNumberOfLine("07  02/14  ORLEANS"), "07");
    EXPECT_EQ(raceNameOfLine("07  02/14  ORLEANS"), "ORLEANS");
    EXPECT_EQ(raceNameOfLine("07  02/14  A B "), "A B ");
    // Stored race numbers keep the last two digits, zero-filled: 123 becomes 23 and empty becomes
    // 00. Yet 00, 0 and empty are all refused as not compatible.
    expectAll(raceNumberStored, {{"7", "07"}, {"00", "00"}, {"123", "23"}, {"", "00"}});
    for (const char* ok : {"01", "99", "7"}) EXPECT_TRUE(raceNumberCompatible(ok)) << ok;
    for (const char* bad : {"00", "", "0"}) EXPECT_FALSE(raceNumberCompatible(bad)) << bad;
}

}  // namespace
}  // namespace tarvel
