/*
 * Tests PigeonColourTable, which maps colour codes to abbreviations and names and orders 58
 * colours by position 0 to 57. Lookups by code, by position and by the first character of a stored
 * value must agree. Codes outside the colours fall back to fixed texts, or to nullopt and -1. Only
 * the first test calls BuildColourTable; the others rely on the table being usable once
 * constructed.
 */
#include <gtest/gtest.h>

#include <set>

#include "ColourTable.h"

namespace tarvel {
namespace {

TEST(PigeonColourTable, LooksUpByCodeAndPosition) {
    PigeonColourTable t;
    t.BuildColourTable();
    EXPECT_EQ(t.lastPosition, 57);
    struct Case {
        int position, code;
        QString abbreviation, name;
    } cases[] = {
        {0, 91, "BLS", "Barless"},    {22, 78, "CHP", "Check Pied"}, {41, 40, "R", "Red"},
        {53, 93, "ST", "Strawberry"}, {57, 32, "____", "Other"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.ColourOrder[c.position], c.code);
        EXPECT_EQ(t.codeAt(c.position), c.code);
        EXPECT_EQ(t.nameAt(c.position), c.name);
        EXPECT_EQ(t.abbreviation(c.code), c.abbreviation);
        EXPECT_EQ(t.name(c.code), c.name);
        EXPECT_EQ(t.positionOf(c.code), c.position);
    }
}

TEST(PigeonColourTable, CodesOutsideTheColours) {
    PigeonColourTable t;
    // Codes 0 to 63 outside the colours read as "1", codes 64 to 96 as an empty text, and anything
    // outside 0 to 96 as nullopt.
    EXPECT_EQ(t.abbreviation(61), "1");  // 0..63 not in the table
    EXPECT_EQ(t.name(0), "1");
    EXPECT_EQ(t.abbreviation(71), "");  // 64..96 not in the table
    EXPECT_EQ(t.name(96), "");
    EXPECT_EQ(t.abbreviation(97), std::nullopt);
    EXPECT_EQ(t.name(-1), std::nullopt);
    EXPECT_EQ(t.positionOf(61), -1);
    // The unused order slots hold 0; they must not pass for a colour.
    EXPECT_EQ(t.positionOf(0), -1);
    EXPECT_EQ(t.codeAt(58), std::nullopt);
    EXPECT_EQ(t.nameAt(-1), std::nullopt);
}

TEST(PigeonColourTable, StoredValueIsLookedUpByItsFirstCharacter) {
    PigeonColourTable t;
    // codeOf uses the first character's code: "NONE" starts with N, which is 78 and maps to Check
    // Pied; an empty value gives -1.
    EXPECT_EQ(PigeonColourTable::codeOf("NONE"), 78);
    EXPECT_EQ(t.abbreviation(PigeonColourTable::codeOf("NONE")), "CHP");
    EXPECT_EQ(t.name(PigeonColourTable::codeOf("NONE")), "Check Pied");
    EXPECT_EQ(PigeonColourTable::codeOf(" "), 32);
    EXPECT_EQ(PigeonColourTable::codeOf(""), -1);
}

// All 58 positions hold distinct codes from 32 to 93, and positionOf maps each code back to its
// position.
TEST(PigeonColourTable, EveryColourHasOnePositionAndTheCodesArePrintable) {
    PigeonColourTable t;
    std::set<int> codes;
    for (int p = 0; p <= t.lastPosition; ++p) {
        const int code = *t.codeAt(p);
        EXPECT_TRUE(codes.insert(code).second) << "code " << code << " twice";
        EXPECT_GE(code, 32);
        EXPECT_LE(code, 93);
        EXPECT_EQ(t.positionOf(code), p);
    }
    EXPECT_EQ(codes.size(), 58u);
}

}  // namespace
}  // namespace tarvel
