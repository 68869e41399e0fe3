/*
 * Keeps a flyer's bird inventory: a searchable flyer list, the chosen flyer's band list, and a
 * band entry panel with Add New, Edit, Save, Cancel and Delete. Choosing a flyer
 * (lstBIFlyerList_Click) reads its birds from BirdStore, and flyerIds_ and birdIds_ are kept
 * parallel to the list rows, so idAt turns a row into a database id; choosing a bird reads it
 * again and fills the fields. Entry runs through DataWindow's mode: beginEntry starts Adding or
 * Editing, the event filter applies each field's rule on leaving, Save checks and stores, and
 * endEntry goes back to Idle. filling_ keeps the selection handlers from running while a list is
 * rebuilt. Send and Receive run callbacks attached from outside, and the TransferSite methods let
 * a transfer change the lists and buttons.
 */
#include "frmBirdInventory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "AdminLists.h"
#include "BirdStore.h"
#include "ClubStore.h"
#include "ColumnHeading.h"
#include "ColourTable.h"
#include "FieldRules.h"
#include "FlyerStore.h"

namespace tarvel {

namespace {
const QString kWorkspace = QStringLiteral("vbdemoworkspace");
const QString kFlyersListed = QStringLiteral("Flyers Listed");
// Columns (1-based) of the bird list line that the headings stand over.
constexpr int kBandColumn = 2, kElecColumn = 18, kColourColumn = 29;
// The line is taken to end five characters past the colour column, 29 + 5 = 34 columns, and the
// band list's minimum width is set from that.
constexpr int kLineWidth = kColourColumn + 5;

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
}  // namespace

frmBirdInventory::frmBirdInventory(AdminContext& context, QWidget* parent)
    : DataWindow(context, "frmBirdInventory", QStringLiteral("Tarvel - Bird Inventory"), parent) {
    Frame1 = makeFrame("Frame1", QStringLiteral("Flyer List"));
    txtBISearch = makeEdit("txtBISearch", 0);
    lblBISearch = makeLabel("lblBISearch", QStringLiteral("Flyer &Search ->"), txtBISearch);
    lstBIFlyerList = makeList("lstBIFlyerList");
    lblBIFlyerListCount = makeLabel("lblBIFlyerListCount", QString());

    Frame3 = makeFrame("Frame3", QStringLiteral("Band List"));
    Label1 = makeLabel("Label1", QStringLiteral("Bird ID"));
    Label2 = makeLabel("Label2", QStringLiteral("Elec #"));
    Label3 = makeLabel("Label3", QStringLiteral("Color"));
    lstPigeonList = makeList("lstPigeonList");
    lstPigeonList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblPigeonList = makeLabel("lblPigeonList", QString());
    chkSendOnlySelectBirds =
        new QCheckBox(QStringLiteral("Check to send or delete only selected birds."), this);
    chkSendOnlySelectBirds->setObjectName(QStringLiteral("chkSendOnlySelectBirds"));
    cmdSendBirds = makeButton("cmdSendBirds", QStringLiteral("Send &Birds"));
    cmdReceiveBirds = makeButton("cmdReceiveBirds", QStringLiteral("&Receive Birds"));

    Frame2 = makeFrame("Frame2", QStringLiteral("Band Number"));
    auto makeCombo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        // Typed text is checked or matched to a colour, never added to the box.
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    cmbOrg = makeCombo("cmbOrg");
    // Completing "u" to "US" would pass a code the user never typed past the rule.
    cmbOrg->setCompleter(nullptr);
    lblOrg = makeLabel("lblOrg", QStringLiteral("&Org."), cmbOrg);
    txtYear = makeEdit("txtYear", 2);
    lblYear = makeLabel("lblYear", QStringLiteral("&Year"), txtYear);
    txtClub = makeEdit("txtClub", 4);
    lblClub = makeLabel("lblClub", QStringLiteral("&Club"), txtClub);
    txtIdNumber = makeEdit("txtIdNumber", 6);
    lblNumber = makeLabel("lblNumber", QStringLiteral("&ID Number"), txtIdNumber);
    cmbColor = makeCombo("cmbColor");
    lblColor = makeLabel("lblColor", QStringLiteral("Co&lor"), cmbColor);
    optCock = new QRadioButton(QStringLiteral("C&ock"), Frame2);
    optCock->setObjectName(QStringLiteral("optCock"));
    optHen = new QRadioButton(QStringLiteral("&Hen"), Frame2);
    optHen->setObjectName(QStringLiteral("optHen"));
    cmdBirdAddNew = makeButton("cmdBirdAddNew", QStringLiteral("Add Ne&w"));
    cmdBirdEdit = makeButton("cmdBirdEdit", QStringLiteral("&Edit"));
    cmdBirdSave = makeButton("cmdBirdSave", QStringLiteral("Sa&ve"));
    cmdBirdCancel = makeButton("cmdBirdCancel", QStringLiteral("&Cancel"));
    cmdBirdDelete = makeButton("cmdBirdDelete", QStringLiteral("&Delete"));
    cmdBirdEnd = makeButton("cmdBirdEnd", QStringLiteral("E&nd"));

    // ---- layout ----
    const QFont fixed = fixedPitchFont();
    // The width of 'M' in the list's font is one character column for the sizes below; for example
    // the six-digit band number gets at most 9 columns.
    const int column = lstPigeonList->fontMetrics().horizontalAdvance(u'M');

    auto* flyers = new QGridLayout(Frame1);
    flyers->addWidget(lblBISearch, 0, 0);
    flyers->addWidget(txtBISearch, 0, 1);
    flyers->addWidget(lstBIFlyerList, 1, 0, 1, 2);
    flyers->addWidget(lblBIFlyerListCount, 2, 0, 1, 2);
    lstBIFlyerList->setMinimumSize(column * 22, 300);

    headings_ = new QHBoxLayout;
    headings_->setSpacing(0);
    // The headings use the fixed-pitch font, so that alignOverColumns can place them over
    // character columns of the list lines.
    for (QLabel* l : {Label1, Label2, Label3}) {
        l->setFont(fixed);
        headings_->addWidget(l);
    }
    headings_->addStretch();
    // Aligned now and again in showEvent and on font or style changes, since the list's metrics
    // can differ once the window is shown.
    alignHeadings();
    auto* transfers = new QHBoxLayout;
    transfers->addWidget(cmdSendBirds);
    transfers->addWidget(cmdReceiveBirds);
    auto* bands = new QVBoxLayout(Frame3);
    bands->addLayout(headings_);
    bands->addWidget(lstPigeonList);
    bands->addWidget(lblPigeonList);
    bands->addWidget(chkSendOnlySelectBirds);
    bands->addLayout(transfers);

    auto* entry = new QGridLayout(Frame2);
    int row = 0;
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{lblOrg, cmbOrg},
                                {lblYear, txtYear},
                                {lblClub, txtClub},
                                {lblNumber, txtIdNumber},
                                {lblColor, cmbColor}}) {
        entry->addWidget(label, row, 0);
        entry->addWidget(field, row++, 1);
    }
    entry->addWidget(optCock, row, 0);
    entry->addWidget(optHen, row, 1);
    for (QWidget* narrow : {(QWidget*)cmbOrg, (QWidget*)txtYear, (QWidget*)txtClub})
        narrow->setMaximumWidth(column * 7);
    txtIdNumber->setMaximumWidth(column * 9);
    cmbColor->setMinimumWidth(column * 18);
    auto* buttons = new QGridLayout;
    int index = 0;
    for (QPushButton* b :
         {cmdBirdAddNew, cmdBirdEdit, cmdBirdSave, cmdBirdCancel, cmdBirdDelete, cmdBirdEnd}) {
        // Two buttons to a row: index / 2 is the row and index % 2 the column, so Add New and Edit
        // share row 0, Save and Cancel row 1, Delete and End row 2.
        buttons->addWidget(b, index / 2, index % 2);
        ++index;
    }
    auto* right = new QVBoxLayout;
    right->addWidget(Frame2);
    right->addLayout(buttons);
    right->addStretch();

    auto* all = new QHBoxLayout(this);
    all->addWidget(Frame1);
    all->addWidget(Frame3, 1);
    all->addLayout(right);

    // Tab follows the parts of the band in the order they are read: organisation, year, club,
    // number, colour.
    setTabOrder(cmbOrg, txtYear);
    setTabOrder(txtYear, txtClub);
    setTabOrder(txtClub, txtIdNumber);
    setTabOrder(txtIdNumber, cmbColor);

    // ---- behaviour ----
    setPatternControls({cmbOrg, txtYear, txtClub, txtIdNumber, cmbColor, optCock, optHen},
                       cmdBirdSave, cmdBirdCancel, {cmdBirdAddNew, cmdBirdEdit, cmdBirdEnd});
    setKeyControls(cmdBirdEnd, cmdBirdEdit, lstPigeonList);
    setFieldTips({
        {txtBISearch, QStringLiteral("Lists only the flyers whose name begins with what is "
                                     "typed here.")},
        {cmbOrg, QStringLiteral("National organisation of the band: AU, CA, CU, IF, MX, NP "
                                "or US.")},
        {txtYear, QStringLiteral("Hatch year: 0 to 31, up to 2 digits; 7 becomes 07. A third "
                                 "digit moves on to Club.")},
        {txtClub, QStringLiteral("Club letters of the band: up to 4 characters, stored in "
                                 "capitals. Enter moves on to ID Number.")},
        {txtIdNumber, QStringLiteral("Band number: up to 6 digits, filled with zeros in front; "
                                     "42 becomes 000042. Enter moves on to Color.")},
        {cmbColor, QStringLiteral("The bird's colour: choose it from the list or type its "
                                  "name.")},
    });
    // The same three slots that Form_Load opens.
    closeSlotsOnEnd({ClubsSlot, BirdsSlot, FlyersSlot});

    // Only digits reach the year and the band number; the filter below also discards Enter in the
    // year.
    acceptKeys(txtYear, isDigitKey);
    acceptKeys(txtIdNumber, isDigitKey);
    for (QWidget* f : {(QWidget*)txtYear, (QWidget*)txtClub, (QWidget*)txtIdNumber})
        selectAllOnFocus(f);
    // After the key rules, so that this filter sees Enter and the year's extra digit first.
    for (QWidget* f : {(QWidget*)cmbOrg, (QWidget*)txtYear, (QWidget*)txtClub,
                       (QWidget*)txtIdNumber, (QWidget*)cmbColor})
        f->installEventFilter(this);

    connect(cmbOrg, &QComboBox::editTextChanged, this, &frmBirdInventory::UpdateSaveButton);
    connect(cmbColor, &QComboBox::editTextChanged, this, &frmBirdInventory::UpdateSaveButton);
    for (QLineEdit* f : {txtYear, txtClub, txtIdNumber})
        connect(f, &QLineEdit::textChanged, this, &frmBirdInventory::UpdateSaveButton);

    connect(cmdBirdAddNew, &QPushButton::clicked, this, &frmBirdInventory::cmdBirdAddNew_Click);
    connect(cmdBirdEdit, &QPushButton::clicked, this, &frmBirdInventory::cmdBirdEdit_Click);
    connect(cmdBirdSave, &QPushButton::clicked, this, &frmBirdInventory::cmdBirdSave_Click);
    connect(cmdBirdCancel, &QPushButton::clicked, this, &frmBirdInventory::cmdBirdCancel_Click);
    connect(cmdBirdDelete, &QPushButton::clicked, this, &frmBirdInventory::cmdBirdDelete_Click);
    connect(cmdBirdEnd, &QPushButton::clicked, this, &QWidget::close);
    // Without an attached callback the click does nothing; setSendEnabled and attachReceive keep
    // the buttons off until then.
    connect(cmdSendBirds, &QPushButton::clicked, this, [this] {
        if (send_) send_();
    });
    connect(cmdReceiveBirds, &QPushButton::clicked, this, [this] {
        if (receive_) receive_();
    });
    connect(txtBISearch, &QLineEdit::textChanged, this, &frmBirdInventory::txtBISearch_Change);
    // filling_ is set while a list is cleared and refilled, so the selection changes that causes
    // do not run the click handlers against half-built lists.
    connect(lstBIFlyerList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_) lstBIFlyerList_Click();
    });
    connect(lstPigeonList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_) lstPigeonList_Click();
    });

    // As designed: only End (and Receive, once attached) can be used before the load.
    setEnabled({cmdBirdAddNew, cmdBirdEdit, cmdBirdSave, cmdBirdCancel, cmdBirdDelete}, false);
    setSendEnabled(false);
    cmdReceiveBirds->setEnabled(false);
}

void frmBirdInventory::alignHeadings() {
    alignOverColumns(headings_, lstPigeonList, {Label1, Label2, Label3},
                     {kBandColumn, kElecColumn, kColourColumn});
    const int column = lstPigeonList->fontMetrics().horizontalAdvance(u'M');
    const int scrollBar = lstPigeonList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Example: with a text inset of 4, an 'M' 8 pixels wide and a 16-pixel scroll bar, the list is
    // at least 2 * 4 + 34 * 8 + 16 = 296 pixels wide.
    lstPigeonList->setMinimumSize(2 * listTextLeft(lstPigeonList) + kLineWidth * column + scrollBar, 300);
}

void frmBirdInventory::showEvent(QShowEvent* event) {
    alignHeadings();
    DataWindow::showEvent(event);
}

void frmBirdInventory::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        alignHeadings();
    DataWindow::changeEvent(event);
}

void frmBirdInventory::attachSend(std::function<void()> send) {
    send_ = std::move(send);
    // Attaching after a flyer is chosen catches up with it: Send is on only when that flyer has
    // birds.
    setSendEnabled(flyerHasBirds_);
}

void frmBirdInventory::attachReceive(std::function<void()> receive) {
    receive_ = std::move(receive);
    // Receive needs both the callback and an open database; attaching may come before or after
    // Form_Load, which sets databaseOpen_.
    cmdReceiveBirds->setEnabled(receive_ && databaseOpen_);
}

void frmBirdInventory::setSendEnabled(bool enabled) {
    // Without a callback a pressed Send would do nothing, so the button stays off.
    cmdSendBirds->setEnabled(enabled && send_);
}

bool frmBirdInventory::Form_Load() {
    // Any entry left from an earlier load is ended, and the entry buttons stay off until a flyer
    // is chosen.
    endEntry();
    setEnabled({cmdBirdAddNew, cmdBirdEdit, cmdBirdDelete}, false);
    cmdBirdEnd->setEnabled(true);
    setSendEnabled(false);
    // Kept for attachReceive, which can come after the load.
    databaseOpen_ = openSlots({FlyersSlot, BirdsSlot, ClubsSlot}, kWorkspace);
    cmdReceiveBirds->setEnabled(receive_ && databaseOpen_);
    if (!databaseOpen_) {
        // Nothing can be listed or stored; End still closes the window.
        setEnabled({txtBISearch, lstBIFlyerList, lstPigeonList}, false);
        return false;
    }
    // The clubs are read once here, so that a clubs table that cannot be read is reported
    // when the window opens rather than half-way through a receive.
    std::optional<Club> anyClub;
    // succeeded reports the failure itself; the club that was read is not used further.
    if (!succeeded(ClubStore(db_).first(anyClub))) return false;
    // Both boxes are filled before the flyers, because choosing the first flyer can show a bird,
    // whose colour is set as an index into cmbColor.
    FillNatOrgList();
    FillColourList();
    optCock->setChecked(true);
    FillBirdFlyerList();
    return true;
}

void frmBirdInventory::FillNatOrgList() {
    const QSignalBlocker quiet(cmbOrg);
    cmbOrg->clear();
    cmbOrg->addItems(natOrgCodes());
    // The context's own organisation is the default text, whether or not it is among the listed
    // codes.
    cmbOrg->setEditText(ctx_.nationalOrg());
}

void frmBirdInventory::FillColourList() {
    const QSignalBlocker quiet(cmbColor);
    cmbColor->clear();
    const PigeonColourTable& colours = ctx_.colours;
    // Added in position order, so a box index equals the table position; the item data holds the
    // colour code.
    for (int position = 0; position <= colours.lastPosition; ++position)
        cmbColor->addItem(*colours.nameAt(position), *colours.codeAt(position));
    // No colour is shown until a bird is shown or Add New sets one.
    cmbColor->setCurrentIndex(-1);
    cmbColor->setEditText(QString());
}

void frmBirdInventory::FillBirdFlyerList() {
    filling_ = true;
    std::vector<FlyerListEntry> flyers;
    const DbError e = FlyerStore(db_).list(txtBISearch->text(), flyers);
    // filling_ is reset before returning, so later selections are not ignored after a failed read.
    if (e) {
        filling_ = false;
        showMessage(e.description);
        return;
    }
    const QStringList names = flyerLines(flyers);
    flyerIds_.clear();
    // flyerIds_[i] is the id of row i of lstBIFlyerList.
    for (const FlyerListEntry& f : flyers) flyerIds_.push_back(f.FlyerID);
    if (!names.isEmpty()) {
        fillList(lstBIFlyerList, names, QString());
        lblBIFlyerListCount->setText(countText(lstBIFlyerList->count(), kFlyersListed));
        {
            // Row 0 is selected with signals blocked, and the click handler is then called once
            // directly with filling_ off, so the first flyer's birds are listed once.
            const QSignalBlocker quiet(lstBIFlyerList);
            lstBIFlyerList->setCurrentRow(0);
        }
        filling_ = false;
        lstBIFlyerList_Click();
        return;
    }
    // The placeholder line has no id: flyerIds_ is empty, so idAt maps its row to 0.
    fillList(lstBIFlyerList, {}, QStringLiteral("No flyers available"));
    lblBIFlyerListCount->setText(QStringLiteral(" 0 Flyers Listed"));
    fillList(lstPigeonList, {}, QStringLiteral("No pigeons available"));
    lblPigeonList->setText(QStringLiteral(" 0 Pigeons Listed"));
    filling_ = false;
    // No flyer is chosen: nothing can be entered, and a bird entered now would belong to
    // nobody.
    endEntry();
    clearBandTexts();
    flyerId_ = 0;
    flyerHasBirds_ = false;
    birdIds_.clear();
    shownId_ = 0;
    setEnabled({cmdBirdAddNew, cmdBirdEdit, cmdBirdDelete}, false);
    cmdBirdEnd->setEnabled(true);
    setSendEnabled(false);
}

void frmBirdInventory::txtBISearch_Change() {
    filling_ = true;
    // The birds go too, since they belong to a flyer that may not be listed after the new search.
    lstPigeonList->clear();
    lstBIFlyerList->clear();
    filling_ = false;
    FillBirdFlyerList();
}

void frmBirdInventory::lstBIFlyerList_Click() {
    const QList<QListWidgetItem*> chosen = lstBIFlyerList->selectedItems();
    // An empty selection, or a list disabled because the database did not open, changes nothing.
    if (chosen.isEmpty() || !lstBIFlyerList->isEnabled()) return;
    // Another flyer ends an entry: a bird half entered, or the one being edited, belongs
    // to the flyer it was begun for.
    if (mode() != Mode::Idle) endEntry();
    // A row with no id, such as the placeholder, gives 0: no birds are read and Add New stays off.
    flyerId_ = idAt(flyerIds_, lstBIFlyerList->row(chosen.first()));
    flyerHasBirds_ = false;
    shownId_ = 0;

    std::vector<Bird> birds;
    // A failed read is reported by succeeded and then treated as no birds.
    if (flyerId_ != 0 && !succeeded(BirdStore(db_).birdsOf(flyerId_, birds))) birds.clear();
    const QStringList lines = birdLines(birds, ctx_.colours);
    birdIds_.clear();
    for (const Bird& b : birds) birdIds_.push_back(b.id);

    filling_ = true;
    // Decided from the lines rather than the list count, because an empty list still holds its
    // placeholder line.
    flyerHasBirds_ = !lines.isEmpty();
    setSendEnabled(flyerHasBirds_);
    fillList(lstPigeonList, lines, QStringLiteral("No birds to list"));
    lblPigeonList->setText(pigeonCountText(flyerHasBirds_ ? lstPigeonList->count() : 0));
    filling_ = false;

    clearBandTexts();
    // A new flyer shows no bird, so nothing can be edited, deleted, saved or cancelled until one
    // is chosen.
    setEnabled({cmdBirdEdit, cmdBirdDelete, cmdBirdSave, cmdBirdCancel}, false);
    cmdBirdAddNew->setEnabled(flyerId_ != 0);
    cmdBirdEnd->setEnabled(true);
}

void frmBirdInventory::lstPigeonList_Click() {
    if (!lstPigeonList->isEnabled()) return;
    // The entry clicked last, unless that click took it out of the selection: a bird
    // that is not selected is never the one shown for Edit and Delete.
    QListWidgetItem* item = lstPigeonList->currentItem();
    if (!item || !item->isSelected()) {
        const QList<QListWidgetItem*> chosen = lstPigeonList->selectedItems();
        item = chosen.isEmpty() ? nullptr : chosen.first();
    }
    if (item) {
        // Read again: another window may have changed the bird since the list was filled.
        Bird bird;
        // birdIds_ turns the row into the bird's id. kNoCurrentRow, no such bird, neither shows
        // the bird nor reports an error, while any other error is reported.
        const DbError read = BirdStore(db_).find(idAt(birdIds_, lstPigeonList->row(item)), bird);
        if (read && read.number != kNoCurrentRow) {
            reportError(read);
            return;
        }
        if (!read) {
            {
                const QSignalBlocker a(cmbOrg), b(txtYear), c(txtClub), d(txtIdNumber),
                    e(cmbColor);
                cmbOrg->setEditText(bird.NatOrg);
                txtYear->setText(bird.HatchYr);
                txtClub->setText(clubLettersShown(bird.clubletters));
                txtIdNumber->setText(bird.bnumber);
                setColourPosition(PigeonColourTable::codeOf(bird.color));
            }
            (bird.sex.toUpper() == QStringLiteral("C") ? optCock : optHen)->setChecked(true);
            shownId_ = bird.id;
            // The bird is shown but its fields cannot be changed until Add New or Edit starts an
            // entry.
            setEnabled({cmbOrg, txtYear, txtClub, txtIdNumber, cmbColor, optCock, optHen}, false);
            setEnabled({cmdBirdEdit, cmdBirdDelete, cmdBirdAddNew}, true);
        }
    } else if (mode() == Mode::Idle) {
        // Nothing selected any more: nothing is shown to edit or delete.
        shownId_ = 0;
        clearBandTexts();
        setEnabled({cmdBirdEdit, cmdBirdDelete}, false);
    }
    lstPigeonList->setEnabled(true);
    lblPigeonList->setText(
        pigeonCountText(lstPigeonList->count(), int(lstPigeonList->selectedItems().size())));
}

void frmBirdInventory::setColourPosition(int code) {
    // A colour no position shows is left empty rather than showing the previous bird's,
    // which an unchanged Save would then store for this bird.
    const std::optional<int> position = colourBoxPosition(ctx_.colours, code);
    // -1 shows no colour; the edit text is cleared as well, because setting the index alone does
    // not clear the typed text of an editable box.
    cmbColor->setCurrentIndex(position.value_or(-1));
    if (!position) cmbColor->setEditText(QString());
}

void frmBirdInventory::UpdateSaveButton() {
    // Save is on only while adding or editing, and only when none of the five band texts is empty.
    const bool entering = mode() != Mode::Idle && !cmdBirdEdit->isEnabled();
    cmdBirdSave->setEnabled(entering && !anyBandTextEmpty());
}

bool frmBirdInventory::anyBandTextEmpty() const {
    return cmbOrg->currentText().isEmpty() || txtYear->text().isEmpty() ||
           txtClub->text().isEmpty() || txtIdNumber->text().isEmpty() ||
           cmbColor->currentText().isEmpty();
}

void frmBirdInventory::clearBandTexts() {
    const QSignalBlocker a(cmbOrg), b(txtYear), c(txtClub), d(txtIdNumber), e(cmbColor);
    cmbOrg->setEditText(QString());
    txtYear->clear();
    txtClub->clear();
    txtIdNumber->clear();
    cmbColor->setCurrentIndex(-1);
    cmbColor->setEditText(QString());
    // Called although the fields' signals are blocked, so Save follows the now empty texts.
    UpdateSaveButton();
}

void frmBirdInventory::selectBird(int row) {
    if (row < 0 || row >= lstPigeonList->count() || !lstPigeonList->isEnabled()) return;
    {
        const QSignalBlocker quiet(lstPigeonList);
        lstPigeonList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    lstPigeonList_Click();
}

void frmBirdInventory::cmdBirdAddNew_Click() { startAdding(false); }

void frmBirdInventory::startAdding(bool afterRefusal) {
    if (flyerId_ == 0) return;
    if (cmbOrg->currentText().isEmpty()) cmbOrg->setEditText(ctx_.nationalOrg());
    // Counted from the end of the list. Example: 10 birds with row 7 current gives 10 - 7 - 1 = 2;
    // with no current row (-1) it gives 10, which later maps back to row -1, so nothing is
    // selected.
    PositionFromEnd = lstPigeonList->count() - lstPigeonList->currentRow() - 1;
    beginEntry(Mode::Adding);
    cmdBirdDelete->setEnabled(false);
    if (flyerHasBirds_ || afterRefusal) {
        // Organisation, year, club and sex stay those of the bird last shown (or typed),
        // so one series is entered by Add New, Save, Add New, Save.
        txtIdNumber->setText(nextBandNumber(txtIdNumber->text()));
    } else {
        cmbOrg->setEditText(ctx_.nationalOrg());
        // Year's focus call comes second, so when both are empty the year wins and the club is
        // next in tab order.
        if (txtClub->text().isEmpty()) txtClub->setFocus();
        if (txtYear->text().isEmpty()) txtYear->setFocus();
        txtIdNumber->setText(QStringLiteral("000001"));
    }
    // lastPosition is also the box index, since FillColourList adds the colours in table order.
    cmbColor->setCurrentIndex(ctx_.colours.lastPosition);  // "Other"
    {
        const QSignalBlocker quiet(lstPigeonList);
        // The same distance from the end as before; a row outside the list selects nothing.
        const int row = lstPigeonList->count() - PositionFromEnd - 1;
        if (lstPigeonList->isEnabled() && row >= 0 && row < lstPigeonList->count())
            lstPigeonList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    UpdateSaveButton();
    // With all five texts filled, Save takes the focus so the band can be stored at once.
    if (cmdBirdSave->isEnabled()) cmdBirdSave->setFocus();
}

void frmBirdInventory::cmdBirdEdit_Click() {
    if (shownId_ == 0) return;
    // Kept apart from shownId_, which a click in the band list changes while the entry is open.
    editedId_ = shownId_;
    beginEntry(Mode::Editing);
    cmbOrg->setFocus();
}

void frmBirdInventory::cmdBirdSave_Click() {
    if (anyBandTextEmpty()) {
        showInputError(QStringLiteral("All fields must have data!"));
        txtYear->setFocus();
        return;
    }
    // Save by its access key leaves no field, so the leave rules are applied here too:
    // an organisation or year they refuse is never stored.
    if (!cmbOrg_Check() || !txtYear_Check()) return;
    if (adding())
        AddBird();
    else if (editing())
        editbird();
}

std::optional<Bird> frmBirdInventory::fieldsAsStored() {
    const std::optional<QString> colour =
        colourStoredForName(ctx_.colours, cmbColor->currentText());
    if (!colour) {
        // Storing another colour in its place would go unnoticed until the race file.
        showInputError(unknownColourMessage(cmbColor->currentText()));
        cmbColor->setFocus();
        return std::nullopt;
    }
    Bird b = bandFromFields(cmbOrg->currentText(), txtYear->text(), txtClub->text(),
                            txtIdNumber->text());
    b.sex = optCock->isChecked() ? QStringLiteral("C") : QStringLiteral("H");
    b.color = *colour;
    return b;
}

qint64 frmBirdInventory::idAt(const std::vector<qint64>& ids, int row) {
    // A row outside ids, -1 or a placeholder row included, gives 0, which the callers treat as no
    // flyer or no bird.
    return row >= 0 && size_t(row) < ids.size() ? ids[size_t(row)] : 0;
}

void frmBirdInventory::AddBird() {
    std::optional<Bird> bird = fieldsAsStored();
    // fieldsAsStored has already reported the unknown colour and moved the focus.
    if (!bird) return;
    lstPigeonList->setFocus();
    const QString key = bandKeyOf(*bird);
    bool taken = false;
    if (!succeeded(BirdStore(db_).add(flyerId_, *bird, taken))) return;
    // The band is already stored: adding starts again with the next band number, keeping the
    // organisation, year, club and sex that were typed.
    if (taken) {
        showMessage(bandExistsMessage(key));
        startAdding(true);
        return;
    }
    LastSavedKey = key;
    // refreshAfterStore looks for this id among the relisted birds to select its line.
    savedId_ = bird->id;
    endEntry();
    setEnabled({cmdBirdAddNew, cmdBirdEnd}, true);
    refreshAfterStore();
    cmdBirdAddNew->setFocus();
}

void frmBirdInventory::editbird() {
    std::optional<Bird> bird = fieldsAsStored();
    if (!bird) return;
    UpdateSaveButton();
    const QString key = bandKeyOf(*bird);
    bird->id = editedId_;
    bool taken = false;
    if (!changeStored(BirdStore(db_).edit(*bird, taken))) return;
    if (taken) {
        showMessage(bandExistsMessage(key));
        // The entry stays in Editing with Save on, so the band can be changed and saved again.
        cmdBirdSave->setEnabled(true);
        return;
    }
    LastSavedKey = key;
    savedId_ = editedId_;
    clearBandTexts();
    endEntry();
    setEnabled({cmdBirdAddNew, cmdBirdEnd}, true);
    refreshAfterStore();
}

void frmBirdInventory::refreshAfterStore() {
    // Relists the flyer's birds, so the stored bird appears on its line and birdIds_ matches the
    // new rows.
    lstBIFlyerList_Click();
    // The stored bird alone is selected and shown: a second selected entry would be
    // deleted or sent with it without the user having chosen it.
    const auto saved = std::find(birdIds_.begin(), birdIds_.end(), savedId_);
    int row = saved == birdIds_.end() ? -1 : int(saved - birdIds_.begin());
    // When the saved id is not found, the row is found by PositionFromEnd as in startAdding.
    if (row < 0) row = lstPigeonList->count() - PositionFromEnd - 1;
    selectBird(row);
    lstPigeonList->setFocus();
    lblBIFlyerListCount->setText(QStringLiteral(" ") + QString::number(lstBIFlyerList->count()) +
                                 QStringLiteral(" ") + kFlyersListed);
}

void frmBirdInventory::cmdBirdCancel_Click() {
    // Read before relisting refills the list; selectBird ignores the row if it is -1 or past the
    // shorter list.
    const int remembered = lstPigeonList->currentRow();
    clearBandTexts();
    endEntry();
    setEnabled({cmdBirdAddNew, cmdBirdEnd}, true);
    lstBIFlyerList_Click();
    selectBird(remembered);
}

void frmBirdInventory::cmdBirdDelete_Click() {
    if (chkSendOnlySelectBirds->isChecked()) {
        if (!flyerHasBirds_) return;
        // flyerHasBirds_ is true here, so no selected row is the placeholder, and each selected
        // row maps through birdIds_ to a bird's id.
        if (confirmDelete(QStringLiteral("Are you sure you wish to DELETE all selected records ?"))) {
            std::vector<qint64> ids;
            for (int i = 0; i < lstPigeonList->count(); ++i)
                if (lstPigeonList->item(i)->isSelected()) ids.push_back(idAt(birdIds_, i));
            // All selected birds go, or none: a failure half-way takes nothing away.
            succeeded(BirdStore(db_).remove(ids));
        }
    } else {
        if (shownId_ == 0) return;
        if (confirmDelete(QStringLiteral("Are you sure you wish to DELETE this single record ?"))) {
            succeeded(BirdStore(db_).remove({shownId_}));
            // Cleared under filling_ so that the selection change does not read the deleted bird;
            // lstBIFlyerList_Click below fills the list again.
            filling_ = true;
            lstPigeonList->clear();
            filling_ = false;
        }
    }
    // Runs whether or not the delete was confirmed: the fields are emptied and the flyer's birds
    // relisted.
    clearBandTexts();
    endEntry();
    cmdBirdAddNew->setEnabled(true);
    lstBIFlyerList_Click();
}

void frmBirdInventory::leaveField(QWidget* field) {
    // Save checks the organisation and the year itself; checking them here as well would
    // show the same message twice for one click.
    const bool toSave = QApplication::focusWidget() == cmdBirdSave;
    if (field == cmbOrg) {
        // When the focus moves to Save with an allowed value, the check still runs to update Save;
        // a refused value is left for Save to report.
        if (!toSave || natOrgAllowed(cmbOrg->currentText())) cmbOrg_Check();
    } else if (field == txtYear) {
        if (!toSave || hatchYearAllowed(txtYear->text())) txtYear_Check();
    } else if (field == txtClub) {
        // The club letters are replaced by the form shown for stored birds, so what is saved is
        // what is seen.
        txtClub->setText(clubLettersShown(txtClub->text()));
        UpdateSaveButton();
    } else if (field == txtIdNumber) {
        // The number is replaced by its stored form before Save reads it.
        txtIdNumber->setText(bandNumberStored(txtIdNumber->text()));
        UpdateSaveButton();
    } else if (field == cmbColor) {
        UpdateSaveButton();
    }
}

bool frmBirdInventory::cmbOrg_Check() {
    const bool allowed = natOrgAllowed(cmbOrg->currentText());
    if (!allowed) {
        checking_ = true;  // the message takes the focus; that is no second leave
        showMessage(natOrgMessage());
        cmbOrg->setFocus();
        checking_ = false;
    }
    UpdateSaveButton();
    return allowed;
}

bool frmBirdInventory::txtYear_Check() {
    if (!hatchYearAllowed(txtYear->text())) {
        checking_ = true;
        showMessage(hatchYearMessage());
        txtYear->setFocus();
        checking_ = false;
        return false;
    }
    // Example: an allowed year of 7 becomes 07; a two-digit year is left as it is.
    if (txtYear->text().size() < 2) txtYear->setText(QStringLiteral("0") + txtYear->text());
    UpdateSaveButton();
    return true;
}

bool frmBirdInventory::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::FocusIn:
            // Save goes off on entering the year; the next text change runs UpdateSaveButton and
            // turns it on again when all five texts are filled.
            if (field == txtYear) cmdBirdSave->setEnabled(false);
            if (field == cmbColor) UpdateSaveButton();
            break;
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Leaving the window (a message box, another window) or opening the box's own
            // list is not leaving the field.
            const bool withinWindow =
                reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
            // A field that is disabled, or any field while in Idle mode, has no entry to check;
            // checking_ covers the focus a rule's own message takes.
            if (field && withinWindow && !checking_ && field->isEnabled() &&
                mode() != Mode::Idle)
                leaveField(field);
            break;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Example: with 07 in the year and nothing selected, typing 3 moves to Club and the 3
            // is dropped; with 07 selected, the 3 replaces it.
            if (field == txtYear && !key->text().isEmpty() && isDigitKey(key->text().at(0)) &&
                txtYear->text().size() >= 2 && !txtYear->hasSelectedText()) {
                txtClub->setFocus();  // the year is full: the key moves on, typing nothing
                return true;
            }
            if (field == txtYear && isEnter(key)) return true;  // discarded, as any non-digit
            if (field == txtClub && isEnter(key)) {
                txtIdNumber->setFocus();
                return true;
            }
            if (field == txtIdNumber && isEnter(key)) {
                cmbColor->setFocus();
                return true;
            }
            break;
        }
        default:
            break;
    }
    // Keys and focus changes the rules above do not consume go on to DataWindow's own filter.
    return DataWindow::eventFilter(watched, event);
}

SendChoice frmBirdInventory::sendChoice() const {
    SendChoice choice;
    const QList<QListWidgetItem*> chosen = lstBIFlyerList->selectedItems();
    // The flyer is the chosen line's text as it is shown in the list.
    if (!chosen.isEmpty() && lstBIFlyerList->isEnabled()) choice.flyer = chosen.first()->text();
    if (chkSendOnlySelectBirds->isChecked()) {
        // The list is present even when no bird is selected or the list is disabled, so a checked
        // box never means sending all birds.
        choice.bandKeys.emplace();
        // The placeholder of an empty list is no bird.
        if (lstPigeonList->isEnabled())
            for (int i = 0; i < lstPigeonList->count(); ++i)
                if (lstPigeonList->item(i)->isSelected())
                    *choice.bandKeys << bandKeyOfLine(lstPigeonList->item(i)->text());
    }
    return choice;
}

void frmBirdInventory::transferProgress(Step step) {
    switch (step) {
        case Step::NothingStored: {
            const QSignalBlocker quiet(lstPigeonList);
            // Signals are blocked, so the placeholder does not run the bird handler; Add New is
            // offered for an empty inventory.
            fillList(lstPigeonList, {}, QStringLiteral("No birds listed"));
            cmdBirdAddNew->setEnabled(true);
            break;
        }
        case Step::SendingAll: {
            const QSignalBlocker quiet(lstPigeonList);
            lstPigeonList->clear();
            break;
        }
        case Step::Refused:
            // The flyers are listed again, which chooses the first flyer and shows its birds.
            FillBirdFlyerList();
            break;
        case Step::Chosen:
            lstBIFlyerList_Click();
            break;
    }
}

void frmBirdInventory::transferEnds() {
    // repaint draws the window at once rather than waiting for the event loop.
    repaint();
    for (QComboBox* box : {cmbOrg, cmbColor}) {
        // The fields are reset with their signals on, so UpdateSaveButton follows the empty texts.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    for (QLineEdit* field : {txtYear, txtClub, txtIdNumber}) field->clear();
    setEnabled({cmdBirdEdit, cmdBirdDelete, cmdBirdSave, cmdBirdCancel}, false);
    setEnabled({cmdBirdAddNew, cmdBirdEnd}, true);
}

void frmBirdInventory::transferFailed(const DbError& error) { reportError(error); }

void frmBirdInventory::refreshLists() {
    // Saved first, because FillBirdFlyerList chooses row 0 and changes flyerId_ and shownId_.
    const qint64 flyer = flyerId_;
    const qint64 bird = shownId_;
    FillBirdFlyerList();
    const auto at = std::find(flyerIds_.begin(), flyerIds_.end(), flyer);
    // A flyer no longer listed, or none at all, leaves the first flyer shown.
    if (flyer == 0 || at == flyerIds_.end()) return;
    {
        const QSignalBlocker quiet(lstBIFlyerList);
        lstBIFlyerList->setCurrentRow(int(at - flyerIds_.begin()));
    }
    lstBIFlyerList_Click();
    const auto shown = std::find(birdIds_.begin(), birdIds_.end(), bird);
    // The bird is shown again only when its id is still among the flyer's birds.
    if (bird != 0 && shown != birdIds_.end()) selectBird(int(shown - birdIds_.begin()));
}

void frmBirdInventory::showFlyer(const QString& name, Relist relist) {
    // Flyers rebuilds the flyer list; otherwise only the current flyer's birds are read again.
    if (relist == Relist::Flyers)
        FillBirdFlyerList();
    else
        lstBIFlyerList_Click();
    for (int i = 0; i < lstBIFlyerList->count(); ++i) {
        // The match ignores surrounding spaces and case; the first matching line is chosen, and
        // its selection change runs lstBIFlyerList_Click.
        if (lstBIFlyerList->item(i)->text().trimmed().compare(name.trimmed(),
                                                              Qt::CaseInsensitive) == 0) {
            lstBIFlyerList->setCurrentRow(i);
            return;
        }
    }
}

}  // namespace tarvel
