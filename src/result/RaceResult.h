#pragma once
// The club's result of one race, computed from every loft's race file: distances on the
// WGS-84 ellipsoid, each clocking corrected for the clock's drift, flight times less the
// night's dead time, velocities, and places across every loft.
//
// Figures are kept as the printed figures: a distance in whole millimetres (or
// thousandths of a yard), an arrival and a flight time in whole milliseconds, and the
// velocity is their quotient. Every printed velocity can so be recomputed from the
// printed distance and flight time, and places are decided on exact quotients (compared
// by cross-multiplication), never on rounded velocities. Times are clock readings without
// a time zone: no daylight-saving step is applied between liberation and arrival.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "GeoPosition.h"
#include "RaceRecords.h"

namespace tarvel {

// A race as the race files' headers name it.
struct RaceKey {
    int raceNumber = 0;     // header 56-57
    QByteArray raceDate;    // header 59-63, "mm/dd"
    QByteArray site;        // header 65-72, the liberation point, as in the file
    bool operator==(const RaceKey&) const = default;
};

// One loft's part of a race: the race header and the arrival records after it.
struct LoftRace {
    QString fileName;  // the race file's name, for the audit
    RaceHeader header;
    QList<ArrivalRecord> arrivals;
    // Other files with this very header (the same module's race saved again, e.g. under
    // its alternative name): their loft is counted once, from this file.
    QStringList duplicateFiles;
};

// The races found in a folder's race files, grouped by key, each with its lofts.
struct RaceGroup {
    RaceKey key;
    QList<LoftRace> lofts;  // in file-name order
    // "Race 3  05/14  MIDDLETN  (12 lofts)": the line of the window's race choice.
    QString choiceLine() const;
};
// Every race of the race files of folder (the race file list's files, training files
// left out), in race-number, date and site order. Files that cannot be read are named in
// *unreadable (may be null) and skipped.
QList<RaceGroup> raceGroups(const QString& folder, QStringList* unreadable = nullptr);

enum class DistanceUnit { Metres, Yards };
enum class Correction { None, ProRata, ProRataOver };

struct DeadTime {
    int startMinute = 0, endMinute = 0;  // minutes after midnight; end <= start wraps past it
};

struct ResultOptions {
    QDateTime liberation;  // date and time of the liberation, no time zone (Qt::UTC)
    std::optional<DeadTime> deadTime;
    DistanceUnit unit = DistanceUnit::Metres;
    Correction correction = Correction::ProRata;
    int correctOverSeconds = 0;  // ProRataOver: correct only when |error| exceeds this
};
// "21:30-05:00"; nullopt when text is not two times of day.
std::optional<DeadTime> parseDeadTime(const QString& text);

// What the result needs to know of a race header's flyer.
struct LoftOwner {
    bool known = false;  // a flyer of the database (club and flyer number of the header)
    QString name;
    std::optional<GeoPosition> loft;
};
using LoftOwnerLookup = std::function<LoftOwner(const RaceHeader&)>;

// WGS-84 geodesic distance in metres (Karney's method).
double geodesicMetres(double lat1, double lon1, double lat2, double lon2);

struct PlacedBird {
    int place = 0;
    QString flyer;
    QByteArray band;              // arrival positions 1-14, as in the file
    qint64 distance = 0;          // millimetres, or thousandths of a yard
    QDateTime clocked;            // as the clock recorded it (whole seconds)
    qint64 correctionMs = 0;      // arrival - clocked
    QDateTime arrival;            // corrected, to the millisecond
    qint64 flightMs = 0;          // less the dead time
    double velocity() const;      // distance units per minute
};

struct NotPlacedBird {
    QString flyer;  // the header's flyer name, or "Club 01 flyer 012" when unknown
    QByteArray band;
    QString reason;
};

struct LoftAudit {
    QString flyer, fileName;
    QString set, stop, knockOff;  // "mm/dd/yy hh:mm:ss", or empty without a knock-off
    std::optional<int> errorSeconds;       // clock time - verified time, positive when fast
    std::optional<double> errorPer24Hours;
    QString correction;  // what was applied, or why nothing was
    int basketed = 0, clocked = 0;
    QStringList notes;  // what else was decided for this loft: a duplicate file, a year's turn
    QString line() const;  // one line of the audit list
};

struct RaceResult {
    RaceKey key;
    GeoPosition site;
    ResultOptions options;
    QList<PlacedBird> placed;       // in place order
    QList<NotPlacedBird> notPlaced;
    QList<LoftAudit> audit;         // one per loft, in flyer-name order
};

// The result of the race's lofts. Deterministic: the same lofts in any order give the
// same result.
RaceResult computeRaceResult(const RaceGroup& race, const GeoPosition& site,
                             const ResultOptions& options, const LoftOwnerLookup& owners);

// place,flyer,band,distance_m,clocked,correction_s,arrival,flight_s,velocity and one line
// per placed bird, each ended by a line feed; fields quoted where CSV needs it.
QByteArray resultCsv(const RaceResult& result);
// Velocity with 3 decimals, as the window and the paper show it.
QString velocityText(const PlacedBird& bird);
// A whole number of thousandths (ten-thousandths with 4 decimals) as "12.345" or
// "-0.500": distances, corrections and flight times as the CSV and the paper give them.
QString thousandthsText(qint64 value, int decimals = 3);

}  // namespace tarvel
