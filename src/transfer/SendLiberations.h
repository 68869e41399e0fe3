#pragma once
// Loading the liberation points into the clock: "IC0" clears the points it holds,
// then one "I0" command per stored point, in stored order. The window's "Send to
// Tarvel" and tarvel-cli both run sendLiberations().
#include <QByteArray>
#include <QString>

#include "DbError.h"

namespace tarvel {

class AdminDatabase;
class ClockLink;
class Progress;
class Prompts;

// The 15 characters of one point: race number (2, zero-filled, its last two
// digits), day, month, place (8, trimmed, cut or blank-filled) and race type, as
// Latin-1. The date is stored month first but goes out day first.
QByteArray liberationRecord(const QString& racenum, const QString& racedate,
                            const QString& racename, const QString& racetype);
constexpr int kLiberationRecordLength = 15;
// More points than one transfer holds end it before anything is sent.
constexpr int kMostLiberationRecords = 99;

// What the liberation window does around a send; tarvel-cli leaves these as they are.
class SendOrteView {
public:
    virtual ~SendOrteView() = default;
    virtual void showClockStatus() {}
    // Lists the stored points again.
    virtual void fillList() {}
    // No point is stored: the list says so and Add New is offered.
    virtual void showNoRows() {}
    // The window idle, whatever mode the send found it in: the five fields empty, Edit,
    // Delete, Save and Cancel disabled, Add New and End enabled.
    virtual void showSent() {}
    virtual void reportError(const DbError& error) = 0;
};

struct SendOrteResult {
    enum class Outcome {
        Sent,     // "IC0" and every point went out and were taken
        NoRows,   // nothing stored, nothing sent
        Stopped,  // no module, a refusal or a failed exchange; the user has been told
    };
    Outcome outcome = Outcome::Stopped;
    int pointsSent = 0;
    // The progress text last shown: "n Races Transferred".
    QString lastCount;
};

// Ends with the serial port closed whatever happened.
SendOrteResult sendLiberations(ClockLink& link, AdminDatabase& db, Prompts& prompts,
                               Progress& progress, SendOrteView& view);

}  // namespace tarvel
