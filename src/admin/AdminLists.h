#pragma once
// What the administration windows show and store, as pure functions of the row or the
// typed text: list lines, count labels, stored forms and field rules. The windows and
// tarvel-cli both list through these, so a listing reads the same in either.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "BandRules.h"
#include "FlyerStore.h"
#include "Records.h"

namespace tarvel {

class PigeonColourTable;

// ---- clubs ----
// Club number right-justified in 3 (its last 3 digits when longer), " - ", the name.
QString clubListLine(qint64 clubId, const QString& clubName);
// Everything after the first " - ".
QString clubNameOfLine(const QString& line);
// At least two digits: 7 is "07".
QString clubNumberText(qint64 clubId);
// The club box item: number, one blank, name.
QString clubComboItem(qint64 clubId, const QString& clubName);
// The numeric value of the text up to its first blank; 0 when that holds no number.
qint64 clubIdOfComboText(const QString& text);

// ---- birds ----
// Blank, band key, sex, blank, electronic ring, blank, colour abbreviation. A colour
// outside the table lists no abbreviation rather than hiding the bird.
QString birdListLine(const Bird& bird, const PigeonColourTable& colours);
// The 14 characters from position 2 of a list line.
QString bandKeyOfLine(const QString& line);
// " 12 Pigeon(s) listed"; with a selection " 12 Pigeon(s) listed, 3 Pigeon(s) Selected".
QString pigeonCountText(int listed);
QString pigeonCountText(int listed, int selected);

// The seven national organisation codes, in the order of "AUCACUIFMXNPUS".
const QStringList& natOrgCodes();
// Empty or one of the codes, in any letter case.
bool natOrgAllowed(const QString& text);
// "Only AU, CA, CU, IF, MX, NP or US are allowed for Nat Org."
QString natOrgMessage();
constexpr int kLastHatchYear = 31;
// "Valid years are 0--> <--31"
QString hatchYearMessage();
// key + " already exists, please select another Nat Org, Hatch Year, Club, or Band number"
QString bandExistsMessage(const QString& key);
// The band number after typed, in six digits: "000123" gives "000124", "999999" "000000".
QString nextBandNumber(const QString& typed);
// The year's numeric value lies in 0..31 (an empty field counts as 0).
bool hatchYearAllowed(const QString& typed);
// The colour box position that shows a stored colour code: the position of the code for
// codes above 31, the code itself for 0..31; nullopt when no position shows it.
std::optional<int> colourBoxPosition(const PigeonColourTable& colours, int code);
// The stored colour for the colour box text: the colour of that name in any letter case and
// without outer blanks; Barless (position 0) when nothing is chosen (the text is blank);
// nullopt when the text names no colour of the table.
std::optional<QString> colourStoredForName(const PigeonColourTable& colours, const QString& name);
// name + " is not in the Color list, please select a color from the list."
QString unknownColourMessage(const QString& name);

// ---- liberation points ----
// racenum zero-padded to 2 (a longer text keeps its last 2 characters).
QString raceNumberStored(const QString& typed);
// Above 0 and at most 99.
bool raceNumberCompatible(const QString& racenum);
// racenum in 4 filled with the mark ("  " or "**"), month, "/", day, two blanks, name.
QString orteListLine(const QString& racenum, const QString& racedate, const QString& racename);
// The race number (characters 1-2) and place name (from character 12) of a list line.
QString raceNumberOfLine(const QString& line);
QString raceNameOfLine(const QString& line);
inline const QString kNotWinSpeedWarning = QStringLiteral("** - NOT WinSpeed\nCompatible");

// "<n> <what>", the count labels' common form.
QString countText(int n, const QString& what);

// ---- the lists ----
// One line per club, in the order given.
QStringList clubLines(const std::vector<Club>& clubs);
// One line per flyer, his name, in the order given.
QStringList flyerLines(const std::vector<FlyerListEntry>& flyers);
// The lines of birds in their order (BirdStore::birdsOf gives a flyer's in list order).
QStringList birdLines(const std::vector<Bird>& birds, const PigeonColourTable& colours);
// The points' lines in their order; anyIncompatible, when given, tells whether a race number
// needs the warning.
QStringList orteLines(const std::vector<LiberationPoint>& points,
                      bool* anyIncompatible = nullptr);

}  // namespace tarvel
