#pragma once
// Reading a "TRV" race file back: its lines into the shared race lists, as the race
// report and the race result both read it, so the two never disagree on what a file holds.
// Also the header's date-time fields, read one way for both.
#include <QDateTime>
#include <QString>
#include <optional>

#include "RaceRecords.h"

namespace tarvel {

// A race file loaded into the shared race lists. The lists count races from 1
// (0: a clocking before every header); the report counts them from 0 with
// -1 for those clockings, so reportRace = ArrivalRace - 1.
struct LoadedRaceFile {
    RaceLists lists;
    QString path;
};

// Reads the race file line by line. Headers of 49 to 74 characters and
// arrival records of 25 or 26 are kept (a 72-character header extended with
// "**"), everything else skipped. nullopt with a message in *error when the
// file cannot be read or holds no header.
std::optional<LoadedRaceFile> loadRaceFile(const QString& path, QString* error);

// The six two-digit fields mmddyy hhmmss from position from (1-based) of a header, as
// a date and time without a time zone (Qt::UTC); nullopt when they are not digits or no
// date. The clock writes two-digit years, and every clock of this kind was made after 2000.
std::optional<QDateTime> headerDateTime(const QByteArray& header, int from);

// Every character is a digit, and there is at least one.
bool allDigits(const QByteArray& text);

}  // namespace tarvel
