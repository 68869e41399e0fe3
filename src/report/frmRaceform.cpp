/*
 * Hosts the report window: read-only header fields laid out in a grid over a fixed-pitch list,
 * plus a race chooser and buttons for browse, preview, print and PDF. Form_Load must run after
 * construction. It opens the flyers and birds slots of the window's own database, loads the race
 * file, fills the chooser and shows the first race. Each choice goes through Combo1_Click to
 * showReport, which rebuilds report_, fills the fields and the list, and writes the report text
 * file beside the race file. Preview, print and PDF all read view(), which takes the header from
 * the fields and the lines from report_.
 */
#include "frmRaceform.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

#include "ColumnHeading.h"
#include "AdminDatabase.h"
#include "FailureReport.h"
#include "PagePrinter.h"
#include "ReportPage.h"
#include "Prompts.h"

namespace tarvel {

namespace {

// The object name matches the member's name, so the widget can be found by that name.
QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Read-only because the fields only show values taken from the built report.
QLineEdit* textField(QWidget* parent, const char* name) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setReadOnly(true);
    return t;
}

}  // namespace

// printer_ is initialized from defaultPrinter_, so defaultPrinter_ must stay declared before
// printer_ in the class. db_ is only created here; its slots are opened in Form_Load.
frmRaceform::frmRaceform(const QString& selectedRaceFile, const QString& programFolder,
                         Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window),
      raceFile_(selectedRaceFile),
      prompts_(prompts),
      db_(std::make_unique<AdminDatabase>(programFolder)),
      defaultPrinter_(std::make_unique<QtPagePrinter>()),
      printer_(defaultPrinter_.get()) {
    setObjectName(QStringLiteral("frmRaceform"));
    setWindowTitle(QStringLiteral("Tarvel Race Report"));

    Label1 = label(this, "Label1", QStringLiteral("Race #"));
    lblRaceNum = label(this, "lblRaceNum", {});
    Label2 = label(this, "Label2", QStringLiteral("Date : "));
    txtRaceDate = textField(this, "txtRaceDate");
    Label3 = label(this, "Label3", QStringLiteral("Liberation Point :"));
    txtLiberationPoint = textField(this, "txtLiberationPoint");
    Label4 = label(this, "Label4", QStringLiteral("Concourse :"));
    txtConcourse = textField(this, "txtConcourse");
    Label5 = label(this, "Label5", QStringLiteral("Combine :"));
    txtCombine = textField(this, "txtCombine");
    Label6 = label(this, "Label6", QStringLiteral("Club :"));
    txtClubNo = textField(this, "txtClubNo");
    Label7 = label(this, "Label7", QStringLiteral("Flyer :"));
    txtFlyerNo = textField(this, "txtFlyerNo");
    Label8 = label(this, "Label8", QStringLiteral("Memory Module :"));
    txtRBMSN = textField(this, "txtRBMSN");
    lblClockStart = label(this, "lblClockStart", QStringLiteral(" Clock Started :"));
    txtClockStart = textField(this, "txtClockStart");
    lblClockStop = label(this, "lblClockStop", QStringLiteral("Clock Stopped :"));
    txtClockStop = textField(this, "txtClockStop");
    lblKnockOff = label(this, "lblKnockOff", QStringLiteral("Clock KnockOff :"));
    txtKnockOff = textField(this, "txtKnockOff");
    Label12 = label(this, "Label12", QStringLiteral("Deviation :"));
    txtDevAmount = textField(this, "txtDevAmount");
    txtDevLabel = textField(this, "txtDevLabel");
    Label14 = label(this, "Label14", QStringLiteral("Flyer Name"));
    Label15 = label(this, "Label15", QStringLiteral("Band Number"));
    Label16 = label(this, "Label16", QStringLiteral("Time"));
    Label17 = label(this, "Label17", QStringLiteral("Date"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // The same font later goes to the four title labels, so their width per character matches the
    // list's.
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    List1->setFont(mono);  // the columns must line up
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Command1 = new QPushButton(QStringLiteral("&Browse"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    cmdPrint = new QPushButton(QStringLiteral("&Preview"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrinter = new QPushButton(QStringLiteral("Print"), this);
    cmdPrinter->setObjectName(QStringLiteral("cmdPrinter"));
    cmdSavePdf = new QPushButton(QStringLiteral("Save as PDF\u2026"), this);
    cmdSavePdf->setObjectName(QStringLiteral("cmdSavePdf"));

    auto* grid = new QGridLayout(this);
    int row = 0;
    // row is captured by reference, so each pair lands on the current row. Each line below places
    // two pairs and then advances row with the comma operator.
    auto pair = [&](QWidget* a, QWidget* b, int column) {
        grid->addWidget(a, row, column);
        grid->addWidget(b, row, column + 1);
    };
    pair(Label1, lblRaceNum, 0), pair(Label2, txtRaceDate, 2), ++row;
    pair(Label3, txtLiberationPoint, 0), pair(Label4, txtConcourse, 2), ++row;
    pair(Label5, txtCombine, 0), pair(Label6, txtClubNo, 2), ++row;
    pair(Label7, txtFlyerNo, 0), pair(Label8, txtRBMSN, 2), ++row;
    pair(lblClockStart, txtClockStart, 0), pair(lblClockStop, txtClockStop, 2), ++row;
    pair(lblKnockOff, txtKnockOff, 0), pair(Label12, txtDevAmount, 2), ++row;
    // The deviation label text gets a row of its own in column 3, under the deviation amount.
    grid->addWidget(txtDevLabel, row++, 3);
    // The titles stand over the list lines' columns: the name from column 4, the band
    // from 25, the time from 41, the date from 50.
    auto* titles = new QHBoxLayout;
    for (QLabel* l : {Label14, Label15, Label16, Label17}) {
        l->setFont(mono);
        titles->addWidget(l);
    }
    titles->addStretch();
    alignOverColumns(titles, List1, {Label14, Label15, Label16, Label17}, {4, 25, 41, 50});
    grid->addLayout(titles, row++, 0, 1, 4);
    grid->addWidget(List1, row++, 0, 1, 4);
    grid->addWidget(Combo1, row, 0), grid->addWidget(Command1, row, 1);
    grid->addWidget(cmdPrint, row, 2), grid->addWidget(cmdPrinter, row, 3);
    // Save as PDF goes on the row below, under Print.
    grid->addWidget(cmdSavePdf, ++row, 3);
    resize(760, 560);

    // activated fires only on a user's choice, not on setCurrentIndex, which is why Form_Load
    // calls Combo1_Click itself.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Command1, &QPushButton::clicked, this, &frmRaceform::Command1_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmRaceform::cmdPrint_Click);
    connect(cmdPrinter, &QPushButton::clicked, this, &frmRaceform::cmdPrinter_Click);
    connect(cmdSavePdf, &QPushButton::clicked, this, &frmRaceform::cmdSavePdf_Click);
}

// Closes both slots that Form_Load opens.
frmRaceform::~frmRaceform() {
    db_->closeSlot(BirdsSlot);
    db_->closeSlot(FlyersSlot);
}

// Returns false only when the race file cannot be loaded. A database slot that fails to open is
// reported when it is diagnosed, the slots after it are not opened, and loading still goes on.
bool frmRaceform::Form_Load() {
    // The window keeps its own connections: its look-ups must not move the
    // current rows of the data windows that may be open beside it.
    for (Slot slot : {FlyersSlot, BirdsSlot}) {
        if (const DbError e = db_->OpenAdminDatabase(slot, QStringLiteral("vbdemoworkspace"))) {
            if (getsDatabaseDiagnosis(e, Diagnosed::Always))
                ReportDatabaseUnavailable(prompts_, e.number,
                                          QFileInfo(db_->DatabasePath).absolutePath());
            break;
        }
    }
    // Centres the window on its own screen, or on the primary screen when it has none yet.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) move(s->geometry().center() - rect().center());

    QString error;
    std::optional<LoadedRaceFile> loaded = loadRaceFile(raceFile_, &error);
    if (!loaded) {
        prompts_.message(error, QStringLiteral("Tarvel Race Report"), PromptIcon::Warning);
        return false;
    }
    loaded_ = std::move(*loaded);
    Combo1->clear();
    // One item per race, numbered from 1, matching how the race box counts races.
    for (int i = 1; i <= loaded_.lists.RaceCount(); ++i) Combo1->addItem(QString::number(i));
    Combo1->setCurrentIndex(0);
    Combo1_Click();
    return true;
}

void frmRaceform::Combo1_Click() {
    // The chooser text "1" gives index 0. An empty chooser gives -1, and showReport then only
    // clears the window.
    selectedRace_ = Combo1->currentText().toInt() - 1;
    if (blockKind(loaded_.lists.RaceHeaders.value(selectedRace_)) == BlockKind::TrainingHeader)
        tfillform();
    else
        fillform();
}

void frmRaceform::Command1_Click() {
    // Emits the signal before closing, so the listener runs while the window still exists.
    emit browseRequested();
    close();
}

// The header as the window shows it; the lines from the fields the list shows.
ReportView frmRaceform::view() const {
    // The values are listed in ReportView's field order. A field added there must be added at the
    // same place here.
    return {Combo1->currentText(),      lblRaceNum->text(),   txtRaceDate->text(),
            txtLiberationPoint->text(), txtConcourse->text(), txtCombine->text(),
            txtClubNo->text(),          txtFlyerNo->text(),   txtRBMSN->text(),
            txtClockStart->text(),      txtClockStop->text(), txtKnockOff->text(),
            txtDevAmount->text(),       txtDevLabel->text(),  report_.arrivals};
}

void frmRaceform::cmdPrint_Click() {
    emit previewOpened();
    // preview_ is a QPointer and the preview deletes itself on close, for example with Esc. The
    // pointer then becomes null, and the next click builds a new preview.
    if (!preview_) {
        preview_ = new frmPreview(this);
        preview_->setAttribute(Qt::WA_DeleteOnClose);
    }
    preview_->showText(previewText(view()));
}

void frmRaceform::setPrinter(PagePrinter* printer) {
    // Passing null restores the default printer.
    printer_ = printer ? printer : defaultPrinter_.get();
}

void frmRaceform::cmdPrinter_Click() {
    // The lines are built once, before the call. The painting lambda captures them by reference
    // and is only used during printWithQuestion. The last lambda is the PDF fallback used when
    // there is no printer.
    const QList<PrintLine> lines = printedLines(view());
    printWithQuestion(
        *printer_, prompts_, {QStringLiteral("Print Report"), QStringLiteral("Tarvel Race Report"), QStringLiteral("report")},
        [&](QPainter& painter, QPagedPaintDevice& device) { paintReport(painter, device, lines); },
        [this] { cmdSavePdf_Click(); });
}

void frmRaceform::cmdSavePdf_Click() {
    // Suggests the race file's folder and the report file's base name with a .pdf suffix. For
    // example, folder /r and report name R1.txt give /r/R1.pdf.
    const QString initial = QFileInfo(raceFile_).absolutePath() + QLatin1Char('/') +
                            QFileInfo(report_.reportFileName).completeBaseName() + QStringLiteral(".pdf");
    const std::optional<QString> path =
        prompts_.saveFile(QStringLiteral("Save as PDF"), initial, QStringLiteral("PDF files (*.pdf)"));
    // A cancelled dialog or an empty path writes nothing.
    if (!path || path->isEmpty()) return;
    if (const QString failure = writeReportPdf(*path, view()); !failure.isEmpty())
        prompts_.message(QStringLiteral("The PDF file %1 could not be written: %2")
                             .arg(QDir::toNativeSeparators(*path), failure),
                         QStringLiteral("Save as PDF"), PromptIcon::Warning);
}

// Both entry points lead to the same showReport.
void frmRaceform::fillform() { showReport(false); }
void frmRaceform::tfillform() { showReport(true); }

void frmRaceform::showReport(bool training) {
    lblRaceNum->clear();
    List1->clear();
    report_ = {};  // the list and the lines built from it stay one
    // An out-of-range race leaves the window cleared and report_ empty.
    if (selectedRace_ < 0 || selectedRace_ >= loaded_.lists.RaceCount()) return;
    report_ = buildRaceReport(loaded_.lists, selectedRace_, databaseFlyerLookup(*db_));
    Q_UNUSED(training);  // the header's own length decides, as it did for the call

    lblRaceNum->setText(report_.lblRaceNum);
    txtRaceDate->setText(report_.txtRaceDate);
    txtLiberationPoint->setText(report_.txtLiberationPoint);
    txtConcourse->setText(report_.txtConcourse);
    txtCombine->setText(report_.txtCombine);
    txtClubNo->setText(report_.txtClubNo);
    txtFlyerNo->setText(report_.txtFlyerNo);
    txtRBMSN->setText(report_.txtRBMSN);
    txtClockStart->setText(report_.txtClockStart);
    txtClockStop->setText(report_.txtClockStop);
    txtKnockOff->setText(report_.txtKnockOff);
    txtDevAmount->setText(report_.txtDevAmount);
    txtDevLabel->setText(report_.txtDevLabel);
    // With no knock-off, the stop and knock-off fields turn red. Otherwise they get the window's
    // text colour back, so red does not carry over from an earlier race.
    const QColor text = report_.noKnockOff ? QColor(Qt::red) : palette().color(QPalette::Text);
    for (QLineEdit* t : {txtClockStop, txtKnockOff}) {
        QPalette p = t->palette();
        p.setColor(QPalette::Text, text);
        t->setPalette(p);
    }
    List1->addItems(report_.listLines());

    // Beside the race file, whichever folder it came from.
    const QString folder = QFileInfo(raceFile_).absolutePath();
    // An empty result means the file was written. On failure, reportTextFile_ is cleared while the
    // report stays on screen.
    const QString failure = writeReportTextFile(folder, report_);
    if (failure.isEmpty()) {
        reportTextFile_ = QDir(folder).filePath(report_.reportFileName);
    } else {
        reportTextFile_.clear();
        prompts_.message(failure + QStringLiteral("\nThe report is shown, but it cannot be printed "
                                                  "from the file."),
                         QStringLiteral("Tarvel Race Report"), PromptIcon::Warning);
    }
}

}  // namespace tarvel
