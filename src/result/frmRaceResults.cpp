/*
 * Builds the race result window and drives it. Form_Load opens the flyers slot and fills the race
 * list. Choosing a race proposes a liberation and clears any result. Compute looks up the release
 * site's position, gathers the options from the controls and stores computeRaceResult's output in
 * result_. showResult redraws the table, both lists, the status line and the enabled state of the
 * print and save buttons from result_ alone, so each path that changes result_ calls it
 * afterwards. Printing and both saves read result_ and do nothing while it is empty.
 */
#include "frmRaceResults.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

#include "AdminDatabase.h"
#include "FieldRules.h"
#include "PagePrinter.h"
#include "Prompts.h"
#include "ResultDatabase.h"
#include "ResultPage.h"
#include "WholeFile.h"
#include "frmLoftsAndSites.h"

namespace tarvel {

namespace {

// Title of the message boxes the window raises.
const QString kTitle = QStringLiteral("Race Results");

// Creates a child widget of type T carrying an object name, so each control can be found by name.
template <class T>
T* control(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = control<QPushButton>(parent, name);
    b->setText(caption);
    return b;
}

// The liberation proposed for a race: its date in the year the first loft's clock was
// set, at seven in the morning.
QDateTime proposedLiberation(const RaceGroup& race) {
    // The race date's first two characters are the month and the two after a separator the day: a
    // race date beginning 06/15 gives month 6, day 15.
    const int month = fieldNumber(race.key.raceDate.left(2)),
              day = fieldNumber(race.key.raceDate.mid(3, 2));
    int year = QDate::currentDate().year();
    if (!race.lofts.isEmpty()) {
        const QByteArray setYear = race.lofts.first().header.setYear();
        // A two-digit clock-set year other than 00 replaces the current year, so 24 becomes 2024;
        // without lofts, or with 00, the current year stays.
        if (setYear.size() == 2 && setYear != "00") year = 2000 + fieldNumber(setYear);
    }
    const QDate date(year, month, day);
    // A month and day that make no date, such as 02/30, fall back to 1 January of the chosen year
    // rather than an invalid date.
    return QDateTime(date.isValid() ? date : QDate(year, 1, 1), QTime(7, 0), Qt::UTC);
}

}  // namespace

// Builds and lays out the controls but reads no data, so Form_Load must follow before a race can
// be chosen; printer_ starts at the owned default printer.
frmRaceResults::frmRaceResults(const QString& programFolder, const QString& raceFolder,
                               Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window),
      programFolder_(programFolder),
      raceFolder_(raceFolder),
      prompts_(prompts),
      db_(std::make_unique<AdminDatabase>(programFolder)),
      defaultPrinter_(std::make_unique<QtPagePrinter>()),
      printer_(defaultPrinter_.get()) {
    setObjectName(QStringLiteral("frmRaceResults"));
    setWindowTitle(kTitle);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    cboRace = control<QComboBox>(this, "cboRace");
    cboRace->setFont(fixed);
    dtpLiberation = control<QDateTimeEdit>(this, "dtpLiberation");
    // The edit works in UTC, as options() also forces, so the shown time and the one passed on
    // agree without a local offset.
    dtpLiberation->setTimeSpec(Qt::UTC);
    dtpLiberation->setDisplayFormat(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    chkDeadTime = control<QCheckBox>(this, "chkDeadTime");
    chkDeadTime->setText(QStringLiteral("&Dead time from"));
    tmeDeadFrom = control<QTimeEdit>(this, "tmeDeadFrom");
    tmeDeadTo = control<QTimeEdit>(this, "tmeDeadTo");
    // The dead-time edits stay disabled until chkDeadTime is ticked; the toggled connection below
    // enables them.
    for (QTimeEdit* t : {tmeDeadFrom, tmeDeadTo}) {
        t->setDisplayFormat(QStringLiteral("hh:mm"));
        t->setEnabled(false);
    }
    tmeDeadFrom->setTime(QTime(21, 30));
    tmeDeadTo->setTime(QTime(5, 0));
    cboUnit = control<QComboBox>(this, "cboUnit");
    cboUnit->addItems({QStringLiteral("metres per minute"), QStringLiteral("yards per minute")});
    cboCorrection = control<QComboBox>(this, "cboCorrection");
    cboCorrection->addItems({QStringLiteral("no correction"), QStringLiteral("pro rata"),
                             QStringLiteral("pro rata only over")});
    // Pro rata is chosen before the currentIndexChanged connection exists, so the spin box's
    // disabled state is set by hand next.
    cboCorrection->setCurrentIndex(1);
    spnCorrectOver = control<QSpinBox>(this, "spnCorrectOver");
    // Up to 86400 seconds, a whole day of clock error.
    spnCorrectOver->setRange(0, 86400);
    spnCorrectOver->setSuffix(QStringLiteral(" s"));
    spnCorrectOver->setEnabled(false);
    setFieldTips({
        {dtpLiberation, QStringLiteral("When the birds were liberated: month/day/year and "
                                       "hours:minutes:seconds on the 24-hour clock.")},
        {tmeDeadFrom, QStringLiteral("Start of the dead time (darkness) on each night of the "
                                     "race: hours:minutes on the 24-hour clock.")},
        {tmeDeadTo, QStringLiteral("End of the dead time the next morning: hours:minutes on "
                                   "the 24-hour clock.")},
        {spnCorrectOver, QStringLiteral("Correct a clock only when its error at the knock-off, "
                                        "fast or slow, is more than this many seconds.")},
    });

    grdResult = control<QTableWidget>(this, "grdResult");
    grdResult->setColumnCount(8);
    // Headings start in metres; showResult swaps them for the unit of each computed result.
    grdResult->setHorizontalHeaderLabels(placedHeadings(DistanceUnit::Metres));
    grdResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResult->verticalHeader()->hide();
    grdResult->horizontalHeader()->setStretchLastSection(true);
    grdResult->setFont(fixed);
    lstNotPlaced = control<QListWidget>(this, "lstNotPlaced");
    lstAudit = control<QListWidget>(this, "lstAudit");
    for (QListWidget* l : {lstNotPlaced, lstAudit}) l->setFont(fixed);
    lblStatus = control<QLabel>(this, "lblStatus");

    cmdCompute = button(this, "cmdCompute", QStringLiteral("&Compute"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"));
    cmdSavePdf = button(this, "cmdSavePdf", QStringLiteral("Save as P&DF\u2026"));
    cmdSaveCsv = button(this, "cmdSaveCsv", QStringLiteral("Save as C&SV\u2026"));
    cmdLofts = button(this, "cmdLofts", QStringLiteral("&Lofts and Sites\u2026"));
    cmdClose = button(this, "cmdClose", QStringLiteral("Close"));

    auto* raceLabel = new QLabel(QStringLiteral("&Race:"), this);
    raceLabel->setBuddy(cboRace);
    const auto row = [](std::initializer_list<QWidget*> widgets, bool stretch) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : widgets) line->addWidget(w);
        if (stretch) line->addStretch();
        return line;
    };
    const auto text = [this](const QString& caption) { return new QLabel(caption, this); };
    auto* page = new QVBoxLayout(this);
    page->addLayout(row({raceLabel, cboRace}, false), 0);
    page->addLayout(row({text(QStringLiteral("Liberation:")), dtpLiberation, chkDeadTime,
                         tmeDeadFrom, text(QStringLiteral("to")), tmeDeadTo},
                        true));
    page->addLayout(row({text(QStringLiteral("Velocity in:")), cboUnit,
                         text(QStringLiteral("Clock correction:")), cboCorrection, spnCorrectOver},
                        true));
    page->addWidget(grdResult, 3);
    page->addWidget(text(QStringLiteral("Not placed:")));
    page->addWidget(lstNotPlaced, 1);
    page->addWidget(text(QStringLiteral("Clock audit:")));
    page->addWidget(lstAudit, 1);
    page->addWidget(lblStatus);
    auto* buttons = row({cmdCompute, cmdPrint, cmdSavePdf, cmdSaveCsv, cmdLofts}, true);
    buttons->addWidget(cmdClose);
    page->addLayout(buttons);
    cboRace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    resize(1180, 720);

    // activated fires only on a user's choice, not on setCurrentIndex, so Form_Load calls
    // cboRace_Click itself.
    connect(cboRace, &QComboBox::activated, this, &frmRaceResults::cboRace_Click);
    connect(chkDeadTime, &QCheckBox::toggled, this, [this](bool on) {
        tmeDeadFrom->setEnabled(on);
        tmeDeadTo->setEnabled(on);
    });
    connect(cboCorrection, &QComboBox::currentIndexChanged, this,
            [this](int i) { spnCorrectOver->setEnabled(i == 2); });
    connect(cmdCompute, &QPushButton::clicked, this, &frmRaceResults::cmdCompute_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmRaceResults::cmdPrint_Click);
    connect(cmdSavePdf, &QPushButton::clicked, this, &frmRaceResults::cmdSavePdf_Click);
    connect(cmdSaveCsv, &QPushButton::clicked, this, &frmRaceResults::cmdSaveCsv_Click);
    connect(cmdLofts, &QPushButton::clicked, this, &frmRaceResults::cmdLofts_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Shows the empty state: print and save buttons disabled and the hint in the status line.
    showResult();
}

// Closes the flyers slot that Form_Load opens.
frmRaceResults::~frmRaceResults() { db_->closeSlot(FlyersSlot); }

bool frmRaceResults::Form_Load() {
    // The flyers slot must open before any race is listed; when it fails, openWindowSlots has
    // already told the user why.
    if (!openWindowSlots(*db_, prompts_, {FlyersSlot})) return false;
    QStringList unreadable;
    // Unreadable race files are reported once and left out; the readable ones are still offered.
    races_ = raceGroups(raceFolder_, &unreadable);
    if (!unreadable.isEmpty())
        prompts_.message(QStringLiteral("These race files cannot be read and are left out:\n") +
                             unreadable.join(QLatin1Char('\n')),
                         kTitle, PromptIcon::Warning);
    if (races_.isEmpty()) {
        prompts_.message(QStringLiteral("There are no race files in the race data folder %1.")
                             .arg(QDir::toNativeSeparators(raceFolder_)),
                         kTitle, PromptIcon::Information);
        return false;
    }
    for (const RaceGroup& race : races_) cboRace->addItem(race.choiceLine());
    cboRace->setCurrentIndex(0);
    // setCurrentIndex emits no activated, so the first race's liberation is proposed by this
    // direct call.
    cboRace_Click();
    return true;
}

const RaceGroup* frmRaceResults::chosenRace() const {
    const int i = cboRace->currentIndex();
    // currentIndex is -1 on an empty combo box; that and any index beyond races_ give null, which
    // each caller checks.
    return i >= 0 && i < races_.size() ? &races_[i] : nullptr;
}

void frmRaceResults::cboRace_Click() {
    // Picking a race, even the same one again, replaces the typed liberation with the proposed one
    // and drops the shown result, so a result never stands beside a different race.
    if (const RaceGroup* race = chosenRace()) dtpLiberation->setDateTime(proposedLiberation(*race));
    result_.reset();
    showResult();
}

ResultOptions frmRaceResults::options() const {
    ResultOptions o;
    o.liberation = dtpLiberation->dateTime();
    // Forced to UTC whatever time spec the edit hands back.
    o.liberation.setTimeSpec(Qt::UTC);
    if (chkDeadTime->isChecked()) {
        const QTime from = tmeDeadFrom->time(), to = tmeDeadTo->time();
        // Dead time as minutes after midnight: 21:30 to 05:00 gives 1290 to 300, so the end may
        // lie below the start when the dark spans midnight.
        o.deadTime = DeadTime{from.hour() * 60 + from.minute(), to.hour() * 60 + to.minute()};
    }
    o.unit = cboUnit->currentIndex() == 1 ? DistanceUnit::Yards : DistanceUnit::Metres;
    o.correction =
        std::array{Correction::None, Correction::ProRata,
                   Correction::ProRataOver}[size_t(std::max(0, cboCorrection->currentIndex()))];
    // Copied even while the spin box is disabled.
    o.correctOverSeconds = spnCorrectOver->value();
    return o;
}

void frmRaceResults::cmdCompute_Click() {
    const RaceGroup* race = chosenRace();
    if (!race) return;
    // The site name used in the question below, without surrounding blanks.
    const QString siteName = QString::fromLatin1(race->key.site).trimmed();
    std::optional<GeoPosition> site;
    // A database failure stops the computation with its description; a site without a position is
    // no failure but leaves site empty.
    if (const DbError e = siteOfRace(*db_, race->key, site)) {
        prompts_.message(e.description, kTitle, PromptIcon::Critical);
        return;
    }
    if (!site) {
        Prompt question{QStringLiteral("The release site %1 has no position, so no distance can be "
                                       "measured.\nDo you want to enter it in Lofts and Sites?")
                            .arg(siteName),
                        kTitle, PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes};
        // Answering yes opens Lofts and Sites with this race's site chosen; either way nothing is
        // computed until Compute is pressed again.
        if (prompts_.ask(question) == PromptAnswer::Yes) cmdLofts_Click();
        return;
    }
    // The loft owners are read from the database afresh at each computation.
    result_ = computeRaceResult(*race, *site, options(), databaseLoftOwners(*db_));
    showResult();
    // An empty result is still kept and shown, so the lists of unplaced birds and the audit can
    // explain it.
    if (result_->placed.isEmpty())
        prompts_.message(QStringLiteral("No bird of this race is placed: the birds not placed and "
                                        "the clock audit say why."),
                         kTitle, PromptIcon::Information);
}

void frmRaceResults::showResult() {
    // clearContents keeps the headings; they are set again below from the result's own unit.
    grdResult->clearContents();
    lstNotPlaced->clear();
    lstAudit->clear();
    const bool shown = result_.has_value();
    for (QPushButton* b : {cmdPrint, cmdSavePdf, cmdSaveCsv}) b->setEnabled(shown);
    if (!shown) {
        grdResult->setRowCount(0);
        lblStatus->setText(QStringLiteral("Type the liberation and the options, then Compute."));
        return;
    }
    const RaceResult& r = *result_;
    grdResult->setHorizontalHeaderLabels(placedHeadings(r.options.unit));
    grdResult->setRowCount(int(r.placed.size()));
    // One row per placed bird, its cells from placedColumns in their order.
    for (int row = 0; row < r.placed.size(); ++row) {
        const QStringList columns = placedColumns(r.placed[row]);
        for (int c = 0; c < columns.size(); ++c) {
            auto* item = new QTableWidgetItem(columns[c]);
            // Figures to the right, so their decimals line up.
            if (c == 0 || c >= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdResult->setItem(row, c, item);
        }
    }
    grdResult->resizeColumnsToContents();
    for (const NotPlacedBird& b : r.notPlaced) lstNotPlaced->addItem(notPlacedLine(b));
    for (const LoftAudit& a : r.audit) lstAudit->addItem(a.line());
    lblStatus->setText(QStringLiteral("%1 birds placed, %2 not placed, from %3 lofts.")
                           .arg(r.placed.size())
                           .arg(r.notPlaced.size())
                           .arg(r.audit.size()));
}

void frmRaceResults::setPrinter(PagePrinter* printer) {
    // A null printer restores the owned default, so printer_ is never null.
    printer_ = printer ? printer : defaultPrinter_.get();
}

QString frmRaceResults::initialPath(const QString& suffix) const {
    // Called only with a result: the file is named after the race number and the race date without
    // slashes, so race 7 dated 06/15 proposes Result 7 0615.pdf in the race folder.
    const RaceKey& k = result_->key;
    return QDir(raceFolder_)
        .filePath(QStringLiteral("Result %1 %2%3")
                      .arg(k.raceNumber)
                      .arg(QString::fromLatin1(k.raceDate).remove(QLatin1Char('/')), suffix));
}

void frmRaceResults::cmdPrint_Click() {
    if (!result_) return;
    // The lines are built once and captured by reference for the paint callback.
    const QList<PrintLine> lines = resultLines(*result_);
    printWithQuestion(
        *printer_, prompts_,
        {QStringLiteral("Print Result"), QStringLiteral("Race Result"), QStringLiteral("result")},
        [&](QPainter& painter, QPagedPaintDevice& device) { paintReport(painter, device, lines); },
        [this] { cmdSavePdf_Click(); });
}

void frmRaceResults::saveAs(const QString& kind,
                            const std::function<QString(const QString&)>& write) {
    if (!result_) return;
    const QString title = QStringLiteral("Save as ") + kind;
    const std::optional<QString> path =
        prompts_.saveFile(title, initialPath(QLatin1Char('.') + kind.toLower()),
                          kind + QStringLiteral(" files (*.") + kind.toLower() + QLatin1Char(')'));
    // A cancelled or blank path saves nothing and says nothing.
    if (!path || path->isEmpty()) return;
    // write returns an empty text on success and otherwise the reason, which ends the warning.
    if (const QString failure = write(*path); !failure.isEmpty())
        prompts_.message(QStringLiteral("The %1 file %2 could not be written: %3")
                             .arg(kind, QDir::toNativeSeparators(*path), failure),
                         title, PromptIcon::Warning);
}

void frmRaceResults::cmdSavePdf_Click() {
    saveAs(QStringLiteral("PDF"),
           [this](const QString& path) { return writeResultPdf(path, *result_); });
}

void frmRaceResults::cmdSaveCsv_Click() {
    saveAs(QStringLiteral("CSV"), [this](const QString& path) {
        // The reason from writeWholeFile is the failure text saveAs checks, empty when the write
        // succeeded.
        return writeWholeFile(path, resultCsv(*result_)).reason;
    });
}

void frmRaceResults::cmdLofts_Click() {
    // lofts_ is a QPointer and WA_DeleteOnClose deletes the window when closed, so a closed window
    // is built again on the next click and an open one is reused.
    if (!lofts_) {
        lofts_ = new frmLoftsAndSites(programFolder_, prompts_, this);
        lofts_->setAttribute(Qt::WA_DeleteOnClose);
        if (!lofts_->Form_Load()) {
            // A window that could not load is deleted at once; the QPointer then reads null, so
            // the next click tries again.
            delete lofts_;
            return;
        }
    }
    // The chosen race's site is passed on every click, to a reused window as well.
    if (const RaceGroup* race = chosenRace())
        lofts_->setRaceSite(QString::fromLatin1(race->key.site).trimmed());
    lofts_->show();
    lofts_->raise();
}

}  // namespace tarvel
