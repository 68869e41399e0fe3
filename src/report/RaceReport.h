#pragma once
// The race report of one race or training toss of a "TRV" race file: the
// header fields, the clock times and deviation, the list lines of the window
// and the lines of the report text file. Built without widgets so the window
// and the command line give the same report.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "RaceFileRead.h"
#include "RaceRecords.h"

namespace tarvel {

class AdminDatabase;

// The flyer of a clocked bird, as the report names him.
struct FlyerLookup {
    enum Kind { Named, UnknownBird, FlyerGone } kind = UnknownBird;
    QString name;
};
using FlyerNameLookup = std::function<FlyerLookup(const ArrivalRecord&)>;

// Look-ups in the birds and flyers tables through BirdsSlot and FlyersSlot,
// which the caller has opened. A bird is found by its whole band: club
// letters and number alone recur from one hatch year to the next.
FlyerNameLookup databaseFlyerLookup(AdminDatabase& db);

// One listed clocking. The window's list line, the preview's and the printed
// page's lines are all built from these fields, so a long position never
// moves the columns after it.
struct ReportArrival {
    int position = 0;  // in the race, every clocking counted
    QString name;      // the flyer, or "Unknown flyer"
    QString band;      // arrival positions 1-15: the band and the mark after it
    QString time;      // hh:mm:ss
    QString date;      // mm/dd
    // Position in 3 (a longer one whole), name in 20, band, time and date.
    QString listLine() const;
};

struct RaceReport {
    bool training = false;
    QString lblRaceNum, txtRaceDate, txtLiberationPoint, txtConcourse, txtCombine, txtClubNo,
        txtFlyerNo, txtRBMSN, txtClockStart, txtClockStop, txtKnockOff, txtDevAmount, txtDevLabel;
    bool noKnockOff = false;  // "NO Knock Off" shows in red
    QList<ReportArrival> arrivals;  // List1, one line each
    QList<QByteArray> fileLines;  // the report text file, without line ends
    QString reportFileName;       // "RBM" + serial characters 4-8 + "." + flyer number

    QByteArray fileBytes() const;  // every line ended by CR LF
    QStringList listLines() const;
};

constexpr int kReportWidth = 80;

// race: 0-based index into the file's headers. Training headers (49-55
// characters) give the training report.
RaceReport buildRaceReport(const RaceLists& lists, int race, const FlyerNameLookup& lookup);

// The line filled with "-" to the report width.
QByteArray dashedLine(const QByteArray& start);

// Writes the report text file into folder, whole or not at all. An empty text
// on success, otherwise the message that says what went wrong: a name from the
// header that is no file name of that folder, or the system's reason.
QString writeReportTextFile(const QString& folder, const RaceReport& report);

}  // namespace tarvel
