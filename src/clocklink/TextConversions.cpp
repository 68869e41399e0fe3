/*
 * Serves the clock's fixed-width text fields and hexadecimal numbers through three independent
 * functions; IsHexText and HexValue share one digit test that accepts upper and lower case
 * letters.
 */
#include "TextConversions.h"

namespace tarvel {

namespace {
bool isHexDigit(QChar c) {
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}
}  // namespace

QString PadText(const QString& text, int width, const QString& fill, bool leftJustify) {
    if (width < 0) return {};
    // Blanks only: a tab, line break or no-break space is part of the value.
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' ')) ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' ')) --to;
    const QString t = text.mid(from, to - from);
    const int d = width - int(t.size());
    // An over-long trimmed text is cut to the width: "ABCDE" at width 3 gives "ABC" left-justified
    // and "CDE" right-justified, and width 0 gives the empty text.
    if (d <= 0) return leftJustify ? t.left(width) : t.right(width);
    // Only the first character of fill is used, and an empty fill pads with blanks.
    const QChar f = fill.isEmpty() ? QLatin1Char(' ') : fill.at(0);
    const QString copies(d, f);
    return leftJustify ? t + copies : copies + t;
}

bool IsHexText(const QString& text) {
    for (QChar c : text) {
        if (!isHexDigit(c)) return false;
    }
    return true;
}

double HexValue(const QString& text) {
    // Weights beyond 16^7 do not fit the 32-bit weight and count nothing.
    double sum = 0;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const int power = n - 1 - i;
        if (power > 7) continue;
        const QChar c = text.at(i);
        if (!isHexDigit(c)) continue;
        const ushort u = c.unicode();
        // Letters keep their low four bits plus nine, so 'A' (0x41) gives 1 + 9 = 10 and 'f'
        // (0x66) gives 6 + 9 = 15.
        const int digit = (u <= '9') ? u - '0' : (u & 0x0F) + 9;
        sum += double(digit) * double(qint64(1) << (4 * power));
    }
    return sum;
}

}  // namespace tarvel
