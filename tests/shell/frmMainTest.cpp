/*
 * Tests the main window of the program running against an in-process clock simulator, a manual
 * clock and a temporary program folder. MainRig holds these together with a help-viewer hook that
 * records every path it is given and answers helpViewerWorks. Its start() builds ProgramContext
 * and frmMain, so anything set before start() shapes what startup reports: model faults, a busy
 * port, filesFolder, a prepared or spoilt database file, or an exclusive hold. The tests check
 * startup messages and the status panels, menu layout and enablement, and that each data, race and
 * help window exists once and is deleted on close. They also cover the caption after settings
 * change, the resize rules and window placement. RaceFolder points the race data folder at a
 * temporary directory for one scope.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <vector>

#include "AdminTestSupport.h"
#include "ClockModel.h"
#include "ProgramContext.h"
#include "QtPrompts.h"
#include "ShellTestSupport.h"
#include "SimulatedPort.h"
#include "frmBirdInventory.h"
#include "frmClubData.h"
#include "frmConfig.h"
#include "frmDataTrans.h"
#include "frmFlyerList.h"
#include "frmHelp.h"
#include "frmImportFiles.h"
#include "frmLiberations.h"
#include "frmMain.h"
#include "frmRacefiles.h"
#include "frmLoftsAndSites.h"
#include "frmRaceResults.h"
#include "frmRaceform.h"

namespace tarvel::test {
namespace {

// The line the general error report must end with, after the error code.
const QString kNotify = QStringLiteral("Please notify Kestrin Electronics USA of this ERROR");

// Another program's connection holding the database file exclusively while it lives.
class ExclusiveHold {
public:
    // A counter gives each hold its own connection name, because QSqlDatabase keys connections by
    // name and a repeated name would replace an earlier one.
    explicit ExclusiveHold(const QString& path) {
        static int count = 0;
        name_ = QStringLiteral("another-program-%1").arg(++count);
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name_);
        other.setDatabaseName(path);
        // held_ is true only when both the open and BEGIN EXCLUSIVE succeed. That SQLite
        // transaction keeps every other connection out of the file until the ROLLBACK in the
        // destructor.
        held_ = other.open() && QSqlQuery(other).exec("BEGIN EXCLUSIVE");
    }
    ~ExclusiveHold() {
        {
            QSqlDatabase other = QSqlDatabase::database(name_, false);
            QSqlQuery(other).exec("ROLLBACK");
            other.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool held() const { return held_; }

private:
    QString name_;
    bool held_ = false;
};

// The program on the in-process simulator: every exchange and time-out runs
// on the manual clock.
struct MainRig {
    ShellFolders f;
    ManualClock clock;
    sim::ClockModel model;
    // Members are built in declaration order, so model and clock already exist when the port is
    // made from them.
    sim::SimulatedPort port{model, clock};
    // Each path the program hands to the help viewer is appended here; helpViewerWorks is the
    // hook's answer, and false makes the program see the viewer fail.
    QStringList helpOpened;
    bool helpViewerWorks = true;
    QString filesFolder;  // the program's own files; empty: the program folder
    std::unique_ptr<ProgramContext> ctx;
    std::unique_ptr<frmMain> main;
    // Declared last, so it is destroyed before main and ctx; in a per-case MainRig the hold ends
    // with the rig at the end of the iteration.
    std::unique_ptr<ExclusiveHold> heldByAnother;

    QString folder() const { return f.dir.path(); }
    QString databaseFile() const { return f.dir.filePath("zevorizovu.mdb"); }
    // A false result counts as success here, as with the AdminDatabase calls in the data-window
    // test.
    void installDatabase() { ASSERT_FALSE(createAdminDatabase(databaseFile())); }

    void start() {
        // Everything set on the rig before this call is read here. The window is built straight
        // after, so its startup reports are already in f.prompts when start() returns.
        ctx = std::make_unique<ProgramContext>(f.settings, port, f.prompts, clock, folder(),
                                               [this](const QString& path) {
                                                   helpOpened << path;
                                                   return helpViewerWorks;
                                               },
                                               filesFolder);
        main = std::make_unique<frmMain>(*ctx);
    }
    void showMain() {
        main->show();
        // The window must be active for F1 and other key clicks sent to it to reach its shortcuts.
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    QRect screen() const { return main->screen()->geometry(); }
    // Uses the frame geometry, so the title bar counts. Example: on a 1920x1080 screen a 800x600
    // frame is centred at (560, 240).
    QPoint centredPos() const {
        const QRect s = screen();
        const QRect fr = main->frameGeometry();
        return {s.x() + (s.width() - fr.width()) / 2, s.y() + (s.height() - fr.height()) / 2};
    }
    QStringList panels() const {
        QStringList out;
        // Panels are numbered from 1; panel 12 holds the time of day, which changes, so it is
        // checked apart from these.
        for (int i = 1; i <= 11; ++i) out << main->panelText(i);
        return out;
    }
};

// Gives each TEST_F the rig's members directly, while the case-table tests build a fresh MainRig
// for each case.
struct MainFixture : ::testing::Test, MainRig {};


TEST_F(MainFixture, StartupWithModuleCentresTheWindowAndOpensTheClubs) {
    installDatabase();
    start();
    EXPECT_TRUE(f.prompts.prompts().empty()) << f.prompts.texts().join("|").toStdString();
    EXPECT_EQ(main->pos(), centredPos());
    EXPECT_TRUE(ctx->database.isOpen(Slot::Clubs));
    EXPECT_EQ(ctx->database.workspaceName(Slot::Clubs), "vbclubdata");
    EXPECT_FALSE(ctx->database.isOpen(Slot::Flyers));
    EXPECT_TRUE(main->databaseAvailable());
    EXPECT_TRUE(main->mnuAdmin->menuAction()->isEnabled());

    EXPECT_EQ(main->windowTitle(), "Tarvel     Concourse = 0000 Combine = 00");
    EXPECT_EQ(main->helpFile(), folder() + "/Tarvel.chm");
    EXPECT_EQ(ctx->link.AddressPrefix, QByteArray(1, char(129)));
    EXPECT_EQ(panels(), (QStringList{"ZELTA", "RBM V :", "1.23", " RBM SN :", "1223629", " PCF V:",
                                     "2.16", " PCF SN:", "0255", "", "No race in RBM "}));
    EXPECT_FALSE(main->panelText(12).isEmpty());  // the time of day
    EXPECT_EQ(main->StatusBar1->objectName(), "StatusBar1");
    EXPECT_FALSE(main->config().isVisible());
}

TEST_F(MainFixture, AdministrationWindowsOpenOnceAndComeUpAgain) {
    installDatabase();
    start();
    showMain();
    // The second trigger must return the same window, which is brought forward instead of built
    // again.
    main->clubdata->trigger();
    frmClubData* clubs = main->clubWindow();
    ASSERT_NE(clubs, nullptr);
    EXPECT_TRUE(clubs->isVisible());
    EXPECT_EQ(clubs->lblClubList->text(), "0 Clubs Listed");
    main->clubdata->trigger();
    EXPECT_EQ(main->clubWindow(), clubs);  // brought up again, not created twice

    main->liberationdata->trigger();
    ASSERT_NE(main->liberationWindow(), nullptr);
    EXPECT_TRUE(ctx->database.isOpen(Slot::Orte));
    main->liberationWindow()->close();
    // close() leaves the window pending deletion; delivering DeferredDelete now destroys it, so
    // the getter turns null and the slot it opened can be seen closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->liberationWindow(), nullptr);
    EXPECT_FALSE(ctx->database.isOpen(Slot::Orte));  // its slot closed with it

    main->FlyerData->trigger();
    ASSERT_NE(main->flyerWindow(), nullptr);
    EXPECT_EQ(main->flyerWindow()->lblflyerlistCount->text(), "0 Flyers Listed");
    main->BirdList->trigger();
    ASSERT_NE(main->birdWindow(), nullptr);
    EXPECT_TRUE(main->birdWindow()->isVisible());
    EXPECT_TRUE(f.prompts.prompts().empty()) << f.prompts.texts().join("|").toStdString();
}

// The four data windows open side by side; ending one of them must leave the others
// working, whatever the order they were opened and are ended in.
TEST(DataWindowsTogether, EndingOneLeavesTheOthersWorking) {
    // The enum values index names, menu and end, so all three arrays must list the windows in this
    // order.
    enum Window { Clubs, Flyers, Birds, Orte };
    const char* const names[] = {"club", "flyer", "bird", "liberation"};
    struct Case {
        std::vector<Window> opened, ended;
    } cases[] = {
        {{Clubs, Flyers, Birds, Orte}, {Flyers, Clubs, Birds, Orte}},
        {{Orte, Birds, Flyers, Clubs}, {Clubs, Birds, Orte, Flyers}},
        {{Birds, Clubs, Orte, Flyers}, {Birds, Orte, Flyers, Clubs}},
        {{Flyers, Orte, Clubs, Birds}, {Orte, Flyers, Clubs, Birds}},
    };
    // Clicks the centre of the row inside the viewport, so the selection reaches the window
    // through the same path as a user's click.
    const auto clickRow = [](QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    };
    for (const Case& c : cases) {
        QStringList order;
        for (Window w : c.ended) order << names[w];
        SCOPED_TRACE("ended: " + order.join(", ").toStdString());
        // Each case gets its own rig, folder and database, so one order's saves cannot leak into
        // the next.
        MainRig m;
        m.installDatabase();
        {
            // Rows are written through a separate AdminDatabase that is closed at the end of this
            // scope, before start() opens the same file. Both flyers go to club 2 (BETA CLUB).
            // Birds 000001 and 000002 go to flyer 1 (ANN) and 000003 to flyer 2 (BOB), which gives
            // the counts 1 and 2 in the bird case.
            AdminDatabase prep(m.folder());
            for (Slot s : {Slot::Clubs, Slot::Flyers, Slot::Birds, Slot::Orte})
                ASSERT_FALSE(prep.OpenAdminDatabase(s, "prep"));
            for (const char* club : {"ALPHA CLUB", "BETA CLUB"})
                ASSERT_FALSE(prep.insertRow(Slot::Clubs, "clubs", {{"ClubName", club}}));
            for (const char* flyer : {"ANN", "BOB"})
                ASSERT_FALSE(
                    prep.insertRow(Slot::Flyers, "flyerlist", {{"ClubID", 2}, {"Name", flyer}}));
            for (auto [flyer, number] : {std::pair{1, "000001"}, {1, "000002"}, {2, "000003"}})
                ASSERT_FALSE(prep.insertRow(Slot::Birds, "birds",
                                            {{"BirdFlyerID", flyer},
                                             {"NatOrg", "US"},
                                             {"HatchYr", "24"},
                                             {"clubletters", "  AB"},
                                             {"bnumber", number},
                                             {"sex", "C"},
                                             {"elecnumber", "0000000000"},
                                             {"color", "["},
                                             {"type", "0"}}));
        }
        m.start();
        m.showMain();
        QAction* const menu[] = {m.main->clubdata, m.main->FlyerData, m.main->BirdList,
                                 m.main->liberationdata};
        // Opens the four windows in this case's order before any is used, so all four hold their
        // slots at once.
        for (Window w : c.opened) menu[w]->trigger();
        ASSERT_TRUE(m.f.prompts.prompts().empty()) << m.f.prompts.texts().join("|").toStdString();

        int uses = 0;
        // Each use stores or lists something through the window's own slots.
        const auto use = [&](Window w) {
            SCOPED_TRACE(std::string("using the ") + names[w] + " window");
            // A number unique within the case, so each save stores a value unlike the last one and
            // a check cannot pass on old data.
            const QString mark = QString::number(++uses);
            switch (w) {
                case Clubs: {
                    frmClubData* clubs = m.main->clubWindow();
                    // Row 1 is BETA; after an earlier use it reads "BETA n", which is why only the
                    // first four letters are compared.
                    clickRow(clubs->lstClubList, 1);
                    ASSERT_EQ(clubs->txtClubName->text().left(4), "BETA");
                    clubs->cmdClubEdit->click();
                    clubs->txtClubName->setText("BETA " + mark);
                    clubs->cmdClubSave->click();
                    EXPECT_EQ(storedRows(m.folder(), "clubs", {"ClubName"}),
                              (QStringList{"ALPHA CLUB", "BETA " + mark}));
                    break;
                }
                case Flyers: {
                    frmFlyerList* flyers = m.main->flyerWindow();
                    clickRow(flyers->lstFlyerList, 0);
                    ASSERT_EQ(flyers->txtFlyerName->text(), "ANN");
                    // ANN is stored with ClubID 2, so the club box must show the second club.
                    EXPECT_TRUE(flyers->cboClubList->currentText().startsWith("2 BETA"));
                    flyers->cmdFlyerEdit->click();
                    flyers->txtFlyerPhone->setText(mark);
                    flyers->cmdFlyerSave->click();
                    // value(0) is the first stored row, ANN's; her phone must now hold this use's
                    // mark.
                    EXPECT_EQ(storedRows(m.folder(), "flyerlist", {"Name", "Phone"}).value(0),
                              "ANN|" + mark);
                    break;
                }
                case Birds: {
                    frmBirdInventory* birds = m.main->birdWindow();
                    // BOB first, then ANN, so the pigeon list must be reloaded between clicks: 1
                    // bird, then 2.
                    clickRow(birds->lstBIFlyerList, 1);
                    EXPECT_EQ(birds->lstPigeonList->count(), 1);
                    clickRow(birds->lstBIFlyerList, 0);
                    EXPECT_EQ(birds->lstPigeonList->count(), 2);
                    EXPECT_EQ(birds->lblPigeonList->text(), " 2 Pigeon(s) listed");
                    break;
                }
                case Orte: {
                    frmLiberations* orte = m.main->liberationWindow();
                    // Counting rows before the save lets the check demand exactly one new row,
                    // whatever earlier uses stored.
                    const int before = int(storedRows(m.folder(), "orte", {"racenum"}).size());
                    orte->cmdOrteAddNew->click();
                    orte->txtRaceNumber->setText(mark);
                    orte->txtRaceDateMonth->setText("06");
                    orte->txtRaceDateDay->setText("14");
                    orte->txtRaceName->setText("DOVER");
                    // Checked first because click() on a disabled button does nothing, and the row
                    // count would then fail for a different reason.
                    ASSERT_TRUE(orte->cmdOrteSave->isEnabled());
                    orte->cmdOrteSave->click();
                    EXPECT_EQ(storedRows(m.folder(), "orte", {"racenum"}).size(), before + 1);
                    break;
                }
            }
            EXPECT_TRUE(m.f.prompts.prompts().empty())
                << m.f.prompts.texts().join("|").toStdString();
            // Cleared, so a prompt raised during one use is not blamed on the next.
            m.f.prompts.clear();
        };
        std::vector<Window> open = c.opened;
        for (Window ended : c.ended) {
            SCOPED_TRACE(std::string("after ending the ") + names[ended] + " window");
            // Rebuilt on every round, since windows ended in earlier rounds are gone and their
            // getters return null.
            QPushButton* const end[] = {
                m.main->clubWindow() ? m.main->clubWindow()->cmdClubEnd : nullptr,
                m.main->flyerWindow() ? m.main->flyerWindow()->cmdFlyerEnd : nullptr,
                m.main->birdWindow() ? m.main->birdWindow()->cmdBirdEnd : nullptr,
                m.main->liberationWindow() ? m.main->liberationWindow()->cmdOrteEnd : nullptr};
            ASSERT_NE(end[ended], nullptr);
            end[ended]->click();
            // The ended window is destroyed here, releasing whatever it held, before the windows
            // still open are used again.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Only windows still open are used after each ending.
            std::erase(open, ended);
            for (Window w : open) use(w);
        }
    }
}

TEST_F(MainFixture, StartupWithoutClockReportsOnceAndTheWorkingMenusWork) {
    installDatabase();
    // With the model silent, startup's exchange with the clock gets no reply. One communications
    // error is reported and the clubs slot is never opened.
    model.faults.silent = true;
    start();
    ASSERT_EQ(f.prompts.prompts().size(), 1u) << f.prompts.texts().join("|").toStdString();
    EXPECT_EQ(f.prompts.prompts().front().title, "Communications Error!");
    EXPECT_TRUE(ctx->link.status().ModuleSerial.isEmpty());
    // Without a clock the panels fall back to zero values and a not-connected notice.
    EXPECT_EQ(main->panelText(11), "TARVEL NOT CONNECTED");
    EXPECT_EQ(main->panelText(3), "0.00");
    EXPECT_EQ(main->panelText(5), "0000");
    EXPECT_EQ(main->panelText(9), "0000");
    EXPECT_FALSE(ctx->database.isOpen(Slot::Clubs));
    EXPECT_TRUE(main->databaseAvailable());

    showMain();
    // Set-up, help and exit still work without a clock.
    main->configsetup->trigger();
    EXPECT_TRUE(main->config().isVisible());
    main->mnuHelp->trigger();
    EXPECT_EQ(f.prompts.prompts().size(), 2u);  // no help file: said so
    main->exit->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->config().isVisible());
}

TEST_F(MainFixture, StartupWithThePortInUseReportsItOnce) {
    installDatabase();
    // The simulated port refuses to open, and startup must say so once without opening the clubs
    // slot.
    port.busy = true;
    start();
    ASSERT_EQ(f.prompts.prompts().size(), 1u) << f.prompts.texts().join("|").toStdString();
    EXPECT_TRUE(f.prompts.prompts().front().text.contains("in use"));
    EXPECT_EQ(main->panelText(11), "TARVEL NOT CONNECTED");
    EXPECT_FALSE(ctx->database.isOpen(Slot::Clubs));
}

TEST_F(MainFixture, UnusableDatabaseIsReportedAndItsCommandsDisabled) {
    struct Case {
        const char* what;
        std::function<void(MainRig&)> prepare;
        QString reason;
    } cases[] = {
        {"missing", [](MainRig&) {},
         "Make sure that 'zevorizovu.mdb' is in the\r\n'%1'\r\nfolder \r\n"},
        {"not ours",
         [](MainRig& m) {
             QFile file(m.databaseFile());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // A file of the right name whose contents are not a database.
             file.write("Standard Jet DB, or so it claims\n");
         },
         "An incorrect version of the database is detected\r\n"},
        {"read-only",
         [](MainRig& m) {
             m.installDatabase();
             // 0444 leaves the file readable but not writable by anyone.
             ASSERT_EQ(chmod(QFile::encodeName(m.databaseFile()).constData(), 0444), 0);
         },
         "Make sure the Read Only Property is NOT checked\r\n"},
        {"held exclusively by another program",
         [](MainRig& m) {
             m.installDatabase();
             // The hold stays in place while start() runs and must be reported the same way as a
             // read-only file.
             m.heldByAnother = std::make_unique<ExclusiveHold>(m.databaseFile());
             ASSERT_TRUE(m.heldByAnother->held());
         },
         "Make sure the Read Only Property is NOT checked\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainRig m;
        c.prepare(m);
        m.start();
        ASSERT_EQ(m.f.prompts.prompts().size(), 1u) << m.f.prompts.texts().join("|").toStdString();
        const Prompt& p = m.f.prompts.prompts().front();
        // The report is a fixed head, the case's reason with the folder filled in, and a fixed
        // tail.
        EXPECT_EQ(p.text, "The file 'zevorizovu.mdb' is not accessable!\r\n\r\n" +
                              QString(c.reason).replace("%1", m.folder()) +
                              "\r\nFunctions that access the DataBase are disabled!!!");
        EXPECT_EQ(p.title, " TARVEL Database Unavailable");
        EXPECT_EQ(p.icon, PromptIcon::Critical);
        EXPECT_EQ(p.buttons, PromptButtons::Ok);
        EXPECT_TRUE(p.systemModal);

        EXPECT_FALSE(m.main->databaseAvailable());
        EXPECT_FALSE(m.main->mnuAdmin->menuAction()->isEnabled());
        EXPECT_FALSE(m.main->mnuCompactDatabase->isEnabled());
        EXPECT_FALSE(m.main->mnuRepairDatabase->isEnabled());
        EXPECT_FALSE(m.main->mnuRaceResults->isEnabled());  // owners and positions are in it
        EXPECT_TRUE(m.main->mnuRestoreBackup->isEnabled());  // a backup can make it usable
        EXPECT_TRUE(m.main->mnuRaceData->menuAction()->isEnabled());
        EXPECT_TRUE(m.main->configsetup->isEnabled());
        EXPECT_TRUE(m.main->exit->isEnabled());
        // The caption still shows the default concourse and combine, so the settings are read even
        // without a database.
        EXPECT_EQ(m.main->windowTitle(), "Tarvel     Concourse = 0000 Combine = 00");
    }
}

TEST_F(MainFixture, OtherDatabaseErrorGetsTheGeneralReport) {
    installDatabase();
    // A spoilt file: the table of tables on its first page is no b-tree page.
    {
        QFile file(databaseFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(100));
        ASSERT_EQ(file.write("\xff", 1), 1);
    }
    start();
    ASSERT_EQ(f.prompts.prompts().size(), 1u) << f.prompts.texts().join("|").toStdString();
    const QString text = f.prompts.prompts().front().text;
    EXPECT_TRUE(text.endsWith(" #:11.1\r\n" + kNotify)) << text.toStdString();  // the engine's "corrupt"
    EXPECT_GT(text.indexOf(" #:"), 0) << "the description comes first";
    // Not the unavailable case: the database commands stay as they are.
    EXPECT_TRUE(main->databaseAvailable());
    EXPECT_TRUE(main->mnuAdmin->menuAction()->isEnabled());
}

TEST_F(MainFixture, InvalidPortAtStartupIsReportedBeforeTheClockIsAsked) {
    installDatabase();
    // Writes a port number of 0 into the settings before startup.
    f.writeIni("[Config]\nComports=0\n");
    start();
    // Once only, though the window's own load reads the settings too.
    ASSERT_EQ(f.prompts.prompts().size(), 1u) << f.prompts.texts().join("|").toStdString();
    EXPECT_EQ(f.prompts.prompts().front().text,
              "Invalid comport number0\r\nCheck to see that the Tarvel is connected and turned on.");
    // The caption has no concourse or combine after the port is refused.
    EXPECT_EQ(main->windowTitle(), "Tarvel");
}

TEST_F(MainFixture, MenuTreeCaptionsAndWhatWorksNow) {
    installDatabase();
    start();
    struct Item {
        const char* name;
        QString caption;  // "-" for a separator
        bool enabled;
    };
    // Each menu and its actions must appear in exactly this order. Separators carry object names
    // too, and a caption of "-" marks them.
    const std::vector<std::pair<Item, std::vector<Item>>> tree = {
        {{"file", "&File", true},
         {{"mnuImportDOS", "Import DOS Files", true}, {"hyphen6", "-", true}, {"exit", "E&xit", true}}},
        {{"mnuAdmin", "&Administration", true},
         {{"clubdata", "&Club Data", true},
          {"FlyerData", "&Flyer Data", true},
          {"BirdList", "&Bird Inventory", true},
          {"liberationdata", "&Liberation Data", true},
          {"mnuLoftsAndSites", "Lofts and &Sites", true}}},
        {{"mnuRaceData", "&Race Information", true},
         {{"mnuWinSpeed", "Save Race Data for WinSpeed", true},
          {"hyphen7", "-", true},
          {"mnuRaceReport", "Tarvel Race Data Reports", true},
          {"mnuDOSRaceData", "Save Race Data (\"TRV\" style)", true},
          {"mnuRaceResults", "Race &Results", true}}},
        {{"options", "&Options", true},
         {{"configsetup", "Configuration/&Set-Up", true},
          {"mnuCompactDatabase", "Compact Database", true},
          {"mnuRepairDatabase", "Repair Database", true},
          {"mnuRestoreBackup", "Restore Backup\u2026", true}}},
        {{"help", "Help", true}, {{"mnuHelp", "&Help", true}, {"mnuAbout", "&About Tarvel", true}}},
    };
    const QList<QAction*> top = main->menuBar()->actions();
    ASSERT_EQ(top.size(), qsizetype(tree.size()));
    for (size_t i = 0; i < tree.size(); ++i) {
        const auto& [menuItem, items] = tree[i];
        QMenu* menu = top[i]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), menuItem.name);
        EXPECT_EQ(menu->title(), menuItem.caption) << menuItem.name;
        EXPECT_EQ(top[i]->isEnabled(), menuItem.enabled) << menuItem.name;
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), qsizetype(items.size())) << menuItem.name;
        for (size_t j = 0; j < items.size(); ++j) {
            const Item& want = items[j];
            QAction* a = actions[j];
            EXPECT_EQ(a->objectName(), want.name);
            // A separator has no caption or enablement worth comparing, so only its kind is
            // checked.
            if (want.caption == "-") {
                EXPECT_TRUE(a->isSeparator()) << want.name;
            } else {
                EXPECT_EQ(a->text(), want.caption) << want.name;
                EXPECT_EQ(a->isEnabled(), want.enabled) << want.name;
            }
        }
    }
}

TEST_F(MainFixture, SetUpWindowIsOneWindowBroughtBackEachTime) {
    installDatabase();
    start();
    showMain();
    // config() always returns the same frmConfig, so holding its address shows that no second
    // window is made.
    frmConfig* config = &main->config();
    main->configsetup->trigger();
    EXPECT_TRUE(config->isVisible());
    EXPECT_FALSE(config->isModal());
    // Stored values are shown upper-cased and padded with '0' on the right: concourse to four
    // characters, combine to two. "12" becomes "1200"; later "abc" becomes "ABC0", "5" becomes
    // "50" and "x" becomes "X0".
    config->concrs->setText("12");
    main->configsetup->trigger();
    EXPECT_EQ(main->findChildren<frmConfig*>().size(), 1);
    EXPECT_EQ(config->concrs->text(), "12");  // the same window, not a new one

    config->close();  // the close box: stored, and the caption shows what was stored
    EXPECT_EQ(main->windowTitle(), "Tarvel     Concourse = 1200 Combine = 00");
    main->configsetup->trigger();
    EXPECT_TRUE(config->isVisible());
    EXPECT_EQ(config->concrs->text(), "1200");
    EXPECT_EQ(main->windowTitle(), "Tarvel     Concourse = 1200 Combine = 00");
}

TEST_F(MainFixture, CaptionAfterSaveShowsTheStoredValues) {
    installDatabase();
    start();
    showMain();
    frmConfig& config = main->config();
    main->configsetup->trigger();
    // selectAll and then typing replaces the whole field the way a user would.
    config.concrs->selectAll();
    QTest::keyClicks(config.concrs, "abc");
    config.combn->selectAll();
    QTest::keyClicks(config.combn, "5");
    QTest::mouseClick(config.save_config, Qt::LeftButton);
    EXPECT_FALSE(config.isVisible());
    EXPECT_EQ(main->windowTitle(), "Tarvel     Concourse = ABC0 Combine = 50");

    // Typed again, then the close box, then the menu.
    main->configsetup->trigger();
    config.combn->selectAll();
    QTest::keyClicks(config.combn, "x");
    config.close();
    main->configsetup->trigger();
    // Closing with the close box stored "x" as "X0", and reopening shows the stored value.
    EXPECT_EQ(config.combn->text(), "X0");
    EXPECT_EQ(main->windowTitle(), "Tarvel     Concourse = ABC0 Combine = X0");
    EXPECT_TRUE(f.prompts.prompts().empty()) << f.prompts.texts().join("|").toStdString();
}

TEST_F(MainFixture, ImportWithoutAClubStartsOneAndAnImportCanUpdateTheSettings) {
    installDatabase();
    // The race data folder, where the import window looks first, holds one club file.
    const QString trv = f.dir.filePath("TRV");
    ASSERT_TRUE(QDir().mkpath(trv));
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(trv + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The club file's name carries concourse 4321 and combine CD, which the import window shows in
    // its title and stores in the settings.
    write("S4321CD.DAT", "\"S3   0301001ANNA LOFT           12345671234567\"\r\n");
    write("Z0301.001", "\"AU22ANNA000001H00000000011\"\r\n");
    const QByteArray before = qgetenv("TARVEL_TRV_DIR");
    qputenv("TARVEL_TRV_DIR", trv.toLocal8Bit());
    start();
    showMain();

    main->mnuImportDOS->trigger();
    // With no club stored, import is refused. The club window opens in adding mode instead, and
    // the import window is deleted.
    EXPECT_EQ(f.prompts.texts(), QStringList{"You must first enter a club"});
    f.prompts.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->importWindow(), nullptr);
    frmClubData* clubs = main->clubWindow();
    ASSERT_NE(clubs, nullptr);
    EXPECT_TRUE(clubs->isVisible());
    EXPECT_TRUE(clubs->adding());
    clubs->txtClubName->setText("Hawks");
    clubs->cmdClubSave->click();

    main->mnuImportDOS->trigger();
    frmImportFiles* import = main->importWindow();
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isVisible());
    import->lstAdminFiles->setCurrentRow(0);
    // Emitted by hand because setCurrentRow does not emit itemClicked, and the click is what loads
    // the file.
    emit import->lstAdminFiles->itemClicked(import->lstAdminFiles->item(0));
    EXPECT_EQ(import->windowTitle(), "Import Files from: Concourse 4321 Combine CD");
    import->Check2->setChecked(true);
    import->cmdSend->click();
    EXPECT_EQ(import->lblImportSummary->text(), "1 flyer(s) and 1 bird(s) imported.");
    // The import writes the concourse and combine into the settings, and the caption follows
    // without the set-up window being shown.
    EXPECT_EQ(f.rawValue("Config/Concourse"), "4321");
    EXPECT_EQ(f.rawValue("Config/Combine"), "CD");
    EXPECT_EQ(main->windowTitle(), "Tarvel     Concourse = 4321 Combine = CD");
    EXPECT_FALSE(main->config().isVisible());
    main->mnuImportDOS->trigger();
    EXPECT_EQ(main->importWindow(), import);  // brought up again, not created twice
    EXPECT_TRUE(f.prompts.prompts().empty()) << f.prompts.texts().join("|").toStdString();
    qputenv("TARVEL_TRV_DIR", before);
}

TEST_F(MainFixture, HelpOpensTheHelpFileOrSaysWhyNot) {
    installDatabase();
    start();
    showMain();
    const QString path = folder() + "/Tarvel.chm";

    // With no help file, F1 reports the missing path and never calls the viewer.
    QTest::keyClick(main.get(), Qt::Key_F1);
    ASSERT_EQ(f.prompts.prompts().size(), 1u);
    EXPECT_TRUE(f.prompts.prompts().back().text.contains(path));
    EXPECT_TRUE(helpOpened.isEmpty());

    QFile chm(path);
    // An empty file suffices: once the file exists, both F1 and the menu pass its path to the
    // viewer.
    ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
    chm.close();
    QTest::keyClick(main.get(), Qt::Key_F1);
    main->mnuHelp->trigger();
    EXPECT_EQ(helpOpened, (QStringList{path, path}));
    EXPECT_EQ(f.prompts.prompts().size(), 1u);

    // When the viewer reports failure, a prompt naming the path is added.
    helpViewerWorks = false;
    main->mnuHelp->trigger();
    ASSERT_EQ(f.prompts.prompts().size(), 2u);
    EXPECT_TRUE(f.prompts.prompts().back().text.contains(path));
}

// Installed, the program's own files (help file, manual) lie apart from its data; the
// set-up window and About say which database is in use and where the data are.
TEST_F(MainFixture, OwnFilesComeFromTheirFolderAndTheDataFilesAreShown) {
    QTemporaryDir files;
    // filesFolder must be set before start(); the help file and manual are then looked for there,
    // not in the program folder.
    filesFolder = files.path();
    ASSERT_TRUE(QDir(filesFolder).mkpath("manual"));
    QFile page(filesFolder + "/manual/index.md");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("# Installed Manual\n");
    page.close();
    installDatabase();
    start();
    showMain();
    EXPECT_EQ(main->helpFile(), filesFolder + "/Tarvel.chm");
    // There is no help file in filesFolder, so F1 opens the manual from filesFolder/manual.
    QTest::keyClick(main.get(), Qt::Key_F1);
    ASSERT_NE(main->helpWindow(), nullptr);
    EXPECT_EQ(main->helpWindow()->pageTitle(), "Installed Manual");

    // Both the set-up window and About name the database file in the program folder, not in
    // filesFolder.
    EXPECT_EQ(main->config().lblDatabase->text(), "Database file: " + databaseFile());

    f.prompts.clear();
    main->mnuAbout->trigger();
    ASSERT_EQ(f.prompts.prompts().size(), 1u);
    const Prompt& about = f.prompts.prompts().back();
    EXPECT_EQ(about.title, "About Tarvel");
    EXPECT_TRUE(about.text.contains("Version " TARVEL_PROJECT_VERSION)) << about.text.toStdString();
    EXPECT_TRUE(about.text.contains("Database file: " + databaseFile())) << about.text.toStdString();
    EXPECT_TRUE(about.text.contains("Program folder: " + folder())) << about.text.toStdString();
}

// Without the compiled help file, or without a viewer for it, F1 shows the manual
// of the program folder in the help window; the help file keeps coming first.
TEST_F(MainFixture, HelpShowsTheManualWhereTheHelpFileIsMissingOrCannotBeShown) {
    installDatabase();
    ASSERT_TRUE(QDir(folder()).mkpath("manual"));
    QFile page(folder() + "/manual/index.md");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("# Club Manual\n\nHow the club works.\n");
    page.close();
    start();
    showMain();

    // No help file exists yet, so F1 goes straight to the manual without a prompt or a viewer
    // call.
    QTest::keyClick(main.get(), Qt::Key_F1);
    EXPECT_TRUE(f.prompts.prompts().empty()) << f.prompts.texts().join("|").toStdString();
    EXPECT_TRUE(helpOpened.isEmpty());
    frmHelp* help = main->helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->pageTitle(), "Club Manual");
    EXPECT_TRUE(help->windowTitle().contains("Club Manual"));
    main->mnuHelp->trigger();
    EXPECT_EQ(main->helpWindow(), help);  // brought up again, not made twice

    // Escape closes the help window, and it is deleted.
    QTest::keyClick(help, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->helpWindow(), nullptr);

    const QString chm = folder() + "/Tarvel.chm";
    QFile file(chm);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Once the help file exists, F1 hands it to the viewer and no help window is made.
    QTest::keyClick(main.get(), Qt::Key_F1);
    EXPECT_EQ(helpOpened, QStringList{chm});
    EXPECT_EQ(main->helpWindow(), nullptr);

    helpViewerWorks = false;
    // The viewer is still tried first, and only on its failure is the manual shown, silently.
    QTest::keyClick(main.get(), Qt::Key_F1);
    EXPECT_EQ(helpOpened, (QStringList{chm, chm}));
    ASSERT_NE(main->helpWindow(), nullptr);
    EXPECT_EQ(main->helpWindow()->pageTitle(), "Club Manual");
    EXPECT_TRUE(f.prompts.prompts().empty()) << f.prompts.texts().join("|").toStdString();
}

TEST_F(MainFixture, ExitClosesTheSlotsAndThePort) {
    struct Case {
        const char* what;
        bool clock;
    } cases[] = {{"no connection ever opened", false}, {"clubs open", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainRig m;
        m.installDatabase();
        // The silent model gives a start with no connection; the other case has a clock, so the
        // clubs slot is open.
        m.model.faults.silent = !c.clock;
        m.start();
        EXPECT_EQ(m.ctx->database.isOpen(Slot::Clubs), c.clock);
        // Counted after startup, so any prompt raised by exit itself would change the count.
        const size_t prompts = m.f.prompts.prompts().size();
        m.showMain();
        m.main->exit->trigger();
        EXPECT_FALSE(m.main->isVisible());
        EXPECT_FALSE(m.port.isOpen());
        for (Slot s : {Slot::Clubs, Slot::Flyers, Slot::Birds}) EXPECT_FALSE(m.ctx->database.isOpen(s));
        EXPECT_EQ(m.f.prompts.prompts().size(), prompts);
    }
}

// Line1's top by the resize rule: half the client height (the status bar in, the
// menu bar out) less one and a half status-bar heights.
int ruleLineY(const frmMain& main) {
    // Example: a background 500 high and a status bar 20 high give (500 + 20) / 2 - 1.5 * 20 =
    // 230.
    const int bar = main.StatusBar1->height();
    return int(std::lround((main.background->height() + bar) / 2.0 - 1.5 * bar));
}

TEST_F(MainFixture, LineSitsByTheResizeRuleFromTheFirstDisplay) {
    installDatabase();
    start();
    showMain();
    ASSERT_GT(main->StatusBar1->height(), 0);
    // lblProgram ends just above the line and lblCoName starts just below it.
    EXPECT_EQ(main->Line1->y(), ruleLineY(*main));
    EXPECT_EQ(main->lblProgram->geometry().bottom() + 1, main->Line1->y());
    EXPECT_EQ(main->lblCoName->y(), main->Line1->geometry().bottom() + 1);
}

TEST_F(MainFixture, ResizeScalesTheLabelsAndKeepsTheLineVisible) {
    installDatabase();
    start();
    showMain();
    const QRect s = screen();
    // Full screen, half width by three quarters height, and a tiny window.
    for (QSize size : {QSize(s.width(), s.height()), QSize(s.width() / 2, s.height() * 3 / 4),
                       QSize(90, 70)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        main->resize(size);
        QCoreApplication::processEvents();
        // k is the smaller of the width and height ratios to the screen, taken from the size the
        // window really got. Example: at half width and three quarters height, k = 0.5, so the
        // line is lround(2.5) = 3 high, and the labels are 36 and 10 points.
        const double k = std::min(double(main->width()) / s.width(), double(main->height()) / s.height());
        EXPECT_EQ(main->Line1->height(), std::max(1, int(std::lround(5 * k))));
        EXPECT_GE(main->Line1->height(), 1);
        EXPECT_EQ(main->Line1->x(), 0);
        // The line rule is checked only for windows taller than 200; the small case is checked for
        // the other rules.
        if (size.height() > 200) {
            EXPECT_EQ(main->Line1->y(), ruleLineY(*main));
        }
        EXPECT_EQ(main->Line1->width(), main->background->width());
        // Fonts never go below one point, however small k becomes.
        EXPECT_NEAR(main->lblProgram->font().pointSizeF(), std::max(1.0, 72 * k), 0.01);
        EXPECT_NEAR(main->lblCoName->font().pointSizeF(), std::max(1.0, 20 * k), 0.01);
        EXPECT_EQ(main->lblProgram->geometry().bottom() + 1, main->Line1->y());
        EXPECT_EQ(main->lblCoName->y(), main->Line1->geometry().bottom() + 1);
        EXPECT_EQ(main->lblProgram->geometry().right(), main->background->width() - 1);
        EXPECT_EQ(main->lblProgram->text(), "TARVEL ");
        EXPECT_EQ(main->lblCoName->text(), "kestrin electronic   ");
    }
}

TEST_F(MainFixture, BackgroundClickRecentresUnlessTheWindowFillsTheScreen) {
    installDatabase();
    start();
    showMain();
    const QRect s = screen();

    // A half-size window placed off centre is moved back to the centre by a click on the
    // background.
    main->resize(s.width() / 2, s.height() / 2);
    main->move(s.topLeft() + QPoint(3, 4));
    QCoreApplication::processEvents();
    QTest::mouseClick(main->background, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(main->pos(), centredPos());

    // At full screen size the same click leaves the window where it is.
    main->resize(s.size());
    main->move(s.topLeft() + QPoint(3, 4));
    QCoreApplication::processEvents();
    const QPoint before = main->pos();
    QTest::mouseClick(main->background, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(main->pos(), before);
}

// ---- race data ----------------------------------------------------------------

// The race data folder of the program under test, while the test runs.
class RaceFolder {
public:
    // Records whether the variable was set and its value, so the destructor can put it back or
    // unset it.
    RaceFolder() : saved_(qgetenv("TARVEL_TRV_DIR")), had_(qEnvironmentVariableIsSet("TARVEL_TRV_DIR")) {
        qputenv("TARVEL_TRV_DIR", path.toLocal8Bit());
    }
    ~RaceFolder() {
        if (had_) qputenv("TARVEL_TRV_DIR", saved_);
        else qunsetenv("TARVEL_TRV_DIR");
    }
    QTemporaryDir dir;
    // Members initialise in declaration order, so dir exists when path is formed. The trailing
    // slash lets file names be appended directly.
    QString path = dir.filePath("TRV") + "/";

private:
    QByteArray saved_;
    bool had_;
};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A missing file yields "<missing>", which differs from any real content and shows up in the
    // failure message.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(MainFixture, SaveRaceDataTrvStyleSavesTheModuleInTheRaceFolder) {
    RaceFolder trv;
    installDatabase();
    start();
    QString error;
    // On failure the scenario is empty and error holds the reason.
    const auto scenario = sim::loadScenario(TARVEL_RACE_DATA "/trv-race.sim", &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    // Assigned in place after start(), so the same model object the port was built on now plays
    // the scenario.
    model = sim::ClockModel(*scenario);
    // Clears the startup prompts, so only the save message is compared.
    f.prompts.clear();

    main->mnuDOSRaceData->trigger();

    // The saved file must match the golden file byte for byte.
    EXPECT_EQ(fileBytes(trv.path + "04120712.045"), fileBytes(TARVEL_RACE_DATA "/trv-race.golden"));
    EXPECT_EQ(f.prompts.texts(), QStringList{"Race data file 04120712.045 saved to " + trv.path});
    EXPECT_EQ(main->panelText(3), "3.38");  // the status read of the command is shown
    auto* progress = main->findChild<frmDataTrans*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->lblBirdsTransferred->text(), "4 Blocks Transferred");
    // After the transfer the progress window is hidden and the port is closed again.
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(port.isOpen());
}

// The race report menu over a race data folder that holds the readout's race file.
struct RaceReportFixture : MainFixture {
    RaceFolder trv;
    void SetUp() override {
        // The race file is in place before start(), so the browser and the results window find it.
        ASSERT_TRUE(QDir().mkpath(trv.path));
        ASSERT_TRUE(QFile::copy(TARVEL_RACE_DATA "/trv-race.golden", trv.path + "04120712.045"));
        installDatabase();
        start();
        showMain();
    }
    // Clicks the first row; the list must hold at least one file.
    static void clickFirstEntry(frmRacefiles* browser) {
        QTest::mouseClick(browser->List1->viewport(), Qt::LeftButton, {},
                          browser->List1->visualItemRect(browser->List1->item(0)).center());
    }
};

TEST_F(RaceReportFixture, RaceReportOpensTheBrowserAndKeepsTheChosenFile) {
    main->mnuRaceReport->trigger();
    // A QPointer turns null when its window is deleted, which is how the unloading of the browser
    // and report is seen below.
    QPointer<frmRacefiles> browser = main->raceFilesWindow();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    ASSERT_EQ(browser->List1->count(), 1);
    EXPECT_EQ(browser->List1->item(0)->text(), "04120712.045");
    clickFirstEntry(browser);
    // Clicking stores the full path of the chosen file on the main window.
    EXPECT_EQ(main->SelectedRaceFile, trv.path + "04120712.045");
    // The click opens the file in the report window, which writes its report beside it.
    QPointer<frmRaceform> report = main->raceReportWindow();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->txtLiberationPoint->text(), "DOVER   ");
    EXPECT_EQ(report->ReportTextFile(), trv.path + "RBM2ABCD.045");
    EXPECT_TRUE(QFile::exists(trv.path + "RBM2ABCD.045"));
    QTest::mouseClick(report->cmdPrint, Qt::LeftButton);  // the preview unloads the browser
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(browser.isNull());
    ASSERT_NE(report->preview(), nullptr);
    EXPECT_TRUE(report->preview()->isVisible());
    QTest::mouseClick(report->Command1, Qt::LeftButton);  // "&Browse"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(report.isNull());
    browser = main->raceFilesWindow();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());

    main->mnuRaceReport->trigger();
    EXPECT_EQ(main->raceFilesWindow(), browser.data());  // one window, brought up again

    // Closed, it is unloaded: the next opening lists the folder afresh.
    browser->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(browser.isNull());
    // Copied while the browser is deleted, so the next opening must list two files.
    ASSERT_TRUE(QFile::copy(trv.path + "04120712.045", trv.path + "06142512.045"));
    main->mnuRaceReport->trigger();
    ASSERT_NE(main->raceFilesWindow(), nullptr);
    EXPECT_EQ(main->raceFilesWindow()->List1->count(), 2);
    // The chosen file is kept across the browser being unloaded and loaded again.
    EXPECT_EQ(main->SelectedRaceFile, trv.path + "04120712.045");
}

TEST_F(RaceReportFixture, RaceResultsAndLoftsAndSitesAreEachOneWindow) {
    main->mnuRaceResults->trigger();
    QPointer<frmRaceResults> results = main->raceResultsWindow();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    // One race file gives one entry in the race box.
    ASSERT_EQ(results->cboRace->count(), 1);
    EXPECT_TRUE(results->cboRace->itemText(0).contains("DOVER")) << results->cboRace->itemText(0).toStdString();
    main->mnuRaceResults->trigger();
    EXPECT_EQ(main->raceResultsWindow(), results.data());

    main->mnuLoftsAndSites->trigger();
    QPointer<frmLoftsAndSites> lofts = main->loftsAndSitesWindow();
    ASSERT_NE(lofts, nullptr);
    EXPECT_TRUE(lofts->isVisible());
    main->mnuLoftsAndSites->trigger();
    EXPECT_EQ(main->loftsAndSitesWindow(), lofts.data());
    EXPECT_TRUE(f.prompts.prompts().empty()) << f.prompts.texts().join("|").toStdString();

    // A folder without race files: said, and no window stays.
    results->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(results.isNull());
    // With the only race file gone, the menu reports that there are none, and the window it made
    // is deleted.
    ASSERT_TRUE(QFile::remove(trv.path + "04120712.045"));
    main->mnuRaceResults->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->raceResultsWindow(), nullptr);
    ASSERT_EQ(f.prompts.prompts().size(), 1u);
    EXPECT_TRUE(f.prompts.texts()[0].startsWith("There are no race files in the race data folder"));
}

// A race file saved while the report is open is listed once "&Browse" brings
// the browser back.
TEST_F(RaceReportFixture, BrowseBringsBackTheBrowserWithItsFolderReadAfresh) {
    main->mnuRaceReport->trigger();
    QPointer<frmRacefiles> browser = main->raceFilesWindow();
    ASSERT_NE(browser, nullptr);
    clickFirstEntry(browser);
    QPointer<frmRaceform> report = main->raceReportWindow();
    ASSERT_NE(report, nullptr);

    ASSERT_TRUE(QFile::copy(trv.path + "04120712.045", trv.path + "06142512.045"));
    QTest::mouseClick(report->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(main->raceFilesWindow(), browser.data());
    EXPECT_TRUE(browser->isVisible());
    QStringList lines;
    for (int i = 0; i < browser->List1->count(); ++i) lines << browser->List1->item(i)->text();
    EXPECT_EQ(lines.join('|').toStdString(), "04120712.045|06142512.045");
    EXPECT_EQ(browser->Label3->text().toStdString(), "2 file(s) listed");
}

// A window opens the first time centred on the main window, then where the user left it,
// and back inside the screen when what was remembered lies outside it now.
TEST_F(MainFixture, WindowsOpenCentredThenWhereLeftAndAlwaysOnTheScreen) {
    installDatabase();
    start();
    showMain();
    // The available geometry leaves out areas such as task bars, so every window must fit inside
    // it.
    const QRect available = main->screen()->availableGeometry();
    main->BirdList->trigger();
    QPointer<frmBirdInventory> birds = main->birdWindow();
    ASSERT_NE(birds, nullptr);
    ASSERT_TRUE(available.contains(main->frameGeometry()));
    EXPECT_TRUE(available.contains(birds->frameGeometry()));
    const QPoint offCentre = birds->frameGeometry().center() - main->frameGeometry().center();
    // Allows two pixels for rounding when centring odd sizes.
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();

    birds->move(available.topLeft() + QPoint(30, 40));
    birds->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing stores the window's geometry in the settings under its class name.
    EXPECT_FALSE(f.settings.value("Windows", "frmBirdInventory").isEmpty());
    main->BirdList->trigger();
    ASSERT_NE(main->birdWindow(), nullptr);
    EXPECT_NE(main->birdWindow(), birds.data());
    EXPECT_EQ(main->birdWindow()->frameGeometry().topLeft(), available.topLeft() + QPoint(30, 40));

    // Left on a larger screen, beyond this one's right and bottom edges.
    main->birdWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Stored as "x,y,w,h" with an origin past this screen's right and bottom edges. The window is
    // pulled back until its bottom-right corner meets that of the available area.
    ASSERT_TRUE(f.settings.setValue("Windows", "frmBirdInventory",
                                    QStringLiteral("%1,%2,500,400")
                                        .arg(available.right() + 200)
                                        .arg(available.bottom() + 100)));
    main->BirdList->trigger();
    ASSERT_NE(main->birdWindow(), nullptr);
    const QRect placed = main->birdWindow()->frameGeometry();
    EXPECT_TRUE(available.contains(placed));
    // Equality of the corners shows the window was moved only as far as needed, not reset to the
    // centre.
    EXPECT_EQ(placed.bottomRight(), available.bottomRight());

    // The progress window of a maintenance command: on the main window, not at an edge.
    main->mnuCompactDatabase->trigger();
    // The progress window's geometry is read from the settings, since it has closed by the time
    // the command returns.
    const QStringList left = f.settings.value("Windows", "frmDataTrans").split(',');
    ASSERT_EQ(left.size(), 4);
    const QRect progress(left[0].toInt(), left[1].toInt(), left[2].toInt(), left[3].toInt());
    EXPECT_TRUE(available.contains(progress));
    EXPECT_LE((progress.center() - main->frameGeometry().center()).manhattanLength(), 2);
}

// A message asked while a data window is being worked in belongs to that window: its
// parent, centred on it. The progress window stands for the window beneath it, and with
// no window of the program active the main window takes it.
TEST_F(MainFixture, AMessageBelongsToTheWindowThatIsActive) {
    installDatabase();
    start();
    showMain();
    // A QtPrompts whose fallback parent is the main window.
    QtPrompts prompts(main.get());
    main->BirdList->trigger();
    QWidget* birds = main->birdWindow();
    ASSERT_NE(birds, nullptr);
    QApplication::setActiveWindow(birds);
    ASSERT_TRUE(QTest::qWaitForWindowActive(birds));

    // What the user sees: the box shown, whose window it is and where; then OK.
    const auto askAndSee = [&](QWidget** parent, QPoint* centre) {
        *parent = nullptr;
        // The single-shot timer fires inside the event loop of the modal box that message() opens,
        // so it can read the box and press OK. If no modal box is active, parent stays null and
        // the check fails.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            *parent = box->parentWidget();
            *centre = box->frameGeometry().center();
            box->button(QMessageBox::Ok)->click();
        });
        prompts.message("No birds selected, please make a selection.");
    };
    QWidget* parent = nullptr;
    QPoint centre;
    askAndSee(&parent, &centre);
    EXPECT_EQ(parent, birds);
    EXPECT_LE((centre - birds->frameGeometry().center()).manhattanLength(), 2);

    // A progress window made as a child of the bird window and active: the message must still go
    // to the bird window.
    frmDataTrans progress(birds);
    progress.show();
    QApplication::setActiveWindow(&progress);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&progress));
    askAndSee(&parent, &centre);
    EXPECT_EQ(parent, birds);
    progress.hide();

    // With no window of the program active, the main window becomes the parent.
    QApplication::setActiveWindow(nullptr);
    askAndSee(&parent, &centre);
    EXPECT_EQ(parent, main.get());
}

}  // namespace
}  // namespace tarvel::test
