// Two windows open on one record while a third comes and goes: each window keeps the record
// it shows, whatever the other windows do with the database meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>

#include "WindowTestSupport.h"
#include "frmBirdInventory.h"
#include "frmClubData.h"
#include "frmFlyerList.h"

namespace tarvel::test {
namespace {

// Fixture that keeps a club window and a bird window open through a whole test. It opens the
// clubs, flyers and birds slots before each test so the test can insert rows directly.
struct TwoWindows : WindowTest {
    std::unique_ptr<frmClubData> clubs;
    std::unique_ptr<frmBirdInventory> birds;

    void SetUp() override {
        WindowTest::SetUp();
        openSlot(ClubsSlot);
        openSlot(FlyersSlot);
        openSlot(BirdsSlot);
    }
    // Destroys the bird window and then the club window, both before the base fixture's own
    // TearDown runs.
    void TearDown() override {
        birds.reset();
        clubs.reset();
        WindowTest::TearDown();
    }
    // Builds a window on the shared context, shows it and runs its Form_Load. WA_DeleteOnClose is
    // turned off so that closing the window never deletes an object the returned unique_ptr still
    // owns.
    template <class Window>
    std::unique_ptr<Window> opened() {
        auto w = std::make_unique<Window>(*context);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->Form_Load();
        return w;
    }
};

TEST_F(TwoWindows, ClubRenameAndBirdListOutliveAFlyerWindowsEnd) {
    // insertRow returns a DbError that tests false on success. The two clubs get ClubIDs 1 and 2
    // in insertion order, which the stored rows checked at the end expect.
    ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubName", "NORTH"}}));
    ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubName", "BETA CLUB"}}));
    // The second argument is the flyer's club: ADAMS is in club 2, BETA CLUB, and BAKER is in club
    // 1, NORTH.
    const qint64 adams = addFlyer("ADAMS", 2), baker = addFlyer("BAKER", 1);
    addBird(adams, "AU24ABCD000001");
    addBird(adams, "AU24ABCD000002");
    addBird(baker, "AU24ABCD000009");
    // The slots used for setup are closed before any window opens, so the windows work only
    // through the slots they open themselves.
    db->closeSlot(ClubsSlot);
    db->closeSlot(FlyersSlot);
    db->closeSlot(BirdsSlot);
    // addBird's defaults give each row sex C, ring 0000000000 and the colour shown as BLS.
    const QStringList adamsBirds{" AU24ABCD000001C 0000000000 BLS",
                                 " AU24ABCD000002C 0000000000 BLS"};

    // The club window renames BETA CLUB, ADAMS's club; the bird window shows ADAMS's birds.
    clubs = opened<frmClubData>();
    // Row 1 is BETA CLUB. Edit and the typed name leave the rename pending and unsaved while the
    // other windows work.
    clickRow(clubs->lstClubList, 1);
    ASSERT_EQ(clubs->txtClubName->text(), "BETA CLUB");
    click(clubs->cmdClubEdit);
    type(clubs->txtClubName, "RENAMED BETA");
    birds = opened<frmBirdInventory>();
    ASSERT_EQ(items(birds->lstBIFlyerList), (QStringList{"ADAMS", "BAKER"}));
    ASSERT_EQ(items(birds->lstPigeonList), adamsBirds);

    // A flyer window shows BAKER of the other club, and ends.
    QPointer<frmFlyerList> flyers = new frmFlyerList(*context);
    flyers->show();
    flyers->Form_Load();
    clickRow(flyers->lstFlyerList, 1);
    ASSERT_EQ(flyers->txtFlyerName->text(), "BAKER");
    ASSERT_EQ(flyers->cboClubList->currentText(), "1 NORTH");
    click(flyers->cmdFlyerEnd);
    // DeferredDelete events from deleteLater run only inside an event loop. They are flushed here
    // so the flyer window is really gone before the null check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(flyers.isNull());

    // The rename is saved only after the flyer window has come and gone, and it must still reach
    // the clubs table under the same ID.
    click(clubs->cmdClubSave);
    EXPECT_EQ(stored("clubs", {"ClubID", "ClubName"}), (QStringList{"1|NORTH", "2|RENAMED BETA"}));
    EXPECT_EQ(items(clubs->lstClubList), (QStringList{"  1 - NORTH", "  2 - RENAMED BETA"}));

    // The bird window's list, its bird selection and a switch back to ADAMS must all still show
    // ADAMS's two birds.
    EXPECT_EQ(items(birds->lstPigeonList), adamsBirds);
    clickRow(birds->lstPigeonList, 1);
    EXPECT_EQ(birds->txtIdNumber->text(), "000002");
    clickRow(birds->lstBIFlyerList, 0);
    EXPECT_EQ(items(birds->lstPigeonList), adamsBirds);
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join("|").toStdString();
}

}  // namespace
}  // namespace tarvel::test
