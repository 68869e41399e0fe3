#pragma once
// The memory module's race records: race headers and arrival records, as the
// readout, the WinSpeed export, the "TRV" race files and the race report all
// read them. Pure functions over the block text (1-based positions, as the
// clock documents them); blocks stay byte strings, shown as Latin-1.
#include <QByteArray>
#include <QList>

namespace tarvel {

// Block kinds by length. A training header shares the race header's first
// fields but ends before the race number.
enum class BlockKind { RaceHeader, TrainingHeader, Arrival, Other };
constexpr int kArrivalMinLength = 25, kArrivalMaxLength = 26;
constexpr int kTrainingHeaderMinLength = 49, kTrainingHeaderMaxLength = 55;
constexpr int kRaceHeaderMinLength = 56, kRaceHeaderMaxLength = 74;
BlockKind blockKind(const QByteArray& block);

// Characters from..from+width-1 (1-based); shorter or empty past the end.
inline QByteArray field(const QByteArray& text, int from, int width) {
    return text.mid(from - 1, width);
}
// Characters from `from` (1-based) to the end.
inline QByteArray fieldFrom(const QByteArray& text, int from) { return text.mid(from - 1); }

// A field read as a number the way the clock's fields are read: leading blanks
// skipped, then the leading digits; no digits is 0.
int fieldNumber(const QByteArray& text);

// A 72-character header is a 74-character one whose last two characters the
// clock did not send: the readout fills them with "00", the report with "**".
// Only the two characters are added; the header's own blanks stay where they are.
QByteArray extendShortHeader(const QByteArray& header, char fill);

// A race header of 56 to 74 characters.
struct RaceHeader {
    QByteArray text;

    QByteArray concourse() const { return field(text, 1, 4); }
    QByteArray combine() const { return field(text, 5, 2); }
    QByteArray clubNumber() const { return field(text, 7, 2); }
    QByteArray flyerNumber() const { return field(text, 9, 3); }
    QByteArray moduleSerial() const { return field(text, 12, 8); }
    QByteArray setMonth() const { return field(text, 20, 2); }
    QByteArray setDay() const { return field(text, 22, 2); }
    QByteArray setYear() const { return field(text, 24, 2); }
    QByteArray setTime() const { return field(text, 26, 6); }
    QByteArray stopMonth() const { return field(text, 32, 2); }
    QByteArray stopDay() const { return field(text, 34, 2); }
    QByteArray stopYear() const { return field(text, 36, 2); }
    QByteArray stopTime() const { return field(text, 38, 6); }
    QByteArray strikeOutMonth() const { return field(text, 44, 2); }
    QByteArray strikeOutDay() const { return field(text, 46, 2); }
    QByteArray strikeOutYear() const { return field(text, 48, 2); }
    QByteArray strikeOutTime() const { return field(text, 50, 6); }
    QByteArray raceNumber() const { return field(text, 56, 2); }
    QByteArray raceDate() const { return field(text, 59, 5); }  // "mm/dd", the clock's date
    QByteArray raceName() const { return field(text, 65, 8); }  // the liberation point
    // Race number to the end: what the WinSpeed owner line carries.
    QByteArray raceTail() const { return fieldFrom(text, 56); }

    bool hasStrikeOut() const { return fieldNumber(strikeOutTime()) != 0; }
    // A race that was never knocked off carries "00" for the stop month.
    bool hasKnockOff() const { return fieldNumber(stopMonth()) != 0; }
    // WinSpeed reads a race that has a race number and a strike-out.
    bool isWinSpeedCompatible() const { return fieldNumber(raceNumber()) > 0 && hasStrikeOut(); }
};

// An arrival record ("clocking") of 25 or 26 characters.
struct ArrivalRecord {
    QByteArray text;

    QByteArray band() const { return field(text, 1, 14); }
    QByteArray clubLetters() const { return field(text, 5, 4); }
    QByteArray bandNumber() const { return field(text, 9, 6); }
    QByteArray mark() const { return field(text, 15, 1); }
    QByteArray time() const { return field(text, 16, 6); }  // hhmmss
    QByteArray month() const { return field(text, 22, 2); }
    QByteArray day() const { return field(text, 24, 2); }
    QByteArray flag() const { return field(text, 26, 1); }  // empty in a 25-character record

    // A clocking of a bird the module could not identify.
    bool isUnknown() const { return field(text, 1, 7) == "Unknown"; }
    // "000000": basketed but not clocked.
    bool hasTime() const { return time() != "000000"; }
};

// The shared race lists: the race headers in module order, the arrival
// records in module order, and for each arrival the number (1-based) of the
// race header before it; 0 for a clocking before every header (training).
struct RaceLists {
    QList<QByteArray> RaceHeaders;
    QList<QByteArray> Arrivals;
    QList<int> ArrivalRace;

    int RaceCount() const { return int(RaceHeaders.size()); }
    int ArrivalCount() const { return int(Arrivals.size()); }
    int arrivalsOfRace(int race) const { return int(ArrivalRace.count(race)); }
};

}  // namespace tarvel
