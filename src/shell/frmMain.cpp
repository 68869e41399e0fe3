/*
 * Runs the main window: the drawn title background, the menus, the status bar of clock details,
 * and every other window, opened on demand. The constructor builds the background, menus and
 * status bar and gives the receive machinery callbacks for opening data windows. Form_Load then
 * makes the set-up window, reads the clock and, only when the clock reports a module serial, opens
 * the start-up database connection. Data windows live in QPointer members and are reused while
 * they are visible. Database maintenance runs through runMaintenance, which frees and then
 * restores the start-up connection around the command. Closing the main window closes the database
 * slots, the other visible windows and the port.
 */
#include "frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "DataWindow.h"
#include "DatabaseCommands.h"
#include "FailureReport.h"
#include "ProgramContext.h"
#include "ProgramFolders.h"
#include "ProgramVersion.h"
#include "ReceiveWindows.h"
#include "Prompts.h"
#include "Protocol.h"
#include "SendHandlers.h"
#include "SerialPort.h"
#include "TrvRaceFile.h"
#include "WinSpeedFile.h"
#include "WindowPlacement.h"
#include "frmBirdInventory.h"
#include "frmClubData.h"
#include "frmFlyerList.h"
#include "frmHelp.h"
#include "frmConfig.h"
#include "frmDataTrans.h"
#include "frmImportFiles.h"
#include "frmLiberations.h"
#include "frmRacefiles.h"
#include "frmLoftsAndSites.h"
#include "frmRaceResults.h"
#include "frmRaceform.h"
#include "frmRestoreBackup.h"

namespace tarvel {

namespace {

// Commands that need the database file (the Administration menu as a whole too).
const QSet<QString> kNeedDatabase = {QStringLiteral("mnuCompactDatabase"),
                                     QStringLiteral("mnuRepairDatabase"), QStringLiteral("mnuRaceResults"),
                                     QStringLiteral("mnuCopyToServer")};

// Trailing blanks keep the right-aligned texts clear of the window's right edge.
const QString kProgramName = QStringLiteral("TARVEL ");
const QString kMakerName = QStringLiteral("kestrin electronic   ");

// A window opened from the menu, or opened again, comes up in front.
void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

frmMain::frmMain(ProgramContext& context, QWidget* parent)
    : QMainWindow(parent),
      ctx_(context),
      admin_{context.database, context.prompts, context.colours, [this] {
                 // Data windows get the national organisation through this; until Form_Load has
                 // made config_ it answers an empty string.
                 return config_ ? config_->currentSettings().NationalOrg : QString();
             }} {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tarvel"));
    // First of the children, so that it outlives every window it places.
    new WindowPlacer(this, ctx_.settings);

    background = new QWidget(this);
    background->setObjectName(QStringLiteral("background"));
    // The filter turns the background's resizes into Form_Resize and its left clicks into
    // Form_Click.
    background->installEventFilter(this);
    setCentralWidget(background);
    lblProgram = new QLabel(kProgramName, background);
    lblProgram->setObjectName(QStringLiteral("lblProgram"));
    lblCoName = new QLabel(kMakerName, background);
    lblCoName->setObjectName(QStringLiteral("lblCoName"));
    for (QLabel* l : {lblProgram, lblCoName}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks reach the background
    }
    QFont big(QStringLiteral("Liberation Sans"));
    big.setBold(true);
    lblProgram->setFont(big);
    QFont small(QStringLiteral("Liberation Serif"));
    small.setItalic(true);
    lblCoName->setFont(small);
    QPalette ink = lblProgram->palette();
    // The same colour is used for both texts and for the rule under the program name.
    ink.setColor(QPalette::WindowText, QColor(0x10, 0x2a, 0x6e));
    lblProgram->setPalette(ink);
    lblCoName->setPalette(ink);

    Line1 = new QFrame(background);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::NoFrame);
    // With no frame and a filled background, the frame is drawn as a solid bar in its palette's
    // Window colour.
    Line1->setAutoFillBackground(true);
    QPalette line = Line1->palette();
    line.setColor(QPalette::Window, QColor(0x10, 0x2a, 0x6e));
    Line1->setPalette(line);

    buildMenus();
    buildStatusBar();

    TransferWindows windows;
    // Receiving uses the bird window only while it is showing; the open callbacks create or raise
    // the window first.
    windows.birdWindow = [this] { return birdWindow_ && birdWindow_->isVisible() ? birdWindow_.data() : nullptr; };
    windows.openBirdWindow = [this] {
        openDataWindow(birdWindow_);
        return birdWindow_.data();
    };
    windows.openFlyerWindow = [this] {
        openDataWindow(flyerWindow_);
        return flyerWindow_.data();
    };
    windows.openClubWindow = [this] {
        openDataWindow(clubWindow_);
        return clubWindow_.data();
    };
    windows.showClockStatus = [this] { ShowClockStatus(); };
    receive_ = std::make_unique<ReceiveWindows>(ctx_.link, ctx_.database, ctx_.prompts,
                                                std::move(windows), this);

    const QRect screen = screenRect();
    // Starts at 70% of the screen each way: 1920 by 1080 gives 1344 by 756.
    resize(screen.width() * 7 / 10, screen.height() * 7 / 10);

    // Runs last, because it uses the status panels, the menus and the set-up window's caption
    // connection.
    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::buildMenus() {
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // The object name is the key refreshCommands looks up in kNeedDatabase, so renaming a command
    // changes whether it needs the database.
    auto command = [](QMenu* m, const char* name, const QString& caption) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto separator = [](QMenu* m, const char* name) {
        QAction* a = m->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    file = menu("file", QStringLiteral("&File"));
    mnuImportDOS = command(file, "mnuImportDOS", QStringLiteral("Import DOS Files"));
    hyphen6 = separator(file, "hyphen6");
    exit = command(file, "exit", QStringLiteral("E&xit"));

    mnuAdmin = menu("mnuAdmin", QStringLiteral("&Administration"));
    clubdata = command(mnuAdmin, "clubdata", QStringLiteral("&Club Data"));
    FlyerData = command(mnuAdmin, "FlyerData", QStringLiteral("&Flyer Data"));
    BirdList = command(mnuAdmin, "BirdList", QStringLiteral("&Bird Inventory"));
    liberationdata = command(mnuAdmin, "liberationdata", QStringLiteral("&Liberation Data"));
    mnuLoftsAndSites = command(mnuAdmin, "mnuLoftsAndSites", QStringLiteral("Lofts and &Sites"));

    mnuRaceData = menu("mnuRaceData", QStringLiteral("&Race Information"));
    mnuWinSpeed = command(mnuRaceData, "mnuWinSpeed", QStringLiteral("Save Race Data for WinSpeed"));
    hyphen7 = separator(mnuRaceData, "hyphen7");
    mnuRaceReport = command(mnuRaceData, "mnuRaceReport", QStringLiteral("Tarvel Race Data Reports"));
    mnuDOSRaceData =
        command(mnuRaceData, "mnuDOSRaceData", QStringLiteral("Save Race Data (\"TRV\" style)"));
    mnuRaceResults = command(mnuRaceData, "mnuRaceResults", QStringLiteral("Race &Results"));

    options = menu("options", QStringLiteral("&Options"));
    configsetup = command(options, "configsetup", QStringLiteral("Configuration/&Set-Up"));
    mnuCompactDatabase = command(options, "mnuCompactDatabase", QStringLiteral("Compact Database"));
    mnuRepairDatabase = command(options, "mnuRepairDatabase", QStringLiteral("Repair Database"));
    mnuRestoreBackup = command(options, "mnuRestoreBackup", QStringLiteral("Restore Backup\u2026"));
    mnuCopyToServer = command(options, "mnuCopyToServer", QStringLiteral("Copy Database to Server\u2026"));

    help = menu("help", QStringLiteral("Help"));
    mnuHelp = command(help, "mnuHelp", QStringLiteral("&Help"));
    // F1 is the help key wherever the focus is in this window.
    mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    mnuAbout = command(help, "mnuAbout", QStringLiteral("&About Tarvel"));

    connect(exit, &QAction::triggered, this, &frmMain::exit_Click);
    connect(configsetup, &QAction::triggered, this, &frmMain::configsetup_Click);
    connect(clubdata, &QAction::triggered, this, &frmMain::clubdata_Click);
    connect(liberationdata, &QAction::triggered, this, &frmMain::liberationdata_Click);
    connect(FlyerData, &QAction::triggered, this, &frmMain::FlyerData_Click);
    connect(BirdList, &QAction::triggered, this, &frmMain::BirdList_Click);
    connect(mnuImportDOS, &QAction::triggered, this, &frmMain::mnuImportDOS_Click);
    connect(mnuHelp, &QAction::triggered, this, &frmMain::mnuHelp_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
    connect(mnuWinSpeed, &QAction::triggered, this, &frmMain::mnuWinSpeed_Click);
    connect(mnuDOSRaceData, &QAction::triggered, this, &frmMain::mnuDOSRaceData_Click);
    connect(mnuRaceReport, &QAction::triggered, this, &frmMain::mnuRaceReport_Click);
    connect(mnuRaceResults, &QAction::triggered, this, &frmMain::mnuRaceResults_Click);
    connect(mnuLoftsAndSites, &QAction::triggered, this, &frmMain::mnuLoftsAndSites_Click);
    connect(mnuCompactDatabase, &QAction::triggered, this, &frmMain::mnuCompactDatabase_Click);
    connect(mnuRepairDatabase, &QAction::triggered, this, &frmMain::mnuRepairDatabase_Click);
    connect(mnuRestoreBackup, &QAction::triggered, this, &frmMain::mnuRestoreBackup_Click);
    connect(mnuCopyToServer, &QAction::triggered, this, &frmMain::mnuCopyToServer_Click);
    // Sets the enabled states once before any database open is tried; later changes of
    // availability call it again.
    refreshCommands();
}

void frmMain::buildStatusBar() {
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const QFontMetrics fm(StatusBar1->font());
    // Panels alternate values and captions: ShowClockStatus writes the even panels 0 to 10, and
    // the odd panels 1 to 7 keep fixed captions.
    for (int i = 0; i < int(panels.size()); ++i) {
        auto* p = new QLabel(StatusBar1);
        p->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        p->setContentsMargins(4, 0, 4, 0);
        // Panel 9 alone has no frame; it is a 6-pixel gap.
        if (i != 9) p->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        panels[i] = p;
    }
    panels[1]->setText(QStringLiteral("RBM V :"));
    panels[3]->setText(QStringLiteral(" RBM SN :"));
    panels[5]->setText(QStringLiteral(" PCF V:"));
    panels[7]->setText(QStringLiteral(" PCF SN:"));
    // Value panels are sized from sample texts, so they keep their width as values arrive.
    panels[0]->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("BRIVO")) + 8);
    for (int value : {2, 6}) panels[value]->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("000.00")) + 8);
    for (int serial : {4, 8}) panels[serial]->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("00000000")) + 8);
    panels[9]->setFixedWidth(6);
    // Panels 0 to 10 run left to right, with panel 10 taking the spare width; panel 11 is
    // permanent at the right end.
    for (int i = 0; i < 11; ++i) StatusBar1->addWidget(panels[i], i == 10 ? 1 : 0);
    StatusBar1->addPermanentWidget(panels[11]);

    clockTimer_ = new QTimer(this);
    auto tick = [this] {
        // Time of day in the system locale's short format.
        panels[11]->setText(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
    };
    connect(clockTimer_, &QTimer::timeout, this, tick);
    tick();
    // Ticks every second, so a new minute shows within a second.
    clockTimer_->start(1000);
}

// Panels are numbered from 1 here: panelText(1) is the text of panels[0].
QString frmMain::panelText(int panel) const { return panels.at(panel - 1)->text(); }

void frmMain::ShowClockStatus() {
    // Panel 0's current text goes in with the link status, and only the six even panels are
    // overwritten with the result.
    const StatusPanels texts = statusPanelTexts(ctx_.link.status(), panels[0]->text());
    for (int i : {0, 2, 4, 6, 8, 10}) panels[i]->setText(texts[i]);
}

void frmMain::Form_Load() {
    // The help file is looked for in the files folder, which is the program folder unless another
    // was given.
    helpFile_ = pathInFolder(ctx_.filesFolder, QStringLiteral("Tarvel.chm"));
    // The control characters are constants of the protocol; DatabasePath and
    // DatabaseConnect were set when the database object was made.
    ctx_.colours.BuildColourTable();

    // Created hidden as a child of this window. From here on captionChanged sets this window's
    // title, including the caption sent by the LoadSettings call below.
    config_ = new frmConfig(ctx_.settings, ctx_.port, ctx_.prompts, this);
    connect(config_, &frmConfig::captionChanged, this, &QWidget::setWindowTitle);
    if (ctx_.database.engine() == Engine::Server)
        config_->setDatabaseServer(ctx_.database.address());
    else
        config_->setDatabaseFile(ctx_.database.DatabasePath);
    config_->LoadSettings();

    // The prefix is set before the status read, so the read uses the configured address.
    ctx_.link.AddressPrefix = moduleAddress();
    ctx_.link.ReadClockStatus();
    ShowClockStatus();

    // An empty module serial ends start-up here: the window is not centred and no start-up
    // database connection is opened.
    if (ctx_.link.status().ModuleSerial.isEmpty()) return;
    centreOnScreen();
    openStartupDatabase();
}

void frmMain::openStartupDatabase() {
    // The clubs slot under "vbclubdata" is the start-up connection that runMaintenance looks for.
    const DbError error = ctx_.database.OpenAdminDatabase(Slot::Clubs, QStringLiteral("vbclubdata"));
    if (!error) return;
    // Errors with a diagnosis on opening turn off the database commands; any other error is only
    // reported, and the commands stay as they were.
    if (getsDatabaseDiagnosis(error, Diagnosed::OnOpen)) {
        ReportDatabaseUnavailable(ctx_.prompts, error.number, ctx_.programFolder);
        databaseAvailable_ = false;
        refreshCommands();
        return;
    }
    reportStartupError(error.number, error.description);
}

void frmMain::reportStartupError(int number, const QString& description) {
    // The running count goes into each report, so every start-up failure carries its number.
    ++startupErrors_;
    ctx_.prompts.message(
        failureReportText({number, description}, startupErrors_, QStringLiteral("\r\n")));
}

void frmMain::refreshCommands() {
    for (QMenu* m : {file, mnuAdmin, mnuRaceData, options, help}) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) continue;
            const QString name = a->objectName();
            // A command is enabled when the database is available or when its name is not in
            // kNeedDatabase; separators are skipped.
            a->setEnabled(databaseAvailable_ || !kNeedDatabase.contains(name));
        }
    }
    // The whole Administration menu follows availability, whatever its commands' own states are.
    mnuAdmin->menuAction()->setEnabled(databaseAvailable_);
    if (ctx_.database.engine() != Engine::Server) return;
    // A program on the server has no file of its own to copy there, nor to repair or
    // restore: the server's administrator looks after the server's database.
    mnuCopyToServer->setEnabled(false);
    // A menu only shows tool tips with this set; here they explain the two disabled commands.
    options->setToolTipsVisible(true);
    for (QAction* a : {mnuRepairDatabase, mnuRestoreBackup}) {
        a->setEnabled(false);
        a->setToolTip(serverKeepsItsOwnDatabase(ctx_.database.address()));
    }
}

QRect frmMain::screenRect() const {
    // Before the window is placed on a screen, the primary screen stands in.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s->geometry();
}

void frmMain::centreOnScreen() {
    const QRect s = screenRect();
    const QRect frame = frameGeometry();
    // Example: a 1920-wide screen at x 0 and a 1344-wide frame give x = (1920 - 1344) / 2 = 288.
    move(s.x() + (s.width() - frame.width()) / 2, s.y() + (s.height() - frame.height()) / 2);
}

void frmMain::Form_Resize() {
    const QRect s = screenRect();
    // k is the smaller ratio of window to screen: 1344 by 756 on 1920 by 1080 gives 0.7, so the
    // program name is drawn at 50.4 points and the maker name at 14.
    const double k = std::min(double(width()) / s.width(), double(height()) / s.height());

    QFont big = lblProgram->font();
    // Never below 1 point, however small the window gets.
    big.setPointSizeF(std::max(1.0, 72 * k));
    lblProgram->setFont(big);
    QFont small = lblCoName->font();
    small.setPointSizeF(std::max(1.0, 20 * k));
    lblCoName->setFont(small);

    // The rule measures from the top of the client area, which takes in the
    // status bar but not the menu bar; background stops above the status bar.
    // At the first display background is laid out before the status bar is
    // shown: the bar counts as soon as it will be visible with the window.
    const int bar = StatusBar1->isVisibleTo(this) ? StatusBar1->height() : 0;
    const int clientHeight = background->height() + bar;
    // The rule is at least 1 pixel thick: k = 0.7 gives lround(3.5) = 4.
    const int thickness = std::max(1, int(std::lround(5 * k)));
    // Example: background 700 high and status bar 22 give client height 722 and line at lround(361
    // - 33) = 328. The clamp keeps the whole rule inside the background.
    const int lineY = std::clamp(int(std::lround(clientHeight / 2.0 - 1.5 * bar)), 0,
                                 std::max(0, background->height() - thickness));
    const int w = background->width();
    Line1->setGeometry(0, lineY, w, thickness);

    lblProgram->adjustSize();
    lblCoName->adjustSize();
    // The program name sits right-aligned just above the rule, and the maker name right-aligned
    // just below it.
    lblProgram->move(w - lblProgram->width(), lineY - lblProgram->height());
    lblCoName->move(w - lblCoName->width(), lineY + thickness);
    background->update();
}

void frmMain::Form_Click() {
    background->update();
    // A maximised or full-screen window is never moved.
    if (isMaximized() || isFullScreen()) return;
    const QRect s = screenRect();
    const QRect frame = frameGeometry();
    const int borderW = frame.width() - width();
    const int borderH = frame.height() - height();
    // A window that already fills the screen, less its own borders, stays where it is.
    if (frame.width() >= s.width() - borderW && frame.height() >= s.height() - borderH) return;
    centreOnScreen();
    // The rule is stretched to the background's current width, keeping its height and position.
    Line1->setGeometry(0, Line1->y(), background->width(), Line1->height());
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == background) {
        if (event->type() == QEvent::Resize) Form_Resize();
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Form_Click();
        }
    }
    // No event is consumed here; every event goes on to the base filter.
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::configsetup_Click() { bringToFront(config_); }

template <class Window>
void frmMain::openDataWindow(QPointer<Window>& window) {
    // A closed window is only waiting to be deleted (a transfer may close one and open
    // it again before that happens): a new one takes its place.
    if (window && !window->isVisible()) window = nullptr;
    if (!window) {
        window = new Window(admin_, this);
        // Transfers are attached before Form_Load runs.
        attachTransfers(*window);
        window->Form_Load();
    }
    bringToFront(window);
}

namespace {
// The header lambda reads the set-up fields each time a send asks for them, so changes made after
// a window opened still reach the headers.
SendContext sendContextOf(ProgramContext& ctx, frmConfig* config, frmMain* main) {
    return {ctx.link, ctx.database, ctx.prompts,
            [config] {
                const ConfigSettings s = config->currentSettings();
                return InventoryHeaders{s.CombineName, s.NationalOrg, s.Combine, s.Concourse};
            },
            [main] { main->ShowClockStatus(); }};
}
}  // namespace

void frmMain::attachTransfers(frmBirdInventory& window) {
    attachSendBirds(window, sendContextOf(ctx_, config_, this));
    window.attachReceive([this] { receive_->cmdReceiveBirds_Click(); });
}

void frmMain::attachTransfers(frmLiberations& window) {
    attachSendOrte(window, sendContextOf(ctx_, config_, this));
}

void frmMain::attachTransfers(frmFlyerList& window) {
    // The flyer window hands a new flyer's name back, and receiving continues with it.
    window.attachReceiveContinuation(
        [this](const QString& flyerName) { receive_->continueWithNewFlyer(flyerName); });
}

frmClubData* frmMain::clubWindow() const { return clubWindow_.data(); }
frmLiberations* frmMain::liberationWindow() const { return liberationWindow_.data(); }
frmFlyerList* frmMain::flyerWindow() const { return flyerWindow_.data(); }
frmBirdInventory* frmMain::birdWindow() const { return birdWindow_.data(); }
frmRestoreBackup* frmMain::restoreWindow() const { return restoreWindow_.data(); }
frmImportFiles* frmMain::importWindow() const { return importWindow_.data(); }
frmHelp* frmMain::helpWindow() const { return helpWindow_.data(); }

void frmMain::clubdata_Click() { openDataWindow(clubWindow_); }
void frmMain::liberationdata_Click() { openDataWindow(liberationWindow_); }
void frmMain::FlyerData_Click() { openDataWindow(flyerWindow_); }
void frmMain::BirdList_Click() { openDataWindow(birdWindow_); }

void frmMain::mnuImportDOS_Click() {
    // Only one import window; while the pointer holds one, another click raises it.
    if (importWindow_) {
        bringToFront(importWindow_);
        return;
    }
    auto* window = new frmImportFiles(admin_, this);
    // Opens or raises the club window, then presses its Add New button when that button is
    // enabled.
    window->startAddingClub = [this] {
        clubdata_Click();
        if (clubWindow_ && clubWindow_->cmdClubAddNew->isEnabled()) clubWindow_->cmdClubAddNew->click();
    };
    window->updateConfiguration = [this](const QString& concourse, const QString& combine) {
        config_->concrs->setText(concourse);
        config_->combn->setText(combine);
        // Clicking Save runs the whole save path of the set-up window: store, port number and
        // caption.
        config_->save_config->click();
    };
    window->backupBeforeImport = [this] {
        // A server's database is kept by its administrator: the import's own transactions
        // stand in for the file's backup.
        if (ctx_.database.engine() == Engine::Server) return true;
        return BackupBeforeImport(ctx_.database.file(), ctx_.prompts);
    };
    importWindow_ = window;
    if (!window->Form_Load()) {
        // No club to import into, or no database: the window has said so and has nothing to show.
        window->close();
        return;
    }
    bringToFront(window);
}

void frmMain::mnuWinSpeed_Click() {
    // Each run gets a fresh race context over the shared link, prompts, progress window and colour
    // table.
    RaceCommandContext race(ctx_.link, ctx_.prompts, progressWindow(), ctx_.colours,
                            ctx_.programFolder, raceDataFolder());
    race.showClockStatus = [this] { ShowClockStatus(); };
    race.beep = [] { QApplication::beep(); };
    // The menu title and the two command texts go in as the menu shows them.
    race.captions = {mnuRaceData->title(), mnuDOSRaceData->text(), mnuRaceReport->text()};
    runWinSpeed(race);
    repaint();
}

frmRacefiles* frmMain::raceFilesWindow() const { return raceFilesWindow_.data(); }
frmRaceform* frmMain::raceReportWindow() const { return raceReportWindow_.data(); }

void frmMain::mnuDOSRaceData_Click() {
    SaveTrvRaceData(ctx_.link, ctx_.prompts, progressWindow(), raceDataFolder(),
                    [this] { ShowClockStatus(); });
}

void frmMain::mnuRaceReport_Click() {
    // The list window is made once; later clicks rebuild its list, so new race files appear.
    if (!raceFilesWindow_) {
        raceFilesWindow_ = new frmRacefiles(SelectedRaceFile, raceDataFolder(), this);
        raceFilesWindow_->Form_Load();
        connect(raceFilesWindow_, &frmRacefiles::raceFileChosen, this, &frmMain::openRaceReport);
    } else {
        raceFilesWindow_->buildList();
    }
    bringToFront(raceFilesWindow_);
}

void frmMain::openRaceReport() {
    // Only one report window exists at a time: the old one is closed first, and report windows
    // delete themselves on close.
    if (raceReportWindow_) raceReportWindow_->close();
    auto* window = new frmRaceform(SelectedRaceFile, ctx_.programFolder, ctx_.prompts, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    raceReportWindow_ = window;
    connect(window, &frmRaceform::browseRequested, this, &frmMain::mnuRaceReport_Click);
    // Once a preview opens, the file list window is closed.
    connect(window, &frmRaceform::previewOpened, this, [this] {
        if (raceFilesWindow_) raceFilesWindow_->close();
    });
    // A file with nothing to show has been reported; the browser stays as it was.
    if (!window->Form_Load()) {
        window->close();
        return;
    }
    bringToFront(window);
}

frmRaceResults* frmMain::raceResultsWindow() const { return raceResultsWindow_.data(); }
frmLoftsAndSites* frmMain::loftsAndSitesWindow() const { return loftsWindow_.data(); }

template <class Window>
void frmMain::openResultWindow(QPointer<Window>& window, const std::function<Window*()>& make) {
    // A window is made only when none exists; each deletes itself on close, which clears the
    // pointer for the next click.
    if (!window) {
        window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        // What stood in the way (no race files, no database) has been told.
        if (!window->Form_Load()) {
            window->close();
            return;
        }
    }
    bringToFront(window);
}

void frmMain::mnuRaceResults_Click() {
    openResultWindow<frmRaceResults>(raceResultsWindow_, [this] {
        return new frmRaceResults(ctx_.programFolder, raceDataFolder(), ctx_.prompts, this);
    });
}

void frmMain::mnuLoftsAndSites_Click() {
    openResultWindow<frmLoftsAndSites>(
        loftsWindow_, [this] { return new frmLoftsAndSites(ctx_.programFolder, ctx_.prompts, this); });
}

void frmMain::mnuHelp_Click() {
    // The compiled help file comes first where it is installed; the manual in the
    // program folder stands in where it is not, or where nothing can show it.
    const QString manual = frmHelp::manualHome(ctx_.filesFolder);
    const bool haveManual = QFileInfo::exists(manual);
    if (QFileInfo::exists(helpFile_)) {
        // A missing openHelp counts as a failure to show the help file.
        if (ctx_.openHelp && ctx_.openHelp(helpFile_)) return;
        if (!haveManual) {
            ctx_.prompts.message(
                QStringLiteral("The help file %1 could not be opened: no viewer for it is installed.")
                    .arg(helpFile_),
                QStringLiteral("Help"), PromptIcon::Warning);
            return;
        }
    } else if (!haveManual) {
        ctx_.prompts.message(QStringLiteral("The help file %1 was not found.").arg(helpFile_),
                             QStringLiteral("Help"), PromptIcon::Warning);
        return;
    }
    // One help window is reused until it is closed, since it deletes itself on close.
    if (!helpWindow_) {
        helpWindow_ = new frmHelp(manual, this);
        helpWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringToFront(helpWindow_);
}

void frmMain::mnuAbout_Click() {
    // What support asks first: which build, and where its data are.
    ctx_.prompts.message(QStringLiteral("Tarvel clock program\nVersion %1\n\nDatabase file: %2\n"
                                        "Program folder: %3")
                             .arg(QString::fromUtf8(kTarvelVersion),
                                  QDir::toNativeSeparators(ctx_.database.DatabasePath),
                                  ctx_.programFolder),
                         QStringLiteral("About Tarvel"), PromptIcon::Information);
}

frmDataTrans& frmMain::progressWindow() {
    // Made on first use as a child of this window and shared by every later command.
    if (!progress_) progress_ = new frmDataTrans(this);
    return *progress_;
}

bool frmMain::runMaintenance(const std::function<bool()>& command) {
    // The start-up connection is the clubs slot under "vbclubdata" while no data window is
    // open (a closed one, not yet deleted, has closed its slots). Any other connection is a
    // window's, and the command refuses to run under it.
    bool dataWindowOpen = false;
    // Only visible data windows count; hidden ones waiting to be deleted do not.
    for (const DataWindow* w : findChildren<DataWindow*>())
        dataWindowOpen = dataWindowOpen || w->isVisible();
    const QString startup = QStringLiteral("vbclubdata");
    const bool ownConnection = !dataWindowOpen && ctx_.database.isOpen(Slot::Clubs) &&
                               ctx_.database.workspaceName(Slot::Clubs) == startup;
    // The start-up connection is closed before the command runs, so the command does not find it
    // open.
    if (ownConnection) ctx_.database.closeSlot(Slot::Clubs);
    const bool done = command();
    if (ownConnection) {
        openStartupDatabase();
    } else if (done && !databaseAvailable_) {
        // A restored file can make a database usable that was not at start-up.
        databaseAvailable_ = !ctx_.database.OpenAdminDatabase(Slot::Clubs, startup);
        ctx_.database.closeSlot(Slot::Clubs);
        refreshCommands();
    }
    return done;
}

void frmMain::mnuCompactDatabase_Click() {
    // On a server the start-up connection is left open, without runMaintenance.
    if (ctx_.database.engine() == Engine::Server) {
        CompactServerDatabase(ctx_.database, ctx_.prompts, progressWindow());
        return;
    }
    runMaintenance([this] {
        return CompactDatabase(ctx_.database.file(), ctx_.prompts, progressWindow());
    });
}

void frmMain::mnuRepairDatabase_Click() {
    runMaintenance([this] {
        return RepairDatabase(ctx_.database.file(), ctx_.prompts, progressWindow());
    });
}

void frmMain::mnuRestoreBackup_Click() {
    if (!restoreWindow_) {
        // Made once; each restore it asks for runs the restore under runMaintenance.
        restoreWindow_ = new frmRestoreBackup(
            ctx_.database.file(),
            [this](const DatabaseBackup& backup) {
                // The reference capture of backup is only used during this call.
                return runMaintenance([&] {
                    return RestoreBackup(ctx_.database.file(), backup, ctx_.prompts,
                                         progressWindow());
                });
            },
            this);
    }
    // Form_Load runs on every open, so the list of backups is read again each time.
    restoreWindow_->Form_Load();
    bringToFront(restoreWindow_);
}

void frmMain::mnuCopyToServer_Click() {
    CopyDatabaseToServer(ctx_.database.address(), ctx_.prompts, progressWindow());
}

void frmMain::exit_Click() { close(); }

void frmMain::closeEvent(QCloseEvent* event) {
    // All three database slots are closed before the other windows close.
    for (Slot slot : {Slot::Clubs, Slot::Flyers, Slot::Birds}) ctx_.database.closeSlot(slot);
    // The other windows go with this one, so that the program ends.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible()) w->close();
    }
    ctx_.port.close();
    // The clock timer stops with the window, so no tick writes to the status bar afterwards.
    clockTimer_->stop();
    event->accept();
}

}  // namespace tarvel
