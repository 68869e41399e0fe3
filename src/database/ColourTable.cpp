/*
 * Fills the colour lookup from kColours: entries_ maps a code to an abbreviation and a name, and
 * ColourOrder lists the codes in display order up to lastPosition. BuildColourTable fills both and
 * sets lastPosition, so the lookups answer from them only after it has run; codeOf turns stored
 * text into the code they take.
 */
#include "ColourTable.h"

namespace tarvel {

namespace {

// code is the entry's index in entries_ and the value that codeOf reads from the first character
// of stored text.
struct Colour {
    char16_t code;
    const char* abbreviation;
    const char* name;
};

// Display order.
constexpr Colour kColours[] = {
    {91, "BLS", "Barless"},
    {62, "BLK", "Black"},
    {49, "BKC", "Black Check"},
    {69, "BKCP", "Black Ck Pied"},
    {50, "BKCW", "Blk Chk White Fl"},
    {51, "BKCWP", "Blk Chk W F Pied"},
    {73, "BKP", "Black Pied"},
    {34, "BKW", "Black White Flight"},
    {66, "BKWP", "Black WF Pied"},
    {74, "BL", "Blue"},
    {72, "BBAR", "Blue Bar"},
    {36, "BCH", "Blue Check"},
    {67, "BCP", "Blue Check Pied"},
    {37, "BCW", "Blue Chk Wh Flight"},
    {38, "BCWP", "Blue Chk WF Pied"},
    {35, "BP", "Blue Pied"},
    {75, "BWF", "Blue White Flight"},
    {33, "BWP", "Blue W F Pied"},
    {63, "BR", "Bronze"},
    {64, "BRW", "Bronze White Flight"},
    {65, "BRWP", "Bronze W F Pied"},
    {77, "CH", "Check"},
    {78, "CHP", "Check Pied"},
    {79, "CHWF", "Check White Flight"},
    {53, "CHO", "Chocolate"},
    {54, "CHOC", "Choc Check"},
    {56, "CHOP", "Choc Pied"},
    {55, "CHOW", "Choc White Flight"},
    {46, "DC", "Dark Check"},
    {68, "DCP", "Dark Check Pied"},
    {47, "DCW", "Dark Ck W F"},
    {48, "DCWP", "Dark Ck W F Pied"},
    {86, "DG", "Dark Grizzle"},
    {80, "DP", "Dark Pied"},
    {52, "G", "Gray"},
    {83, "GP", "Gray Pied"},
    {85, "GR", "Grizzle"},
    {81, "ML", "Mealy"},
    {82, "MP", "Mealy Pied"},
    {60, "M", "Mosaic"},
    {88, "PEN", "Pencil"},
    {40, "R", "Red"},
    {43, "RC", "Red Check"},
    {70, "RCP", "Red Check Pied"},
    {44, "RCW", "Red Chk Wh Flight"},
    {45, "RCWP", "Red Chk W F Pied"},
    {87, "RG", "Red Grizzle"},
    {76, "RP", "Red Pied"},
    {41, "RW", "Red White Flight"},
    {42, "RWP", "Red W F Pied"},
    {89, "SIL", "Silver"},
    {58, "SLAT", "Slate"},
    {59, "SMOK", "Smokey"},
    {93, "ST", "Strawberry"},
    {39, "W", "White"},
    {84, "WG", "White Grizzle"},
    {57, "YELL", "Yellow"},
    {32, "____", "Other"},
};

}  // namespace

void PigeonColourTable::BuildColourTable() {
    for (int code = 0; code < kEntries; ++code) {
        // Before the named colours are written, codes up to 63 get "1" as abbreviation and name,
        // and higher codes get an empty text.
        const QString text = code <= 63 ? QStringLiteral("1") : QString();
        entries_[code] = {text, text};
    }
    ColourOrder.fill(0);
    int position = 0;
    for (const Colour& c : kColours) {
        entries_[c.code] = {QString::fromLatin1(c.abbreviation), QString::fromLatin1(c.name)};
        // For example, code 74, tenth in kColours, gets "BL" and "Blue" and sits at position 9.
        ColourOrder[position++] = c.code;
    }
    // The index of the last filled position; codeAt and positionOf look no further.
    lastPosition = position - 1;
}

std::optional<QString> PigeonColourTable::abbreviation(int code) const {
    // Out-of-range codes, including the -1 that codeOf gives for empty text, give nullopt.
    if (code < 0 || code >= kEntries) return std::nullopt;
    return entries_[code].abbreviation;
}

std::optional<QString> PigeonColourTable::name(int code) const {
    if (code < 0 || code >= kEntries) return std::nullopt;
    return entries_[code].name;
}

std::optional<int> PigeonColourTable::codeAt(int position) const {
    if (position < 0 || position > lastPosition) return std::nullopt;
    return ColourOrder[position];
}

std::optional<QString> PigeonColourTable::nameAt(int position) const {
    const std::optional<int> code = codeAt(position);
    if (!code) return std::nullopt;
    return entries_[*code].name;
}

int PigeonColourTable::positionOf(int code) const {
    // Only used positions: the unused ones hold 0 and must not answer for code 0.
    for (int position = 0; position <= lastPosition; ++position)
        if (ColourOrder[position] == code) return position;
    // -1 when the code has no display position.
    return -1;
}

int PigeonColourTable::codeOf(const QString& stored) {
    // The first character's value is the code, so a text starting with the character of value 74
    // gives 74; empty text gives -1.
    return stored.isEmpty() ? -1 : stored.at(0).unicode();
}

}  // namespace tarvel
