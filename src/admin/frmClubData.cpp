/*
 * A club window that lists the clubs whose names begin with the search text, shows the selected
 * club and adds or renames clubs through ClubStore. The constructor builds an entry frame above a
 * list frame and wires the buttons, so Form_Load must run before the window is used; it opens the
 * club slot and fills the list. listedIds_ holds each listed club's id row for row, and
 * shownClubId_ is the club the fields show (0 for none). While the list is refilled, filling_
 * stops selection changes from showing a club. Save stores either an add or a rename, depending on
 * the mode beginEntry set.
 */
#include "frmClubData.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "AdminLists.h"
#include "ClubStore.h"
#include "FieldRules.h"

namespace tarvel {

namespace {
// Caption that countText pairs with a count in the label under the list.
const QString kClubsListed = QStringLiteral("Clubs Listed");
// The name's limit given in the field tip; it is passed to makeEdit and also sizes the name field
// in widths of 'M'.
constexpr int kClubNameWidth = 20;
}  // namespace

frmClubData::frmClubData(AdminContext& context, QWidget* parent)
    : DataWindow(context, "frmClubData", QStringLiteral("Tarvel - Club Data"), parent) {
    Frame2 = makeFrame("Frame2", QStringLiteral("Enter Data"));
    txtClubID = makeEdit("txtClubID", 0);
    lblClubID = makeLabel("lblClubID", QStringLiteral("Club No."), txtClubID);
    txtClubName = makeEdit("txtClubName", kClubNameWidth);
    lblClubName = makeLabel("lblClubName", QStringLiteral("&Name"), txtClubName);
    cmdClubAddNew = makeButton("cmdClubAddNew", QStringLiteral("&Add"));
    cmdClubSave = makeButton("cmdClubSave", QStringLiteral("Sa&ve"));
    cmdClubEdit = makeButton("cmdClubEdit", QStringLiteral("&Edit"));
    cmdClubCancel = makeButton("cmdClubCancel", QStringLiteral("&Cancel"));
    cmdClubDelete = makeButton("cmdClubDelete", QStringLiteral("&Delete"));
    cmdClubEnd = makeButton("cmdClubEnd", QStringLiteral("E&nd"));
    Frame1 = makeFrame("Frame1", QStringLiteral("Club List"));
    lstClubList = makeList("lstClubList");
    lblClubList = makeLabel("lblClubList", QString());
    txtClubSearch = makeEdit("txtClubSearch", 0);
    lblClubSearch = makeLabel("lblClubSearch", QStringLiteral("&Search"), txtClubSearch);
    lblClubLabel = makeLabel("lblClubLabel", QString());
    // Lets eventFilter see focus and mouse presses on the search field.
    txtClubSearch->installEventFilter(this);

    auto* entry = new QGridLayout(Frame2);
    entry->addWidget(lblClubID, 0, 0);
    entry->addWidget(txtClubID, 0, 1);
    entry->addWidget(lblClubName, 1, 0);
    entry->addWidget(txtClubName, 1, 1);
    txtClubName->setMinimumWidth(fontMetrics().horizontalAdvance(QString(kClubNameWidth, u'M')));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdClubAddNew, cmdClubSave, cmdClubEdit, cmdClubCancel, cmdClubDelete,
                           cmdClubEnd})
        buttons->addWidget(b);
    entry->addLayout(buttons, 2, 0, 1, 2);

    auto* listBox = new QGridLayout(Frame1);
    listBox->addWidget(lblClubSearch, 0, 0);
    listBox->addWidget(txtClubSearch, 0, 1);
    listBox->addWidget(lstClubList, 1, 0, 1, 2);
    listBox->addWidget(lblClubList, 2, 0, 1, 2);
    lstClubList->setMinimumSize(fontMetrics().horizontalAdvance(QString(34, u'M')), 220);

    auto* all = new QVBoxLayout(this);
    all->addWidget(Frame2);
    all->addWidget(Frame1);
    all->addWidget(lblClubLabel);

    setPatternControls({txtClubName}, cmdClubSave, cmdClubCancel,
                       {cmdClubAddNew, cmdClubEdit, cmdClubEnd, cmdClubDelete});
    setKeyControls(cmdClubEnd, cmdClubEdit, lstClubList);
    setFieldTips({
        {txtClubID,
         QStringLiteral("The club's number, given by the program; it cannot be changed.")},
        {txtClubName, QStringLiteral("The club's name: at most 20 characters.")},
        {txtClubSearch, QStringLiteral("Lists only the clubs whose name begins with what is "
                                       "typed here.")},
    });
    closeSlotsOnEnd({ClubsSlot});

    connect(cmdClubAddNew, &QPushButton::clicked, this, &frmClubData::cmdClubAddNew_Click);
    connect(cmdClubEdit, &QPushButton::clicked, this, &frmClubData::cmdClubEdit_Click);
    connect(cmdClubSave, &QPushButton::clicked, this, &frmClubData::cmdClubSave_Click);
    connect(cmdClubCancel, &QPushButton::clicked, this, &frmClubData::cmdClubCancel_Click);
    connect(cmdClubEnd, &QPushButton::clicked, this, &QWidget::close);
    // clublistrecords raises filling_ while it refills, so clearing and refilling the list does
    // not look up clubs mid-fill.
    connect(lstClubList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_) lstClubList_Click();
    });
    connect(txtClubSearch, &QLineEdit::textChanged, this, &frmClubData::txtClubSearch_Change);
}

bool frmClubData::Form_Load() {
    cmdClubDelete->hide();
    showIdle();
    txtClubID->setEnabled(false);
    // On failure, Add, the search and the list stay disabled for good, and the caller gets false.
    if (!openSlots({ClubsSlot}, QStringLiteral("vbclubdata"))) {
        // Nothing can be listed or stored; End still closes the window.
        setEnabled({cmdClubAddNew, txtClubSearch, lstClubList}, false);
        return false;
    }
    clublistrecords();
    // When there are no clubs, the window starts an add at once, after the message.
    if (db_.NoClubsFlag) {
        showMessage(QStringLiteral("There must be at least one club entry."));
        cmdClubAddNew_Click();
    }
    return true;
}

void frmClubData::showIdle() {
    endEntry();
    txtClubSearch->setEnabled(true);
    setEnabled({cmdClubAddNew, cmdClubEnd}, true);
    setEnabled({cmdClubEdit, cmdClubDelete}, false);
}

// Lists the clubs matching the search text into clubs and returns their count. A store error is
// reported and counted as zero, and zero leaves the "No Clubs to Show" line with a count of 0.
int frmClubData::ClubCountRecords(std::vector<Club>& clubs) {
    const DbError e = ClubStore(db_).list(txtClubSearch->text(), clubs);
    if (e) reportError(e);
    const int n = e ? 0 : int(clubs.size());
    if (n == 0) {
        fillList(lstClubList, {}, QStringLiteral("No Clubs to Show"));
        lblClubList->setText(countText(0, kClubsListed));
        setEnabled({cmdClubAddNew, cmdClubEnd, cmdClubCancel}, true);
        setEnabled({cmdClubEdit, cmdClubSave, cmdClubDelete}, false);
    }
    return n;
}

void frmClubData::clublistrecords() {
    filling_ = true;
    std::vector<Club> clubs;
    const int n = ClubCountRecords(clubs);
    // listedIds_ is rebuilt on every fill, so a row index always maps to the club on that line, or
    // past the end for the placeholder.
    listedIds_.clear();
    if (n > 0) {
        for (const Club& c : clubs) listedIds_.push_back(c.ClubID);
        fillList(lstClubList, clubLines(clubs), QString());
        lblClubList->setText(countText(lstClubList->count(), kClubsListed));
    } else {
        shownClubId_ = 0;
        fillList(lstClubList, {}, QStringLiteral("No clubs to Show"));
        lblClubList->setText(countText(0, kClubsListed));
        txtClubID->setEnabled(false);
        setEnabled({cmdClubAddNew, cmdClubEnd}, true);
        setEnabled({cmdClubEdit, cmdClubSave, cmdClubCancel, cmdClubDelete}, false);
    }
    filling_ = false;
    // This runs after filling_ is cleared, so the selection change shows the club. For example, a
    // search that matches one club lists it and shows it at once.
    if (n > 0 && lstClubList->count() == 1) selectRow(0);
    if (!lstClubList->selectedItems().isEmpty() && lstClubList->isEnabled())
        cmdClubEdit->setEnabled(true);
}

void frmClubData::refreshLists() {
    const qint64 shown = shownClubId_;
    clublistrecords();
    // Keeps the shown club on screen across a reload by finding its id in the new rows.
    const auto at = std::find(listedIds_.begin(), listedIds_.end(), shown);
    if (shown != 0 && at != listedIds_.end() && lstClubList->isEnabled()) {
        selectRow(int(at - listedIds_.begin()));
        lstClubList_Click();
    } else if (shown != 0 && shownClubId_ == shown) {
        // Gone since it was shown: nothing of it stays on the screen.
        shownClubId_ = 0;
        txtClubID->clear();
        txtClubName->clear();
        cmdClubEdit->setEnabled(false);
    }
}

// The caller must pass a row that exists in the list.
void frmClubData::selectRow(int row) {
    lstClubList->setCurrentRow(row);
    lstClubList->item(row)->setSelected(true);
}

void frmClubData::lstClubList_Click() {
    const QList<QListWidgetItem*> chosen = lstClubList->selectedItems();
    if (chosen.isEmpty() || !lstClubList->isEnabled()) return;
    const int row = lstClubList->row(chosen.first());
    // The placeholder line sits at row 0 while listedIds_ is empty, so selecting it shows nothing.
    if (row < 0 || size_t(row) >= listedIds_.size()) return;
    Club club;
    const DbError e = ClubStore(db_).find(listedIds_[size_t(row)], club);
    // Removed since the list was filled: there is no club to show.
    if (e.number == kNoCurrentRow || !succeeded(e)) return;
    shownClubId_ = club.ClubID;
    txtClubID->setText(clubNumberText(club.ClubID));
    txtClubName->setText(club.ClubName);
    // The fields only display the club until Edit enables the name field.
    setEnabled({txtClubID, txtClubName}, false);
    setEnabled({cmdClubEdit, cmdClubAddNew}, true);
    cmdClubDelete->setEnabled(false);
}

void frmClubData::cmdClubAddNew_Click() {
    txtClubID->clear();
    txtClubName->clear();
    beginEntry(Mode::Adding);
    // With the search disabled, the list cannot be refilled while a new club is being typed.
    setEnabled({txtClubID, txtClubSearch}, false);
    txtClubName->setFocus();
}

void frmClubData::cmdClubEdit_Click() {
    // Renames the club shown; nothing to rename before one is selected.
    if (shownClubId_ == 0) return;
    beginEntry(Mode::Editing);
    txtClubID->setEnabled(false);
    txtClubName->setFocus();
}

void frmClubData::cmdClubSave_Click() {
    if (adding())
        clubadd();
    else if (editing())
        clubedit();
    // A store that fails leaves the window in entry mode with the search still disabled, so the
    // user can correct the name and save again.
    if (mode() == Mode::Idle) txtClubSearch->setEnabled(true);
}

// A name made only of characters that cleaning removes would be stored empty.
bool frmClubData::nameEntered() {
    const QString name = CleanText(txtClubName->text());
    if (name.isEmpty()) {
        showInputError(QStringLiteral("Must enter a name!"));
        return false;
    }
    // The name shown and the name stored are the cleaned form.
    txtClubName->setText(name);
    return true;
}

void frmClubData::clubadd() {
    if (!nameEntered()) return;
    if (!succeeded(ClubStore(db_).add(txtClubName->text()))) return;
    // A club now exists, so Form_Load's "at least one club" prompt no longer applies.
    db_.NoClubsFlag = false;
    txtClubID->clear();
    txtClubName->clear();
    showIdle();
    clublistrecords();
    // The first row is selected after the add, not necessarily the new club.
    if (lstClubList->isEnabled() && lstClubList->count() > 0) selectRow(0);
    lstClubList->setFocus();
}

void frmClubData::clubedit() {
    if (!nameEntered()) return;
    // No club shown, or the one shown is gone: the engine's own "no current row".
    if (!changeStored(ClubStore(db_).rename(shownClubId_, txtClubName->text()))) return;
    txtClubID->clear();
    txtClubName->clear();
    showIdle();
    {
        // The search field's own change handler would fill the list a second time.
        const QSignalBlocker quiet(txtClubSearch);
        // The search is cleared so that the renamed club is listed whatever its new name begins
        // with.
        txtClubSearch->clear();
    }
    clublistrecords();
    if (lstClubList->isEnabled() && lstClubList->count() > 0) selectRow(0);
    lstClubList->setFocus();
}

void frmClubData::cmdClubCancel_Click() {
    // The row is remembered before the refill. For example, if row 3 was current and the refill
    // lists only 2 clubs, nothing is selected and Edit ends up disabled.
    const int remembered = lstClubList->currentRow();
    txtClubID->clear();
    txtClubName->clear();
    showIdle();
    cmdClubEdit->setEnabled(true);
    // Clubs are listed: another window may have changed them since.
    if (lstClubList->isEnabled()) {
        clublistrecords();
        if (remembered >= 0 && remembered < lstClubList->count() && lstClubList->isEnabled())
            selectRow(remembered);
        lstClubList->setFocus();
    }
    // This recomputes Edit from the refilled list, overriding the unconditional enable above.
    cmdClubEdit->setEnabled(!lstClubList->selectedItems().isEmpty() && lstClubList->isEnabled());
}

void frmClubData::txtClubSearch_Change() {
    // The shown club may not match the new search, so the fields are emptied before relisting.
    shownClubId_ = 0;
    txtClubID->clear();
    txtClubName->clear();
    lstClubList->clear();
    clublistrecords();
}

bool frmClubData::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtClubSearch) {
        // Focusing the search disables Edit and Delete, since the club they would act on may drop
        // out of the list as the user types.
        if (event->type() == QEvent::FocusIn) setEnabled({cmdClubEdit, cmdClubDelete}, false);
        // A click in the search field relists the clubs even when the text has not changed.
        if (event->type() == QEvent::MouseButtonPress) txtClubSearch_Change();
    }
    return DataWindow::eventFilter(watched, event);
}

void frmClubData::startAddingClub() {
    // Clicking Add is skipped when an add is already in progress, because Add clears both fields
    // and would discard the typed name.
    if (!adding() && cmdClubAddNew->isEnabled()) cmdClubAddNew->click();
}

}  // namespace tarvel
