#pragma once
// Receiving the memory module's inventory: its administration stream read to the end,
// the owner looked up, every bird merged into the database.
//
// Nothing is written while the stream runs. The blocks are kept in memory and merged
// only once the stream has ended with EOT, in one transaction: a stream that breaks off
// (a failed exchange, a block that fails its check, a disconnected line, more blocks
// than any module holds) leaves the database as it was. The merge itself stands or
// falls as a whole too.
//
// The window and tarvel-cli run the same InventoryReceiver; what differs between them
// (windows opened, how an unknown owner is added, where the summary goes) is the
// ReceiveFrontEnd they hand in.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "BirdBlock.h"
#include "BirdStore.h"
#include "ClockLink.h"
#include "DbError.h"

namespace tarvel {

class AdminDatabase;
class ClockLink;
class Progress;
class Prompts;

// ---- the received data ----

// One "Z" block: positions 2-3, 4-5, 6-9, 10-15, 16, 17-26 and 27, as Latin-1 text.
struct ReceivedBird {
    QString NatOrg, HatchYr, clubletters, bnumber, sex, elecnumber;
    QString last;  // position 27: the colour character, or the type on modules up to 3.37
    QString bandKey() const { return bandKeyOf(NatOrg, HatchYr, clubletters, bnumber); }
};

// The received-block store holds this many "Z" blocks; no module holds more birds.
constexpr int kMaxReceivedBirds = 1000;
// "S1", "S2", "S3" and the store's birds: a stream with more blocks than this is not
// an inventory any module holds.
constexpr int kMaxAdminBlocks = 3 + kMaxReceivedBirds;

// The fields of a "Z" block; nothing for a block shorter than 27 characters, which
// would store a cut band or ring.
std::optional<ReceivedBird> parseBirdBlock(const QByteArray& block);

struct ReceivedInventory {
    QString S1, S2, S3;        // as received, after CleanText
    QList<QByteArray> birds;   // the "Z" blocks as received, in order
    double moduleVersion = 0;  // of the module they came from

    // The owner field of "S3", with its blanks (see ownerNameField).
    QString ownerName() const { return ownerNameField(S3); }
    QString trimmedOwnerName() const { return ownerName().trimmed(); }
};

// ---- message texts ----
QString noClubsMessage();
QString duplicateRingMessage(const QString& ring);
QString addOwnerQuestion();
QString addOwnerTitle(const QString& trimmedOwner);
QString chooseClubMessage(const QString& ownerName);
// The summary of a receive for a known owner.
QString receiveSummary(const QString& trimmedOwner, const ReceiveCounts& counts);
// The summary after the owner was added as a new flyer.
QString newOwnerSummary(const QString& name, const ReceiveCounts& counts);
// Why a stream was not taken; each ends by saying that nothing was changed.
enum class StreamFault { Exchange, Check, UnexpectedReply, ShortBird, TooLong, NoOwner };
QString streamFaultMessage(StreamFault fault, int block = 0);

// ---- reading the stream ----

struct StreamResult {
    std::optional<StreamFault> fault;  // nothing: the stream ended with EOT
    int block = 0;                     // the block the fault came with, counted from 1
};

// Steps the administration stream from its start to its EOT, keeping the headers and
// the birds in inventory. Counts the blocks in the progress window as they come.
StreamResult readAdministrationStream(ClockLink& link, Progress& progress,
                                      ReceivedInventory& inventory);

// ---- the receive ----

class InventoryReceiver;

class ReceiveFrontEnd {
public:
    enum class Outcome { Completed, Stopped, AwaitingFlyer };
    virtual ~ReceiveFrontEnd() = default;
    virtual void showClockStatus() = 0;
    // No club exists (the message has been shown).
    virtual void noClubs() = 0;
    // The owner is not a flyer and the user wants him added with his birds.
    virtual Outcome addOwner(InventoryReceiver& receiver) = 0;
    // The receive for a known owner is merged: his birds are to be shown.
    virtual void showOwner(const QString& trimmedOwner) = 0;
    virtual void summary(const QString& text) = 0;
};

class InventoryReceiver {
public:
    using Outcome = ReceiveFrontEnd::Outcome;

    InventoryReceiver(ClockLink& link, AdminDatabase& db, Prompts& prompts);

    // The whole receive behind "Receive Birds".
    Outcome receive(Progress& progress, ReceiveFrontEnd& ui);

    // The received birds stored for the flyer of that name (the owner just added), by
    // the same rules as the merge and in one transaction; the duplicate-ring messages
    // are shown after it. Nothing when the flyer is not found or the store failed (the
    // reason has been shown).
    std::optional<ReceiveCounts> InsertNewData(const QString& flyerName);
    // The owner stored as the flyer window stores a new flyer, in the first club, and
    // his birds with him: one transaction. Nothing when it failed (reason shown).
    std::optional<ReceiveCounts> addOwnerToFirstClub();

    const ReceivedInventory& received() const { return received_; }
    AdminDatabase& database() { return db_; }
    Prompts& prompts() { return prompts_; }

private:
    // The slots opened afresh: a file made read-only or removed since it was opened
    // is found out before anything is written.
    bool reopenSlots();
    // The received blocks in stored form, merged by the bird store in one transaction; found
    // tells whether he was. addInFirstClub stores an owner not found in the first club.
    DbError store(const QString& ownerName, bool addInFirstClub, bool* found,
                  ReceiveCounts& counts, QStringList& refusedRings);
    void showRefused(const QStringList& refusedRings);
    void reportFailure(const DbError& error);

    ClockLink& link_;
    AdminDatabase& db_;
    Prompts& prompts_;
    ReceivedInventory received_;
    int reportedErrors_ = 0;
};

}  // namespace tarvel
