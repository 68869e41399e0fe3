#pragma once
// Loading a flyer's inventory into the memory module: the header blocks "S1"
// (combine), "S2" (club) and "S3" (flyer), then one "Z" block per bird, each one
// framed command. Before anything goes out the module's status and its current
// owner are read, and every refusal (no module, race mode, another owner, no
// selection, the model's bird limit) happens before the first block is sent.
//
// The window and tarvel-cli both run sendInventory(); what differs between them
// (the bird window's controls, the main window's status bar, where the summary
// goes) sits behind SendBirdsView and the returned result.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "BandRules.h"
#include "BirdBlock.h"
#include "DbError.h"

namespace tarvel {

class AdminDatabase;
class ClockLink;
class Progress;
class Prompts;
class SettingsStore;

// The configuration values the header blocks carry, as the set-up window shows them.
struct InventoryHeaders {
    QString CombineName;
    QString NationalOrg;
    QString Combine;
    QString Concourse;
};
// The same values from the settings store, with the set-up window's defaults.
InventoryHeaders inventoryHeadersFrom(const SettingsStore& settings);

// A bird as stored, in the columns a "Z" block is made of.
struct SentBird {
    QString NatOrg, HatchYr, clubletters, bnumber, sex, elecnumber, color, type;
    QString bandKey() const { return bandKeyOf(NatOrg, HatchYr, clubletters, bnumber); }
};

// The blocks, byte for byte (text as Latin-1). Numbers are zero-filled to at least
// two (club) and three (flyer) digits; names are trimmed and cut or filled to 20.
QByteArray combineBlock(const InventoryHeaders& headers);
QByteArray clubBlock(const InventoryHeaders& headers, qint64 clubId, const QString& clubName);
QByteArray flyerBlock(const InventoryHeaders& headers, qint64 clubId, qint64 flyerId,
                      const QString& flyerName);
// Position 27 is the colour's first character for modules above version 3.37, the
// bird's type for older ones.
QByteArray birdBlock(const SentBird& bird, double moduleVersion);

// 999 for the BRIVO (model 2.16), 500 for every other model.
int birdLimit(double modelCode);
// "<limit> bird limit in RBM, please select <limit> or less."
QString birdLimitMessage(int limit);

// Message texts of the send.
inline const QString kNotConnectedText =
    QStringLiteral("You may only use the database function until the Tarvel is properly connected");
inline const QString kRaceModeText = QStringLiteral("Transmission not possible, RBM is in race mode!");
inline const QString kDifferentNamesTitle = QStringLiteral("Different Names Detected");
inline const QString kDifferentNamesText =
    QStringLiteral("The name in the memory module is different than the name being sent.\r\n"
                   "Are you sure you want to send this data?");
inline const QString kNoSelectionText = QStringLiteral("No birds selected, please make a selection.");
inline const QString kCheckConnectionText = QStringLiteral("Check Connection to Tarvel");

// The unexpected-failure report of a transfer: description, " #:", number, ".",
// running count, a line break and the notice.
QString failureReportText(const DbError& error, int count);

// What the owner read of the module found.
struct ModuleOwner {
    enum class Result {
        Owner,    // an "S3" block: block holds it
        NoOwner,  // cleared headers ("***" at positions 3 to 5)
        Failed,   // an error code, the stream's end or a port that cannot be opened
                  // before either, or a stream longer than any module's
    };
    Result result = Result::Failed;
    QByteArray block;
};
// Sends "X", then ACK until the owner block or cleared headers come, then EOT. A
// read that failed sends no EOT: the stream is over or the clock is gone.
ModuleOwner readModuleOwner(ClockLink& link);

// What the bird window does around a send; tarvel-cli leaves these as they are.
class SendBirdsView {
public:
    virtual ~SendBirdsView() = default;
    // Refreshes the main window's status bar from the status just read.
    virtual void showClockStatus() {}
    // The flyer has no birds: the bird list says so and Add New is offered.
    virtual void showNoBirds() {}
    // The whole flyer is being sent: the bird list is emptied until it is filled again.
    virtual void emptyBirdList() {}
    // Refused for the bird limit: the flyer list is filled again.
    virtual void fillFlyerList() {}
    // The flyer chosen again: bird list and current rows refreshed, selection gone.
    virtual void refreshFlyer() {}
    // Sent, or stopped after the first block: fields empty, Add New and End enabled.
    virtual void showSent() {}
    // An unexpected database failure; a window counts its reports.
    virtual void reportError(const DbError& error) = 0;
};

struct SendBirdsResult {
    enum class Outcome {
        Sent,     // every block went out and was taken
        NoBirds,  // the flyer has no birds: nothing was sent
        Stopped,  // refused, cancelled or failed; the user has been told why
    };
    Outcome outcome = Outcome::Stopped;
    // The summary to show when sent: "       Birds sent = n" or "  n selected birds sent".
    QString summary;
    int birdsSent = 0;
};

// Sends the inventory of the flyer of that name: all his birds in list order, or,
// given selectedKeys, only the birds with those band keys, in list order.
// Ends with the serial port closed whatever happened.
SendBirdsResult sendInventory(ClockLink& link, AdminDatabase& db, Prompts& prompts,
                              Progress& progress, const InventoryHeaders& headers,
                              const QString& flyerName,
                              const std::optional<QStringList>& selectedKeys, SendBirdsView& view);

}  // namespace tarvel
