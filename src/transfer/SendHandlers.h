#pragma once
// The work behind the bird window's "Send Birds" and the liberation window's
// "Send to Tarvel". The shell attaches it when it builds the windows, handing
// over what the sends need of the running program.
#include <functional>

#include "SendInventory.h"

namespace tarvel {

class AdminDatabase;
class ClockLink;
class Prompts;
class frmBirdInventory;
class frmLiberations;

struct SendContext {
    ClockLink& link;
    AdminDatabase& database;
    Prompts& prompts;
    // The set-up window's current values.
    std::function<InventoryHeaders()> headers = [] { return InventoryHeaders{}; };
    // Refreshes the main window's status bar.
    std::function<void()> showClockStatus = [] {};
};

// The handlers show progress in a frmDataTrans that belongs to the window.
void attachSendBirds(frmBirdInventory& window, SendContext context);
void attachSendOrte(frmLiberations& window, SendContext context);

// The clicks themselves.
void cmdSendBirds_Click(frmBirdInventory& window, const SendContext& context);
void cmdSendOrte_Click(frmLiberations& window, const SendContext& context);

}  // namespace tarvel
