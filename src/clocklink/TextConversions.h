#pragma once
// The clock speaks in fixed-width text fields and hexadecimal numbers.
#include <QString>

namespace tarvel {

// Trims blanks, then cuts or fills to exactly width characters. A left-justified
// field keeps the leftmost characters of an over-long text, a right-justified
// one the rightmost. A negative width gives the empty text.
QString PadText(const QString& text, int width, const QString& fill, bool leftJustify);

// Every character a hexadecimal digit; the empty text is.
bool IsHexText(const QString& text);

// Non-digits count 0 but keep their place; only the last eight digits count.
double HexValue(const QString& text);

}  // namespace tarvel
