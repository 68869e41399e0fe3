/*
 * Checks the text helpers on tables of inputs: PadText trims blanks, then cuts or fills to a
 * width, and the hex helpers give a value and a validity flag for the same text.
 */
#include <gtest/gtest.h>

#include "TextConversions.h"

using namespace tarvel;

TEST(PadText, FitsTrimmedTextToWidth) {
    struct Case {
        QString text;
        int width;
        QString fill;
        bool left;
        QString want;
    };
    const Case cases[] = {
        {" 7 ", 3, "0", false, "007"},
        {" 7 ", 3, "0", true, "700"},
        {"12345", 3, "0", false, "345"},
        {"12345", 3, "0", true, "123"},
        {" abc ", 3, "0", true, "abc"},
        {"", 4, "0", false, "0000"},
        {"Default", 20, " ", true, "Default             "},
        {"x", 0, " ", true, ""},
        {"x", -1, " ", true, ""},
        // Only blanks are trimmed; other white space is part of the text.
        {"\t7", 3, "0", false, "0\t7"},
        {"7\t ", 3, "0", true, "7\t0"},
        {"\r\n7", 4, "0", false, "0\r\n7"},
        {" 7\n", 3, "0", true, "7\n0"},
        {QString(QChar(0x85)) + "7", 3, "0", false, QString("0") + QChar(0x85) + "7"},
        {QString(" ") + QChar(0xA0) + "A" + QChar(0xA0) + " ", 4, "-", true,
         QString(QChar(0xA0)) + "A" + QChar(0xA0) + "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PadText(c.text, c.width, c.fill, c.left), c.want)
            << c.text.toStdString() << " width " << c.width;
    }
}

TEST(HexText, ValueAndValidity) {
    struct Case {
        QString text;
        double value;
        bool hex;
    };
    // A bad digit counts as 0 but keeps its place, so 1G gives 16 and 12 F gives 0x120F; the
    // nine-digit 100000000 gives 0 and still passes as hex.
    const Case cases[] = {
        {"FF", 255, true},         {"ff", 255, true},     {"0100", 256, true},
        {"1G", 16, false},         {"", 0, true},         {"100000000", 0, true},
        {"FFFFFFFF", 4294967295.0, true}, {"12aF", 0x12AF, true}, {"12 F", 0x1200 + 15, false},
        {"0012ABCD", 1223629, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexValue(c.text), c.value) << c.text.toStdString();
        EXPECT_EQ(IsHexText(c.text), c.hex) << c.text.toStdString();
    }
}
