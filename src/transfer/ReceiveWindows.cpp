#include "ReceiveWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "AdminDatabase.h"
#include "Prompts.h"
#include "frmBirdInventory.h"
#include "frmClubData.h"
#include "frmDataTrans.h"
#include "frmFlyerList.h"

namespace tarvel {

namespace {

bool sameName(const QString& entry, const QString& name) {
    return entry.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

ReceiveWindows::ReceiveWindows(ClockLink& link, AdminDatabase& db, Prompts& prompts,
                               TransferWindows windows, QWidget* progressParent)
    : receiver_(link, db, prompts),
      prompts_(prompts),
      db_(db),
      windows_(std::move(windows)),
      progressParent_(progressParent) {}

ReceiveWindows::~ReceiveWindows() = default;

void ReceiveWindows::cmdReceiveBirds_Click() {
    if (!progress_) progress_ = std::make_unique<frmDataTrans>(progressParent_);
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
    if (clubs && !clubs->adding() && clubs->cmdClubAddNew->isEnabled())
        clubs->cmdClubAddNew->click();
}

ReceiveFrontEnd::Outcome ReceiveWindows::addOwner(InventoryReceiver& receiver) {
    if (frmBirdInventory* birds = windows_.birdWindow()) birds->close();
    frmFlyerList* flyers = windows_.openFlyerWindow();
    if (!flyers) return Outcome::Stopped;
    // A flyer half entered in a window that was open already gives way to the owner;
    // and the window loads afresh, since closing the bird window has closed the
    // connections the two windows share.
    if (flyers->adding() || flyers->editing()) flyers->cmdFlyerCancel->click();
    if (!flyers->Form_Load()) return Outcome::Stopped;  // it has said why
    const QString owner = receiver.received().ownerName();
    const bool oneClub = flyers->cboClubList->count() == 1 && flyers->cboClubList->isEnabled();
    flyers->cmdFlyerAddNew->click();
    if (!flyers->adding()) return Outcome::Stopped;  // the window cannot store (it has said why)

    if (oneClub) {
        flyers->txtFlyerName->setText(owner);
        flyers->cmdFlyerSave->click();
        if (flyers->adding()) {
            // Not stored (the window has said why): a Save that succeeds later still
            // completes the receive.
            awaitFlyer(flyers);
            return Outcome::AwaitingFlyer;
        }
        flyers->close();
        // Stored as the window stores a name: cleaned.
        const std::optional<ReceiveCounts> counts = receiver.InsertNewData(CleanText(owner));
        if (!counts) return Outcome::Stopped;
        summary(newOwnerSummary(owner, *counts));
        windows_.openBirdWindow();
        return Outcome::Completed;
    }
    awaitFlyer(flyers);
    flyers->txtFlyerName->setText(owner);
    prompts_.message(chooseClubMessage(owner));
    return Outcome::AwaitingFlyer;
}

void ReceiveWindows::awaitFlyer(frmFlyerList* flyers) {
    db_.ReceiveAddsFlyer = true;
    if (awaiting_ == flyers) return;  // connected already
    awaiting_ = flyers;
    QObject::connect(flyers->cmdFlyerCancel, &QPushButton::clicked, &connections_,
                     [this, flyers] { giveUp(flyers); });
    QObject::connect(flyers, &QObject::destroyed, &connections_, [this, flyers] { giveUp(flyers); });
}

void ReceiveWindows::giveUp(const frmFlyerList* flyers) {
    if (awaiting_ != flyers) return;
    awaiting_ = nullptr;
    db_.ReceiveAddsFlyer = false;
}

void ReceiveWindows::continueWithNewFlyer(const QString& flyerName) {
    awaiting_ = nullptr;
    const std::optional<ReceiveCounts> counts = receiver_.InsertNewData(flyerName);
    if (!counts) return;
    summary(newOwnerSummary(flyerName, *counts));
    frmBirdInventory* birds = windows_.openBirdWindow();
    if (!birds) return;
    birds->FillBirdFlyerList();
    QListWidget* list = birds->lstBIFlyerList;
    for (int i = 0; i < list->count(); ++i)
        if (sameName(list->item(i)->text(), flyerName)) list->setCurrentRow(i);
}

void ReceiveWindows::showOwner(const QString& trimmedOwner) {
    frmBirdInventory* birds = windows_.birdWindow();
    if (!birds) return;
    birds->lstBIFlyerList_Click();
    QListWidget* list = birds->lstBIFlyerList;
    for (int i = 0; i < list->count(); ++i) {
        if (sameName(list->item(i)->text(), trimmedOwner)) {
            list->setCurrentRow(i);
            return;
        }
    }
}

void ReceiveWindows::summary(const QString& text) { prompts_.message(text); }

}  // namespace tarvel
