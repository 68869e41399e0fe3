// The flyer window on the real widgets and a real database file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "DataWindow.h"
#include "FlyerStore.h"
#include "WindowTestSupport.h"
#include "frmFlyerList.h"

namespace tarvel::test {
namespace {

// Column order used by flyers(): each stored row reads
// ClubID|Name|Address|CityStateZip|email|Phone|Longitude|Latitude, with empty columns left between
// the bars.
const QStringList kFlyerColumns{"ClubID", "Name",  "Address",   "CityStateZip",
                                "email",  "Phone", "Longitude", "Latitude"};

// Fixture for the flyer window. SetUp opens the clubs, flyers and birds slots. Tests seed rows,
// then call load, and must take every prompt with onlyPrompt or prompts.clear, because TearDown
// fails the test on any prompt left over.
struct FlyerWindow : WindowTest {
    std::unique_ptr<frmFlyerList> w;

    void SetUp() override {
        WindowTest::SetUp();
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot}) openSlot(s);
    }
    // Every prompt must have been looked at (and taken) by the test.
    void TearDown() override {
        // The leftover check runs before the window is destroyed.
        EXPECT_EQ(prompts.texts(), QStringList{}) << "prompts nobody expected";
        w.reset();
        WindowTest::TearDown();
    }
    void addClub(const QString& name) {
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubName", name}}));
    }
    qint64 addFullFlyer(const QString& name, int club, const QString& address) {
        qint64 id = 0;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void. The new row's id is written into id, which stays 0 if the insert fails.
        EXPECT_FALSE(db->insertRow(FlyersSlot, "flyerlist",
                                   {{"ClubID", club},
                                    {"Name", name},
                                    {"Address", address},
                                    {"CityStateZip", "Town 12345"},
                                    {"email", "a@b.c"},
                                    {"Phone", "555-0100"},
                                    {"Longitude", "1234567"},
                                    {"Latitude", "7654321"}},
                                   &id));
        return id;
    }
    void load() {
        w = std::make_unique<frmFlyerList>(*context);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // The window is shown and made active before Form_Load; the test stops here if it does not
        // become active.
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->Form_Load();
    }
    void search(const QString& text) {
        w->txtSearch->setFocus();
        w->txtSearch->setText(text);
    }
    QStringList flyers() { return stored("flyerlist", kFlyerColumns); }
    QStringList birds() { return stored("birds", {"BirdFlyerID", "bnumber"}); }
    // Lists every entry of the combo box, not only the current one.
    static QStringList comboItems(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // The one prompt shown since the last look, then forgotten.
    Prompt onlyPrompt() {
        EXPECT_EQ(prompts.prompts().size(), 1u) << prompts.texts().join(" / ").toStdString();
        const Prompt p = prompts.prompts().empty() ? Prompt{} : prompts.prompts().back();
        prompts.clear();
        return p;
    }
    // The enabled state of the window's controls, named.
    QStringList enabledControls() {
        QStringList on;
        // The result keeps the order of this list, so the expected lists (kIdleBrowsing, kEntering
        // and the literals) must name controls in the same order.
        for (QWidget* c : std::initializer_list<QWidget*>{
                 w->txtFlyerName, w->txtFlyerAddress, w->txtFlyerCity, w->txtFlyerPhone,
                 w->txtFlyerEmail, w->txtFlyerLongitude, w->txtFlyerLatitude, w->cboClubList,
                 w->cmdFlyerAddNew, w->cmdFlyerSave, w->cmdFlyerEdit, w->cmdFlyerCancel,
                 w->cmdFlyerErase, w->cmdFlyerEnd, w->lstFlyerList, w->txtSearch})
            if (c->isEnabled()) on << c->objectName();
        return on;
    }
    QByteArray fileBytes() {
        QFile f(db->DatabasePath);
        // Returns an empty array if the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void makeFileReadOnly() {
        // Only read permission is left for owner and group, so further writes through the database
        // file are refused.
        QFile::setPermissions(db->DatabasePath, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }
    void expectReadOnlyDiagnosis() {
        // Takes the single prompt, which must be the read-only diagnosis.
        const Prompt p = onlyPrompt();
        EXPECT_EQ(p.title, " TARVEL Database Unavailable");
        EXPECT_TRUE(p.text.contains("Make sure the Read Only Property is NOT checked"))
            << p.text.toStdString();
    }
};

const QStringList kSevenFields{"txtFlyerName",    "txtFlyerAddress", "txtFlyerCity",
                               "txtFlyerPhone",   "txtFlyerEmail",   "txtFlyerLongitude",
                               "txtFlyerLatitude"};
// Controls enabled with no flyer shown and no entry under way.
const QStringList kIdleBrowsing{"cmdFlyerAddNew", "cmdFlyerEnd", "txtSearch"};
// Controls enabled while adding or editing: the seven fields, the club choice, Save and Cancel.
const QStringList kEntering =
    kSevenFields + QStringList{"cboClubList", "cmdFlyerSave", "cmdFlyerCancel"};

TEST_F(FlyerWindow, ControlsCarryTheirNamesCaptionsAccessKeysAndWidths) {
    load();
    EXPECT_EQ(w->windowTitle(), "Tarvel - Flyer List");
    struct {
        const char *label, *caption, *field;
        int maxLength;
    } fields[] = {
        {"lblFlyerName", "&Name :", "txtFlyerName", 20},
        {"lblFlyerAddress", "&Address :", "txtFlyerAddress", 50},
        {"lblFlyerCity", "&City :", "txtFlyerCity", 50},
        {"lblFlyerPhone", "&Phone :", "txtFlyerPhone", 15},
        {"lblFlyerEmail", "E-&Mail :", "txtFlyerEmail", 50},
        {"lblFlyerLongitude", "L&ongitude :", "txtFlyerLongitude", 7},
        {"lblFlyerLatitude", "L&atitude :", "txtFlyerLatitude", 7},
        {"lblSearch", "S&earch :", "txtSearch", -1},
    };
    // Each caption's & marks an access key, and the buddy is the field that key focuses. The
    // search field has no length checked (-1).
    for (const auto& f : fields) {
        auto* label = w->findChild<QLabel*>(f.label);
        auto* field = w->findChild<QLineEdit*>(f.field);
        ASSERT_TRUE(label && field) << f.label;
        EXPECT_EQ(label->text(), f.caption);
        EXPECT_EQ(label->buddy(), field) << f.label;
        if (f.maxLength > 0) {
            EXPECT_EQ(field->maxLength(), f.maxLength) << f.field;
        }
    }
    struct {
        const char *name, *caption;
    } buttons[] = {{"cmdFlyerAddNew", "Add Ne&w"}, {"cmdFlyerSave", "&Save"},
                   {"cmdFlyerEdit", "Ed&it"},      {"cmdFlyerCancel", "Cance&l"},
                   {"cmdFlyerErase", "&Delete"},   {"cmdFlyerEnd", "En&d"}};
    for (const auto& b : buttons) {
        auto* button = w->findChild<QPushButton*>(b.name);
        ASSERT_TRUE(button) << b.name;
        EXPECT_EQ(button->text(), b.caption);
    }
    EXPECT_EQ(w->findChild<QGroupBox*>("Frame1")->title(), "Flyer List");
    EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "Club");
    EXPECT_TRUE(w->findChild<QComboBox*>("cboClubList"));
    EXPECT_TRUE(w->findChild<QLabel*>("lblflyerlistCount"));
    // The list uses a fixed-pitch font.
    EXPECT_TRUE(w->findChild<QListWidget*>("lstFlyerList")->font().fixedPitch());
}

TEST_F(FlyerWindow, EmptyDatabaseShowsThePlaceholdersAndOffersOnlyAdd) {
    load();
    EXPECT_EQ(items(w->lstFlyerList), QStringList{"No flyers to Show"});
    EXPECT_EQ(w->lblflyerlistCount->text(), "0 Flyers Listed");
    EXPECT_EQ(comboItems(w->cboClubList), QStringList{"No Clubs Listed"});
    EXPECT_EQ(w->cboClubList->currentText(), "No Clubs Listed");
    EXPECT_EQ(enabledControls(), kIdleBrowsing);
    EXPECT_FALSE(w->adding() || w->editing());
    // End hides the window and closes all three slots it opened.
    click(w->cmdFlyerEnd);
    EXPECT_FALSE(w->isVisible());
    for (Slot s : {ClubsSlot, BirdsSlot, FlyersSlot}) EXPECT_FALSE(db->isOpen(s));
}

// The list keeps stored order and the combo shows each club as "ID Name". Choosing Adams selects
// his club 2, "2 Eagles", even though club 1 comes first.
TEST_F(FlyerWindow, ChoosingAFlyerShowsHimWithHisClub) {
    addClub("Hawks");
    addClub("Eagles");
    addFullFlyer("Adams", 2, "1 Main St");
    addFlyer("Baker", 1);
    addFlyer("Carter", 1);
    load();
    EXPECT_EQ(items(w->lstFlyerList), (QStringList{"Adams", "Baker", "Carter"}));
    EXPECT_EQ(w->lblflyerlistCount->text(), "3 Flyers Listed");
    EXPECT_EQ(comboItems(w->cboClubList), (QStringList{"1 Hawks", "2 Eagles"}));

    clickRow(w->lstFlyerList, 0);
    const QStringList shown{w->txtFlyerName->text(),    w->txtFlyerAddress->text(),
                            w->txtFlyerCity->text(),    w->txtFlyerEmail->text(),
                            w->txtFlyerPhone->text(),   w->txtFlyerLongitude->text(),
                            w->txtFlyerLatitude->text()};
    EXPECT_EQ(shown, (QStringList{"Adams", "1 Main St", "Town 12345", "a@b.c", "555-0100",
                                  "1234567", "7654321"}));
    EXPECT_EQ(w->cboClubList->currentText(), "2 Eagles");
    EXPECT_EQ(enabledControls(), (QStringList{"cmdFlyerAddNew", "cmdFlyerEdit", "cmdFlyerErase",
                                              "cmdFlyerEnd", "lstFlyerList", "txtSearch"}));
    EXPECT_EQ(w->Label1->text(), "Club");
}

// Another PC on the same database: what it stores shows when the window is activated again
// or F5 is pressed (in stored order), with the flyer shown kept; an edit of a flyer it deleted stores nothing.
TEST_F(FlyerWindow, AnotherPcsChangesShowOnActivationAndAnEditOfAFlyerItDeletedStoresNothing) {
    addClub("Hawks");
    addFlyer("Adams", 1);
    const qint64 baker = addFlyer("Baker", 1);
    load();
    clickRow(w->lstFlyerList, 1);
    AdminDatabase otherPc(folder.path());
    ASSERT_FALSE(otherPc.OpenAdminDatabase(FlyersSlot, "otherpc"));
    // add reports through taken whether the name already existed; a fresh name must leave it
    // false.
    const auto storeThere = [&](const QString& name) {
        Flyer f;
        f.ClubID = 1;
        f.Name = name;
        bool taken = false;
        ASSERT_FALSE(FlyerStore(otherPc).add(f, taken));
        ASSERT_FALSE(taken);
    };

    storeThere("Aaron");
    EXPECT_EQ(items(w->lstFlyerList), (QStringList{"Adams", "Baker"}));
    // Another window is activated and then this one again, so the window receives a fresh
    // activation. processEvents lets the reload that follows it finish.
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QApplication::processEvents();
    EXPECT_EQ(items(w->lstFlyerList), (QStringList{"Adams", "Baker", "Aaron"}));
    EXPECT_EQ(w->txtFlyerName->text(), "Baker");
    EXPECT_EQ(w->lstFlyerList->currentItem()->text(), "Baker");

    storeThere("Zeller");
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(items(w->lstFlyerList), (QStringList{"Adams", "Baker", "Aaron", "Zeller"}));
    EXPECT_EQ(w->txtFlyerName->text(), "Baker");

    // Baker is being edited here while the other PC deletes him.
    click(w->cmdFlyerEdit);
    type(w->txtFlyerName, "Becker");
    ASSERT_FALSE(FlyerStore(otherPc).removeWithBirds(baker));
    // Baker's row is gone by now, so Save finds nothing to update. The window reports it, returns
    // to Idle and reloads the list without Baker, with the fields empty and Edit disabled.
    click(w->cmdFlyerSave);
    EXPECT_EQ(onlyPrompt().text, "This record was deleted meanwhile, on another PC or in another "
                                 "window. Nothing was stored.");
    EXPECT_EQ(w->mode(), DataWindow::Mode::Idle);
    EXPECT_EQ(items(w->lstFlyerList), (QStringList{"Adams", "Aaron", "Zeller"}));
    EXPECT_EQ(w->txtFlyerName->text(), "");
    EXPECT_FALSE(w->cmdFlyerEdit->isEnabled());
    for (const QString& row : flyers()) EXPECT_FALSE(row.contains("Becker")) << row.toStdString();
    // Only Adams, Aaron and Zeller remain.
    EXPECT_EQ(flyers().size(), 3);
}

// With a single flyer, he is shown at once with his own club. The club choice stays disabled
// outside an entry, and Edit followed by Save with no change stores the row exactly as before.
TEST_F(FlyerWindow, TheOnlyFlyerIsShownAtOnceWithHisOwnClub) {
    addClub("Hawks");
    addClub("Eagles");
    addFullFlyer("Solo", 2, "x");
    load();
    EXPECT_EQ(w->txtFlyerName->text(), "Solo");
    EXPECT_EQ(w->cboClubList->currentText(), "2 Eagles");
    EXPECT_FALSE(w->cboClubList->isEnabled());
    click(w->cmdFlyerEdit);
    click(w->cmdFlyerSave);
    EXPECT_EQ(flyers(), QStringList{"2|Solo|x|Town 12345|a@b.c|555-0100|1234567|7654321"});
}

// A search for "b" is active when Add starts. Add switches Label1 to "Choose Club", puts focus on
// the name field and preselects the first club.
TEST_F(FlyerWindow, AddStoresTheCleanedNameAndChosenClubAndShowsTheNewFlyer) {
    addClub("Hawks");
    addClub("Eagles");
    addFlyer("Adams", 1);
    addFlyer("Baker", 1);
    load();
    search("b");  // the search is emptied by the store
    click(w->cmdFlyerAddNew);
    EXPECT_TRUE(w->adding());
    EXPECT_EQ(w->Label1->text(), "Choose Club");
    EXPECT_EQ(enabledControls(), kEntering);
    EXPECT_TRUE(w->txtFlyerName->hasFocus());
    EXPECT_EQ(w->cboClubList->currentText(), "1 Hawks");
    EXPECT_TRUE(w->txtFlyerName->text().isEmpty());

    type(w->txtFlyerName, "  O'Brien|Loft ");
    type(w->txtFlyerAddress, "12 O'Connell St \"B\" | 100%");
    type(w->txtFlyerCity, "Cork");
    type(w->txtFlyerPhone, "021-555");
    type(w->txtFlyerEmail, "ob@loft.ie");
    type(w->txtFlyerLongitude, "0851234");
    type(w->txtFlyerLatitude, "5189");
    w->cboClubList->setCurrentIndex(1);
    click(w->cmdFlyerSave);

    // Only the name is cleaned ("  O'Brien|Loft " becomes "O Brien Loft"). The address keeps its
    // apostrophe, quotes, bar and percent sign unchanged.
    EXPECT_EQ(flyers(), (QStringList{"1|Adams||||||", "1|Baker||||||",
                                     "2|O Brien Loft|12 O'Connell St \"B\" | 100%|Cork|ob@loft.ie|"
                                     "021-555|0851234|5189"}));
    EXPECT_EQ(items(w->lstFlyerList), (QStringList{"Adams", "Baker", "O Brien Loft"}));
    EXPECT_EQ(w->lstFlyerList->currentRow(), 2);
    EXPECT_EQ(w->txtFlyerName->text(), "O Brien Loft");
    EXPECT_EQ(w->cboClubList->currentText(), "2 Eagles");
    EXPECT_TRUE(w->txtSearch->text().isEmpty());
    EXPECT_FALSE(w->adding());
    EXPECT_EQ(w->Label1->text(), "Club");
    EXPECT_EQ(enabledControls(), (QStringList{"cmdFlyerAddNew", "cmdFlyerEdit", "cmdFlyerErase",
                                              "cmdFlyerEnd", "lstFlyerList", "txtSearch"}));
}

// With no clubs, the combo shows only its placeholder and stays disabled during Add, and the flyer
// is stored with ClubID 0. The count label says "1 Flyers Listed", with no singular form.
TEST_F(FlyerWindow, AddingWithoutAnyClubStoresClubZero) {
    load();
    click(w->cmdFlyerAddNew);
    EXPECT_EQ(w->cboClubList->currentText(), "No Clubs Listed");
    EXPECT_FALSE(w->cboClubList->isEnabled());
    type(w->txtFlyerName, "Loner");
    click(w->cmdFlyerSave);
    EXPECT_EQ(flyers(), QStringList{"0|Loner||||||"});
    EXPECT_EQ(items(w->lstFlyerList), QStringList{"Loner"});
    EXPECT_EQ(w->lblflyerlistCount->text(), "1 Flyers Listed");
}

TEST_F(FlyerWindow, ANameEmptyAfterCleaningIsRefusedInEitherMode) {
    addClub("Hawks");
    addFlyer("Adams", 1);
    load();
    for (QPushButton* start : {w->cmdFlyerAddNew, w->cmdFlyerEdit}) {
        // All three names are empty after cleaning. In both Add and Edit the refusal keeps the
        // mode and puts focus back on the name field, so Cancel is clicked before the next round.
        for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral(" '\"|' ")}) {
            click(start);
            type(w->txtFlyerName, name);
            click(w->cmdFlyerSave);
            const Prompt p = onlyPrompt();
            EXPECT_EQ(p.text, "Must enter a name!");
            EXPECT_EQ(p.title, "Error");
            EXPECT_EQ(p.icon, PromptIcon::Critical);
            EXPECT_EQ(p.buttons, PromptButtons::Ok);
            EXPECT_TRUE(w->adding() || w->editing()) << name.toStdString();
            EXPECT_TRUE(w->txtFlyerName->hasFocus());
            click(w->cmdFlyerCancel);
        }
    }
    EXPECT_EQ(flyers(), QStringList{"1|Adams||||||"});
}

// Uniqueness ignores letter case. The message quotes the cleaned typed name: "  smith |" becomes
// "smith". The refusal empties and focuses the name field and keeps the mode. Each round reselects
// Jones, so the Edit case renames Jones onto Smith's name.
TEST_F(FlyerWindow, FlyerNamesStayUniqueWithoutRegardToCaseWhenAddingOrEditing) {
    addClub("Hawks");
    addFlyer("Smith", 1);
    addFlyer("Jones", 1);
    load();
    struct {
        QPushButton* start;
        QString typed, message;
    } cases[] = {
        {w->cmdFlyerAddNew, "SMITH", "SMITH already exists, please choose another."},
        {w->cmdFlyerAddNew, "  smith |", "smith already exists, please choose another."},
        {w->cmdFlyerEdit, "sMiTh", "sMiTh already exists, please choose another."},
    };
    for (const auto& c : cases) {
        clickRow(w->lstFlyerList, 1);  // Jones
        click(c.start);
        type(w->txtFlyerName, c.typed);
        click(w->cmdFlyerSave);
        const Prompt p = onlyPrompt();
        EXPECT_EQ(p.text, c.message);
        EXPECT_TRUE(p.title.isEmpty());
        EXPECT_TRUE(w->txtFlyerName->text().isEmpty());
        EXPECT_TRUE(w->txtFlyerName->hasFocus());
        EXPECT_TRUE(w->adding() || w->editing());
        click(w->cmdFlyerCancel);
    }
    EXPECT_EQ(flyers(), (QStringList{"1|Smith||||||", "1|Jones||||||"}));

    // A flyer may change the letter case of his own name.
    clickRow(w->lstFlyerList, 0);
    click(w->cmdFlyerEdit);
    type(w->txtFlyerName, "SMITH");
    click(w->cmdFlyerSave);
    EXPECT_EQ(flyers(), (QStringList{"1|SMITH||||||", "1|Jones||||||"}));
}

// The search "CA" matches only Carter, regardless of case, so he is shown at once and can be
// edited without a click.
TEST_F(FlyerWindow, EditStoresEveryFieldAndShowsTheEditedFlyerAgain) {
    addClub("Hawks");
    addClub("Eagles");
    addFlyer("Adams", 1);
    addFlyer("Baker", 1);
    addFlyer("Carter", 1);
    load();
    search("CA");  // one match: shown at once
    EXPECT_EQ(w->txtFlyerName->text(), "Carter");
    click(w->cmdFlyerEdit);
    EXPECT_TRUE(w->editing());
    EXPECT_EQ(w->Label1->text(), "Choose Club");
    EXPECT_EQ(enabledControls(), kEntering);
    type(w->txtFlyerName, "Carter-Jones");
    type(w->txtFlyerCity, "Dublin");
    w->cboClubList->setCurrentIndex(1);
    click(w->cmdFlyerSave);
    EXPECT_EQ(flyers(),
              (QStringList{"1|Adams||||||", "1|Baker||||||", "2|Carter-Jones||Dublin||||"}));
    // The search is emptied, so the edited flyer now stands third, not first.
    EXPECT_EQ(items(w->lstFlyerList), (QStringList{"Adams", "Baker", "Carter-Jones"}));
    EXPECT_EQ(w->lstFlyerList->currentRow(), 2);
    EXPECT_EQ(w->txtFlyerCity->text(), "Dublin");
    EXPECT_EQ(w->cboClubList->currentText(), "2 Eagles");
    EXPECT_FALSE(w->editing());
}

// Cancel from either mode restores Baker's own details. Baker has no address, so the typed
// "Elsewhere" must vanish from the field. Adams's full row stays untouched in the file.
TEST_F(FlyerWindow, CancelStoresNothingAndShowsTheFlyerShownBefore) {
    addClub("Hawks");
    addFullFlyer("Adams", 1, "1 Main St");
    addFlyer("Baker", 1);
    load();
    search("ba");
    EXPECT_EQ(w->txtFlyerName->text(), "Baker");
    for (QPushButton* start : {w->cmdFlyerAddNew, w->cmdFlyerEdit}) {
        click(start);
        type(w->txtFlyerName, "Changed");
        type(w->txtFlyerAddress, "Elsewhere");
        click(w->cmdFlyerCancel);
        EXPECT_FALSE(w->adding() || w->editing());
        EXPECT_EQ(w->txtFlyerName->text(), "Baker");
        EXPECT_TRUE(w->txtFlyerAddress->text().isEmpty());
        EXPECT_EQ(w->Label1->text(), "Club");
        EXPECT_EQ(items(w->lstFlyerList), (QStringList{"Adams", "Baker"}));
        EXPECT_EQ(enabledControls(), (QStringList{"cmdFlyerAddNew", "cmdFlyerEdit", "cmdFlyerErase",
                                                  "cmdFlyerEnd", "lstFlyerList", "txtSearch"}));
    }
    EXPECT_EQ(flyers(), (QStringList{"1|Adams|1 Main St|Town 12345|a@b.c|555-0100|1234567|7654321",
                                     "1|Baker||||||"}));
}

// The first answer, No, removes nothing. After Yes, Adams goes with both his birds while Baker's
// bird stays. The next flyer, Baker, becomes row 0 and is shown.
TEST_F(FlyerWindow, DeleteAsksThenRemovesTheFlyerWithAllHisBirdsOnly) {
    addClub("Hawks");
    const qint64 adams = addFlyer("Adams", 1), baker = addFlyer("Baker", 1);
    addFlyer("Carter", 1);
    addBird(adams, "AU07  AB000001");
    addBird(adams, "AU07  AB000002");
    addBird(baker, "AU07  AB000003");
    load();
    clickRow(w->lstFlyerList, 0);
    prompts.queueAnswer(PromptAnswer::No);
    click(w->cmdFlyerErase);
    const Prompt q = onlyPrompt();
    EXPECT_EQ(q.text, "Are you sure you wish to DELETE this flyer and all of their inventory?");
    EXPECT_EQ(q.title, "Delete Record");
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    EXPECT_EQ(q.defaultAnswer, PromptAnswer::No);
    EXPECT_EQ(flyers().size(), 3);
    EXPECT_EQ(birds().size(), 3);

    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdFlyerErase);
    EXPECT_EQ(onlyPrompt().title, "Delete Record");
    EXPECT_EQ(stored("flyerlist", {"Name"}), (QStringList{"Baker", "Carter"}));
    EXPECT_EQ(birds(), QStringList{QString::number(baker) + "|000003"});
    EXPECT_EQ(items(w->lstFlyerList), (QStringList{"Baker", "Carter"}));
    EXPECT_EQ(w->lstFlyerList->currentRow(), 0);
    EXPECT_EQ(w->txtFlyerName->text(), "Baker");
}

// Deleting the last flyer empties every line edit, the search box included, and leaves only the
// browsing controls enabled.
TEST_F(FlyerWindow, DeletingTheOnlyFlyerLeavesAnEmptyWindow) {
    addClub("Hawks");
    addBird(addFullFlyer("Only", 1, "Here"), "AU07  AB000001");
    load();
    ASSERT_EQ(w->txtFlyerName->text(), "Only");
    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdFlyerErase);
    EXPECT_EQ(onlyPrompt().title, "Delete Record");
    EXPECT_TRUE(flyers().isEmpty());
    EXPECT_TRUE(birds().isEmpty());
    EXPECT_EQ(items(w->lstFlyerList), QStringList{"No flyers to Show"});
    EXPECT_EQ(w->lblflyerlistCount->text(), "0 Flyers Listed");
    EXPECT_EQ(enabledControls(), kIdleBrowsing);
    for (QLineEdit* f : w->findChildren<QLineEdit*>())
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
}

// The trigger makes any DELETE on flyerlist fail with its message. Although the birds are removed
// before the flyer row, both birds are still stored afterwards.
TEST_F(FlyerWindow, AFailedDeletionKeepsTheFlyerAndEveryBird) {
    addClub("Hawks");
    const qint64 adams = addFlyer("Adams", 1);
    addFlyer("Baker", 1);
    addBird(adams, "AU07  AB000001");
    addBird(adams, "AU07  AB000002");
    {
        // The flyer row refuses to go after his birds have gone.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "trigger");
        raw.setDatabaseName(db->DatabasePath);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(
            q.exec("CREATE TRIGGER keep BEFORE DELETE ON flyerlist "
                   "BEGIN SELECT RAISE(ABORT, 'flyer is kept'); END"))
            << q.lastError().text().toStdString();
        raw.close();
    }
    QSqlDatabase::removeDatabase("trigger");
    load();
    clickRow(w->lstFlyerList, 0);
    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdFlyerErase);
    // The two prompts are the confirmation, then the failure report. The report starts with the
    // trigger's message and ends with ".1" followed by the standard error notice.
    ASSERT_EQ(prompts.prompts().size(), 2u);
    const QString report = prompts.prompts()[1].text;
    prompts.clear();
    EXPECT_TRUE(report.startsWith("flyer is kept #:")) << report.toStdString();
    EXPECT_TRUE(report.endsWith(".1\n" + kErrorNotice)) << report.toStdString();
    EXPECT_EQ(stored("flyerlist", {"Name"}), (QStringList{"Adams", "Baker"}));
    EXPECT_EQ(birds().size(), 2);
    EXPECT_EQ(w->txtFlyerName->text(), "Adams");  // still shown, still deletable
    EXPECT_TRUE(w->cmdFlyerErase->isEnabled());
}

TEST_F(FlyerWindow, SearchListsNamesBeginningWithTheTextLiterallyAndCaseBlind) {
    // The flyers get club 0, since no clubs exist. Their names are stored directly, so they keep
    // characters that the window would clean from a typed name.
    for (const char* n :
         {"Hawkins", "hawkes", "The Hawk", "Ha_ley", "100% Loft", "O'Neil", "Star*", "Bar|Loft"})
        addFlyer(n, 0);
    load();
    struct {
        QString text;
        QStringList want;
    } cases[] = {
        {"haw", {"Hawkins", "hawkes"}},
        {"HAWK", {"Hawkins", "hawkes"}},
        {"Ha_", {"Ha_ley"}},
        {"100%", {"100% Loft"}},
        {"%", {"No flyers to Show"}},
        {"O'", {"O'Neil"}},
        {"'", {"No flyers to Show"}},
        {"Star*", {"Star*"}},
        {"*", {"No flyers to Show"}},
        {"Bar|", {"Bar|Loft"}},
        {"\"", {"No flyers to Show"}},
        {"",
         {"Hawkins", "hawkes", "The Hawk", "Ha_ley", "100% Loft", "O'Neil", "Star*", "Bar|Loft"}},
    };
    for (const auto& c : cases) {
        search(c.text);
        EXPECT_EQ(items(w->lstFlyerList), c.want) << c.text.toStdString();
        // The placeholder row counts as zero flyers. The count label and the list's enabled state
        // follow that number.
        const int n = c.want == QStringList{"No flyers to Show"} ? 0 : int(c.want.size());
        EXPECT_EQ(w->lblflyerlistCount->text(), QString::number(n) + " Flyers Listed");
        EXPECT_EQ(w->lstFlyerList->isEnabled(), n > 0) << c.text.toStdString();
        // Exactly one match is shown at once; otherwise the fields are empty.
        EXPECT_EQ(w->txtFlyerName->text(), n == 1 ? c.want[0] : QString()) << c.text.toStdString();
    }
}

// Club 9 does not exist. Showing Orphan selects the first club and stores his ClubID as 1. Adams
// is shown first so the test can see that Orphan's empty address replaces Adams's address instead
// of keeping it.
TEST_F(FlyerWindow, AFlyerWhoseClubIsGoneJoinsTheFirstClubAndKeepsHisOwnDetails) {
    addClub("Hawks");
    addClub("Eagles");
    addFullFlyer("Adams", 2, "1 Main St");
    addFlyer("Orphan", 9);
    load();
    clickRow(w->lstFlyerList, 0);  // Adams's details fill the fields first
    clickRow(w->lstFlyerList, 1);
    EXPECT_EQ(w->cboClubList->currentText(), "1 Hawks");
    EXPECT_EQ(w->txtFlyerName->text(), "Orphan");
    EXPECT_TRUE(w->txtFlyerAddress->text().isEmpty());
    EXPECT_EQ(flyers(), (QStringList{"2|Adams|1 Main St|Town 12345|a@b.c|555-0100|1234567|7654321",
                                     "1|Orphan||||||"}));
    EXPECT_FALSE(w->editing());
    EXPECT_TRUE(w->lstFlyerList->isEnabled());
}

// With no club at all, the orphan is shown with an empty club choice. Over two rounds of
// switching, the file bytes stay the same, so no reassignment is stored.
TEST_F(FlyerWindow, AFlyerWhoseClubIsGoneWithNoClubLeftIsShownWithoutOne) {
    addFullFlyer("Orphan", 9, "Here");
    addFlyer("Other", 9);
    const QByteArray before = fileBytes();
    load();
    for (int round = 0; round < 2; ++round) {
        clickRow(w->lstFlyerList, 0);
        EXPECT_EQ(w->txtFlyerName->text(), "Orphan");
        EXPECT_EQ(w->txtFlyerAddress->text(), "Here");
        EXPECT_TRUE(w->cboClubList->currentText().isEmpty());
        clickRow(w->lstFlyerList, 1);
    }
    EXPECT_EQ(fileBytes(), before);  // nothing was written
}

// Club 2 and its flyer are added after load. The club list is read again when Late is shown, so "2
// Eagles" is found and kept by Edit and Save.
TEST_F(FlyerWindow, AClubAddedAfterTheWindowOpenedIsShownForItsFlyer) {
    addClub("Hawks");
    addFlyer("Adams", 1);
    load();
    addClub("Eagles");
    addFlyer("Late", 2);
    search("La");
    EXPECT_EQ(w->txtFlyerName->text(), "Late");
    EXPECT_EQ(w->cboClubList->currentText(), "2 Eagles");
    click(w->cmdFlyerEdit);
    click(w->cmdFlyerSave);
    EXPECT_EQ(stored("flyerlist", {"ClubID", "Name"}), (QStringList{"1|Adams", "2|Late"}));
}

// The two position fields keep digits only, up to seven. "12a-3.4 5" keeps "12345", and "+0.5"
// keeps "05". Name, phone and address are cut at 20, 15 and 50 characters.
TEST_F(FlyerWindow, FieldsKeepTheirLengthAndPositionsTakeDigitsOnly) {
    load();
    click(w->cmdFlyerAddNew);
    struct {
        QLineEdit* field;
        QString typed, kept;
    } cases[] = {
        {w->txtFlyerLongitude, "12a-3.4 5", "12345"},
        {w->txtFlyerLongitude, "123456789", "1234567"},
        {w->txtFlyerLatitude, "+0.5", "05"},
        {w->txtFlyerLatitude, "N 51", "51"},
        {w->txtFlyerName, QString(25, 'x'), QString(20, 'x')},
        {w->txtFlyerPhone, "0123456789012345678", "012345678901234"},
        {w->txtFlyerAddress, QString(60, 'a'), QString(50, 'a')},
    };
    for (const auto& c : cases) {
        type(c.field, c.typed);
        EXPECT_EQ(c.field->text(), c.kept) << c.typed.toStdString();
    }
    // Tab still moves on from a digits-only field.
    w->txtFlyerLongitude->setFocus();
    // Tab still moves focus from a digits-only field to the next one.
    QTest::keyClick(w->txtFlyerLongitude, Qt::Key_Tab);
    EXPECT_TRUE(w->txtFlyerLatitude->hasFocus());
}

// A file that is read-only at load gets the diagnosis once, leaves only End usable and is not
// written.
TEST_F(FlyerWindow, ReadOnlyFileAtLoadGetsTheDiagnosisAndOnlyEnd) {
    addFlyer("Adams", 1);
    db->closeSlot(FlyersSlot);
    makeFileReadOnly();
    const QByteArray before = fileBytes();
    load();
    expectReadOnlyDiagnosis();
    EXPECT_EQ(enabledControls(), QStringList{"cmdFlyerEnd"});
    EXPECT_EQ(fileBytes(), before);
}

// Save is refused with the diagnosis while the mode and the typed name are kept. Once owner write
// permission returns, the same Save stores the flyer in the preselected first club.
TEST_F(FlyerWindow, FileMadeReadOnlyAfterLoadRefusesANewFlyerAndKeepsTheTyping) {
    addClub("Hawks");
    addBird(addFlyer("Adams", 1), "AU07  AB000001");
    load();
    makeFileReadOnly();
    const QByteArray before = fileBytes();

    click(w->cmdFlyerAddNew);
    type(w->txtFlyerName, "Newcomer");
    click(w->cmdFlyerSave);
    expectReadOnlyDiagnosis();
    EXPECT_TRUE(w->adding());
    EXPECT_EQ(w->txtFlyerName->text(), "Newcomer");
    EXPECT_EQ(fileBytes(), before);

    // Once the file may be written again, the same Save stores what was typed.
    QFile::setPermissions(db->DatabasePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    click(w->cmdFlyerSave);
    EXPECT_EQ(stored("flyerlist", {"ClubID", "Name"}), (QStringList{"1|Adams", "1|Newcomer"}));
    EXPECT_EQ(w->txtFlyerName->text(), "Newcomer");
    EXPECT_FALSE(w->adding());
}

TEST_F(FlyerWindow, FileMadeReadOnlyAfterLoadRefusesAnEditAndKeepsTheTyping) {
    addClub("Hawks");
    addBird(addFlyer("Adams", 1), "AU07  AB000001");
    load();
    ASSERT_EQ(w->txtFlyerName->text(), "Adams");
    makeFileReadOnly();
    const QByteArray before = fileBytes();

    click(w->cmdFlyerEdit);
    type(w->txtFlyerName, "Renamed");
    click(w->cmdFlyerSave);
    expectReadOnlyDiagnosis();
    EXPECT_TRUE(w->editing());
    EXPECT_EQ(w->txtFlyerName->text(), "Renamed");
    EXPECT_EQ(fileBytes(), before);
    // Cancel adds no second diagnosis; TearDown would catch any further prompt.
    click(w->cmdFlyerCancel);  // the diagnosis was given once; no further report
    EXPECT_FALSE(w->editing());
    EXPECT_EQ(fileBytes(), before);
}

// Two prompts appear: the delete confirmation, then the read-only diagnosis. The file is
// unchanged.
TEST_F(FlyerWindow, FileMadeReadOnlyAfterLoadKeepsAFlyerAskedToBeDeleted) {
    addClub("Hawks");
    addBird(addFlyer("Adams", 1), "AU07  AB000001");
    load();
    makeFileReadOnly();
    const QByteArray before = fileBytes();
    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdFlyerErase);
    ASSERT_EQ(prompts.prompts().size(), 2u);
    EXPECT_EQ(prompts.prompts()[1].title, " TARVEL Database Unavailable");
    prompts.clear();
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(FlyerWindow, ANewFlyerForAReceiveIsHandedOnOnceStored) {
    addClub("Hawks");
    addClub("Eagles");
    load();
    QStringList handedOn, storedWhenHandedOn;
    // The continuation records the name it receives and what is stored at that moment, which shows
    // the row exists before it is handed on.
    w->attachReceiveContinuation([&](const QString& name) {
        handedOn << name;
        storedWhenHandedOn = stored("flyerlist", {"ClubID", "Name"});
    });
    db->ReceiveAddsFlyer = true;
    click(w->cmdFlyerAddNew);
    // The name is set directly at its full 20 characters, trailing spaces included. It is handed
    // on trimmed to "OWNER NAME", the flag is cleared and the window hides.
    w->txtFlyerName->setText("OWNER NAME          ");  // the module's 20 characters
    w->cboClubList->setCurrentIndex(1);
    click(w->cmdFlyerSave);
    EXPECT_EQ(handedOn, QStringList{"OWNER NAME"});
    EXPECT_EQ(storedWhenHandedOn, QStringList{"2|OWNER NAME"});
    EXPECT_FALSE(db->ReceiveAddsFlyer);
    EXPECT_FALSE(w->isVisible());
}

// With the flag set but no continuation attached, Save behaves as an ordinary Add: the window
// stays visible and shows the new flyer.
TEST_F(FlyerWindow, WithoutAReceiveAttachedANewFlyerIsStoredAndShownAsAnyOther) {
    addClub("Hawks");
    load();
    db->ReceiveAddsFlyer = true;
    click(w->cmdFlyerAddNew);
    type(w->txtFlyerName, "Owner");
    click(w->cmdFlyerSave);
    EXPECT_EQ(flyers(), QStringList{"1|Owner||||||"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtFlyerName->text(), "Owner");
}

// With one club, the owner is stored at once. The half-typed entry gives way, and its city is not
// stored with him.
TEST_F(FlyerWindow, TheReceivesOwnerIsStoredAtOnceInTheOnlyClubAndAnEntryGivesWay) {
    addClub("Hawks");
    load();
    click(w->cmdFlyerAddNew);
    type(w->txtFlyerName, "Half typed");
    type(w->txtFlyerCity, "Town");
    EXPECT_EQ(w->addOwnerAsFlyer("OWNER NAME          "), frmFlyerList::OwnerEntry::Stored);
    EXPECT_FALSE(w->adding() || w->editing());
    EXPECT_EQ(flyers(), QStringList{"1|OWNER NAME||||||"});
}

TEST_F(FlyerWindow, TheReceivesOwnerWaitsEnteredForTheUserAndACancelIsSignalled) {
    addClub("Hawks");
    load();
    int cancelled = 0;
    QObject::connect(w.get(), &frmFlyerList::entryCancelled, [&] { ++cancelled; });

    // One club, but the name is refused: he stays entered.
    EXPECT_EQ(w->addOwnerAsFlyer("                    "), frmFlyerList::OwnerEntry::Refused);
    EXPECT_EQ(onlyPrompt().text, "Must enter a name!");
    EXPECT_TRUE(w->adding());
    click(w->cmdFlyerCancel);
    EXPECT_EQ(cancelled, 1);

    // A second club, added since the window loaded: the user chooses.
    addClub("Eagles");
    // With two clubs, the user must choose one. The name is left exactly as given, untrimmed, and
    // a second Cancel raises the count to 2.
    EXPECT_EQ(w->addOwnerAsFlyer("OWNER NAME          "), frmFlyerList::OwnerEntry::ChooseClub);
    EXPECT_TRUE(w->adding());
    EXPECT_EQ(w->txtFlyerName->text(), "OWNER NAME          ");
    EXPECT_EQ(cancelled, 1);
    click(w->cmdFlyerCancel);
    EXPECT_EQ(cancelled, 2);
    EXPECT_TRUE(flyers().isEmpty());
}

TEST_F(FlyerWindow, ThousandsOfFlyersAreListedAndSearched) {
    // The rows are inserted in one transaction. The lambda returns the first insert error, which
    // stops the loop, and inTransaction's result is false on success.
    ASSERT_FALSE(db->inTransaction(FlyersSlot, [&] {
        for (int i = 1; i <= 3000; ++i)
            if (DbError e =
                    db->insertRow(FlyersSlot, "flyerlist",
                                  {{"ClubID", 0}, {"Name", QStringLiteral("Flyer %1").arg(i)}}))
                return e;
        return DbError{};
    }));
    load();
    EXPECT_EQ(w->lblflyerlistCount->text(), "3000 Flyers Listed");
    search("flyer 2999");
    EXPECT_EQ(items(w->lstFlyerList), QStringList{"Flyer 2999"});
    EXPECT_EQ(w->txtFlyerName->text(), "Flyer 2999");
    // "Flyer 300" is a prefix of both "Flyer 300" and "Flyer 3000", so both are listed.
    search("Flyer 300");
    EXPECT_EQ(items(w->lstFlyerList), (QStringList{"Flyer 300", "Flyer 3000"}));
}

}  // namespace
}  // namespace tarvel::test
