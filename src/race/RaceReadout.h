#pragma once
// The race data readout: every block of the memory module's arrival stream,
// sorted into race headers and arrival records, the check of which races
// WinSpeed can read, and the liberation date the user confirms. The first
// half of "Save Race Data for WinSpeed"; WinSpeedFile.h is the second.
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "BlockStream.h"
#include "DbError.h"
#include "RaceRecords.h"

namespace tarvel {

class AdminDatabase;
class ClockLink;
class PigeonColourTable;
class Progress;
class Prompts;

// Captions of the race menu commands, which the training-data messages name.
struct RaceMenuCaptions {
    QString raceData = QStringLiteral("&Race Information");
    QString dosRaceData = QStringLiteral("Save Race Data (\"TRV\" style)");
    QString raceReport = QStringLiteral("Tarvel Race Data Reports");
};

// What a race command needs of the running program.
struct RaceCommandContext {
    RaceCommandContext(ClockLink& link, Prompts& prompts, Progress& progress,
                       const PigeonColourTable& colours, QString programFolder,
                       QString raceFolder)
        : link(link), prompts(prompts), progress(progress), colours(colours),
          programFolder(std::move(programFolder)), raceFolder(std::move(raceFolder)) {}

    ClockLink& link;
    Prompts& prompts;
    Progress& progress;
    const PigeonColourTable& colours;
    QString programFolder;  // holds the administration database
    QString raceFolder;     // the race data folder, ending in a separator
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    std::function<void()> showClockStatus = [] {};
    std::function<void()> beep = [] {};
    RaceMenuCaptions captions;
};

// Bounds of one readout. A module holds at most 10 races and 1000 clockings;
// 1010 blocks carry both, as the "TRV" file's block list does.
constexpr int kMaxRaceBlocks = kMaxModuleBlocks;
constexpr int kMaxRaces = 10;
constexpr int kMaxArrivals = 1000;

// ---- sorting the blocks ----

struct ClassifiedBlocks {
    RaceLists lists;
    int compatibleCount = 0;
    // "No 'Strike Out' for Race #" lines and the count of races WinSpeed might not read.
    QString warning;
    // Set when the module holds more races or clockings than one readout takes.
    QString limitMessage;
};
ClassifiedBlocks classifyBlocks(const QList<QByteArray>& blocks);

QString noRacesMessage(const RaceMenuCaptions& captions);
QString noCompatibleRacesMessage(const RaceMenuCaptions& captions);
// "There are 2 races in this clock" ... "There is 1 race WinSpeed might not read".
QString incompatibleRacesText(int raceCount, int compatibleCount);
QString winSpeedNoticeTitle(const QString& ownerName);

// ---- the liberation date ----

// A month/day answer takes today's year; month/day/year takes a year of two
// digits (00-29 this century, 30-99 the last) or four. Separators "/", "-" or ".".
std::optional<QDate> parseDateAnswer(const QString& answer, const QDate& today);
// From 366 days before today up to today.
bool liberationDateInRange(const QDate& date, const QDate& today);
QString liberationRangePrompt(const QDate& today);
// Weeks begin on Monday; week 1 holds 1 January.
int weekNumber(const QDate& date);
// The input box until the answer is a date in range; nothing when the user
// declines to try again.
std::optional<QDate> askLiberationDate(Prompts& prompts, const QString& defaultAnswer,
                                       const QDate& today, const std::function<void()>& beep);

// ---- the readout ----

// The module's owner name from the start of its administration stream (blank
// when no "S3" block came). An earlier owner read leaves the stream's flag
// on, and the arrival stream read since would make its ACK end at once.
QString readModuleOwner(ClockLink& link, Progress& progress);

struct RaceReadout {
    RaceLists lists;
    QDate liberationDate;
    int week = 0;
    // The module's owner name once read (blank when the read failed); nothing
    // while not read in this command.
    std::optional<QString> ownerName;
    // Why the database did not open, when it did not: the look-ups then fail with it.
    DbError databaseError;
};

// Opens FlyersSlot and BirdsSlot of db for the export, reads the module and
// asks what the Parts ask. Nothing when the command stops (it has said why).
std::optional<RaceReadout> ReadRaceData(const RaceCommandContext& ctx, AdminDatabase& db);

}  // namespace tarvel
