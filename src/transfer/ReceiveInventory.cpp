/*
 * Receives a bird inventory from a clock's memory module and merges it into the administration
 * database. readAdministrationStream collects the owner lines S1 to S3 and the raw "Z" bird blocks
 * until EOT or a fault. InventoryReceiver::receive checks that a club exists, reads the clock
 * status and the stream, closes the port, then stores the birds under the received owner. When
 * that owner is unknown, the user is asked, and the front end carries on through
 * addOwnerToFirstClub or InsertNewData, which reuse the inventory kept in received_. Each store
 * reopens the three database slots first and reports database errors through Prompts.
 */
#include "ReceiveInventory.h"

#include <QFileInfo>

#include "AdminDatabase.h"
#include "ClockLink.h"
#include "ClubStore.h"
#include "DataWindow.h"
#include "Progress.h"
#include "Prompts.h"
#include "Protocol.h"
#include "SerialPort.h"

namespace tarvel {

namespace {

const QString kWorkspace = QStringLiteral("vbdemoworkspace");
const QString kCrLf = QStringLiteral("\r\n");
const QString kNothingChanged = QStringLiteral("Nothing was changed in the database.");

// Positions are 1-based, as in the block layout: position 2 with length 2 takes bytes at indexes 1
// and 2.
QString field(const QByteArray& block, int position, int length) {
    return QString::fromLatin1(block.mid(position - 1, length));
}

}  // namespace

// The band key at positions 2-15 is split into fields of 2, 2, 4 and 6 characters; only the length
// and the leading 'Z' are checked.
std::optional<ReceivedBird> parseBirdBlock(const QByteArray& block) {
    if (block.size() < kBirdBlockLength || block.at(0) != 'Z') return std::nullopt;
    return ReceivedBird{field(block, 2, 2),  field(block, 4, 2),   field(block, 6, 4),
                        field(block, 10, 6), field(block, 16, 1),  field(block, 17, 10),
                        field(block, 27, 1)};
}

// Rounding to hundredths keeps binary fractions out: 3.37 gives 337, which is not above 337, so
// the module sends the type; 3.38 gives 338, so it sends the colour.
bool moduleSendsColour(double moduleVersion) { return qRound(moduleVersion * 100) > 337; }

// ---- message texts ----

QString noClubsMessage() {
    return QStringLiteral("No Clubs in Database.") + kCrLf + QStringLiteral("Please add club first");
}

QString duplicateRingMessage(const QString& ring) {
    return QStringLiteral("Duplicate electronic numbers (") + ring + QStringLiteral(") not allowed.");
}

QString addOwnerQuestion() {
    return QStringLiteral("Do you want to add this flyer and all their birds?");
}

QString addOwnerTitle(const QString& trimmedOwner) {
    return trimmedOwner + QStringLiteral(" not in database");
}

QString chooseClubMessage(const QString& ownerName) {
    return QStringLiteral("Please choose a club for ") + ownerName + QStringLiteral(".");
}

QString receiveSummary(const QString& trimmedOwner, const ReceiveCounts& c) {
    return QStringLiteral("Data successfully retrieved for ") + trimmedOwner + QStringLiteral(".") +
           kCrLf + kCrLf + QStringLiteral("Birds Added = ") + QString::number(c.added) + kCrLf +
           QStringLiteral("Birds Updated = ") + QString::number(c.updated) + kCrLf +
           QStringLiteral("Assignments changed = ") + QString::number(c.changed);
}

QString newOwnerSummary(const QString& name, const ReceiveCounts& c) {
    return QStringLiteral("Data successfully retrieved for ") + name + QStringLiteral(".") + kCrLf +
           kCrLf + QStringLiteral("Birds Updated = ") + QString::number(c.updated) + kCrLf +
           QStringLiteral("Birds Added = ") + QString::number(c.added);
}

// Every fault is found before anything is stored, so each message ends by saying the database is
// unchanged.
QString streamFaultMessage(StreamFault fault, int block) {
    QString why;
    switch (fault) {
        case StreamFault::Exchange:
            why = QStringLiteral("The inventory could not be read completely from the RBM.");
            break;
        case StreamFault::Check:
            why = QStringLiteral("Block %1 from the RBM failed its check.").arg(block);
            break;
        case StreamFault::UnexpectedReply:
            why = QStringLiteral("The RBM gave an unexpected reply instead of block %1.").arg(block);
            break;
        case StreamFault::ShortBird:
            why = QStringLiteral("Block %1 from the RBM is not a complete bird record.").arg(block);
            break;
        case StreamFault::TooLong:
            why = QStringLiteral("The RBM sent more blocks than any memory module holds.");
            break;
        case StreamFault::NoOwner:
            why = QStringLiteral("The RBM holds no owner name.");
            break;
    }
    return why + kCrLf + kNothingChanged;
}

// ---- reading the stream ----

StreamResult readAdministrationStream(ClockLink& link, Progress& progress,
                                      ReceivedInventory& inventory) {
    progress.show();
    progress.repaint();
    inventory.S1.clear();
    inventory.S2.clear();
    inventory.S3.clear();
    inventory.birds.clear();
    // A stream left before its EOT (the send's owner read, a receive that broke off)
    // would go on where that one stopped and hand over only part of the inventory: a
    // receive always starts the stream from its beginning.
    link.AdminAckMode = false;

    // Counts only data blocks; ACK and EOT replies are not counted.
    int blocks = 0;
    // The start's ACK, every block a module can hold, and the EOT.
    for (int request = 0; request < kMaxAdminBlocks + 2; ++request) {
        const QByteArray reply = link.ReadAdminBlock();
        // EOT ends the stream with no fault set.
        if (reply.size() == 1 && reply.at(0) == EOT) return {};
        // An ACK uses up a request but is not counted as a block.
        if (reply.size() == 1 && reply.at(0) == ACK) continue;
        // The exchange has shown its own message for these.
        if (isErrorCode(reply) || link.portUnavailable()) return {StreamFault::Exchange, blocks + 1};
        // A block lost to a failed check would be a bird missing from the merge.
        if (reply.isEmpty()) return {StreamFault::Check, blocks + 1};
        // A single byte that is neither ACK nor EOT. Block numbers in these messages are 1-based:
        // blocks + 1 is the block that was being read.
        if (reply.size() == 1) return {StreamFault::UnexpectedReply, blocks + 1};
        // With kMaxAdminBlocks at n, the (n+1)th data block is refused here even if EOT would
        // follow it.
        if (++blocks > kMaxAdminBlocks) return {StreamFault::TooLong, blocks};

        const QByteArray kind = reply.left(2);
        const auto text = [&] { return CleanText(QString::fromLatin1(reply)); };
        if (kind == "S1") {
            inventory.S1 = text();
        } else if (kind == "S2") {
            inventory.S2 = text();
        } else if (kind == "S3") {
            inventory.S3 = text();
        } else if (reply.startsWith('Z')) {
            if (!parseBirdBlock(reply)) return {StreamFault::ShortBird, blocks};
            // Birds are capped apart from blocks, because S1 to S3 also take blocks.
            if (inventory.birds.size() >= kMaxReceivedBirds) return {StreamFault::TooLong, blocks};
            inventory.birds << reply;
            progress.setCountText(QString::number(inventory.birds.size()) +
                                  QStringLiteral(" Blocks Transferred"));
        }
        // Any other block is not part of the inventory.
        progress.repaint();
    }
    // Every request was used up without an EOT arriving.
    return {StreamFault::TooLong, blocks};
}

// ---- the receive ----

InventoryReceiver::InventoryReceiver(ClockLink& link, AdminDatabase& db, Prompts& prompts)
    : link_(link), db_(db), prompts_(prompts) {}

// A missing file, a wrong password and a write failure are reported as the database being
// unavailable, naming its folder; any other error is shown with its number and a running count, as
// in "description #:3021.2".
void InventoryReceiver::reportFailure(const DbError& e) {
    if (e.number == kFileNotFound || e.number == kWrongPassword || e.number == kCannotWrite) {
        ReportDatabaseUnavailable(prompts_, e.number, QFileInfo(db_.DatabasePath).absolutePath());
        return;
    }
    ++reportedErrors_;
    prompts_.message(e.description + QStringLiteral(" #:") + QString::number(e.number) +
                     QStringLiteral(".") + QString::number(reportedErrors_) +
                     QStringLiteral("\n") + kErrorNotice);
}

// The slots open in the order flyers, birds, clubs; the first failure is reported and stops the
// rest.
bool InventoryReceiver::reopenSlots() {
    for (Slot slot : {FlyersSlot, BirdsSlot, ClubsSlot}) {
        if (const DbError e = db_.OpenAdminDatabase(slot, kWorkspace)) {
            reportFailure(e);
            return false;
        }
    }
    return true;
}

void InventoryReceiver::showRefused(const QStringList& refusedRings) {
    for (const QString& ring : refusedRings) prompts_.message(duplicateRingMessage(ring));
}

InventoryReceiver::Outcome InventoryReceiver::receive(Progress& progress, ReceiveFrontEnd& ui) {
    // A receive still waiting for its owner to be stored is given up: its blocks are
    // about to be replaced.
    db_.ReceiveAddsFlyer = false;

    if (!reopenSlots()) return Outcome::Stopped;
    std::optional<Club> anyClub;
    if (const DbError e = ClubStore(db_).first(anyClub)) {
        reportFailure(e);
        return Outcome::Stopped;
    }
    // With no club there is nowhere to put a new flyer, so the receive stops before the clock is
    // touched.
    if (!anyClub) {
        db_.NoClubsFlag = true;
        prompts_.message(noClubsMessage());
        ui.noClubs();
        return Outcome::Stopped;
    }

    link_.AddressPrefix = moduleAddress();
    link_.ReadClockStatus();
    // An empty module serial is taken to mean no module answered; the port is closed and nothing
    // more is shown here.
    if (link_.status().ModuleSerial.isEmpty()) {
        link_.port().close();
        return Outcome::Stopped;
    }
    ui.showClockStatus();

    ReceivedInventory inventory;
    // The version travels with the blocks so that a later store reads position 27 as a colour or
    // as a type.
    inventory.moduleVersion = link_.status().ModuleVersion;
    const StreamResult read = readAdministrationStream(link_, progress, inventory);
    // The clock has given all it will; the port is not held while the user answers.
    link_.port().close();
    std::optional<StreamFault> fault = read.fault;
    // An owner name that is empty after trimming is a fault too, since the birds would have no one
    // to be stored under.
    if (!fault && inventory.trimmedOwnerName().isEmpty()) fault = StreamFault::NoOwner;
    if (fault) {
        progress.hide();
        prompts_.message(streamFaultMessage(*fault, read.block));
        return Outcome::Stopped;
    }
    // Kept so that addOwnerToFirstClub and InsertNewData can store the same blocks after the user
    // answers.
    received_ = std::move(inventory);
    const QString owner = received_.trimmedOwnerName();

    progress.setDataText(QStringLiteral("Updating list..."));
    progress.setCountText(QStringLiteral("Please wait"));
    progress.repaint();
    ReceiveCounts counts;
    QStringList refused;
    bool found = false;
    const bool opened = reopenSlots();
    // The first store only looks for the existing owner; found reports whether there was one.
    const DbError e = opened ? store(owner, false, &found, counts, refused) : DbError{};
    progress.hide();
    // The progress window is hidden before any message; a failed open has already reported itself.
    if (!opened) return Outcome::Stopped;
    if (e) {
        reportFailure(e);
        return Outcome::Stopped;
    }

    // The question defaults to No; on Yes the front end takes over with this receiver and returns
    // the outcome.
    if (!found) {
        const PromptAnswer answer =
            prompts_.ask(Prompt{addOwnerQuestion(), addOwnerTitle(owner), PromptIcon::None,
                                PromptButtons::YesNo, PromptAnswer::No, false});
        if (answer != PromptAnswer::Yes) return Outcome::Stopped;
        return ui.addOwner(*this);
    }
    showRefused(refused);
    ui.showOwner(owner);
    ui.summary(receiveSummary(owner, counts));
    return Outcome::Completed;
}

// Stores under a name the front end gives, not the received owner; the name is trimmed in both
// places it is used.
std::optional<ReceiveCounts> InventoryReceiver::InsertNewData(const QString& flyerName) {
    if (!reopenSlots()) return std::nullopt;
    ReceiveCounts counts;
    QStringList refused;
    bool found = false;
    if (const DbError e = store(flyerName.trimmed(), false, &found, counts, refused)) {
        reportFailure(e);
        return std::nullopt;
    }
    if (!found) {
        prompts_.message(flyerName.trimmed() +
                         QStringLiteral(" is not in the database: the received birds were not "
                                        "stored."));
        return std::nullopt;
    }
    showRefused(refused);
    return counts;
}

// Adds the received owner in the first club; found is not checked, as the store itself adds the
// owner.
std::optional<ReceiveCounts> InventoryReceiver::addOwnerToFirstClub() {
    if (!reopenSlots()) return std::nullopt;
    ReceiveCounts counts;
    QStringList refused;
    bool found = false;
    if (const DbError e = store(received_.trimmedOwnerName(), true, &found, counts, refused)) {
        reportFailure(e);
        return std::nullopt;
    }
    showRefused(refused);
    return counts;
}

DbError InventoryReceiver::store(const QString& ownerName, bool addInFirstClub, bool* found,
                                 ReceiveCounts& counts, QStringList& refusedRings) {
    // Every block kept in received_ passed parseBirdBlock during the read, so the optional below
    // holds a value.
    const bool colour = moduleSendsColour(received_.moduleVersion);
    std::vector<Bird> birds;
    birds.reserve(size_t(received_.birds.size()));
    for (const QByteArray& block : received_.birds) {
        const ReceivedBird received = *parseBirdBlock(block);
        Bird b;
        b.NatOrg = received.NatOrg;
        b.HatchYr = received.HatchYr;
        b.clubletters = received.clubletters;
        b.bnumber = received.bnumber;
        b.sex = received.sex;
        b.elecnumber = received.elecnumber;
        // An older module's position 27 is the type, not a colour.
        b.color = colour ? received.last : QStringLiteral("NONE");
        // Birds from a newer module are all stored with type "1".
        b.type = colour ? QStringLiteral("1") : received.last;
        birds.push_back(b);
    }
    return BirdStore(db_, BirdsSlot)
        .mergeReceived(ownerName, addInFirstClub, birds, colour, *found, counts, refusedRings);
}

}  // namespace tarvel
