#include "SendHandlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "AdminLists.h"
#include "Prompts.h"
#include "SendLiberations.h"
#include "frmBirdInventory.h"
#include "frmDataTrans.h"
#include "frmLiberations.h"

namespace tarvel {

namespace {

// The one progress window of a data window, made on first use.
frmDataTrans& progressOf(QWidget& window) {
    auto* progress = window.findChild<frmDataTrans*>(QString(), Qt::FindDirectChildrenOnly);
    return progress ? *progress : *new frmDataTrans(&window);
}

void setEnabled(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

class BirdWindowView final : public SendBirdsView {
public:
    BirdWindowView(frmBirdInventory& window, const SendContext& context)
        : w_(window), c_(context) {}

    void showClockStatus() override { c_.showClockStatus(); }
    void showNoBirds() override {
        const QSignalBlocker quiet(w_.lstPigeonList);
        DataWindow::fillList(w_.lstPigeonList, {}, QStringLiteral("No birds listed"));
        w_.cmdBirdAddNew->setEnabled(true);
    }
    void emptyBirdList() override {
        const QSignalBlocker quiet(w_.lstPigeonList);
        w_.lstPigeonList->clear();
    }
    void fillFlyerList() override { w_.FillBirdFlyerList(); }
    void refreshFlyer() override { w_.lstBIFlyerList_Click(); }
    void showSent() override {
        w_.repaint();
        for (QComboBox* box : {w_.cmbOrg, w_.cmbColor}) {
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
        for (QLineEdit* field : {w_.txtYear, w_.txtClub, w_.txtIdNumber}) field->clear();
        setEnabled({w_.cmdBirdEdit, w_.cmdBirdDelete, w_.cmdBirdSave, w_.cmdBirdCancel}, false);
        setEnabled({w_.cmdBirdAddNew, w_.cmdBirdEnd}, true);
    }
    void reportError(const DbError& error) override { w_.reportError(error); }

private:
    frmBirdInventory& w_;
    const SendContext& c_;
};

class OrteWindowView final : public SendOrteView {
public:
    OrteWindowView(frmLiberations& window, const SendContext& context)
        : w_(window), c_(context) {}

    void showClockStatus() override { c_.showClockStatus(); }
    void fillList() override { w_.FillOrteList(); }
    void showNoRows() override {
        const QSignalBlocker quiet(w_.lstOrteList);
        DataWindow::fillList(w_.lstOrteList, {}, QStringLiteral("No birds listed"));
        w_.cmdOrteAddNew->setEnabled(true);
    }
    // The window changes its own mode: buttons set from here would leave it adding or
    // editing with nothing to leave that mode by.
    void showSent() override { w_.returnToIdle(); }
    void reportError(const DbError& error) override { w_.reportError(error); }

private:
    frmLiberations& w_;
    const SendContext& c_;
};

}  // namespace

void cmdSendBirds_Click(frmBirdInventory& w, const SendContext& c) {
    const QList<QListWidgetItem*> chosen = w.lstBIFlyerList->selectedItems();
    const QString flyer =
        chosen.isEmpty() || !w.lstBIFlyerList->isEnabled() ? QString() : chosen.first()->text();
    std::optional<QStringList> selected;
    if (w.chkSendOnlySelectBirds->isChecked()) {
        selected.emplace();
        if (w.lstPigeonList->isEnabled())
            for (int i = 0; i < w.lstPigeonList->count(); ++i)
                if (w.lstPigeonList->item(i)->isSelected())
                    *selected << bandKeyOfLine(w.lstPigeonList->item(i)->text());
    }
    BirdWindowView view(w, c);
    const SendBirdsResult result = sendInventory(c.link, c.database, c.prompts, progressOf(w),
                                                 c.headers(), flyer, selected, view);
    if (result.outcome == SendBirdsResult::Outcome::Sent) c.prompts.message(result.summary);
}

void cmdSendOrte_Click(frmLiberations& w, const SendContext& c) {
    OrteWindowView view(w, c);
    sendLiberations(c.link, c.database, c.prompts, progressOf(w), view);
}

void attachSendBirds(frmBirdInventory& window, SendContext context) {
    QPointer<frmBirdInventory> w(&window);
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
