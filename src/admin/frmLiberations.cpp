/*
 * Runs the liberation points window. It has five fields (race number, month, day, place and type),
 * a list of the points read through OrteSlot, and buttons to add, edit, delete and hand the list
 * to an attached send. A list line names its point only by race number and place, so
 * lstOrteList_Click looks the point up with findFirst and keeps its id in shownId_ for Edit and
 * Delete. Save is enabled only during an entry with the four text fields filled, and both date
 * parts are padded and range-checked when their field is left and again on Save. The transfer
 * hooks refill the list as a transfer begins and return the window to idle when it ends.
 */
#include "frmLiberations.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "AdminLists.h"
#include "ColumnHeading.h"
#include "FieldRules.h"
#include "LiberationStore.h"
#include "TextConversions.h"

namespace tarvel {

namespace {
// The spacing of this heading sets where its words fall over the fixed-pitch list lines.
const QString kListHeading = QStringLiteral("#         Date         Location");
constexpr int kPlaceWidth = 8;
}  // namespace

frmLiberations::frmLiberations(AdminContext& context, QWidget* parent)
    : DataWindow(context, "frmLiberations", QStringLiteral("Tarvel - Liberation Points"), parent) {
    txtRaceNumber = makeEdit("txtRaceNumber", 2);
    Label2 = makeLabel("Label2", QStringLiteral("Race Number"), txtRaceNumber);
    Label4 = makeLabel("Label4", QStringLiteral("Date"));
    txtRaceDateMonth = makeEdit("txtRaceDateMonth", 2);
    Label3 = makeLabel("Label3", QStringLiteral("mm"), txtRaceDateMonth);
    Label7 = makeLabel("Label7", QStringLiteral("/"));
    txtRaceDateDay = makeEdit("txtRaceDateDay", 2);
    Label6 = makeLabel("Label6", QStringLiteral("dd"), txtRaceDateDay);
    txtRaceName = makeEdit("txtRaceName", kPlaceWidth);
    Label5 = makeLabel("Label5", QStringLiteral("Liberation"), txtRaceName);
    txtRaceType = makeEdit("txtRaceType", 1);
    cmdOrteAddNew = makeButton("cmdOrteAddNew", QStringLiteral("&Add New"));
    cmdOrteEdit = makeButton("cmdOrteEdit", QStringLiteral("E&dit"));
    cmdOrteDelete = makeButton("cmdOrteDelete", QStringLiteral("De&lete"));
    cmdOrteSave = makeButton("cmdOrteSave", QStringLiteral("&Save"));
    cmdOrteCancel = makeButton("cmdOrteCancel", QStringLiteral("&Cancel"));
    cmdOrteEnd = makeButton("cmdOrteEnd", QStringLiteral("&End"));
    cmdSendOrte = makeButton("cmdSendOrte", QStringLiteral("Send to &Tarvel"));
    lstOrteList = makeList("lstOrteList");
    // "Date" over the month (column 5), "Location" over the place name (column 12).
    Label1 = new ColumnHeading(kListHeading, {1, 5, 12}, lstOrteList, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblOrteList = makeLabel("lblOrteList", QString());
    lblWinSpeed = makeLabel("lblWinSpeed", QString());

    // All four numeric fields take digit keys only.
    for (QLineEdit* digits : {txtRaceNumber, txtRaceDateMonth, txtRaceDateDay, txtRaceType})
        acceptKeys(digits, isDigitKey);
    for (QLineEdit* f : {txtRaceDateMonth, txtRaceDateDay, txtRaceName}) selectAllOnFocus(f);
    // Leaving any of these four is checked in eventFilter, and each text change decides again
    // whether Save is offered.
    for (QLineEdit* f : {txtRaceNumber, txtRaceDateMonth, txtRaceDateDay, txtRaceName}) {
        f->installEventFilter(this);
        connect(f, &QLineEdit::textChanged, this, &frmLiberations::UpdateOrteSaveButton);
    }
    // The short fields are fixed at three 'M' widths, room for their two digits.
    const int charWidth = QFontMetrics(font()).horizontalAdvance(u'M');
    for (QLineEdit* f : {txtRaceNumber, txtRaceDateMonth, txtRaceDateDay, txtRaceType})
        f->setFixedWidth(charWidth * 3);
    txtRaceName->setMinimumWidth(charWidth * (kPlaceWidth + 2));

    auto* fields = new QGridLayout;
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(Label4, 0, 1, 1, 3, Qt::AlignHCenter);
    fields->addWidget(Label5, 0, 4);
    fields->addWidget(txtRaceNumber, 2, 0);
    fields->addWidget(Label3, 1, 1, Qt::AlignHCenter);
    fields->addWidget(Label6, 1, 3, Qt::AlignHCenter);
    fields->addWidget(txtRaceDateMonth, 2, 1);
    fields->addWidget(Label7, 2, 2);
    fields->addWidget(txtRaceDateDay, 2, 3);
    fields->addWidget(txtRaceName, 2, 4);
    fields->addWidget(txtRaceType, 2, 5);
    // Only the empty column after the type takes spare width, so the fields stay packed to the
    // left.
    fields->setColumnStretch(6, 1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdOrteAddNew, cmdOrteEdit, cmdOrteDelete, cmdOrteSave, cmdOrteCancel,
                           cmdOrteEnd, cmdSendOrte})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(lblWinSpeed);

    auto* list = new QVBoxLayout;
    list->addWidget(Label1);
    list->addWidget(lstOrteList);
    list->addWidget(lblOrteList);
    // At least 24 fixed-pitch 'M' widths wide and 260 pixels tall.
    lstOrteList->setMinimumSize(QFontMetrics(fixedPitchFont()).horizontalAdvance(QString(24, u'M')),
                                260);

    auto* body = new QHBoxLayout;
    body->addLayout(list, 1);
    body->addLayout(buttons);
    auto* all = new QVBoxLayout(this);
    all->addLayout(fields);
    all->addLayout(body);

    setPatternControls({txtRaceNumber, txtRaceDateMonth, txtRaceDateDay, txtRaceName, txtRaceType},
                       cmdOrteSave, cmdOrteCancel,
                       {cmdOrteAddNew, cmdOrteDelete, cmdOrteEdit, cmdOrteEnd, cmdSendOrte});
    setKeyControls(cmdOrteEnd, cmdOrteEdit, lstOrteList);
    setFieldTips({
        {txtRaceNumber, QStringLiteral("Race number: up to 2 digits; 7 is stored as 07. "
                                       "WinSpeed takes 01 to 99, not 00.")},
        {txtRaceDateMonth, QStringLiteral("Month of the race date: 1 to 12, digits only; "
                                          "5 becomes 05.")},
        {txtRaceDateDay, QStringLiteral("Day of the race date: 1 to 31, digits only; "
                                        "9 becomes 09.")},
        {txtRaceName, QStringLiteral("Name of the liberation place: at most 8 characters.")},
        {txtRaceType, QStringLiteral("Race type: one digit; a new race starts with 1.")},
    });
    closeSlotsOnEnd({OrteSlot});

    connect(cmdOrteAddNew, &QPushButton::clicked, this, &frmLiberations::cmdOrteAddNew_Click);
    connect(cmdOrteEdit, &QPushButton::clicked, this, &frmLiberations::cmdOrteEdit_Click);
    connect(cmdOrteSave, &QPushButton::clicked, this, &frmLiberations::cmdOrteSave_Click);
    connect(cmdOrteCancel, &QPushButton::clicked, this, &frmLiberations::cmdOrteCancel_Click);
    connect(cmdOrteDelete, &QPushButton::clicked, this, &frmLiberations::cmdOrteDelete_Click);
    connect(cmdOrteEnd, &QPushButton::clicked, this, &QWidget::close);
    // Without an attached send the button does nothing; setSendEnabled also keeps it disabled
    // then.
    connect(cmdSendOrte, &QPushButton::clicked, this, [this] {
        if (send_) send_();
    });
    connect(lstOrteList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_) lstOrteList_Click();
    });
}

// Send is offered only when the list holds points and no entry is under way.
void frmLiberations::attachSend(std::function<void()> send) {
    send_ = std::move(send);
    setSendEnabled(lstOrteList->isEnabled() && mode() == Mode::Idle);
}

// Asking for Send does nothing while no send is attached.
void frmLiberations::setSendEnabled(bool enabled) { cmdSendOrte->setEnabled(enabled && send_); }

bool frmLiberations::Form_Load() {
    backToIdle();
    setEnabled({cmdOrteEdit, cmdOrteDelete}, false);
    // On failure nothing can be listed or added, and Send stays off; End still closes the window.
    if (!openSlots({OrteSlot}, QStringLiteral("vbdemoworkspace"))) {
        setEnabled({cmdOrteAddNew, lstOrteList}, false);
        setSendEnabled(false);
        return false;
    }
    FillOrteList();
    return true;
}

void frmLiberations::backToIdle() {
    endEntry();
    setEnabled({cmdOrteAddNew, cmdOrteEnd}, true);
}

// Unlike backToIdle, this also clears the fields and forgets the shown point's buttons, and Send
// follows whether the list holds points.
void frmLiberations::returnToIdle() {
    clearFields();
    backToIdle();
    setEnabled({cmdOrteEdit, cmdOrteDelete}, false);
    setSendEnabled(lstOrteList->isEnabled());
}

void frmLiberations::clearFields() {
    // The blockers keep UpdateOrteSaveButton from running once per cleared field; the type field
    // has no such connection.
    const QSignalBlocker a(txtRaceNumber), b(txtRaceDateMonth), c(txtRaceDateDay), d(txtRaceName);
    for (QLineEdit* f : {txtRaceNumber, txtRaceDateMonth, txtRaceDateDay, txtRaceName, txtRaceType})
        f->clear();
}

void frmLiberations::FillOrteList() {
    filling_ = true;
    std::vector<LiberationPoint> points;
    // On a failed read the message is shown and the list keeps its previous lines.
    if (const DbError e = LiberationStore(db_).list(points)) {
        filling_ = false;
        showMessage(e.description);
        return;
    }
    listed_ = points.size();
    // Save fills the list before it may refuse the entry: while a point is entered the
    // buttons keep what the mode set, so the entry keeps its way out (Cancel) and neither
    // a send nor End can throw it away.
    const bool idle = mode() == Mode::Idle;
    if (!points.empty()) {
        bool warn = false;
        // orteLines sets warn, and the warning text then appears under the buttons.
        fillList(lstOrteList, orteLines(points, &warn), QString());
        if (idle) setSendEnabled(true);
        lblWinSpeed->setText(warn ? kNotWinSpeedWarning : QString());
        lblOrteList->setText(countText(lstOrteList->count(), QStringLiteral("Race(s) Listed")));
    } else {
        fillList(lstOrteList, {}, QStringLiteral("No Races"));
        lblWinSpeed->clear();
        lblOrteList->setText(countText(0, QStringLiteral("Races Listed")));
        if (idle) {
            setEnabled({cmdOrteAddNew, cmdOrteEnd}, true);
            setEnabled({cmdOrteEdit, cmdOrteDelete, cmdOrteSave, cmdOrteCancel}, false);
            setSendEnabled(false);
        }
    }
    filling_ = false;
}

void frmLiberations::refreshLists() {
    const int shown = lstOrteList->currentRow();
    const QString line = shown < 0 ? QString() : lstOrteList->item(shown)->text();
    FillOrteList();
    // A point is named by its line: the same line again, wherever it now stands.
    const QList<QListWidgetItem*> same = lstOrteList->findItems(line, Qt::MatchExactly);
    if (!line.isEmpty() && !same.isEmpty()) {
        selectRow(lstOrteList->row(same.first()));
        // Called directly so the fields are reloaded even if the selection change did not run the
        // handler.
        lstOrteList_Click();
    } else if (!line.isEmpty()) {
        clearFields();
        shownId_ = 0;
        setEnabled({cmdOrteEdit, cmdOrteDelete}, false);
    }
}

// Unlike the flyer window, there is no filling_ guard here, so the selection signal runs
// lstOrteList_Click.
void frmLiberations::selectRow(int row) {
    if (row < 0 || row >= lstOrteList->count() || !lstOrteList->isEnabled()) return;
    lstOrteList->setCurrentRow(row);
    lstOrteList->item(row)->setSelected(true);
}

void frmLiberations::lstOrteList_Click() {
    const QList<QListWidgetItem*> chosen = lstOrteList->selectedItems();
    if (chosen.isEmpty() || !lstOrteList->isEnabled()) return;
    const QString line = chosen.first()->text();
    // The line names its point by number and place; of equal points the first is shown.
    std::optional<LiberationPoint> found;
    const DbError e =
        LiberationStore(db_).findFirst(raceNumberOfLine(line), raceNameOfLine(line), found);
    // Set before the error check: a failed or empty lookup leaves no point for Edit or Delete.
    shownId_ = found ? found->id : 0;
    if (e) {
        showMessage(e.description);
        return;
    }
    if (!found) return;
    {
        // Blocked so that filling in a shown point does not decide Save again field by field.
        const QSignalBlocker a(txtRaceNumber), b(txtRaceDateMonth), c(txtRaceDateDay),
            d(txtRaceName);
        txtRaceNumber->setText(found->racenum);
        // racedate is stored as month then day, for example "0514" shows as month "05" and day
        // "14".
        txtRaceDateMonth->setText(found->racedate.mid(0, 2));
        txtRaceDateDay->setText(found->racedate.mid(2, 2));
        txtRaceName->setText(found->racename);
        txtRaceType->setText(found->racetype);
    }
    // A shown point is read-only until Edit starts an entry.
    setEnabled({txtRaceNumber, txtRaceDateMonth, txtRaceDateDay, txtRaceName, txtRaceType}, false);
    setEnabled({cmdOrteEdit, cmdOrteDelete, cmdOrteAddNew}, true);
}

void frmLiberations::cmdOrteAddNew_Click() {
    FillOrteList();
    for (QLineEdit* f : {txtRaceNumber, txtRaceDateMonth, txtRaceDateDay, txtRaceName}) f->clear();
    // A new point starts with race type 1, as its tip says.
    txtRaceType->setText(QStringLiteral("1"));
    beginEntry(Mode::Adding);
    txtRaceNumber->setFocus();
    // Run once, since the cleared fields were blocked from nothing here; with the fields empty,
    // Save stays off.
    UpdateOrteSaveButton();  // available once the fields are filled
}

void frmLiberations::cmdOrteEdit_Click() {
    if (shownId_ == 0) return;
    beginEntry(Mode::Editing);
}

void frmLiberations::UpdateOrteSaveButton() {
    // An entry is recognised by both Add New and Edit being disabled, which is what the entry mode
    // sets.
    const bool entering = !cmdOrteAddNew->isEnabled() && !cmdOrteEdit->isEnabled();
    cmdOrteSave->setEnabled(entering && !txtRaceNumber->text().isEmpty() &&
                            !txtRaceDateMonth->text().isEmpty() &&
                            !txtRaceDateDay->text().isEmpty() && !txtRaceName->text().isEmpty());
}

bool frmLiberations::checkDatePart(QLineEdit* field) {
    const bool month = field == txtRaceDateMonth;
    // A single digit is padded to two, for example "5" becomes "05", before the range test.
    if (field->text().size() < 2) field->setText(PadText(field->text(), 2, QStringLiteral("0"), false));
    const int value = field->text().toInt();
    if (value >= 1 && value <= (month ? 12 : 31)) {
        UpdateOrteSaveButton();
        return true;
    }
    // An out-of-range value, for example month "13" or day "00", is replaced by "01", and the
    // focus returns to the field.
    field->setText(QStringLiteral("01"));
    checkingDate_ = true;  // the message takes the focus; that is no second leave
    showMessage(month ? QStringLiteral("Invalid data for month ") : QStringLiteral("Invalid data for day"));
    field->setFocus();
    checkingDate_ = false;
    return false;
}

bool frmLiberations::anyFieldEmpty() const {
    // The type field counts too, although Save's enabling does not look at it.
    for (const QLineEdit* f : {txtRaceNumber, txtRaceDateMonth, txtRaceDateDay, txtRaceName, txtRaceType})
        if (f->text().isEmpty()) return true;
    return false;
}

LiberationPoint frmLiberations::storedPoint() const {
    // The race number goes through raceNumberStored (7 is stored as 07), and the date is month
    // text followed by day text.
    return {shownId_, raceNumberStored(txtRaceNumber->text()),
            txtRaceDateMonth->text() + txtRaceDateDay->text(), txtRaceName->text(),
            txtRaceType->text()};
}

void frmLiberations::cmdOrteSave_Click() {
    if (adding())
        OrteAdd();
    else if (editing())
        OrteEdit();
    // Whatever the outcome, Save waits for the next field change before it is offered again.
    cmdOrteSave->setEnabled(false);
}

void frmLiberations::OrteAdd() {
    FillOrteList();
    if (anyFieldEmpty()) {
        showInputError(QStringLiteral("All fields must contain data!"));
        return;
    }
    // A date stored unchecked would reach the clock: Save by its access key leaves
    // neither date field, so both are checked here too.
    if (!checkDatePart(txtRaceDateMonth) || !checkDatePart(txtRaceDateDay)) return;
    LiberationPoint point = storedPoint();
    bool full = false;
    const DbError e = LiberationStore(db_).add(point, full);
    // The field shows the number as stored once it was offered to the table.
    if (!full) txtRaceNumber->setText(point.racenum);
    if (!succeeded(e)) return;
    // A full table leaves the entry open with its fields as typed.
    if (full) {
        showMessage(QStringLiteral("The clock holds at most %1 liberation points.")
                        .arg(kMostLiberationsBeforeAdd + 1));
        return;
    }
    clearFields();
    backToIdle();
    FillOrteList();
    // The new point is taken to be the last line of the refilled list.
    selectRow(lstOrteList->count() - 1);
    lstOrteList->setFocus();
}

void frmLiberations::OrteEdit() {
    // The row is remembered so that the edited point is selected again at the same place.
    const int remembered = lstOrteList->currentRow();
    if (anyFieldEmpty()) {
        showInputError(QStringLiteral("All fields must be filled in!"));
        return;
    }
    if (!checkDatePart(txtRaceDateMonth) || !checkDatePart(txtRaceDateDay)) return;
    const LiberationPoint point = storedPoint();
    // The field shows the number in its stored form before the write.
    txtRaceNumber->setText(point.racenum);
    // changeStored decides whether the edit stood; if not, the entry stays open.
    if (!changeStored(LiberationStore(db_).edit(point))) return;
    clearFields();
    backToIdle();
    FillOrteList();
    selectRow(remembered);
    lstOrteList->setFocus();
}

void frmLiberations::cmdOrteCancel_Click() {
    const int remembered = lstOrteList->currentRow();
    clearFields();
    backToIdle();
    // The list is refilled only if the last fill found points.
    if (listed_ > 0) {
        FillOrteList();
        selectRow(remembered);
        lstOrteList->setFocus();
    }
    setSendEnabled(lstOrteList->isEnabled());
}

void frmLiberations::cmdOrteDelete_Click() {
    if (shownId_ == 0) return;
    if (!confirmDelete(QStringLiteral("Are you sure you wish to DELETE this record?"))) return;
    if (!succeeded(LiberationStore(db_).remove(shownId_))) return;
    shownId_ = 0;
    // Cleared first so that nothing of the deleted point stays listed if the refill fails.
    lstOrteList->clear();
    FillOrteList();
    clearFields();
    backToIdle();
    // The first remaining point is shown; with none left, Edit and Delete go off.
    if (lstOrteList->isEnabled()) {
        selectRow(0);
        lstOrteList->setFocus();
    } else {
        setEnabled({cmdOrteEdit, cmdOrteDelete}, false);
    }
}

bool frmLiberations::eventFilter(QObject* watched, QEvent* event) {
    // checkingDate_ stops a second check while a date message holds the focus.
    if (event->type() == QEvent::FocusOut && !checkingDate_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window (a message box, another window) is not leaving the field.
        const bool withinWindow =
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (withinWindow && field && field->isEnabled() &&
            (field == txtRaceDateMonth || field == txtRaceDateDay))
            checkDatePart(field);
        // Leaving the number or the place decides again whether Save is offered.
        if (field == txtRaceNumber || field == txtRaceName) UpdateOrteSaveButton();
    }
    return DataWindow::eventFilter(watched, event);
}

// The list is read again as a transfer starts.
void frmLiberations::transferBegins() { FillOrteList(); }

void frmLiberations::transferProgress(Step step) {
    if (step != Step::NothingStored) return;
    // Blocked so the placeholder line does not run the selection handler; Add New stays available.
    const QSignalBlocker quiet(lstOrteList);
    fillList(lstOrteList, {}, QStringLiteral("No birds listed"));
    cmdOrteAddNew->setEnabled(true);
}

// The window changes its own mode: buttons set from outside would leave it adding or
// editing with nothing to leave that mode by.
void frmLiberations::transferEnds() { returnToIdle(); }

void frmLiberations::transferFailed(const DbError& error) { reportError(error); }

}  // namespace tarvel
