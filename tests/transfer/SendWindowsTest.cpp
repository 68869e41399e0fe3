// "Send Birds" and "Send to Tarvel" on the real windows, with the handlers the
// shell attaches, against the in-process simulated clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

#include "ProgramContext.h"
#include "SendHandlers.h"
#include "SendTestSupport.h"
#include "SettingsStore.h"
#include "frmBirdInventory.h"
#include "frmConfig.h"
#include "frmDataTrans.h"
#include "frmLiberations.h"
#include "frmMain.h"

namespace tarvel::test {
namespace {

// Headers handed to every send through the send context.
const InventoryHeaders kHeaders{"NORTHERN COMBINE", "AU", "07", "0412"};
// A module whose owner is JONES R of club 7 and which holds no bird blocks; the sends in this file
// ask no owner question.
const QByteArray kJonesModule =
    "module-version 3.38\nmodel 1.50\nstate 0\n"
    "X \"S1          NORTHERN COMBINE    AU\"\n"
    "X \"S2   0707   DOVER ROAD RC        0412\"\n"
    "X \"S3   0707012JONES R             00000000000000\"\n";

class SendWindows : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        prompts.setStrict(false);
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot, OrteSlot}) openSlot(s);
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 7}, {"ClubName", "DOVER ROAD RC"}}));
        ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist",
                                   {{"FlyerID", 12}, {"ClubID", 7}, {"Name", "JONES R"}}));
        // A Rig, not a plain ClockRig, so the sends report through the window's prompts, where
        // takePrompts reads them.
        rig = std::make_unique<Rig>(scenarioOf(kJonesModule), prompts);
    }
    void bird(qint64 flyer, const QString& band) {
        // Splits a 14-character band into 2 for the organisation, 2 for the year, 4 for the club
        // letters and 6 for the number; the other values are the same for every bird.
        ASSERT_FALSE(db->insertRow(BirdsSlot, "birds",
                                   {{"BirdFlyerID", flyer}, {"NatOrg", band.mid(0, 2)},
                                    {"HatchYr", band.mid(2, 2)}, {"clubletters", band.mid(4, 4)},
                                    {"bnumber", band.mid(8, 6)}, {"sex", "C"},
                                    {"elecnumber", "0000000000"}, {"color", "B"}, {"type", "1"}}));
    }
    SendContext sendContext() {
        // Headers always come from kHeaders. Each status the handler shows adds one to
        // statusShown.
        return SendContext{rig->link, *db, prompts, [] { return kHeaders; },
                           [this] { ++statusShown; }};
    }
    template <class Window>
    std::unique_ptr<Window> open() {
        // Opening a window attaches the handler for its type, shows it, and runs its load step.
        auto w = std::make_unique<Window>(*context);
        // The unique_ptr owns the window, so closing it must not delete it.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        if constexpr (std::is_same_v<Window, frmBirdInventory>)
            attachSendBirds(*w, sendContext());
        else
            attachSendOrte(*w, sendContext());
        w->show();
        w->Form_Load();
        return w;
    }
    QStringList birdRequests() const { return rig->modulePrefixed("Z"); }
    // The idle state after a send: fields emptied, Edit, Delete, Save and Cancel off, and Add New
    // and End on.
    static void expectIdleAfterSend(frmBirdInventory& w) {
        EXPECT_EQ(w.cmbOrg->currentText(), "");
        EXPECT_EQ(w.txtYear->text(), "");
        EXPECT_EQ(w.txtClub->text(), "");
        EXPECT_EQ(w.txtIdNumber->text(), "");
        EXPECT_EQ(w.cmbColor->currentText(), "");
        for (QWidget* b : {w.cmdBirdEdit, w.cmdBirdDelete, w.cmdBirdSave, w.cmdBirdCancel})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        for (QWidget* b : {w.cmdBirdAddNew, w.cmdBirdEnd})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }

    struct Rig : ClockRig {
        Rig(sim::Scenario s, Prompts& windowPrompts)
            : ClockRig(std::move(s)), link(port, windowPrompts, clock) {}
        // Hides ClockRig's link. This one uses the port and clock from the base and reports
        // through the window's prompts.
        ClockLink link;  // reports through the windows' prompts
    };
    std::unique_ptr<Rig> rig;
    int statusShown = 0;
};

TEST_F(SendWindows, SendBirdsSendsTheChosenFlyerAndLeavesTheWindowIdle) {
    for (const char* band : {"AU24ABCD001240", "AU23ABCD000877", "AU24ABCD001234"}) bird(12, band);
    auto w = open<frmBirdInventory>();
    ASSERT_TRUE(w->cmdSendBirds->isEnabled());
    // The list sorts by band, so row 0 is 000877, the lowest stored.
    clickRow(w->lstPigeonList, 0);  // a bird shown in the fields, Edit and Delete offered
    ASSERT_EQ(w->txtIdNumber->text(), "000877");

    click(w->cmdSendBirds);
    // The summary is shown as a prompt.
    EXPECT_EQ(takePrompts(), QStringList{"       Birds sent = 3"});
    EXPECT_EQ(birdRequests(), (QStringList{"module \"ZAU23ABCD000877C0000000000B\"",
                                           "module \"ZAU24ABCD001234C0000000000B\"",
                                           "module \"ZAU24ABCD001240C0000000000B\""}));
    EXPECT_EQ(rig->modulePrefixed("S1"), QStringList{"module \"S1          NORTHERN COMBINE    AU\""});
    expectIdleAfterSend(*w);
    // The list gets its three entries back after the send.
    EXPECT_EQ(w->lstPigeonList->count(), 3);
    auto* progress = w->findChild<frmDataTrans*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    // The hidden progress window keeps the last count and bar texts.
    EXPECT_EQ(progress->lblBirdsTransferred->text(), "3 Birds Transferred");
    EXPECT_TRUE(progress->barProgress->isVisibleTo(progress));
    EXPECT_EQ(progress->barProgress->text(), "3 of 3");
    // The status callback runs once for a send.
    EXPECT_EQ(statusShown, 1);
    EXPECT_FALSE(rig->port.isOpen());
}

TEST_F(SendWindows, OnlySelectedBirdsGoOutInListOrder) {
    for (const char* band : {"AU24HILL000430", "AU24HILL000105", "AU24HILL000540", "AU24HILL000210",
                             "AU24HILL000320"})
        bird(12, band);
    auto w = open<frmBirdInventory>();
    // With this box checked, only the list's selection is sent.
    w->chkSendOnlySelectBirds->setChecked(true);

    click(w->cmdSendBirds);  // nothing selected yet
    EXPECT_EQ(takePrompts(), QStringList{"No birds selected, please make a selection."});
    // The refusal comes before any header is written.
    EXPECT_TRUE(rig->modulePrefixed("S1").isEmpty());
    EXPECT_EQ(w->lstPigeonList->count(), 5);
    EXPECT_FALSE(w->findChild<frmDataTrans*>()->isVisible());

    // List positions 5 and 2, clicked in that order.
    clickRow(w->lstPigeonList, 4);
    QTest::mouseClick(w->lstPigeonList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      w->lstPigeonList->visualItemRect(w->lstPigeonList->item(1)).center());
    ASSERT_EQ(w->lstPigeonList->selectedItems().size(), 2);
    click(w->cmdSendBirds);
    EXPECT_EQ(takePrompts(), QStringList{"  2 selected birds sent"});
    EXPECT_EQ(birdRequests(), (QStringList{"module \"ZAU24HILL000210C0000000000B\"",
                                           "module \"ZAU24HILL000540C0000000000B\""}));
    // The selection is cleared after the send.
    EXPECT_TRUE(w->lstPigeonList->selectedItems().isEmpty());
    expectIdleAfterSend(*w);
}

TEST_F(SendWindows, BirdLimitRefusalListsTheFlyersAgain) {
    const qint64 adams = 5;  // listed before flyer 12
    // All flyers are deleted first, so that only ADAMS and JONES R are listed.
    ASSERT_FALSE(db->deleteRows(FlyersSlot, "flyerlist", Condition::all()));
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"FlyerID", adams}, {"ClubID", 7}, {"Name", "ADAMS"}}));
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"FlyerID", 12}, {"ClubID", 7}, {"Name", "JONES R"}}));
    bird(adams, "AU24ADAM000001");
    // The 501 birds are written in one transaction.
    ASSERT_FALSE(db->inTransaction(BirdsSlot, [&]() -> DbError {
        for (int i = 1; i <= 501; ++i)
            bird(12, QStringLiteral("AU24LOFT%1").arg(i, 6, 10, QLatin1Char('0')));
        return {};
    }));
    auto w = open<frmBirdInventory>();
    // Row 1 is JONES R, who has 501 birds, one more than the 1.50 limit.
    clickRow(w->lstBIFlyerList, 1);
    ASSERT_EQ(w->lstPigeonList->count(), 501);

    click(w->cmdSendBirds);
    EXPECT_EQ(takePrompts(), QStringList{"500 bird limit in RBM, please select 500 or less."});
    EXPECT_TRUE(rig->modulePrefixed("S1").isEmpty());
    // The flyer list was filled again: its first flyer is the chosen one now.
    ASSERT_EQ(w->lstBIFlyerList->selectedItems().size(), 1);
    // Refilling the flyer list selects its first flyer, ADAMS, in place of the one that was
    // chosen.
    EXPECT_EQ(w->lstBIFlyerList->selectedItems().first()->text(), "ADAMS");
    ASSERT_EQ(w->lstPigeonList->count(), 1);
    // The bird list now shows ADAMS's one bird.
    EXPECT_TRUE(w->lstPigeonList->item(0)->text().startsWith(" AU24ADAM000001C 0000000000 "));
    EXPECT_FALSE(rig->port.isOpen());
}

TEST_F(SendWindows, SendToTarvelSendsThePointsAndLeavesTheWindowIdle) {
    for (auto [num, date, name] : {std::tuple{"01", "0614", "DOVER"}, std::tuple{"02", "0615", "CALAIS"}})
        ASSERT_FALSE(db->insertRow(OrteSlot, "orte", {{"racenum", num}, {"racedate", date},
                                                      {"racename", name}, {"racetype", "1"}}));
    auto w = open<frmLiberations>();
    ASSERT_TRUE(w->cmdSendOrte->isEnabled());
    // A point is shown in the fields and Edit is offered before the send.
    clickRow(w->lstOrteList, 1);
    ASSERT_EQ(w->txtRaceName->text(), "CALAIS");
    ASSERT_TRUE(w->cmdOrteEdit->isEnabled());

    click(w->cmdSendOrte);
    // The clock keeps both points, in stored order.
    EXPECT_EQ(rig->model.liberationPoints(),
              (QList<QByteArray>{"011406DOVER   1", "021506CALAIS  1"}));
    // A successful liberation send shows no prompt.
    EXPECT_TRUE(takePrompts().isEmpty());
    for (QLineEdit* f : {w->txtRaceNumber, w->txtRaceDateMonth, w->txtRaceDateDay, w->txtRaceName,
                         w->txtRaceType})
        EXPECT_EQ(f->text(), "") << f->objectName().toStdString();
    for (QWidget* b : {w->cmdOrteEdit, w->cmdOrteDelete, w->cmdOrteSave, w->cmdOrteCancel})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QWidget* b : {w->cmdOrteAddNew, w->cmdOrteEnd}) EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(items(w->lstOrteList).size(), 2);
    // The count label on the shared progress window shows races for this send.
    EXPECT_EQ(w->findChild<frmDataTrans*>()->lblBirdsTransferred->text(), "2 Races Transferred");
    EXPECT_EQ(w->findChild<frmDataTrans*>()->barProgress->text(), "2 of 2");
    EXPECT_EQ(statusShown, 1);
    EXPECT_FALSE(rig->port.isOpen());
}

// The send ends with the window idle, by the window's own way back: even a send that
// found a point being added (as the button once allowed) leaves no mode without a way out.
TEST_F(SendWindows, SendToTarvelReturnsAnEnteringWindowToIdle) {
    ASSERT_FALSE(db->insertRow(
        OrteSlot, "orte",
        {{"racenum", "01"}, {"racedate", "0614"}, {"racename", "DOVER"}, {"racetype", "1"}}));
    auto w = open<frmLiberations>();
    click(w->cmdOrteAddNew);
    w->txtRaceName->setText("CALAIS");
    // While a point is being added the button is off, so the handler is called directly.
    ASSERT_FALSE(w->cmdSendOrte->isEnabled());

    cmdSendOrte_Click(*w, sendContext());
    // The half-entered CALAIS is not sent; only the stored point is.
    EXPECT_EQ(rig->model.liberationPoints(), QList<QByteArray>{"011406DOVER   1"});
    // The send takes the window out of adding mode through the window's own way back.
    EXPECT_FALSE(w->adding());
    EXPECT_EQ(w->txtRaceName->text(), "");
    for (QWidget* off :
         {(QWidget*)w->txtRaceNumber, (QWidget*)w->txtRaceName, (QWidget*)w->txtRaceType,
          (QWidget*)w->cmdOrteSave, (QWidget*)w->cmdOrteCancel, (QWidget*)w->cmdOrteEdit})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    for (QWidget* on : {w->cmdOrteAddNew, w->cmdOrteEnd, w->cmdSendOrte})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    // Add New works again after the send.
    click(w->cmdOrteAddNew);  // and the window works on from there
    EXPECT_TRUE(w->adding());
}

// The main window attaches the handlers to the windows it builds: the set-up
// window's values go into the headers and the status bar shows the status read.
TEST(SendFromMainWindow, BirdAndLiberationWindowsSendThroughTheProgram) {
    QTemporaryDir dir;
    // Creates the database files in the temporary directory before they are filled.
    ASSERT_FALSE(createAdminDatabase(DatabasePathFor(dir.path())));
    {
        // setup goes out of scope before the program is built on the same directory.
        AdminDatabase setup(dir.path());
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot, OrteSlot})
            ASSERT_FALSE(setup.OpenAdminDatabase(s, "setup"));
        ASSERT_FALSE(setup.insertRow(ClubsSlot, "clubs", {{"ClubName", "Hawks"}}));
        ASSERT_FALSE(setup.insertRow(FlyersSlot, "flyerlist", {{"ClubID", 1}, {"Name", "JONES R"}}));
        ASSERT_FALSE(setup.insertRow(BirdsSlot, "birds",
                                     {{"BirdFlyerID", 1}, {"NatOrg", "AU"}, {"HatchYr", "24"},
                                      {"clubletters", "HAWK"}, {"bnumber", "000001"}, {"sex", "H"},
                                      {"elecnumber", "00000000AB"}, {"color", "B"}, {"type", "1"}}));
        ASSERT_FALSE(setup.insertRow(OrteSlot, "orte", {{"racenum", "03"}, {"racedate", "0701"},
                                                        {"racename", "ARRAS"}, {"racetype", "1"}}));
    }
    SettingsStore settings(dir.filePath("Tarvel.ini"));
    // These settings become the headers: CombineName in S1, while Combine and Concourse lead and
    // end S2 and lead S3.
    ASSERT_TRUE(settings.setValues("Config", {{"Combine", "A1"}, {"Concourse", "0412"},
                                              {"CombineName", "LAKES"}}));
    ScriptedPrompts prompts;
    ManualClock clock;
    // Model 2.16, with an S1 header already cleared.
    sim::ClockModel model(scenarioOf("module-version 3.38\nmodel 2.16\nstate 0\nX \"S1***\"\n"));
    QStringList log;
    model.setLogSink([&](const QString& l) { log << l; });
    sim::SimulatedPort port(model, clock);
    // With no replies at start-up, panel 11 shows that the clock is not connected.
    model.faults.silent = true;  // no clock at start-up
    ProgramContext ctx(settings, port, prompts, clock, dir.path(), [](const QString&) { return true; });
    frmMain main(ctx);
    ASSERT_EQ(main.panelText(11), "TARVEL NOT CONNECTED");
    // The clock answers from here on. Start-up prompts are cleared, so only prompts from the sends
    // are compared.
    model.faults.silent = false;
    prompts.clear();

    main.BirdList->trigger();
    frmBirdInventory* birds = main.birdWindow();
    ASSERT_NE(birds, nullptr);
    ASSERT_TRUE(birds->cmdSendBirds->isEnabled());
    QTest::mouseClick(birds->cmdSendBirds, Qt::LeftButton);
    EXPECT_EQ(prompts.texts(), QStringList{"       Birds sent = 1"});
    // S2 is "A1", then club 1 as "01", then the club name, then 0412. S3 adds flyer 1 as "001".
    EXPECT_EQ(model.adminBlocks(), (QList<QByteArray>{"S1          LAKES               AU",
                                                      "S2   A101   Hawks                0412",
                                                      "S3   A101001JONES R             00000000000000",
                                                      "ZAU24HAWK000001H00000000ABB"}));
    // The status bar panels show what the send's status read found.
    EXPECT_EQ(main.panelText(1), "BRIVO");
    EXPECT_EQ(main.panelText(11), "No race in RBM ");
    EXPECT_FALSE(port.isOpen());

    prompts.clear();
    main.liberationdata->trigger();
    frmLiberations* orte = main.liberationWindow();
    ASSERT_NE(orte, nullptr);
    ASSERT_TRUE(orte->cmdSendOrte->isEnabled());
    QTest::mouseClick(orte->cmdSendOrte, Qt::LeftButton);
    // The one point, "03" on "0701", goes out as "030107ARRAS   1".
    EXPECT_EQ(model.liberationPoints(), QList<QByteArray>{"030107ARRAS   1"});
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace tarvel::test
