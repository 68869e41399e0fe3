/*
 * Runs the window side of a receive. cmdReceiveBirds_Click makes the progress window once and runs
 * the receiver with this object as its front end; the receiver then calls back into noClubs,
 * addOwner, showOwner and summary. When the flyer window cannot store the owner at once,
 * awaitFlyer sets db_.ReceiveAddsFlyer and records that window in awaiting_. Afterwards
 * continueWithNewFlyer finishes the merge, or giveUp clears the wait when the window is cancelled
 * or destroyed. The signal connections are owned by connections_, so they end when this object
 * does.
 */
#include "ReceiveWindows.h"

#include "AdminDatabase.h"
#include "Prompts.h"
#include "frmBirdInventory.h"
#include "frmClubData.h"
#include "frmDataTrans.h"
#include "frmFlyerList.h"

namespace tarvel {

ReceiveWindows::ReceiveWindows(ClockLink& link, AdminDatabase& db, Prompts& prompts,
                               TransferWindows windows, QWidget* progressParent)
    : receiver_(link, db, prompts),
      prompts_(prompts),
      db_(db),
      windows_(std::move(windows)),
      progressParent_(progressParent) {}

ReceiveWindows::~ReceiveWindows() = default;

void ReceiveWindows::cmdReceiveBirds_Click() {
    // Made on the first click and kept for every later receive, parented to progressParent_.
    if (!progress_) progress_ = std::make_unique<frmDataTrans>(progressParent_);
    // Once this is cleared, giveUp ignores cancel or destroy signals from a flyer window left
    // waiting by an earlier receive.
    awaiting_ = nullptr;  // the receive gives up any that still waits
    receiver_.receive(*progress_, *this);
}

void ReceiveWindows::showClockStatus() {
    if (windows_.showClockStatus) windows_.showClockStatus();
}

void ReceiveWindows::noClubs() {
    if (frmBirdInventory* birds = windows_.birdWindow()) birds->close();
    frmClubData* clubs = windows_.openClubWindow();
    // A club window loaded now has started adding by itself (NoClubsFlag); one that
    // was open already is asked to.
    if (clubs) clubs->startAddingClub();
}

// Only OwnerEntry::Stored merges the birds now. Failed, or a flyer window that cannot be opened,
// stops the receive. Refused and ChooseClub leave the merge to continueWithNewFlyer.
ReceiveFrontEnd::Outcome ReceiveWindows::addOwner(InventoryReceiver& receiver) {
    if (frmBirdInventory* birds = windows_.birdWindow()) birds->close();
    frmFlyerList* flyers = windows_.openFlyerWindow();
    if (!flyers) return Outcome::Stopped;
    const QString owner = receiver.received().ownerName();
    switch (flyers->addOwnerAsFlyer(owner)) {
        case frmFlyerList::OwnerEntry::Failed:
            return Outcome::Stopped;  // the window has said why
        case frmFlyerList::OwnerEntry::Refused:
            // Not stored (the window has said why): a Save that succeeds later still
            // completes the receive.
            awaitFlyer(flyers);
            return Outcome::AwaitingFlyer;
        case frmFlyerList::OwnerEntry::ChooseClub:
            awaitFlyer(flyers);
            prompts_.message(chooseClubMessage(owner));
            return Outcome::AwaitingFlyer;
        case frmFlyerList::OwnerEntry::Stored:
            break;
    }
    flyers->close();
    // Stored as the window stores a name: cleaned.
    const std::optional<ReceiveCounts> counts = receiver.InsertNewData(CleanText(owner));
    // No counts means the flyer was not found or the store failed; InsertNewData has shown why.
    if (!counts) return Outcome::Stopped;
    summary(newOwnerSummary(owner, *counts));
    windows_.openBirdWindow();
    return Outcome::Completed;
}

// ReceiveAddsFlyer is set on every call, so a Refused entry followed by ChooseClub for the same
// window keeps it set.
void ReceiveWindows::awaitFlyer(frmFlyerList* flyers) {
    db_.ReceiveAddsFlyer = true;
    // Returning here keeps a second pair of connections off the same window, so each signal
    // reaches giveUp once.
    if (awaiting_ == flyers) return;  // connected already
    awaiting_ = flyers;
    // The lambdas capture this; with connections_ as their context they are disconnected when this
    // object is destroyed.
    QObject::connect(flyers, &frmFlyerList::entryCancelled, &connections_,
                     [this, flyers] { giveUp(flyers); });
    QObject::connect(flyers, &QObject::destroyed, &connections_, [this, flyers] { giveUp(flyers); });
}

void ReceiveWindows::giveUp(const frmFlyerList* flyers) {
    // Signals from any window other than the one awaited change nothing.
    if (awaiting_ != flyers) return;
    awaiting_ = nullptr;
    db_.ReceiveAddsFlyer = false;
}

void ReceiveWindows::continueWithNewFlyer(const QString& flyerName) {
    // Cleared before the merge, so a later close or cancel of that flyer window no longer resets
    // ReceiveAddsFlyer through giveUp.
    awaiting_ = nullptr;
    const std::optional<ReceiveCounts> counts = receiver_.InsertNewData(flyerName);
    if (!counts) return;
    summary(newOwnerSummary(flyerName, *counts));
    frmBirdInventory* birds = windows_.openBirdWindow();
    if (!birds) return;
    // A new flyer is shown with Relist::Flyers, while showOwner uses ChosenFlyersBirds for an
    // owner who was already known.
    birds->showFlyer(flyerName, frmBirdInventory::Relist::Flyers);
}

void ReceiveWindows::showOwner(const QString& trimmedOwner) {
    frmBirdInventory* birds = windows_.birdWindow();
    if (!birds) return;
    birds->showFlyer(trimmedOwner, frmBirdInventory::Relist::ChosenFlyersBirds);
}

void ReceiveWindows::summary(const QString& text) { prompts_.message(text); }

}  // namespace tarvel
