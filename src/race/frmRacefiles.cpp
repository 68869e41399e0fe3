#include "frmRacefiles.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include "RaceFileList.h"

namespace tarvel {

namespace {

QString withSeparator(QString folder) {
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder;
}

}  // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        setPath(QDir(path_).filePath(item->text()));
    });
}

void FolderList::setPath(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    clear();
    const QDir dir(clean);
    if (!dir.isRoot()) addItem(QStringLiteral(".."));
    addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    setToolTip(QDir::toNativeSeparators(clean));
    if (clean == path_) return;
    path_ = clean;
    emit pathChanged(path_);
}

frmRacefiles::frmRacefiles(QString& selectedRaceFile, const QString& raceFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), selectedRaceFile_(selectedRaceFile), raceFolder_(raceFolder) {
    setObjectName(QStringLiteral("frmRacefiles"));
    // Closing unloads it: the next opening lists the folder afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tarvel Race  Report"));

    Label1 = new QLabel(QStringLiteral("Available Race Files"), this);
    Label2 = new QLabel(QStringLiteral("T = Training"), this);
    Label3 = new QLabel(this);
    List1 = new QListWidget(this);
    File1 = new QListWidget(this);
    Drive1 = new QComboBox(this);
    Dir1 = new FolderList(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    List1->setObjectName(QStringLiteral("List1"));
    File1->setObjectName(QStringLiteral("File1"));
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Dir1->setObjectName(QStringLiteral("Dir1"));

    // The names must line up as they do in the folder.
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    List1->setFont(mono);
    // File1 only supplies the names and the folder; List1 shows them.
    File1->setVisible(false);
    for (const QFileInfo& drive : QDir::drives())
        Drive1->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(List1, 1, 0, 3, 1);
    grid->addWidget(Label2, 4, 0);
    grid->addWidget(Label3, 5, 0);
    grid->addWidget(Drive1, 0, 1);
    grid->addWidget(Dir1, 1, 1, 3, 1);
    grid->addWidget(File1, 4, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    resize(520, 360);

    connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });
    connect(Dir1, &FolderList::pathChanged, this, [this] { Dir1_Change(); });
    connect(List1, &QListWidget::itemClicked, this, &frmRacefiles::List1_Click);
    connect(List1, &QListWidget::itemActivated, this, &frmRacefiles::List1_Click);
}

QString frmRacefiles::fileFolder() const { return fileFolder_; }

void frmRacefiles::Form_Load() {
    Form_Click();
    // The race data folder is made when missing, so that it can be shown.
    QDir().mkpath(raceFolder_);
    const QSignalBlocker quiet(Dir1);
    Dir1->setPath(raceFolder_);
    fileFolder_ = withSeparator(raceFolder_);
    buildList();
}

void frmRacefiles::Form_Click() {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect r = s->geometry();
    const QRect frame = frameGeometry();
    move(r.x() + (r.width() - frame.width()) / 2, r.y() + (r.height() - frame.height()) / 2);
}

void frmRacefiles::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Form_Click();
    QWidget::mousePressEvent(event);
}

// Centred as first displayed, once the layout has given the window its size.
void frmRacefiles::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placed_) return;
    placed_ = true;
    Form_Click();
}

void frmRacefiles::Drive1_Change() { Dir1->setPath(Drive1->currentText()); }

// The list follows the folder, so that the entries shown and the path a click
// gives always name the same file.
void frmRacefiles::Dir1_Change() {
    fileFolder_ = withSeparator(Dir1->path());
    buildList();
}

void frmRacefiles::buildList() {
    File1->clear();
    File1->addItems(raceFileNames(fileFolder_));
    List1->clear();
    const QList<RaceFileEntry> entries = listRaceFiles(fileFolder_);
    for (const RaceFileEntry& e : entries) {
        auto* item = new QListWidgetItem(e.listLine(), List1);
        // The name itself, whatever its length: the training mark is no part of it.
        item->setData(Qt::UserRole, e.fileName);
    }
    Label3->setText(listedCountText(int(entries.size())));
    List1->setEnabled(!entries.isEmpty());
}

void frmRacefiles::List1_Click(QListWidgetItem* item) {
    if (!item) return;
    selectedRaceFile_ = fileFolder_ + item->data(Qt::UserRole).toString();
    // The report window opens the file once it exists; until then the choice is kept.
    emit raceFileChosen(selectedRaceFile_);
}

}  // namespace tarvel
