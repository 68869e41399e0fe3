// The stored forms of a band and the birds' list order.
#include <gtest/gtest.h>

#include <QStringList>

#include "BandRules.h"
#include "TextCases.h"

namespace tarvel {
namespace {

using test::expectAll;

// sortForBirdList sorts on characters 3 to 6 of bnumber: 990500 and 110500 give 0500, 000100 gives
// 0100 and 220001 gives 0001. The rings therefore come out 4, 2, then 1 before 3, the tie kept in
// input order.
TEST(BirdLines, OrderedByDigitsThreeToSixOfTheBandNumberTiesInStoredOrder) {
    const auto row = [](const QString& bnumber, const QString& ring) {
        return Bird{.NatOrg = "AU", .HatchYr = "01", .clubletters = "AAAA", .bnumber = bnumber,
                    .sex = "C", .elecnumber = ring, .color = "[", .type = "1"};
    };
    std::vector<Bird> rows{row("990500", "1"), row("000100", "2"), row("110500", "3"),
                           row("220001", "4")};
    sortForBirdList(rows);
    QStringList order;
    for (const Bird& b : rows) order << b.elecnumber;
    EXPECT_EQ(order, (QStringList{"4", "2", "1", "3"}));
}

// Each field is padded to its width, or cut to its last characters when longer. The year becomes
// two digits padded with zeros, the club letters four characters right-aligned with spaces, and
// the band number six digits padded with zeros.
TEST(BandFields, StoredForms) {
    expectAll(hatchYearStored, {{"7", "07"}, {"31", "31"}, {"", "00"}});
    expectAll(clubLettersShown, {{"ab", "  ab"}, {"ABCD", "ABCD"}, {"ABCDE", "BCDE"}, {"", "    "}});
    expectAll(bandNumberStored, {{"123", "000123"}, {"1234567", "234567"}, {"", "000000"}});
}

// bandKeyOf joins the four stored forms into 2 + 2 + 4 + 6 = 14 characters, after the organisation
// and club letters are put in capitals. Other characters, such as the apostrophe, stay as typed.
TEST(BandFields, StoredFromTheFieldsAsTyped) {
    struct {
        QString org, year, club, number, key;
    } cases[] = {
        {"us", "7", "ab", "123", "US07  AB000123"},
        {"AU", "07", "ABCD", "000123", "AU07ABCD000123"},
        {"ca", "", "o'b", "1234567", "CA00 O'B234567"},
        // Capitals within Latin-1: "ß" and "ÿ" have none there and stay, "é" has "É".
        {"mx", "31", "ß", "9", "MX31   ß000009"},
        {"np", "31", "éÿ", "9", "NP31  Éÿ000009"},
    };
    for (const auto& c : cases) {
        const Bird b = bandFromFields(c.org, c.year, c.club, c.number);
        EXPECT_EQ(bandKeyOf(b), c.key) << c.club.toStdString();
        EXPECT_EQ(bandKeyOf(b).size(), 14);
    }
}

}  // namespace
}  // namespace tarvel
