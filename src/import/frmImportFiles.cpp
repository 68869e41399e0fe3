/*
 * Drives the import window: loading lists the clubs and the club files of the start folder,
 * clicking a file reads its flyer records and marks each one against the database, and Import
 * hands the chosen records to importDosFlyers. The clubs slot opens first, and the flyers and
 * birds slots only once a club exists; markFlyers and the import both use them. records_ holds the
 * flyers of the last file clicked, empty when it could not be read, and Import works only from it
 * and from recordsFolder_. Each flyer entry carries its record's index, which turns a selection
 * back into records.
 */
#include "frmImportFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "AdminLists.h"
#include "ClubStore.h"
#include "FieldRules.h"
#include "LocalFiles.h"
#include "ProgramFolders.h"
#include "frmDataTrans.h"

namespace tarvel {

namespace {
// The workspace name that every slot of this window is opened in.
const QString kWorkspace = QStringLiteral("vbdemoworkspace");
// Both roles are Qt::UserRole, each on its own list: a flyer entry stores its record's index in
// records_, and a club entry stores the club's ClubID.
constexpr int kRecordRole = Qt::UserRole;
constexpr int kClubIdRole = Qt::UserRole;
}  // namespace

// Builds only the widgets, the layout and the connections; no database or folder is touched until
// Form_Load runs.
frmImportFiles::frmImportFiles(AdminContext& context, QWidget* parent)
    : DataWindow(context, "frmImportFiles", QStringLiteral("Import Files"), parent),
      startFolder(raceDataFolder()) {
    Label2 = makeLabel("Label2", QStringLiteral("Search for Admin Files"));
    Label3 = makeLabel("Label3", QStringLiteral("Double click on folders"));
    Dir1 = makeButton("Dir1", QStringLiteral("Choose Folder..."));
    txtFolder = makeEdit("txtFolder", 0);
    txtFolder->setReadOnly(true);
    setFieldTips({{txtFolder, QStringLiteral("The folder searched for the club files of the DOS "
                                             "administration (S??????.DAT); choose it with "
                                             "Choose Folder...")}});
    lstAdminFiles = makeList("lstAdminFiles");
    Label4 = makeLabel("Label4", QStringLiteral("Administration Files"));
    Label1 = makeLabel("Label1", QStringLiteral("Please Select File"));
    lstImportFlyers = makeList("lstImportFlyers");
    // Several flyers can be selected at once, for "Import selected flyers only".
    lstImportFlyers->setSelectionMode(QAbstractItemView::MultiSelection);
    Label5 = makeLabel("Label5", QStringLiteral("Flyer List"));
    Label6 = makeLabel("Label6", QStringLiteral("[X] = Imported already"));
    lstClubs = makeList("lstClubs");
    Label7 = makeLabel("Label7", QStringLiteral("Choose club"));
    Label8 = makeLabel("Label8", QString());
    Check1 = new QCheckBox(QStringLiteral("Import selected flyers only."), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check2 = new QCheckBox(QStringLiteral("Update configuration settings for this Admin file."), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    cmdSend = makeButton("cmdSend", QStringLiteral("Import"));
    cmdCancel = makeButton("cmdCancel", QStringLiteral("Cancel"));
    lblImportSummary = makeLabel("lblImportSummary", QString());

    // List widths are set in characters, with the width of 'M' as one character: 20 for the file
    // list and 16 for the club list.
    const int charWidth = fontMetrics().horizontalAdvance(u'M');
    auto* grid = new QGridLayout(this);
    auto* search = new QVBoxLayout;
    search->addWidget(Label2);
    search->addWidget(Label3);
    search->addWidget(txtFolder);
    search->addWidget(Dir1);
    search->addWidget(Label4);
    search->addWidget(lstAdminFiles, 1);
    search->addWidget(Label1);
    grid->addLayout(search, 0, 0);
    auto* flyers = new QVBoxLayout;
    flyers->addWidget(Label5);
    flyers->addWidget(lstImportFlyers, 1);
    flyers->addWidget(Label6);
    grid->addLayout(flyers, 0, 1);
    auto* clubs = new QVBoxLayout;
    clubs->addWidget(Label7);
    clubs->addWidget(lstClubs, 1);
    clubs->addWidget(Label8);
    grid->addLayout(clubs, 0, 2);
    grid->addWidget(Check1, 1, 0, 1, 3);
    grid->addWidget(Check2, 2, 0, 1, 3);
    grid->addWidget(lblImportSummary, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSend);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    lstAdminFiles->setMinimumWidth(charWidth * 20);
    // A name of 20 characters and its mark.
    lstImportFlyers->setMinimumSize(
        QFontMetrics(fixedPitchFont()).horizontalAdvance(QString(27, u'M')), 240);
    lstClubs->setMinimumWidth(charWidth * 16);

    // The three slots this window opens are closed when it ends, unless Form_Load clears this
    // list.
    closeSlotsOnEnd({ClubsSlot, FlyersSlot, BirdsSlot});
    connect(Dir1, &QPushButton::clicked, this, &frmImportFiles::Dir1_Click);
    connect(lstAdminFiles, &QListWidget::itemClicked, this, &frmImportFiles::lstAdminFiles_Click);
    connect(cmdSend, &QPushButton::clicked, this, &frmImportFiles::cmdSend_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

bool frmImportFiles::Form_Load() {
    // Import stays disabled until a file with new flyers is clicked; the method returns false when
    // a slot or the club list fails, or when there is no club.
    cmdSend->setEnabled(false);
    if (!openSlots({ClubsSlot}, kWorkspace)) return false;
    std::vector<Club> clubs;
    if (!succeeded(ClubStore(db_).listAll(clubs))) return false;
    if (clubs.empty()) {
        showMessage(QStringLiteral("You must first enter a club"));
        // The club window opens the clubs slot anew: this window must not close it after,
        // nor now while another window holds it.
        db_.releaseSlot(ClubsSlot, this);
        closeSlotsOnEnd({});
        if (startAddingClub) startAddingClub();
        return false;
    }
    Label8->setText(QStringLiteral("Clubs = ") + QString::number(clubs.size()));
    lstClubs->clear();
    for (const Club& club : clubs) {
        auto* item = new QListWidgetItem(club.ClubName, lstClubs);
        item->setData(kClubIdRole, club.ClubID);
    }
    // The first club is made current, so chosenClubId has a club even when the user picks none.
    lstClubs->setCurrentRow(0);
    // The flyers and birds slots are opened only once a club exists to import into.
    if (!openSlots({FlyersSlot, BirdsSlot}, kWorkspace)) return false;

    lstAdminFiles->clear();
    folder_ = startFolder;
    txtFolder->setText(QDir::toNativeSeparators(folder_));
    if (!isLocalDirectory(folder_)) {
        // The window stays: another folder can be chosen.
        showMessage(QStringLiteral("Path not found: ") + QDir::toNativeSeparators(folder_));
        return true;
    }
    listClubFiles();
    return true;
}

// The list shows numbered entries ("Admin File 1", ...) rather than names, and a row's number is
// its index in files_; with no files, fillList shows its empty text instead.
int frmImportFiles::listClubFiles() {
    lstAdminFiles->clear();
    files_ = clubFilesIn(folder_);
    QStringList entries;
    for (int i = 1; i <= files_.size(); ++i) entries << QStringLiteral("Admin File ") + QString::number(i);
    fillList(lstAdminFiles, entries, QStringLiteral("No Flyer Files Found"));
    return int(files_.size());
}

void frmImportFiles::Dir1_Click() {
    // A cancelled choice leaves the folder and both lists as they were.
    const std::optional<QString> chosen = prompts_.chooseFolder(Label2->text(), folder_);
    if (chosen) Dir1_Change(*chosen);
}

void frmImportFiles::Dir1_Change(const QString& folder) {
    // Only the flyer list is cleared; records_, recordsFolder_ and the Import button are left as
    // they are.
    lstImportFlyers->clear();
    folder_ = folder;
    txtFolder->setText(QDir::toNativeSeparators(folder_));
    Label1->setText(QStringLiteral("Files = ") + QString::number(listClubFiles()));
}

void frmImportFiles::lstAdminFiles_Click() {
    const int row = lstAdminFiles->currentRow();
    // Clicks on a row outside files_, and clicks on a disabled list, are ignored.
    if (row < 0 || row >= files_.size() || !lstAdminFiles->isEnabled()) return;
    Label1->hide();
    cmdSend->setEnabled(true);
    const QString fileName = files_.at(row);
    setWindowTitle(importCaption(fileName));
    lstImportFlyers->clear();
    // These are cleared before the read, so a file that fails leaves nothing to import: newFlyers_
    // stays 0 and cmdSend_Click refuses.
    records_.clear();
    newFlyers_ = 0;

    const ClubFile file = readClubFile(QDir(folder_).filePath(fileName));
    std::vector<FlyerMark> marks;
    QString error = file.error;
    if (error.isEmpty()) {
        // Each record is looked up in flyerlist, and a failed lookup is shown the same way as a
        // failed read.
        if (const DbError e = markFlyers(db_, file.flyers, marks))
            error = QStringLiteral("Error retrieving import data. ") + e.description;
    }
    if (!error.isEmpty()) {
        // Nothing was read, so there is nothing to import.
        cmdSend->setEnabled(false);
        showMessage(error);
        return;
    }
    records_ = file.flyers;
    recordsFolder_ = folder_;
    recordsFile_ = fileName;
    for (size_t i = 0; i < records_.size(); ++i) {
        // A flyer with more than one row is not listed, so it cannot be chosen.
        if (marks[i] == FlyerMark::Ambiguous) continue;
        if (marks[i] == FlyerMark::New) ++newFlyers_;
        // Each entry knows its record: a flyer left out of the list shifts no later one.
        auto* item = new QListWidgetItem(flyerImportLine(records_[i], marks[i]), lstImportFlyers);
        // For example, when record 1 is ambiguous, row 1 holds record 2 and stores the index 2.
        item->setData(kRecordRole, int(i));
    }
    // A file whose listed flyers are all imported already cannot be sent.
    if (newFlyers_ == 0) cmdSend->setEnabled(false);
    // The records within the limit are still listed and can still be imported.
    if (!file.leftOutMessage.isEmpty()) showMessage(file.leftOutMessage);
}

// Takes the selected club, else the current one, else the first row; it returns 0 only when the
// club list is empty.
qint64 frmImportFiles::chosenClubId() const {
    const QList<QListWidgetItem*> chosen = lstClubs->selectedItems();
    const QListWidgetItem* item = !chosen.isEmpty() ? chosen.first() : lstClubs->currentItem();
    if (!item) item = lstClubs->item(0);
    return item ? item->data(kClubIdRole).toLongLong() : 0;
}

void frmImportFiles::cmdSend_Click() {
    if (newFlyers_ == 0) {
        cmdSend->setEnabled(false);
        Label1->setText(QStringLiteral("Flyers already imported."));
        Label1->show();
        return;
    }
    DosImportJob job;
    job.folder = recordsFolder_;
    job.flyers = records_;
    // With Check1 ticked only the selected rows count: no selection gives an empty list, which
    // chooses no flyer, whereas nullopt would import every flyer.
    if (Check1->isChecked()) {
        std::vector<int> chosen;
        for (const QListWidgetItem* item : lstImportFlyers->selectedItems())
            chosen.push_back(item->data(kRecordRole).toInt());
        job.chosen = std::move(chosen);
    }
    job.clubId = chosenClubId();
    // When the hook is unset, the job makes no backup copy.
    job.backupBeforeImport = backupBeforeImport;

    // frmDataTrans shows the progress while importDosFlyers runs, and is closed as soon as it
    // returns.
    frmDataTrans progress(this);
    const DosImportResult result = importDosFlyers(db_, job, prompts_, progress);
    progress.close();
    // After a database failure is reported, the summary still shows the flyers committed before
    // it.
    if (result.failure) reportError(result.failure);
    // Refused before anything was written: nothing to say beyond the refusal's own message.
    if (result.stopped && !result.failure) return;
    Label1->setText(QStringLiteral("Flyer(s) imported."));
    Label1->show();
    lblImportSummary->setText(importSummary(result));
    // For example, S1234AB.DAT gives concourse "1234" and combine "AB".
    if (Check2->isChecked() && updateConfiguration)
        updateConfiguration(concourseOfClubFile(recordsFile_), combineOfClubFile(recordsFile_));
}

}  // namespace tarvel
