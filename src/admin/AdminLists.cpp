/*
 * Builds the text lines the administration lists show, reads values back out of those lines, and
 * checks and stores typed field values. Each line builder has a matching reader that cuts by fixed
 * positions or separators (clubListLine with clubNameOfLine, birdListLine with bandKeyOfLine,
 * orteListLine with raceNumberOfLine and raceNameOfLine), so a change to a line's layout must be
 * made on both sides. The list functions at the end only map rows through the line builders,
 * keeping the rows' order.
 */
#include "AdminLists.h"

#include "ColourTable.h"
#include "Records.h"
#include "TextConversions.h"

namespace tarvel {

namespace {
const QString kBlank = QStringLiteral(" ");
const QString kZero = QStringLiteral("0");
// Named values for PadText's last argument: clubListLine and raceNumberStored pass kRight,
// orteListLine passes kLeft.
constexpr bool kRight = false, kLeft = true;
}  // namespace

// ---- clubs ----

QString clubListLine(qint64 clubId, const QString& clubName) {
    return PadText(QString::number(clubId), 3, kBlank, kRight) + QStringLiteral(" - ") + clubName;
}

QString clubNameOfLine(const QString& line) {
    // Cuts at the first " - ", so a club name that itself holds " - " comes back whole; a line
    // without the separator gives an empty name.
    const qsizetype at = line.indexOf(QStringLiteral(" - "));
    return at < 0 ? QString() : line.mid(at + 3);
}

QString clubNumberText(qint64 clubId) {
    // Only 0..9 gain a leading zero: 7 gives "07" and 12 gives "12", while a negative id such as
    // -3 stays "-3".
    return clubId >= 0 && clubId < 10 ? kZero + QString::number(clubId) : QString::number(clubId);
}

QString clubComboItem(qint64 clubId, const QString& clubName) {
    return QString::number(clubId) + kBlank + clubName;
}

qint64 clubIdOfComboText(const QString& text) {
    const qsizetype blank = text.indexOf(u' ');
    bool ok = false;
    // Reads up to the first blank, so "12 Ace Club" gives 12; text with no blank is read whole,
    // and "Ace" or empty text gives 0, which cannot be told apart from a club numbered 0.
    const qint64 id = (blank < 0 ? text : text.left(blank)).trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

// ---- birds ----

QString birdListLine(const Bird& b, const PigeonColourTable& colours) {
    // A negative code means the table does not know the colour; that bird, and one whose code has
    // no abbreviation, both list an empty colour.
    const int code = PigeonColourTable::codeOf(b.color);
    const QString colour = code < 0 ? QString() : colours.abbreviation(code).value_or(QString());
    return kBlank + bandKeyOf(b) + b.sex + kBlank + b.elecnumber + kBlank + colour;
}

// Cuts by position, not by separator, so it matches birdListLine only while bandKeyOf gives
// exactly 14 characters after the leading blank.
QString bandKeyOfLine(const QString& line) { return line.mid(1, 14); }

QString pigeonCountText(int listed) {
    return kBlank + QString::number(listed) + QStringLiteral(" Pigeon(s) listed");
}

QString pigeonCountText(int listed, int selected) {
    return pigeonCountText(listed) + QStringLiteral(", ") + QString::number(selected) +
           QStringLiteral(" Pigeon(s) Selected");
}

const QStringList& natOrgCodes() {
    // Built once on first use from pairs of letters: "AUCACUIFMXNPUS" gives AU, CA, CU, IF, MX, NP
    // and US.
    static const QStringList codes = [] {
        const QString all = QStringLiteral("AUCACUIFMXNPUS");
        QStringList out;
        for (int i = 0; i < all.size(); i += 2) out << all.mid(i, 2);
        return out;
    }();
    return codes;
}

bool natOrgAllowed(const QString& text) {
    // The codes are upper case and the text is upper-cased before the lookup, so "us" is accepted;
    // an empty field also passes.
    return text.isEmpty() || natOrgCodes().contains(text.toUpper());
}

QString natOrgMessage() {
    const QStringList& codes = natOrgCodes();
    // Joins every code but the last with commas and puts " or " before the last, which needs at
    // least two codes; the fixed list has seven.
    return QStringLiteral("Only ") + codes.mid(0, codes.size() - 1).join(QStringLiteral(", ")) +
           QStringLiteral(" or ") + codes.last() + QStringLiteral(" are allowed for Nat Org.");
}

QString hatchYearMessage() {
    return QStringLiteral("Valid years are ") + QString::number(0) + QStringLiteral("--> <--") +
           QString::number(kLastHatchYear);
}

QString nextBandNumber(const QString& typed) {
    // Only the digits count; a field that holds none proposes the first band.
    bool ok = false;
    // Outer blanks are dropped before reading, so "000123" reads 123 and proposes 124; text that
    // is not a whole number, or is negative, proposes 1.
    const qint64 n = typed.trimmed().toLongLong(&ok);
    return bandNumberStored(QString::number(ok && n >= 0 ? n + 1 : 1));
}

bool hatchYearAllowed(const QString& typed) {
    // A blank field passes; otherwise the year must read as a whole number in 0..kLastHatchYear,
    // so "5" passes and "32" or "5a" does not.
    if (typed.trimmed().isEmpty()) return true;
    bool ok = false;
    const int year = typed.trimmed().toInt(&ok);
    return ok && year >= 0 && year <= kLastHatchYear;
}

QString bandExistsMessage(const QString& key) {
    return key + QStringLiteral(
                     " already exists, please select another Nat Org, Hatch Year, Club, or Band number");
}

std::optional<int> colourBoxPosition(const PigeonColourTable& colours, int code) {
    if (code < 0) return std::nullopt;
    // Codes 0..31 are their own box positions; a larger code is looked up in the table, and a code
    // the table lacks gives nullopt, as a negative code does.
    if (code <= 31) return code;
    const int position = colours.positionOf(code);
    if (position < 0) return std::nullopt;
    return position;
}

std::optional<QString> colourStoredForName(const PigeonColourTable& colours, const QString& name) {
    const QString wanted = name.trimmed();
    // Blank text stores the colour at position 0.
    if (wanted.isEmpty()) return QString(QChar(*colours.codeAt(0)));
    // The first position whose name matches the trimmed text, ignoring letter case, wins.
    for (int position = 0; position <= colours.lastPosition; ++position)
        if (colours.nameAt(position)->compare(wanted, Qt::CaseInsensitive) == 0)
            return QString(QChar(*colours.codeAt(position)));
    return std::nullopt;
}

QString unknownColourMessage(const QString& name) {
    return name.trimmed() +
           QStringLiteral(" is not in the Color list, please select a color from the list.");
}

// ---- liberation points ----

QString raceNumberStored(const QString& typed) { return PadText(typed, 2, kZero, kRight); }

bool raceNumberCompatible(const QString& racenum) {
    bool ok = false;
    const int n = racenum.trimmed().toInt(&ok);
    // Text that is not a whole number, or lies outside 1..99, is incompatible, so "0", "100" and
    // "A1" are all marked.
    return ok && n > 0 && n <= 99;
}

QString orteListLine(const QString& racenum, const QString& racedate, const QString& racename) {
    // An incompatible number has its 4 columns filled with "*" instead of blanks, which marks it
    // in the list; orteLines runs the same test to report the warning.
    const QString mark = raceNumberCompatible(racenum) ? QStringLiteral(" ") : QStringLiteral("*");
    // racedate is read as month then day in its first four characters, so "0513" gives "05/13".
    return PadText(racenum, 4, mark, kLeft) + racedate.mid(0, 2) + QStringLiteral("/") +
           racedate.mid(2, 2) + QStringLiteral("  ") + racename;
}

QString raceNumberOfLine(const QString& line) { return line.left(2); }
// Both readers rely on orteListLine's layout: the number at the start, and the name from index 11
// (4 columns, 5 for the date, 2 blanks).
QString raceNameOfLine(const QString& line) { return line.mid(11); }

QString countText(int n, const QString& what) { return QString::number(n) + kBlank + what; }

// ---- the lists ----

QStringList clubLines(const std::vector<Club>& clubs) {
    QStringList lines;
    lines.reserve(qsizetype(clubs.size()));
    for (const Club& c : clubs) lines << clubListLine(c.ClubID, c.ClubName);
    return lines;
}

QStringList flyerLines(const std::vector<FlyerListEntry>& flyers) {
    QStringList lines;
    lines.reserve(qsizetype(flyers.size()));
    for (const FlyerListEntry& f : flyers) lines << f.Name;
    return lines;
}

QStringList birdLines(const std::vector<Bird>& birds, const PigeonColourTable& colours) {
    QStringList lines;
    lines.reserve(int(birds.size()));
    for (const Bird& b : birds) lines << birdListLine(b, colours);
    return lines;
}

QStringList orteLines(const std::vector<LiberationPoint>& points, bool* anyIncompatible) {
    QStringList lines;
    bool warn = false;
    for (const LiberationPoint& p : points) {
        // Every point is listed, incompatible ones included; warn only records whether any point
        // was incompatible.
        warn = warn || !raceNumberCompatible(p.racenum);
        lines << orteListLine(p.racenum, p.racedate, p.racename);
    }
    // When the flag is given, it is set to false if no point is incompatible, which includes an
    // empty list.
    if (anyIncompatible) *anyIncompatible = warn;
    return lines;
}

}  // namespace tarvel
