#pragma once
// "Receive Birds" in the windows. The receive itself is InventoryReceiver's; this is
// what the windows do around it: the progress window, the club window when there is no
// club, the flyer window that stores an unknown owner (at once, or left for the user to
// choose the club), and the bird window that shows the result. Each window does its part
// through methods of its own; the shell, which owns the windows, hands in how to reach them.
#include <QObject>
#include <functional>
#include <memory>

#include "ReceiveInventory.h"

class QWidget;

namespace tarvel {

class frmBirdInventory;
class frmClubData;
class frmDataTrans;
class frmFlyerList;

struct TransferWindows {
    // The bird window while it is open; null otherwise.
    std::function<frmBirdInventory*()> birdWindow;
    // Each brings the window up, loading it when it is not open; null when it failed.
    std::function<frmBirdInventory*()> openBirdWindow;
    std::function<frmFlyerList*()> openFlyerWindow;
    std::function<frmClubData*()> openClubWindow;
    std::function<void()> showClockStatus;
};

class ReceiveWindows final : public ReceiveFrontEnd {
public:
    ReceiveWindows(ClockLink& link, AdminDatabase& db, Prompts& prompts, TransferWindows windows,
                   QWidget* progressParent = nullptr);
    ~ReceiveWindows() override;

    // The bird window's "Receive Birds".
    void cmdReceiveBirds_Click();
    // The flyer window has stored the owner of a waiting receive under flyerName.
    void continueWithNewFlyer(const QString& flyerName);

    InventoryReceiver& receiver() { return receiver_; }
    frmDataTrans* progressWindow() const { return progress_.get(); }

    void showClockStatus() override;
    void noClubs() override;
    Outcome addOwner(InventoryReceiver& receiver) override;
    void showOwner(const QString& trimmedOwner) override;
    void summary(const QString& text) override;

private:
    // The flyer window now holds the owner for the user to store; a window closed or
    // cancelled without storing him gives the receive up, so that the next flyer the
    // user adds there is not given the module's birds.
    void awaitFlyer(frmFlyerList* flyers);
    void giveUp(const frmFlyerList* flyers);

    InventoryReceiver receiver_;
    Prompts& prompts_;
    AdminDatabase& db_;
    TransferWindows windows_;
    QWidget* progressParent_;
    std::unique_ptr<frmDataTrans> progress_;
    const frmFlyerList* awaiting_ = nullptr;
    QObject connections_;  // ends the window connections with this object
};

}  // namespace tarvel
