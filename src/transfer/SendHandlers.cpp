/*
 * Connects the bird window's and the liberation window's send buttons to sendInventory and
 * sendLiberations. Each attach stores a lambda that holds a QPointer, so a click that arrives
 * after the window is gone does nothing. A click builds a view on the stack that turns the send's
 * callbacks into TransferSite steps on the window. It also gets a progress window, found among the
 * window's direct children or created as one.
 */
#include "SendHandlers.h"

#include <QPointer>

#include "SendLiberations.h"
#include "TransferSite.h"
#include "frmBirdInventory.h"
#include "frmDataTrans.h"
#include "frmLiberations.h"

namespace tarvel {

namespace {

// The one progress window of a data window, made on first use.
frmDataTrans& progressOf(QWidget& window) {
    // Only direct children are searched. A new frmDataTrans is parented to the window, so the next
    // call finds and reuses it.
    auto* progress = window.findChild<frmDataTrans*>(QString(), Qt::FindDirectChildrenOnly);
    return progress ? *progress : *new frmDataTrans(&window);
}

using Step = TransferSite::Step;

// The sends' views told to the window as the steps of a transfer; the window changes
// its own lists, fields and buttons.
class BirdSiteView final : public SendBirdsView {
public:
    // Holds references only; the view lives on the stack of the click handler, within the lifetime
    // of the window and the context.
    BirdSiteView(TransferSite& site, const SendContext& context) : site_(site), c_(context) {}

    void showClockStatus() override { c_.showClockStatus(); }
    void showNoBirds() override { site_.transferProgress(Step::NothingStored); }
    void emptyBirdList() override { site_.transferProgress(Step::SendingAll); }
    // sendInventory calls this when the chosen birds exceed the module's limit, so the window
    // shows it as Step::Refused.
    void fillFlyerList() override { site_.transferProgress(Step::Refused); }
    void refreshFlyer() override { site_.transferProgress(Step::Chosen); }
    void showSent() override { site_.transferEnds(); }
    void reportError(const DbError& error) override { site_.transferFailed(error); }

private:
    TransferSite& site_;
    const SendContext& c_;
};

class OrteSiteView final : public SendOrteView {
public:
    OrteSiteView(TransferSite& site, const SendContext& context) : site_(site), c_(context) {}

    void showClockStatus() override { c_.showClockStatus(); }
    // The liberation send starts the window's transfer when it fills its list, whereas the bird
    // view never calls transferBegins.
    void fillList() override { site_.transferBegins(); }
    void showNoRows() override { site_.transferProgress(Step::NothingStored); }
    void showSent() override { site_.transferEnds(); }
    void reportError(const DbError& error) override { site_.transferFailed(error); }

private:
    TransferSite& site_;
    const SendContext& c_;
};

}  // namespace

void cmdSendBirds_Click(frmBirdInventory& w, const SendContext& c) {
    const SendChoice choice = w.sendChoice();
    BirdSiteView view(w, c);
    const SendBirdsResult result = sendInventory(c.link, c.database, c.prompts, progressOf(w),
                                                 c.headers(), choice.flyer, choice.bandKeys, view);
    // Only a complete send shows its summary; the other outcomes have already shown their own
    // message or none.
    if (result.outcome == SendBirdsResult::Outcome::Sent) c.prompts.message(result.summary);
}

void cmdSendOrte_Click(frmLiberations& w, const SendContext& c) {
    OrteSiteView view(w, c);
    sendLiberations(c.link, c.database, c.prompts, progressOf(w), view);
}

void attachSendBirds(frmBirdInventory& window, SendContext context) {
    QPointer<frmBirdInventory> w(&window);
    // The lambda keeps a copy of the context, whose link, database and prompts references must
    // stay valid for as long as the button can be clicked.
    window.attachSend([w, context] {
        if (w) cmdSendBirds_Click(*w, context);
    });
}

void attachSendOrte(frmLiberations& window, SendContext context) {
    QPointer<frmLiberations> w(&window);
    window.attachSend([w, context] {
        if (w) cmdSendOrte_Click(*w, context);
    });
}

}  // namespace tarvel
