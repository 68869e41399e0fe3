// "Receive Birds" in the program: the main window builds the bird window with the
// receive attached; the flyer and club windows take part as the user sees them. The
// clock is the simulator, in-process.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramContext.h"
#include "ReceiveTestSupport.h"
#include "SettingsStore.h"
#include "frmBirdInventory.h"
#include "frmClubData.h"
#include "frmDataTrans.h"
#include "frmFlyerList.h"
#include "frmMain.h"

namespace tarvel::test {
namespace {

const QByteArray kBird1 = "ZAU24ABCD001234C0A1B2C3D4EB";
const QByteArray kBird2 = "ZAU24ABCD001240H0A1B2C3D51R";

QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QStringList selected(const QListWidget* list) {
    QStringList out;
    for (const QListWidgetItem* item : list->selectedItems()) out << item->text();
    return out;
}

// Windows closed during a handler go when the event loop next runs.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class ReceiveInProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Database calls here return an error value that is empty on success, hence ASSERT_FALSE;
        // the three slots are opened on a separate connection named seed, used only to put rows in
        // before the program starts.
        ASSERT_FALSE(createAdminDatabase(DatabasePathFor(dir.path())));
        seed = std::make_unique<AdminDatabase>(dir.path());
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot})
            ASSERT_FALSE(seed->OpenAdminDatabase(s, "seed"));
        prompts.setStrict(true);
    }
    // The order matters: the main window goes first and settle() deletes the windows it closed,
    // which were built on the program context; only then is the context released, and the seed
    // connection last.
    void TearDown() override {
        main.reset();
        settle();
        ctx.reset();
        seed.reset();
    }
    // Inserts through the seed connection and returns the new row id; a failed insert is recorded
    // as a test failure and leaves the id at 0.
    qint64 insert(Slot slot, const QString& table, const FieldValues& values) {
        qint64 id = 0;
        EXPECT_FALSE(seed->insertRow(slot, table, values, &id));
        return id;
    }
    qint64 club(const QString& name) { return insert(ClubsSlot, "clubs", {{"ClubName", name}}); }
    // Flyer rows are given only a club id and a name; no other column is set here.
    qint64 flyer(const QString& name, qint64 clubId) {
        return insert(FlyersSlot, "flyerlist", {{"ClubID", clubId}, {"Name", name}});
    }
    // The program started on a clock holding this inventory, the bird window open.
    frmBirdInventory* start(const QByteArray& owner, const QList<QByteArray>& birds) {
        // The seed connection is released before the program opens the same folder, so no seeding
        // connection stays open while the program runs.
        seed.reset();
        // The clock hands out the combine, club and owner header blocks first, then the given bird
        // blocks, in that order.
        model = sim::ClockModel(
            inventoryScenario(QList<QByteArray>{kS1, kS2, ownerBlock(owner)} + birds));
        // Counts acknowledgements on the line; when the count reaches breakAtAck, the clock is set
        // to disconnect after the replies it has already given. With the default of -1 the count
        // never matches.
        model.setLogSink([this](const QString& line) {
            if (line == "RX ACK" && ++acks == breakAtAck) model.faults.disconnectAfter = model.replies();
        });
        // The program shares this fixture's settings, port, prompts and clock; the last argument
        // answers every question of its kind with true.
        ctx = std::make_unique<ProgramContext>(settings, port, prompts, clock, dir.path(),
                                               [](const QString&) { return true; });
        main = std::make_unique<frmMain>(*ctx);
        // Opening the bird list from the main menu must raise no prompt; the window returned is
        // the one the receive is attached to.
        main->BirdList->trigger();
        EXPECT_TRUE(prompts.prompts().empty()) << prompts.texts().join("|").toStdString();
        return main->birdWindow();
    }
    // Reads the columns from the database file in the temporary folder, apart from the program's
    // own connections.
    QStringList stored(const QString& table, const QStringList& columns) {
        return storedRows(dir.path(), table, columns);
    }
    // The stored birds as flyer id, band fields, sex, ring, colour and type, joined by |.
    QStringList birdRows() {
        return stored("birds", {"BirdFlyerID", "NatOrg", "HatchYr", "clubletters", "bnumber", "sex",
                                "elecnumber", "color", "type"});
    }

    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("Tarvel.ini")};
    ScriptedPrompts prompts;
    ManualClock clock;
    sim::ClockModel model;
    sim::SimulatedPort port{model, clock};
    std::unique_ptr<AdminDatabase> seed;
    std::unique_ptr<ProgramContext> ctx;
    std::unique_ptr<frmMain> main;
    int acks = 0;
    int breakAtAck = -1;
};

// An owner already stored: one bird is updated, one added, and the bird window switches from the
// first flyer to the owner.
TEST_F(ReceiveInProgram, KnownOwnerIsShownWithHisBirds) {
    const qint64 c = club("DOVER ROAD RC");
    flyer("ADAMS A", c);
    const qint64 smith = flyer("SMITH J", c);
    // This bird shares kBird1's band but has a zero ring, colour [ and type 0. After the receive
    // it carries the clock's ring and colour while its type stays 0; the bird from kBird2 is new
    // and stored with type 1.
    insert(BirdsSlot, "birds",
           {{"BirdFlyerID", smith}, {"NatOrg", "AU"}, {"HatchYr", "24"}, {"clubletters", "ABCD"},
            {"bnumber", "001234"}, {"sex", "C"}, {"elecnumber", "0000000000"}, {"color", "["},
            {"type", "0"}});
    frmBirdInventory* birds = start("SMITH J", {kBird1, kBird2});
    ASSERT_NE(birds, nullptr);
    ASSERT_TRUE(birds->cmdReceiveBirds->isEnabled());
    // Before the receive, the first flyer in the list is the selected one.
    EXPECT_EQ(selected(birds->lstBIFlyerList), QStringList{"ADAMS A"});

    QTest::mouseClick(birds->cmdReceiveBirds, Qt::LeftButton);
    EXPECT_EQ(prompts.texts(),
              QStringList{"Data successfully retrieved for SMITH J.\r\n\r\nBirds Added = 1\r\n"
                          "Birds Updated = 1\r\nAssignments changed = 1"});
    EXPECT_EQ(main->birdWindow(), birds);
    EXPECT_EQ(selected(birds->lstBIFlyerList), QStringList{"SMITH J"});
    EXPECT_EQ(birds->lstPigeonList->count(), 2);
    EXPECT_EQ(birds->lblPigeonList->text(), " 2 Pigeon(s) listed");
    EXPECT_EQ(birdRows(), (QStringList{QString::number(smith) + "|AU|24|ABCD|001234|C|0A1B2C3D4E|B|0",
                                       QString::number(smith) + "|AU|24|ABCD|001240|H|0A1B2C3D51|R|1"}));
    // Status panel 11 reflects the clock after the receive. The port is closed again, and the
    // progress window, a child of the main window, is hidden.
    EXPECT_EQ(main->panelText(11), "No race in RBM ");
    EXPECT_FALSE(port.isOpen());
    auto* progress = main->findChild<frmDataTrans*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
}

// An unknown owner with a single club: after the user answers Yes, the flyer is added to that club
// without asking which, and both birds are stored under the new flyer.
TEST_F(ReceiveInProgram, UnknownOwnerWithOneClubIsStoredThroughTheFlyerWindow) {
    const qint64 c = club("DOVER ROAD RC");
    frmBirdInventory* birds = start("NEW FLYER", {kBird1, kBird2});
    prompts.queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(birds->cmdReceiveBirds, Qt::LeftButton);
    settle();
    EXPECT_EQ(prompts.texts(),
              (QStringList{"Do you want to add this flyer and all their birds?",
                           "Data successfully retrieved for NEW FLYER           .\r\n\r\n"
                           "Birds Updated = 0\r\nBirds Added = 2"}));
    EXPECT_EQ(prompts.prompts()[0].title, "NEW FLYER not in database");
    // The new flyer gets FlyerID 1 and the only club's id.
    EXPECT_EQ(stored("flyerlist", {"FlyerID", "ClubID", "Name"}),
              QStringList{QString("1|%1|NEW FLYER").arg(c)});
    EXPECT_EQ(birdRows(), (QStringList{"1|AU|24|ABCD|001234|C|0A1B2C3D4E|B|1",
                                       "1|AU|24|ABCD|001240|H|0A1B2C3D51|R|1"}));
    // The flyer window did its part and is gone; a bird window is up again.
    EXPECT_EQ(main->flyerWindow(), nullptr);
    ASSERT_NE(main->birdWindow(), nullptr);
    EXPECT_TRUE(main->birdWindow()->isVisible());
    EXPECT_EQ(items(main->birdWindow()->lstBIFlyerList), QStringList{"NEW FLYER"});
    // The flag marking a receive that waits on the flyer window is cleared once the flyer is
    // stored.
    EXPECT_FALSE(ctx->database.ReceiveAddsFlyer);
}

// With two clubs the receive pauses. The flyer window opens in adding mode with the owner's
// 20-wide name filled in, and nothing is stored until the user saves a club choice.
TEST_F(ReceiveInProgram, UnknownOwnerWaitsForTheClubTheUserChooses) {
    club("DOVER ROAD RC");
    const qint64 second = club("HILLTOP");
    // ADAMS A takes FlyerID 1, so the new flyer later gets FlyerID 2, as the bird rows below
    // expect.
    flyer("ADAMS A", 1);
    frmBirdInventory* birds = start("NEW FLYER", {kBird1, kBird2});
    prompts.queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(birds->cmdReceiveBirds, Qt::LeftButton);
    settle();
    EXPECT_EQ(prompts.texts(), (QStringList{"Do you want to add this flyer and all their birds?",
                                            "Please choose a club for NEW FLYER           ."}));
    EXPECT_EQ(main->birdWindow(), nullptr);
    frmFlyerList* flyers = main->flyerWindow();
    ASSERT_NE(flyers, nullptr);
    EXPECT_TRUE(flyers->adding());
    EXPECT_EQ(flyers->Label1->text(), "Choose Club");
    EXPECT_EQ(flyers->txtFlyerName->text(), "NEW FLYER           ");
    EXPECT_TRUE(ctx->database.ReceiveAddsFlyer);
    // No bird is stored while the flyer window waits.
    EXPECT_TRUE(stored("birds", {"bnumber"}).isEmpty());

    prompts.clear();
    // Index 1 is the second club, HILLTOP, as the stored ClubID below confirms.
    flyers->cboClubList->setCurrentIndex(1);
    QTest::mouseClick(flyers->cmdFlyerSave, Qt::LeftButton);
    settle();
    EXPECT_EQ(prompts.texts(), QStringList{"Data successfully retrieved for NEW FLYER.\r\n\r\n"
                                           "Birds Updated = 0\r\nBirds Added = 2"});
    EXPECT_EQ(stored("flyerlist", {"ClubID", "Name"}),
              (QStringList{"1|ADAMS A", QString("%1|NEW FLYER").arg(second)}));
    EXPECT_EQ(birdRows(), (QStringList{"2|AU|24|ABCD|001234|C|0A1B2C3D4E|B|1",
                                       "2|AU|24|ABCD|001240|H|0A1B2C3D51|R|1"}));
    EXPECT_EQ(main->flyerWindow(), nullptr);
    frmBirdInventory* shown = main->birdWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(selected(shown->lstBIFlyerList), QStringList{"NEW FLYER"});
    EXPECT_EQ(shown->lstPigeonList->count(), 2);
    EXPECT_FALSE(ctx->database.ReceiveAddsFlyer);
}

TEST_F(ReceiveInProgram, AnOwnerNotStoredGivesTheReceiveUp) {
    club("DOVER ROAD RC");
    club("HILLTOP");
    // Cancel, or the window closed from its title bar (End is disabled while adding).
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "close");
        // The first pass starts the program. The second reopens the bird window from the same main
        // window, since in the first pass it gave way to the flyer window.
        frmBirdInventory* birds = main ? (main->BirdList->trigger(), main->birdWindow())
                                       : start("NEW FLYER", {kBird1, kBird2});
        prompts.clear();
        prompts.queueAnswer(PromptAnswer::Yes);
        QTest::mouseClick(birds->cmdReceiveBirds, Qt::LeftButton);
        settle();
        frmFlyerList* flyers = main->flyerWindow();
        ASSERT_NE(flyers, nullptr);
        // The trace joins the prompt texts, so a failure shows why the flyer window did not take
        // over the receive.
        ASSERT_TRUE(ctx->database.ReceiveAddsFlyer) << prompts.texts().join("|").toStdString();
        if (cancel)
            QTest::mouseClick(flyers->cmdFlyerCancel, Qt::LeftButton);
        else
            flyers->close();
        settle();
        // Leaving either way clears the pending receive.
        EXPECT_FALSE(ctx->database.ReceiveAddsFlyer);
    }
    // A flyer the user adds afterwards is only a flyer.
    main->FlyerData->trigger();
    frmFlyerList* flyers = main->flyerWindow();
    prompts.clear();
    QTest::mouseClick(flyers->cmdFlyerAddNew, Qt::LeftButton);
    flyers->txtFlyerName->setText("JONES P");
    QTest::mouseClick(flyers->cmdFlyerSave, Qt::LeftButton);
    settle();
    // No prompt and no birds: the earlier receive does not attach to this later flyer.
    EXPECT_TRUE(prompts.prompts().empty()) << prompts.texts().join("|").toStdString();
    EXPECT_EQ(stored("flyerlist", {"Name"}), QStringList{"JONES P"});
    EXPECT_TRUE(stored("birds", {"bnumber"}).isEmpty());
}

// With no club stored, the receive stops before storing anything. The bird window closes and the
// club window opens in adding mode.
TEST_F(ReceiveInProgram, NoClubOpensTheClubWindowAdding) {
    frmBirdInventory* birds = start("SMITH J", {kBird1});
    QTest::mouseClick(birds->cmdReceiveBirds, Qt::LeftButton);
    settle();
    EXPECT_EQ(prompts.texts(), (QStringList{"No Clubs in Database.\r\nPlease add club first",
                                            "There must be at least one club entry."}));
    EXPECT_EQ(main->birdWindow(), nullptr);
    ASSERT_NE(main->clubWindow(), nullptr);
    EXPECT_TRUE(main->clubWindow()->adding());
}

TEST_F(ReceiveInProgram, ALineThatGoesDeadMidStreamChangesNothing) {
    const qint64 c = club("DOVER ROAD RC");
    flyer("SMITH J", c);
    const QStringList before = stored("flyerlist", {"FlyerID", "Name"}) + birdRows();
    // The fourth acknowledgement cuts the line partway through the five-block stream. The receive
    // must report the exchange error, then say that nothing changed, and the rows must still match
    // the snapshot taken before.
    breakAtAck = 4;
    frmBirdInventory* birds = start("SMITH J", {kBird1, kBird2});
    QTest::mouseClick(birds->cmdReceiveBirds, Qt::LeftButton);
    EXPECT_EQ(prompts.texts(),
              (QStringList{exchangeErrorMessage("E2"),
                           "The inventory could not be read completely from the RBM.\r\n"
                           "Nothing was changed in the database."}));
    EXPECT_EQ(stored("flyerlist", {"FlyerID", "Name"}) + birdRows(), before);
    // After the failure the same bird window stays open and the port is closed.
    EXPECT_EQ(main->birdWindow(), birds);
    EXPECT_TRUE(birds->isVisible());
    EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace tarvel::test
