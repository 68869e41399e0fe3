// The keys of the data windows on the real widgets and a real database file: Enter and Esc
// while a record is entered or while browsing, a double click on a record, and the
// tooltips that say what each entry field takes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <cctype>
#include <functional>
#include <tuple>

#include "EntryFields.h"
#include "WindowTestSupport.h"
#include "frmBirdInventory.h"
#include "frmClubData.h"
#include "frmFlyerList.h"
#include "frmLiberations.h"

namespace tarvel::test {
namespace {

enum class State { Idle, Adding, Editing };
enum class Key { Enter, Esc, DoubleClick, EnterOnCancel };
enum class Effect { Stored, EntryEnded, Closed, EditStarted, Nothing };

// One data window with one record stored, and what a user types into it.
struct Subject {
    std::unique_ptr<DataWindow> window;
    QListWidget* records = nullptr;
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* cancel = nullptr;
    std::function<void()> typeNew;     // a new record's fields, the focus left in the last
    std::function<void()> typeChange;  // one field of the record shown changed
    QString table, column;             // where the record's typed value is stored
};

struct DataWindowKeys : WindowTest {
    Subject s;

    void SetUp() override {
        WindowTest::SetUp();
        for (Slot slot : {ClubsSlot, FlyersSlot, BirdsSlot, OrteSlot}) openSlot(slot);
    }
    void TearDown() override {
        EXPECT_EQ(prompts.texts(), QStringList{}) << "prompts nobody expected";
        s.window.reset();
        WindowTest::TearDown();
    }
    void show(DataWindow* w) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // A user moving on to the next field with Tab leaves the one typed in.
    static void typeAndLeave(QLineEdit* field, const QString& keys) {
        type(field, keys);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    void openClubs() {
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubName", "Alpha"}}));
        auto* w = new frmClubData(*context);
        s = {std::unique_ptr<DataWindow>(w), w->lstClubList, w->cmdClubAddNew, w->cmdClubEdit,
             w->cmdClubCancel, [w] { type(w->txtClubName, "Bravo"); },
             [w] { type(w->txtClubName, "Alpine"); }, "clubs", "ClubName"};
        show(w);
        w->Form_Load();
    }
    void openFlyers() {
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubName", "Alpha"}}));
        addFlyer("Adams");
        auto* w = new frmFlyerList(*context);
        s = {std::unique_ptr<DataWindow>(w), w->lstFlyerList, w->cmdFlyerAddNew,
             w->cmdFlyerEdit, w->cmdFlyerCancel,
             [w] {
                 typeAndLeave(w->txtFlyerName, "Baker");
                 type(w->txtFlyerLatitude, "5121938");
             },
             [w] { type(w->txtFlyerName, "Adamson"); }, "flyerlist", "Name"};
        show(w);
        w->Form_Load();
    }
    void openLiberations() {
        ASSERT_FALSE(db->insertRow(OrteSlot, "orte", {{"racenum", "01"}, {"racedate", "0512"},
                                                      {"racename", "Alpha"}, {"racetype", "1"}}));
        auto* w = new frmLiberations(*context);
        s = {std::unique_ptr<DataWindow>(w), w->lstOrteList, w->cmdOrteAddNew, w->cmdOrteEdit,
             w->cmdOrteCancel,
             [w] {
                 typeAndLeave(w->txtRaceNumber, "2");
                 typeAndLeave(w->txtRaceDateMonth, "06");
                 typeAndLeave(w->txtRaceDateDay, "09");
                 type(w->txtRaceName, "Bravo");
             },
             [w] { type(w->txtRaceName, "Charlie"); }, "orte", "racename"};
        show(w);
        w->Form_Load();
    }
    void openBirds() {
        addBird(addFlyer("Ann"), "US07  AB000001");
        auto* w = new frmBirdInventory(*context);
        // Add New proposes the band after the one shown and the colour Other: the colour box
        // is the last field of the band, where Enter ends the entry.
        s = {std::unique_ptr<DataWindow>(w), w->lstPigeonList, w->cmdBirdAddNew, w->cmdBirdEdit,
             w->cmdBirdCancel, [w] { w->cmbColor->setFocus(); },
             [w] {
                 type(w->txtIdNumber, "9");
                 QTest::keyClick(w->txtIdNumber, Qt::Key_Return);  // on to the colour
             },
             "birds", "bnumber"};
        show(w);
        w->Form_Load();
    }
    void open(const QString& which) {
        if (which == "clubs") openClubs();
        if (which == "flyers") openFlyers();
        if (which == "liberations") openLiberations();
        if (which == "birds") openBirds();
    }

    void reach(State state) {
        clickRow(s.records, 0);  // the one record, shown
        if (state == State::Adding) {
            click(s.add);
            s.typeNew();
        } else if (state == State::Editing) {
            click(s.edit);
            s.typeChange();
        } else {
            s.records->setFocus();
        }
    }
    void press(Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        switch (key) {
            case Key::Enter:
                QTest::keyClick(focus, Qt::Key_Return);
                break;
            case Key::Esc:
                QTest::keyClick(focus, Qt::Key_Escape);
                break;
            case Key::DoubleClick:
                QTest::mouseDClick(s.records->viewport(), Qt::LeftButton, {},
                                   s.records->visualItemRect(s.records->item(0)).center());
                break;
            case Key::EnterOnCancel:
                s.cancel->setFocus();
                QTest::keyClick(s.cancel, Qt::Key_Return);
                break;
        }
    }
};

struct KeyCase {
    State state;
    Key key;
    Effect effect;
    const char* what;
};

// Each window stores the record it is given with Enter and leaves it with Esc; idle, Esc
// closes it and Enter does nothing.
const KeyCase kKeyCases[] = {
    {State::Adding, Key::Enter, Effect::Stored, "adding, Enter"},
    {State::Editing, Key::Enter, Effect::Stored, "editing, Enter"},
    {State::Adding, Key::Esc, Effect::EntryEnded, "adding, Esc"},
    {State::Editing, Key::Esc, Effect::EntryEnded, "editing, Esc"},
    {State::Adding, Key::EnterOnCancel, Effect::EntryEnded, "adding, Enter on Cancel"},
    {State::Idle, Key::Esc, Effect::Closed, "idle, Esc"},
    {State::Idle, Key::Enter, Effect::Nothing, "idle, Enter in the list"},
    {State::Idle, Key::DoubleClick, Effect::EditStarted, "idle, double click"},
};

struct KeysOfWindow : DataWindowKeys,
                      ::testing::WithParamInterface<std::tuple<const char*, KeyCase>> {};

TEST_P(KeysOfWindow, EnterSavesEscCancelsOrEndsDoubleClickEdits) {
    const auto& [window, c] = GetParam();
    open(window);
    ASSERT_TRUE(s.window);
    const QStringList before = stored(s.table, {s.column});
    reach(c.state);
    press(c.key);
    const QStringList after = stored(s.table, {s.column});
    DataWindow* w = s.window.get();
    switch (c.effect) {
        case Effect::Stored:
            EXPECT_NE(after, before);
            EXPECT_EQ(after.size(), before.size() + (c.state == State::Adding ? 1 : 0));
            EXPECT_EQ(w->mode(), DataWindow::Mode::Idle);
            break;
        case Effect::EntryEnded:
        case Effect::Nothing:
            EXPECT_EQ(after, before);
            EXPECT_EQ(w->mode(), DataWindow::Mode::Idle);
            EXPECT_TRUE(w->isVisible());
            break;
        case Effect::Closed:
            EXPECT_EQ(after, before);
            EXPECT_FALSE(w->isVisible());
            break;
        case Effect::EditStarted:
            EXPECT_TRUE(w->editing());
            EXPECT_TRUE(s.cancel->isEnabled());
            break;
    }
}

const char* const kWindows[] = {"clubs", "flyers", "liberations", "birds"};

INSTANTIATE_TEST_SUITE_P(DataWindows, KeysOfWindow,
                         ::testing::Combine(::testing::ValuesIn(kWindows),
                                            ::testing::ValuesIn(kKeyCases)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param)) + "_" +
                                                std::get<1>(info.param).what;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The band fields keep their own Enter: the year discards it, the club and the number move
// on; only the colour box, the last of them, saves.
TEST_F(DataWindowKeys, BandFieldsKeepTheirOwnEnterAndTheColourSaves) {
    openBirds();
    auto* w = static_cast<frmBirdInventory*>(s.window.get());
    clickRow(w->lstPigeonList, 0);
    click(w->cmdBirdAddNew);
    const QStringList before = stored("birds", {"bnumber"});

    type(w->txtYear, "8");
    QTest::keyClick(w->txtYear, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->txtYear);
    type(w->txtClub, "cd");
    QTest::keyClick(w->txtClub, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->txtIdNumber);
    type(w->txtIdNumber, "42");
    QTest::keyClick(w->txtIdNumber, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->cmbColor);
    EXPECT_TRUE(w->adding());
    EXPECT_EQ(stored("birds", {"bnumber"}), before);

    QTest::keyClick(w->cmbColor, Qt::Key_Return);
    EXPECT_FALSE(w->adding());
    EXPECT_EQ(stored("birds", {"NatOrg", "HatchYr", "clubletters", "bnumber"}),
              (QStringList{"US|07|  AB|000001", "US|08|  CD|000042"}));
}

// Enter leaves the field as a click on Save does: its clean-up runs before the record is
// stored, and a refusal stops the save with the field's own message.
TEST_F(DataWindowKeys, EnterLeavesTheDateFieldFirst) {
    openLiberations();
    auto* w = static_cast<frmLiberations*>(s.window.get());
    click(w->cmdOrteAddNew);
    typeAndLeave(w->txtRaceNumber, "7");
    typeAndLeave(w->txtRaceDateMonth, "5");
    typeAndLeave(w->txtRaceDateDay, "1");
    typeAndLeave(w->txtRaceName, "Bravo");
    type(w->txtRaceDateDay, "32");  // back to the day, changed
    QTest::keyClick(w->txtRaceDateDay, Qt::Key_Return);
    EXPECT_EQ(takePrompts(), QStringList{"Invalid data for day"});
    EXPECT_TRUE(w->adding());
    EXPECT_EQ(QApplication::focusWidget(), w->txtRaceDateDay);
    EXPECT_EQ(stored("orte", {"racename"}), QStringList{"Alpha"});

    type(w->txtRaceDateDay, "9");
    QTest::keyClick(w->txtRaceDateDay, Qt::Key_Return);
    EXPECT_FALSE(w->adding());
    EXPECT_EQ(stored("orte", {"racenum", "racedate", "racename"}),
              (QStringList{"01|0512|Alpha", "07|0509|Bravo"}));
}

struct TipCase {
    const char* window;
    const char* field;
    const char* tip;
};

// A few texts checked word for word against the rule they state.
const TipCase kTipCases[] = {
    {"clubs", "txtClubName", "The club's name: at most 20 characters."},
    {"flyers", "txtFlyerName",
     "The flyer's name: at most 20 characters. No two flyers may have the same name."},
    {"flyers", "txtFlyerLatitude",
     "The loft's latitude: up to 7 digits, digits only (no point, sign, blank or letter)."},
    {"flyers", "txtFlyerPhone", "Phone number: at most 15 characters."},
    {"liberations", "txtRaceName", "Name of the liberation place: at most 8 characters."},
    {"liberations", "txtRaceDateMonth", "Month of the race date: 1 to 12, digits only; 5 becomes 05."},
    {"birds", "cmbOrg", "National organisation of the band: AU, CA, CU, IF, MX, NP or US."},
    {"birds", "txtYear",
     "Hatch year: 0 to 31, up to 2 digits; 7 becomes 07. A third digit moves on to Club."},
};

struct TipsOfWindow : DataWindowKeys, ::testing::WithParamInterface<const char*> {};

TEST_P(TipsOfWindow, EveryEntryFieldSaysWhatItTakes) {
    open(GetParam());
    const EntryFields fields = entryFields(s.window.get());
    EXPECT_GE(fields.all.size(), 3) << fields.all.join(' ').toStdString();
    EXPECT_EQ(fields.untipped, QStringList{});
    for (const TipCase& c : kTipCases) {
        if (QString::fromLatin1(c.window) != GetParam()) continue;
        auto* field = s.window->findChild<QWidget*>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr) << c.field;
        EXPECT_EQ(field->toolTip(), c.tip);
    }
}

INSTANTIATE_TEST_SUITE_P(DataWindows, TipsOfWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tarvel::test
