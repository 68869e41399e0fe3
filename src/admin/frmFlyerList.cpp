/*
 * Runs the flyer window. The constructor builds the fields, the club box, the buttons and a
 * searchable list. Form_Load opens the flyers, clubs and birds slots, fills the club box and then
 * the list. Choosing a line loads that flyer by the FlyerID that listedIds_ holds at the same row,
 * shows his club and copies his columns into the fields through fields(). Add New and Edit start
 * an entry that Save ends through storeFlyer, and showStored then empties the search and selects
 * the stored flyer again. filling_ marks list changes the window makes itself, so the selection
 * handler skips them; addOwnerAsFlyer and the attached continuation let an inventory receive add
 * its owner here.
 */
#include "frmFlyerList.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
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
#include "FailureReport.h"
#include "FieldRules.h"
#include "FlyerStore.h"

namespace tarvel {

namespace {
// The workspace name every slot of this window is opened with, both at load and before each write.
const QString kWorkspace = QStringLiteral("vbdemoworkspace");
const QString kFlyersListed = QStringLiteral("Flyers Listed");
// The only item of the club box when the clubs table is empty; FillClubCombo then disables the
// box.
const QString kNoClubs = QStringLiteral("No Clubs Listed");
// Character limits handed to makeEdit for each field; the field tips below repeat them, so a
// change here must be made in the tips too.
constexpr int kNameWidth = 20, kAddressWidth = 50, kCityWidth = 50, kEmailWidth = 50,
              kPhoneWidth = 15, kPositionWidth = 7;
}  // namespace

frmFlyerList::frmFlyerList(AdminContext& context, QWidget* parent)
    : DataWindow(context, "frmFlyerList", QStringLiteral("Tarvel - Flyer List"), parent) {
    // Created in tab order: the fields top to bottom, the club, the buttons, the list.
    txtFlyerName = makeEdit("txtFlyerName", kNameWidth);
    lblFlyerName = makeLabel("lblFlyerName", QStringLiteral("&Name :"), txtFlyerName);
    txtFlyerAddress = makeEdit("txtFlyerAddress", kAddressWidth);
    lblFlyerAddress = makeLabel("lblFlyerAddress", QStringLiteral("&Address :"), txtFlyerAddress);
    txtFlyerCity = makeEdit("txtFlyerCity", kCityWidth);
    lblFlyerCity = makeLabel("lblFlyerCity", QStringLiteral("&City :"), txtFlyerCity);
    txtFlyerPhone = makeEdit("txtFlyerPhone", kPhoneWidth);
    lblFlyerPhone = makeLabel("lblFlyerPhone", QStringLiteral("&Phone :"), txtFlyerPhone);
    txtFlyerEmail = makeEdit("txtFlyerEmail", kEmailWidth);
    lblFlyerEmail = makeLabel("lblFlyerEmail", QStringLiteral("E-&Mail :"), txtFlyerEmail);
    txtFlyerLongitude = makeEdit("txtFlyerLongitude", kPositionWidth);
    lblFlyerLongitude =
        makeLabel("lblFlyerLongitude", QStringLiteral("L&ongitude :"), txtFlyerLongitude);
    txtFlyerLatitude = makeEdit("txtFlyerLatitude", kPositionWidth);
    lblFlyerLatitude =
        makeLabel("lblFlyerLatitude", QStringLiteral("L&atitude :"), txtFlyerLatitude);
    // Only its items can be chosen: the club stored is always one the box offered.
    cboClubList = new QComboBox(this);
    cboClubList->setObjectName(QStringLiteral("cboClubList"));
    cboClubList->setEditable(false);
    Label1 = makeLabel("Label1", QStringLiteral("Club"), cboClubList);
    cmdFlyerAddNew = makeButton("cmdFlyerAddNew", QStringLiteral("Add Ne&w"));
    cmdFlyerSave = makeButton("cmdFlyerSave", QStringLiteral("&Save"));
    cmdFlyerEdit = makeButton("cmdFlyerEdit", QStringLiteral("Ed&it"));
    cmdFlyerCancel = makeButton("cmdFlyerCancel", QStringLiteral("Cance&l"));
    cmdFlyerErase = makeButton("cmdFlyerErase", QStringLiteral("&Delete"));
    cmdFlyerEnd = makeButton("cmdFlyerEnd", QStringLiteral("En&d"));
    Frame1 = makeFrame("Frame1", QStringLiteral("Flyer List"));
    txtSearch = makeEdit("txtSearch", 0);
    lblSearch = makeLabel("lblSearch", QStringLiteral("S&earch :"), txtSearch);
    lstFlyerList = makeList("lstFlyerList");
    lblflyerlistCount = makeLabel("lblflyerlistCount", QString());

    // Collected in the order of fields() and later handed to setPatternControls as the entry
    // fields.
    QList<QWidget*> sevenFields;
    for (const auto& [field, column] : fields()) {
        selectAllOnFocus(field);
        sevenFields << field;
    }
    // The loft position fields take digit keys only, which matches their tip: no point, sign or
    // letter.
    for (QLineEdit* f : {txtFlyerLongitude, txtFlyerLatitude}) acceptKeys(f, isDigitKey);
    // A mouse press on the search field reaches eventFilter, which reruns txtSearch_Change.
    txtSearch->installEventFilter(this);

    // Minimum widths are counted in advances of 'M'. For example the name field gets 21 of them,
    // and phone, longitude and latitude get 9 each.
    const int charWidth = fontMetrics().horizontalAdvance(u'M');
    txtFlyerName->setMinimumWidth(charWidth * (kNameWidth + 1));
    for (QLineEdit* f : {txtFlyerLongitude, txtFlyerLatitude, txtFlyerPhone})
        f->setMinimumWidth(charWidth * (kPositionWidth + 2));
    // Room for 26 'M' widths, enough for the club's id and a full-length name in one item.
    cboClubList->setMinimumWidth(charWidth * (kNameWidth + 6));
    // Wide enough for its caption while a flyer is entered.
    Label1->setMinimumWidth(Label1->fontMetrics().horizontalAdvance(QStringLiteral("Choose Club")));

    // One label and field per row, labels right-aligned in column 0; the club box comes last, at
    // row 7.
    auto* entry = new QGridLayout;
    int row = 0;
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{lblFlyerName, txtFlyerName},
                                {lblFlyerAddress, txtFlyerAddress},
                                {lblFlyerCity, txtFlyerCity},
                                {lblFlyerPhone, txtFlyerPhone},
                                {lblFlyerEmail, txtFlyerEmail},
                                {lblFlyerLongitude, txtFlyerLongitude},
                                {lblFlyerLatitude, txtFlyerLatitude},
                                {Label1, cboClubList}}) {
        entry->addWidget(label, row, 0, Qt::AlignRight);
        entry->addWidget(field, row, 1);
        ++row;
    }
    // Only the field column takes the spare width.
    entry->setColumnStretch(1, 1);
    auto* buttons = new QGridLayout;
    QPushButton* const order[] = {cmdFlyerAddNew, cmdFlyerSave,  cmdFlyerEdit,
                                  cmdFlyerCancel, cmdFlyerErase, cmdFlyerEnd};
    // Two rows of three buttons: for example i = 4 (Delete) lands at row 1, column 1.
    for (int i = 0; i < 6; ++i) buttons->addWidget(order[i], i / 3, i % 3);
    auto* left = new QVBoxLayout;
    left->addLayout(entry);
    // The stretch keeps the buttons at the bottom of the left side.
    left->addStretch();
    left->addLayout(buttons);

    auto* listBox = new QGridLayout(Frame1);
    listBox->addWidget(lblSearch, 0, 0);
    listBox->addWidget(txtSearch, 0, 1);
    listBox->addWidget(lstFlyerList, 1, 0, 1, 2);
    listBox->addWidget(lblflyerlistCount, 2, 0, 1, 2);
    // The list is at least 24 fixed-pitch 'M' widths wide (the name width plus 4) and 260 pixels
    // tall.
    lstFlyerList->setMinimumSize(
        QFontMetrics(fixedPitchFont()).horizontalAdvance(QString(kNameWidth + 4, u'M')), 260);

    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addWidget(Frame1);

    setPatternControls(
        sevenFields, cmdFlyerSave, cmdFlyerCancel,
        // The list and the search stay still while a flyer is entered: either
        // would put another flyer in the fields or under the edit.
        {cmdFlyerAddNew, cmdFlyerErase, cmdFlyerEdit, cmdFlyerEnd, txtSearch, lstFlyerList});
    setKeyControls(cmdFlyerEnd, cmdFlyerEdit, lstFlyerList);
    // One template for both position tips; %1 becomes "longitude" or "latitude".
    const QString position = QStringLiteral(
        "The loft's %1: up to 7 digits, digits only (no point, sign, blank or letter).");
    setFieldTips({
        {txtFlyerName, QStringLiteral("The flyer's name: at most 20 characters. No two flyers "
                                      "may have the same name.")},
        {txtFlyerAddress, QStringLiteral("Street address: at most 50 characters.")},
        {txtFlyerCity, QStringLiteral("City, state and ZIP code: at most 50 characters.")},
        {txtFlyerPhone, QStringLiteral("Phone number: at most 15 characters.")},
        {txtFlyerEmail, QStringLiteral("E-mail address: at most 50 characters.")},
        {txtFlyerLongitude, position.arg(QStringLiteral("longitude"))},
        {txtFlyerLatitude, position.arg(QStringLiteral("latitude"))},
        {cboClubList, QStringLiteral("The club the flyer belongs to: choose it from the list.")},
        {txtSearch, QStringLiteral("Lists only the flyers whose name begins with what is "
                                   "typed here.")},
    });
    closeSlotsOnEnd({ClubsSlot, BirdsSlot, FlyersSlot});

    connect(cmdFlyerAddNew, &QPushButton::clicked, this, &frmFlyerList::cmdFlyerAddNew_Click);
    connect(cmdFlyerEdit, &QPushButton::clicked, this, &frmFlyerList::cmdFlyerEdit_Click);
    connect(cmdFlyerSave, &QPushButton::clicked, this, &frmFlyerList::cmdFlyerSave_Click);
    connect(cmdFlyerCancel, &QPushButton::clicked, this, &frmFlyerList::cmdFlyerCancel_Click);
    connect(cmdFlyerErase, &QPushButton::clicked, this, &frmFlyerList::cmdFlyerErase_Click);
    connect(cmdFlyerEnd, &QPushButton::clicked, this, &QWidget::close);
    // Selection changes made while filling_ is set are ignored; selectRow runs the handler itself
    // once it is done.
    connect(lstFlyerList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_) lstFlyerList_Click();
    });
    connect(txtSearch, &QLineEdit::textChanged, this, &frmFlyerList::txtSearch_Change);
}

// Each call replaces the previous continuation; add() reads it only when ReceiveAddsFlyer is set.
void frmFlyerList::attachReceiveContinuation(
    std::function<void(const QString& flyerName)> continuation) {
    continueReceive_ = std::move(continuation);
}

bool frmFlyerList::Form_Load() {
    // Nothing is shown yet at load, so Edit and Delete start disabled whatever the previous state
    // was.
    backToIdle();
    setEnabled({cmdFlyerEdit, cmdFlyerErase}, false);
    // On failure Add New, the search and the list are switched off, and only End stays useful.
    if (!openSlots({FlyersSlot, ClubsSlot, BirdsSlot}, kWorkspace)) {
        // Nothing can be listed or stored; End still closes the window.
        setEnabled({cmdFlyerAddNew, txtSearch, lstFlyerList}, false);
        return false;
    }
    // The box first: a flyer shown at once (the only one listed) keeps his own club
    // in it, not the first club of a box filled after him.
    if (const DbError e = FillClubCombo()) reportError(e);
    FillFlyerList();
    return true;
}

void frmFlyerList::backToIdle() {
    endEntry();
    Label1->setText(QStringLiteral("Club"));
    cboClubList->setEnabled(false);
    setEnabled({cmdFlyerAddNew, cmdFlyerEnd, txtSearch}, true);
    // The list is usable only if the last fill found flyers; flyersListed_ keeps the count from
    // that fill.
    lstFlyerList->setEnabled(flyersListed_ > 0);
}

// The items are built before the box is cleared, so a failed read returns early and leaves the old
// items in place. With no clubs the box gets the single placeholder and listed is 0.
DbError frmFlyerList::fillClubItems(int* listed) {
    std::vector<Club> clubs;
    if (const DbError e = ClubStore(db_).listAll(clubs)) return e;
    QStringList items;
    for (const Club& c : clubs) items << clubComboItem(c.ClubID, c.ClubName);
    cboClubList->clear();
    cboClubList->addItems(items.isEmpty() ? QStringList{kNoClubs} : items);
    if (listed) *listed = int(items.size());
    return {};
}

// The box is enabled only when at least one real club was listed. Index 0 shows the first club, or
// the placeholder when there is none.
DbError frmFlyerList::FillClubCombo() {
    int listed = 0;
    if (const DbError e = fillClubItems(&listed)) return e;
    cboClubList->setEnabled(listed > 0);
    cboClubList->setCurrentIndex(0);
    return {};
}

// The box item is found by its exact text. A club added or renamed since the fill is missing, so
// the box is refilled once; if the item is still absent, findText gives -1 and the box shows
// nothing.
void frmFlyerList::showClub(qint64 clubId, const QString& clubName) {
    const QString item = clubComboItem(clubId, clubName);
    int at = cboClubList->findText(item);
    if (at < 0) {
        if (const DbError e = fillClubItems()) reportError(e);
        at = cboClubList->findText(item);
    }
    cboClubList->setCurrentIndex(at);
}

// Moves the flyer to the first club in the clubs table. It returns false when the read fails, when
// there is no club, when the slots cannot be reopened or when the move fails.
bool frmFlyerList::mendMissingClub(qint64 flyerId) {
    std::optional<Club> first;
    if (!succeeded(ClubStore(db_).first(first))) return false;
    // With no club at all there is nothing to mend with; storing club 0 again would
    // only fail the same way on the next display.
    if (!first) return false;
    if (!reopenSlots()) return false;
    // Only the club changes: the fields may still hold another flyer's details.
    if (const DbError e = FlyerStore(db_).moveToClub(flyerId, first->ClubID)) {
        reportStoreError(e);
        return false;
    }
    // The box now shows the club the flyer was moved to.
    showClub(first->ClubID, first->ClubName);
    return true;
}

// True when the slot is already open, or when opening it again returns no error.
bool frmFlyerList::flyersSlotReady() {
    return db_.isOpen(FlyersSlot) || !db_.OpenAdminDatabase(FlyersSlot, kWorkspace);
}

void frmFlyerList::FillFlyerList() {
    // Set for the whole refill so that the selection changes fillList causes do not load a flyer.
    filling_ = true;
    // A slot left closed by a failed re-open has had its diagnosis: list nothing quietly.
    std::vector<FlyerListEntry> flyers;
    // A slot that cannot be made ready counts as kNotOpen, which is not reported, and nothing is
    // listed.
    const DbError e = flyersSlotReady() ? FlyerStore(db_).list(txtSearch->text(), flyers)
                                        : DbError{kNotOpen, QString()};
    if (e && e.number != kNotOpen) reportError(e);
    if (e) flyers.clear();
    const QStringList lines = flyerLines(flyers);
    // Rebuilt in the same order as flyers, so row i of the list stands for flyers[i].FlyerID in
    // selectedId and selectFlyer.
    listedIds_.clear();
    for (const FlyerListEntry& f : flyers) listedIds_.push_back(f.FlyerID);
    flyersListed_ = int(lines.size());
    // An empty result shows a placeholder line, leaves only Add New and End on and forgets the
    // shown flyer.
    if (!lines.isEmpty()) {
        fillList(lstFlyerList, lines, QString());
        lblflyerlistCount->setText(countText(lstFlyerList->count(), kFlyersListed));
    } else {
        fillList(lstFlyerList, {}, QStringLiteral("No flyers to Show"));
        lblflyerlistCount->setText(countText(0, kFlyersListed));
        setEnabled({cmdFlyerAddNew, cmdFlyerEnd}, true);
        setEnabled({cmdFlyerEdit, cmdFlyerErase, cmdFlyerSave, cmdFlyerCancel}, false);
        shownFlyerId_ = 0;
    }
    // filling_ is cleared first: a single matching flyer is shown at once, and selectRow guards
    // the selection on its own.
    filling_ = false;
    if (lines.size() == 1) selectRow(0);
}

// The shown id is taken before the refill, since FillFlyerList can change it: to 0 on an empty
// list, or to the single listed flyer. If that flyer is still listed he is selected again. If he
// is gone and nothing else was shown in his place, his details are cleared. If the refill showed
// another single flyer, that flyer stays shown.
void frmFlyerList::refreshLists() {
    const qint64 shown = shownFlyerId_;
    FillFlyerList();
    if (shown == 0) return;
    if (std::find(listedIds_.begin(), listedIds_.end(), shown) != listedIds_.end()) {
        selectFlyer(shown);
    } else if (shownFlyerId_ == shown) {
        // Gone since it was shown: nothing of him stays on the screen.
        clearFields();
        shownFlyerId_ = 0;
        cmdFlyerEdit->setEnabled(false);
        cmdFlyerErase->setEnabled(false);
    }
}

// Rows out of range, or a disabled list, are ignored. The selection is set under filling_ so the
// signal does not load the flyer; the handler then runs once, directly.
void frmFlyerList::selectRow(int row) {
    if (row < 0 || row >= lstFlyerList->count() || !lstFlyerList->isEnabled()) return;
    filling_ = true;
    lstFlyerList->setCurrentRow(row);
    lstFlyerList->item(row)->setSelected(true);
    filling_ = false;
    lstFlyerList_Click();
}

// The first row with that id is selected; if the flyer is not listed, nothing changes.
void frmFlyerList::selectFlyer(qint64 flyerId) {
    for (size_t i = 0; i < listedIds_.size(); ++i) {
        if (listedIds_[i] == flyerId) {
            selectRow(int(i));
            return;
        }
    }
}

// Returns 0 when no line is selected or the row has no id. For example, the placeholder line at
// row 0 of an empty list finds an empty listedIds_.
qint64 frmFlyerList::selectedId() const {
    const QList<QListWidgetItem*> chosen = lstFlyerList->selectedItems();
    const int row = chosen.isEmpty() ? -1 : lstFlyerList->row(chosen.first());
    return row < 0 || size_t(row) >= listedIds_.size() ? 0 : listedIds_[size_t(row)];
}

void frmFlyerList::lstFlyerList_Click() {
    if (!lstFlyerList->isEnabled()) return;
    const qint64 chosenId = selectedId();
    if (chosenId == 0 || !flyersSlotReady()) return;
    Flyer flyer;
    const DbError found = FlyerStore(db_).find(chosenId, flyer);
    // kNoCurrentRow means the flyer was removed; any other failure leaves the screen as it was.
    if (found.number != kNoCurrentRow && !succeeded(found)) return;
    if (found) {
        // Removed since the list was filled: there is no flyer to show.
        clearFields();
        cboClubList->setCurrentIndex(-1);
        shownFlyerId_ = 0;
        setEnabled({cmdFlyerEdit, cmdFlyerErase}, false);
        return;
    }
    shownFlyerId_ = flyer.FlyerID;

    Club club;
    // Three outcomes. A club that is found is shown. A failed read is reported. A club that no
    // longer exists makes the flyer join the first club, and the box is left blank when that
    // cannot be done.
    const DbError clubError = ClubStore(db_).find(flyer.ClubID, club);
    if (!clubError)
        showClub(club.ClubID, club.ClubName);
    else if (clubError.number != kNoCurrentRow)
        reportError(clubError);
    else if (!mendMissingClub(flyer.FlyerID))
        cboClubList->setCurrentIndex(-1);

    // Each field takes the Flyer column it is paired with in fields().
    for (const auto& [field, column] : fields()) field->setText(flyer.*column);
    // The club stays locked while a flyer is only displayed; Edit unlocks it.
    cboClubList->setEnabled(false);
    setEnabled({cmdFlyerEdit, cmdFlyerErase, cmdFlyerAddNew}, true);
    resetErrorCount();
}

// The one pairing of fields and columns, used for display, for clearing and for enteredFlyer, so
// all three always agree on which field holds which column.
frmFlyerList::Fields frmFlyerList::fields() const {
    return {{{txtFlyerName, &Flyer::Name},
             {txtFlyerAddress, &Flyer::Address},
             {txtFlyerCity, &Flyer::CityStateZip},
             {txtFlyerPhone, &Flyer::Phone},
             {txtFlyerEmail, &Flyer::email},
             {txtFlyerLongitude, &Flyer::Longitude},
             {txtFlyerLatitude, &Flyer::Latitude}}};
}

void frmFlyerList::clearFields() {
    for (const auto& [field, column] : fields()) field->clear();
}

// The blocker keeps txtSearch_Change from clearing the fields and refilling the list; every caller
// refills the list itself afterwards.
void frmFlyerList::clearSearch() {
    const QSignalBlocker quiet(txtSearch);
    txtSearch->clear();
}

// The club box is refilled so that clubs added elsewhere can be chosen. It is enabled only when
// clubs exist.
void frmFlyerList::cmdFlyerAddNew_Click() {
    Label1->setText(QStringLiteral("Choose Club"));
    clearFields();
    beginEntry(Mode::Adding);
    txtFlyerName->setFocus();
    if (const DbError e = FillClubCombo()) reportError(e);
}

// Needs a shown flyer. The box is enabled here because displaying a flyer leaves it disabled.
void frmFlyerList::cmdFlyerEdit_Click() {
    if (shownFlyerId_ == 0) return;
    Label1->setText(QStringLiteral("Choose Club"));
    beginEntry(Mode::Editing);
    cboClubList->setEnabled(true);
    txtFlyerName->setFocus();
}

// A box with no current item (index -1 after a search or a cancel) but with items falls back to
// its first item, so the ClubID is read from a real item.
void frmFlyerList::cmdFlyerSave_Click() {
    if (cboClubList->currentText().isEmpty() && cboClubList->count() > 0)
        cboClubList->setCurrentIndex(0);
    if (adding())
        add();
    else if (editing())
        edit_entry();
}

// A name made only of characters that cleaning removes would be stored empty.
bool frmFlyerList::nameEntered() {
    const QString name = CleanText(txtFlyerName->text());
    if (name.isEmpty()) {
        showInputError(QStringLiteral("Must enter a name!"));
        txtFlyerName->setFocus();
        return false;
    }
    // The cleaned name goes back into its field, so that enteredFlyer reads it and the duplicate
    // check uses it.
    txtFlyerName->setText(name);
    return true;
}

Flyer frmFlyerList::enteredFlyer(qint64 id) const {
    Flyer flyer;
    flyer.FlyerID = id;
    // The ClubID is parsed from the text of the box's current item.
    flyer.ClubID = clubIdOfComboText(cboClubList->currentText());
    for (const auto& [field, column] : fields()) flyer.*column = field->text();
    return flyer;
}

bool frmFlyerList::reopenSlots() {
    return openSlots({FlyersSlot, ClubsSlot, BirdsSlot}, kWorkspace);
}

// The database diagnosis names the folder that holds DatabasePath; other errors go to the plain
// failure report.
void frmFlyerList::reportStoreError(const DbError& error) {
    if (getsDatabaseDiagnosis(error, Diagnosed::OnStore))
        ReportDatabaseUnavailable(prompts_, error.number,
                                  QFileInfo(db_.DatabasePath).absolutePath());
    else
        reportError(error);
}

void frmFlyerList::add() {
    // The name is taken before the store so that it can still be handed on after the window has
    // closed.
    if (!nameEntered() || !reopenSlots()) return;
    const QString name = txtFlyerName->text();
    const qint64 id = storeFlyer(0);
    if (id == 0) return;
    if (db_.ReceiveAddsFlyer && continueReceive_) {
        // The receive goes on in the bird window; this window is done. Nothing of the
        // window is touched once it is closed.
        const auto continuation = continueReceive_;
        // The continuation and the database are held in locals, so both stay reachable after
        // close().
        AdminDatabase& db = db_;
        close();
        continuation(name);
        db.ReceiveAddsFlyer = false;
        return;
    }
    // No receive pending: back to idle with the new flyer selected in the list.
    showStored(id);
}

// An edit needs a shown flyer and a non-empty cleaned name. The store then writes over that
// flyer's id.
void frmFlyerList::edit_entry() {
    if (shownFlyerId_ == 0 || !nameEntered() || !reopenSlots()) return;
    if (const qint64 id = storeFlyer(shownFlyerId_)) showStored(id);
}

qint64 frmFlyerList::storeFlyer(qint64 id) {
    Flyer flyer = enteredFlyer(id);
    bool nameTaken = false;
    FlyerStore flyers(db_);
    // id 0 adds a new flyer and any other id edits that flyer; nameTaken reports a clash with
    // another flyer's name.
    if (const DbError e = id == 0 ? flyers.add(flyer, nameTaken) : flyers.edit(flyer, nameTaken)) {
        // On an edit, kNoCurrentRow means the flyer vanished meanwhile and goes to changeStored;
        // other failures go through reportStoreError.
        if (id != 0 && e.number == kNoCurrentRow)
            changeStored(e);
        else
            reportStoreError(e);
        return 0;
    }
    // A taken name keeps the entry open with the name field emptied for another try.
    if (nameTaken) {
        showMessage(flyer.Name + QStringLiteral(" already exists, please choose another."));
        txtFlyerName->clear();
        txtFlyerName->setFocus();
        return 0;
    }
    // The id as add or edit left it in flyer; a non-zero value tells the caller something was
    // stored.
    return flyer.FlyerID;
}

// The search is emptied before the refill so the stored flyer is listed whatever was typed.
// backToIdle runs first, so the refill and the selection happen in idle mode.
void frmFlyerList::showStored(qint64 flyerId) {
    clearFields();
    clearSearch();
    backToIdle();
    FillFlyerList();
    // The stored flyer, wherever the emptied search has put him in the list.
    selectFlyer(flyerId);
    lstFlyerList->setFocus();
}

void frmFlyerList::cmdFlyerCancel_Click() {
    // The selected id is read before anything is cleared, so the same flyer can be selected again
    // in the unfiltered list.
    const qint64 remembered = selectedId();
    clearFields();
    cboClubList->setCurrentIndex(-1);
    clearSearch();
    backToIdle();
    FillFlyerList();
    // With the search emptied the flyer may stand elsewhere in the list.
    if (remembered != 0) selectFlyer(remembered);
    lstFlyerList->setFocus();
}

void frmFlyerList::cmdFlyerErase_Click() {
    if (shownFlyerId_ == 0) return;
    // The flyer and his birds are removed together, after a confirmation and a fresh open of the
    // slots.
    if (!confirmDelete(QStringLiteral(
            "Are you sure you wish to DELETE this flyer and all of their inventory?")))
        return;
    if (!reopenSlots()) return;
    if (const DbError e = FlyerStore(db_).removeWithBirds(shownFlyerId_)) {
        reportStoreError(e);
        return;
    }
    shownFlyerId_ = 0;
    clearFields();
    cboClubList->setCurrentIndex(-1);
    clearSearch();
    backToIdle();
    setEnabled({cmdFlyerEdit, cmdFlyerErase}, false);
    FillFlyerList();
    // After a delete the first remaining flyer is shown, if any remain.
    if (flyersListed_ > 0) {
        selectRow(0);
        lstFlyerList->setFocus();
    }
}

// A flyer shown under the old filter may not match the new one, so his details and the club are
// cleared before the refill. A single match is shown again by FillFlyerList.
void frmFlyerList::txtSearch_Change() {
    cboClubList->setCurrentIndex(-1);
    cboClubList->setEnabled(false);
    clearFields();
    shownFlyerId_ = 0;
    setEnabled({cmdFlyerEdit, cmdFlyerErase}, false);
    FillFlyerList();
}

bool frmFlyerList::eventFilter(QObject* watched, QEvent* event) {
    // A mouse press clears and refills just as a text change does, even when the text stays the
    // same.
    if (watched == txtSearch && event->type() == QEvent::MouseButtonPress) txtSearch_Change();
    return DataWindow::eventFilter(watched, event);
}

frmFlyerList::OwnerEntry frmFlyerList::addOwnerAsFlyer(const QString& name) {
    // A flyer half entered gives way to the owner; and the window loads afresh, since
    // the receive has closed the bird window and with it the connections the two share.
    if (adding() || editing()) cmdFlyerCancel->click();
    if (!Form_Load()) return OwnerEntry::Failed;
    // Read after the load: exactly one item in an enabled box. The placeholder disables the box,
    // so an empty club table does not count as one club.
    const bool oneClub = cboClubList->count() == 1 && cboClubList->isEnabled();
    cmdFlyerAddNew->click();
    // If Add New did not start an entry, the owner cannot be entered.
    if (!adding()) return OwnerEntry::Failed;
    txtFlyerName->setText(name);
    if (oneClub) {
        // A successful save ends in showStored, which leaves adding mode; still adding means the
        // store was refused.
        cmdFlyerSave->click();
        if (!adding()) return OwnerEntry::Stored;
    }
    // The receive gives up when the entry is cancelled: the next flyer the user adds
    // here must not be given the module's birds.
    connect(cmdFlyerCancel, &QPushButton::clicked, this, &frmFlyerList::entryCancelled,
            Qt::UniqueConnection);
    return oneClub ? OwnerEntry::Refused : OwnerEntry::ChooseClub;
}

}  // namespace tarvel
