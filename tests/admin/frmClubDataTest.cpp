// The club window on the real widgets and a real database file.
#include <gtest/gtest.h>

#include <QComboBox>

#include "WindowTestSupport.h"
#include "frmBirdInventory.h"
#include "frmClubData.h"
#include "frmFlyerList.h"

namespace tarvel::test {
namespace {

// Fixture for the club window. Each test opens the clubs slot, seeds rows with addClub, and only
// then calls load, so the seeded rows are already in the table when Form_Load fills the list.
struct ClubWindow : WindowTest {
    frmClubData* w = nullptr;
    // owner keeps the window alive for the whole test. w points to the same window so tests can
    // reach its widgets directly; resetting owner leaves w dangling.
    std::unique_ptr<frmClubData> owner;

    void addClub(const QString& name) {
        // insertRow returns an error value that is false on success, so a failed insert stops the
        // test. ClubID is not given; the tests expect it to come out as 1, 2, 3 in insert order.
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubName", name}}));
    }
    void load() {
        owner = std::make_unique<frmClubData>(*context);
        w = owner.get();
        // Without this, closing the window with End would make Qt delete it while owner still
        // holds it, and owner would delete it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // The club window is loaded without being shown or activated, unlike the flyer window's
        // load.
        w->Form_Load();
    }
    void search(const QString& text) {
        // Focus is given to the search box before the text is set, as it would be when a user
        // types there.
        w->txtClubSearch->setFocus();
        w->txtClubSearch->setText(text);
    }
};

// With no clubs, the list holds only the placeholder and is disabled. Add and End are the only
// usable buttons, and Delete is not even visible.
TEST_F(ClubWindow, EmptyTableShowsThePlaceholderAndOnlyAddAndEnd) {
    openSlot(ClubsSlot);
    load();
    EXPECT_EQ(w->windowTitle(), "Tarvel - Club Data");
    EXPECT_EQ(items(w->lstClubList), QStringList{"No clubs to Show"});
    EXPECT_FALSE(w->lstClubList->isEnabled());
    EXPECT_EQ(w->lblClubList->text(), "0 Clubs Listed");
    EXPECT_TRUE(w->cmdClubAddNew->isEnabled());
    EXPECT_TRUE(w->cmdClubEnd->isEnabled());
    for (QWidget* off : {(QWidget*)w->cmdClubEdit, (QWidget*)w->cmdClubSave, (QWidget*)w->cmdClubCancel,
                         (QWidget*)w->cmdClubDelete, (QWidget*)w->txtClubID, (QWidget*)w->txtClubName})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_TRUE(w->cmdClubDelete->isHidden());
}

// Seven clubs show the right-justified numbering: ID 7 is padded to three characters, giving "  7
// - Club 7". A fixed font keeps the dashes in one column. The ID field shows the same club as
// "07".
TEST_F(ClubWindow, ListsNumbersRightJustifiedAndShowsTheSelectedClub) {
    openSlot(ClubsSlot);
    for (int i = 1; i <= 7; ++i) addClub(QStringLiteral("Club %1").arg(i));
    load();
    EXPECT_EQ(w->lstClubList->count(), 7);
    EXPECT_EQ(w->lstClubList->item(6)->text(), "  7 - Club 7");
    EXPECT_EQ(w->lblClubList->text(), "7 Clubs Listed");
    EXPECT_EQ(w->lstClubList->font().family(), "Courier New");
    clickRow(w->lstClubList, 6);
    EXPECT_EQ(w->txtClubID->text(), "07");
    EXPECT_EQ(w->txtClubName->text(), "Club 7");
    EXPECT_FALSE(w->txtClubName->isEnabled());
    EXPECT_TRUE(w->cmdClubEdit->isEnabled());
}

// The name "  O'Neil|Loft " is stored as "O Neil Loft": the apostrophe and the bar become spaces
// and the outer spaces are trimmed. After Save, the first club (Alpha) is shown rather than the
// new one.
TEST_F(ClubWindow, AddCleansTheNameStoresItAndShowsTheFirstClub) {
    openSlot(ClubsSlot);
    addClub("Alpha");
    load();
    click(w->cmdClubAddNew);
    EXPECT_TRUE(w->adding());
    EXPECT_TRUE(w->txtClubName->isEnabled());
    EXPECT_FALSE(w->txtClubSearch->isEnabled());
    for (QPushButton* off : {w->cmdClubAddNew, w->cmdClubEdit, w->cmdClubEnd})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_TRUE(w->cmdClubSave->isEnabled());
    type(w->txtClubName, "  O'Neil|Loft ");
    click(w->cmdClubSave);
    EXPECT_EQ(stored("clubs", {"ClubID", "ClubName"}), (QStringList{"1|Alpha", "2|O Neil Loft"}));
    EXPECT_EQ(items(w->lstClubList), (QStringList{"  1 - Alpha", "  2 - O Neil Loft"}));
    EXPECT_EQ(w->txtClubName->text(), "Alpha");
    EXPECT_FALSE(w->adding());
    EXPECT_TRUE(w->txtClubSearch->isEnabled());
    EXPECT_TRUE(prompts.texts().isEmpty());
}

// Both names end up empty after cleaning, since quote, apostrophe and bar become spaces and the
// result is trimmed. The window stays in adding mode, so Cancel is needed before the next round.
TEST_F(ClubWindow, EmptyNameOrOneMadeOnlyOfCleanedCharactersIsRefused) {
    openSlot(ClubsSlot);
    load();
    for (const QString& name : {QString(), QStringLiteral(" '\"| ")}) {
        click(w->cmdClubAddNew);
        type(w->txtClubName, name);
        click(w->cmdClubSave);
        ASSERT_EQ(prompts.prompts().size(), 1u) << name.toStdString();
        EXPECT_EQ(prompts.prompts()[0].text, "Must enter a name!");
        EXPECT_EQ(prompts.prompts()[0].title, "Error");
        EXPECT_EQ(prompts.prompts()[0].icon, PromptIcon::Critical);
        prompts.clear();
        EXPECT_TRUE(w->adding());
        click(w->cmdClubCancel);
    }
    EXPECT_TRUE(stored("clubs", {"ClubName"}).isEmpty());
}

// Cancel puts back the selected club's name and keeps row 1. Unlike Add, Edit leaves the search
// box usable.
TEST_F(ClubWindow, EditRenamesTheShownClubAndCancelKeepsTheSelection) {
    openSlot(ClubsSlot);
    for (const char* n : {"Alpha", "Beta", "Gamma"}) addClub(n);
    load();
    clickRow(w->lstClubList, 1);
    click(w->cmdClubEdit);
    EXPECT_TRUE(w->editing());
    EXPECT_TRUE(w->txtClubSearch->isEnabled());
    type(w->txtClubName, "Cancelled");
    click(w->cmdClubCancel);
    EXPECT_EQ(w->lstClubList->currentRow(), 1);
    EXPECT_EQ(w->txtClubName->text(), "Beta");

    click(w->cmdClubEdit);
    type(w->txtClubName, "Bravo");
    click(w->cmdClubSave);
    EXPECT_EQ(stored("clubs", {"ClubName"}), (QStringList{"Alpha", "Bravo", "Gamma"}));
    EXPECT_FALSE(w->editing());
    EXPECT_EQ(w->txtClubName->text(), "Alpha");  // the first club is shown again
}

// What happens to the clubs slot between the selection of a club and Save.
enum class Meanwhile {
    // A flyer window shows a flyer of club 7, so the flyer side has looked at club 7's row.
    FlyerOfClub7Chosen,
    FlyerWindowOpened,
    BirdWindowOpened,
    // The clubs slot's record set is reopened on ClubID 7, leaving its current row on club 7, as a
    // transfer lookup would.
    TransferLooksUpClub7
};

struct ClubRenameBesideOthers : ClubWindow, ::testing::WithParamInterface<Meanwhile> {
    std::unique_ptr<frmFlyerList> flyers;
    std::unique_ptr<frmBirdInventory> birds;
    // All three windows are destroyed, the others before the club window, before the base
    // fixture's TearDown runs.
    void TearDown() override {
        birds.reset();
        flyers.reset();
        owner.reset();
        ClubWindow::TearDown();
    }
    void openFlyerWindow() {
        flyers = std::make_unique<frmFlyerList>(*context);
        flyers->setAttribute(Qt::WA_DeleteOnClose, false);
        // The flyer window is shown before Form_Load, the same order FlyerWindow::load uses.
        flyers->show();
        flyers->Form_Load();
    }
};

// The other windows and the transfers move the clubs slot's current row; the rename must
// still go to the club the window shows.
TEST_P(ClubRenameBesideOthers, SaveRenamesTheShownClub) {
    openSlot(ClubsSlot);
    for (int i = 1; i <= 7; ++i)
        addClub(i == 2 ? QStringLiteral("BETA CLUB") : QStringLiteral("CLUB %1").arg(i));
    openSlot(FlyersSlot);
    addFlyer("FIRST", 1);
    addFlyer("SEVEN", 7);
    // In this case the flyer window exists before the club window loads, so choosing the flyer is
    // the only step between selection and Save.
    if (GetParam() == Meanwhile::FlyerOfClub7Chosen) openFlyerWindow();
    load();
    clickRow(w->lstClubList, 1);
    ASSERT_EQ(w->txtClubName->text(), "BETA CLUB");
    click(w->cmdClubEdit);
    type(w->txtClubName, "RENAMED BETA");
    switch (GetParam()) {
        case Meanwhile::FlyerOfClub7Chosen:
            // Row 1 is SEVEN, the second flyer stored, whose club is 7.
            clickRow(flyers->lstFlyerList, 1);
            ASSERT_EQ(flyers->cboClubList->currentText(), "7 CLUB 7");
            break;
        case Meanwhile::FlyerWindowOpened:
            openFlyerWindow();
            break;
        case Meanwhile::BirdWindowOpened:
            birds = std::make_unique<frmBirdInventory>(*context);
            birds->setAttribute(Qt::WA_DeleteOnClose, false);
            birds->Form_Load();
            break;
        case Meanwhile::TransferLooksUpClub7:
            // open returns an error that is false on success. Filtering on ClubID 7 and moving to
            // the first row leaves the slot's current row on club 7.
            ASSERT_FALSE(db->recordSet(ClubsSlot).open("clubs", Condition::equals("ClubID", 7)));
            db->recordSet(ClubsSlot).moveFirst();
            break;
    }
    click(w->cmdClubSave);
    const QStringList clubs = stored("clubs", {"ClubID", "ClubName"});
    // value(1) is the second stored row, club 2; it must carry the new name while club 7 keeps its
    // own.
    EXPECT_EQ(clubs.value(1), "2|RENAMED BETA");
    EXPECT_EQ(clubs.value(6), "7|CLUB 7");
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join("|").toStdString();
}

std::string meanwhileName(const ::testing::TestParamInfo<Meanwhile>& info) {
    // The array is indexed by the enum's integer value, so its order must match the declaration
    // order of Meanwhile.
    const char* const names[] = {"FlyerOfClub7Chosen", "FlyerWindowOpened", "BirdWindowOpened",
                                 "TransferLooksUpClub7"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, ClubRenameBesideOthers,
                         ::testing::Values(Meanwhile::FlyerOfClub7Chosen,
                                           Meanwhile::FlyerWindowOpened,
                                           Meanwhile::BirdWindowOpened,
                                           Meanwhile::TransferLooksUpClub7),
                         meanwhileName);

TEST_F(ClubWindow, SearchListsNamesBeginningWithTheTextLiterally) {
    openSlot(ClubsSlot);
    // The names hold characters that could act as wildcards in a search pattern. "Ha_" must match
    // only "Ha_ks": if _ stood for any one character it would also match "Hawks" and "hawkeye".
    for (const char* n : {"Hawks", "hawkeye", "The Hawks", "Ha_ks", "100% Club", "O Neil"}) addClub(n);
    load();
    struct {
        QString text;
        QStringList want;
    } cases[] = {
        {"haw", {"  1 - Hawks", "  2 - hawkeye"}},
        {"Ha_", {"  4 - Ha_ks"}},
        {"100%", {"  5 - 100% Club"}},
        {"O'", {"No clubs to Show"}},
        {"'", {"No clubs to Show"}},
        {"\"|*", {"No clubs to Show"}},
        {"", {"  1 - Hawks", "  2 - hawkeye", "  3 - The Hawks", "  4 - Ha_ks", "  5 - 100% Club",
              "  6 - O Neil"}},
    };
    for (const auto& c : cases) {
        search(c.text);
        EXPECT_EQ(items(w->lstClubList), c.want) << c.text.toStdString();
    }
    // When exactly one club matches, it is selected and its name fills the name field without a
    // click.
    search("Ha_");  // exactly one: selected at once
    EXPECT_EQ(w->txtClubName->text(), "Ha_ks");
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(ClubWindow, NoClubsFlagOpensReadyForTheFirstClub) {
    openSlot(ClubsSlot);
    // The flag is set before load, so the window opens with the notice and already in adding mode.
    // A successful Save clears the flag.
    db->NoClubsFlag = true;
    prompts.setStrict(false);
    load();
    EXPECT_EQ(prompts.texts(), QStringList{"There must be at least one club entry."});
    EXPECT_TRUE(w->adding());
    type(w->txtClubName, "First");
    click(w->cmdClubSave);
    EXPECT_FALSE(db->NoClubsFlag);
    EXPECT_EQ(stored("clubs", {"ClubName"}), QStringList{"First"});
}

TEST_F(ClubWindow, ReadOnlyFileGetsTheDatabaseDiagnosisAndNothingIsWritten) {
    openSlot(ClubsSlot);
    addClub("Alpha");
    // The slot is closed before the permissions change so the window's own open meets the
    // read-only file. The bytes read beforehand prove afterwards that nothing was written.
    db->closeSlot(ClubsSlot);
    QFile::setPermissions(db->DatabasePath, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QByteArray before = [&] {
        QFile f(db->DatabasePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    prompts.setStrict(false);
    load();
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].title, " TARVEL Database Unavailable");
    EXPECT_TRUE(prompts.prompts()[0].text.contains("Make sure the Read Only Property is NOT checked"));
    EXPECT_FALSE(w->cmdClubAddNew->isEnabled());
    EXPECT_TRUE(w->cmdClubEnd->isEnabled());
    QFile f(db->DatabasePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

}  // namespace
}  // namespace tarvel::test
