// The club window on the real widgets and a real database file.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "frmClubData.h"

namespace tarvel::test {
namespace {

struct ClubWindow : WindowTest {
    frmClubData* w = nullptr;
    std::unique_ptr<frmClubData> owner;

    void addClub(const QString& name) {
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubName", name}}));
    }
    void load() {
        owner = std::make_unique<frmClubData>(*context);
        w = owner.get();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Form_Load();
    }
    void search(const QString& text) {
        w->txtClubSearch->setFocus();
        w->txtClubSearch->setText(text);
    }
};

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

TEST_F(ClubWindow, SearchListsNamesBeginningWithTheTextLiterally) {
    openSlot(ClubsSlot);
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
    search("Ha_");  // exactly one: selected at once
    EXPECT_EQ(w->txtClubName->text(), "Ha_ks");
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(ClubWindow, NoClubsFlagOpensReadyForTheFirstClub) {
    openSlot(ClubsSlot);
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
