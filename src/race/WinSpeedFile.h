#pragma once
// The weekly WinSpeed race data file (".D00"): one save per readout, each a
// "0" line and, per race, its "1", "2" and "3" lines, ended by CR LF. The
// record builders are pure; SaveWinSpeedFile is the second half of "Save Race
// Data for WinSpeed".
#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

#include "RaceReadout.h"
#include "RaceRecords.h"

namespace tarvel {

struct ClockStatus;

// The version the owner line carries.
inline constexpr char kProgramVersion[] = "1.57.2";

// "W00000" + the week in two digits + ".D00".
QString weeklyFileName(int week);

// "0" + day, month and year of the liberation date, two digits each.
QByteArray saveHeaderRecord(const QDate& liberationDate);
// The club number in three digits, zero-filled on the left.
QByteArray clubNumber3(const RaceHeader& header);
// "1": club, flyer, count of arrivals, owner name in 20, the header from its
// race number on, then "-" version "-" module version "-" model code.
QByteArray raceOwnerRecord(const RaceHeader& header, int arrivals, const QString& ownerName,
                           double moduleVersion, double modelCode);
// "2": club, flyer, "0", clock set day, month and time, strike-out day and
// month, clock stop time, strike-out time.
QByteArray raceTimesRecord(const RaceHeader& header);
// "3": one arrival with the bird's colour text.
QByteArray arrivalLine(const RaceHeader& header, const ArrivalRecord& arrival,
                       const QString& colour);

// The first save's date of an existing file: the first item of its first line
// must begin with "0" and carry a date ("mm/dd/yy" as text).
struct FileStart {
    bool raceData = false;  // begins with "0" and a valid date
    QString dateText;       // month/day/year, two digits each
    QDate date;
};
FileStart inspectFileStart(const QByteArray& contents);
// The name an old file is kept under: "D00" in the file name replaced by "O"
// and the year of its date text (W0000007.D00 of 2024: W0000007.O24).
QString oldFileName(const QString& path, const QString& dateText);

// Whether every race of a save, each its "1", "2" and "3" lines, already stands
// line for line in the file's contents, under whichever "0" line.
bool racesAlreadySaved(const QByteArray& contents, const QList<QByteArray>& races);
// kAlreadySavedLead + the file as the user sees it + ". Save it again?"
inline const QString kAlreadySavedLead = QStringLiteral("This race is already saved in ");
QString alreadySavedQuestion(const QString& path);

QString oldRaceDataQuestion(const QString& dateText);
QString oldRaceDataKeptMessage(const QString& dateText, const QString& newPath);
QString flyerNotFoundMessage(const QString& description, const QByteArray& club3,
                             const QByteArray& flyer, const QString& ownerName);

// Asks for the file and writes the save of readout into it. The written path,
// or nothing when the command stopped (it has said why). Closes both slots.
std::optional<QString> SaveWinSpeedFile(const RaceCommandContext& ctx, AdminDatabase& db,
                                        RaceReadout& readout);

// The whole command: ReadRaceData, then SaveWinSpeedFile; the serial port is
// closed afterwards. The written path, or nothing.
std::optional<QString> runWinSpeed(const RaceCommandContext& ctx);

}  // namespace tarvel
