// The liberation window on the real widgets and a real database file.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>

#include "WindowTestSupport.h"
#include "frmLiberations.h"

namespace tarvel::test {
namespace {

// Fixture over the real window and database: each test seeds the orte table with addRow before
// calling load(), so that Form_Load finds the rows, and then drives the widgets through the shared
// click, type and prompt helpers.
struct LiberationWindow : WindowTest {
    // WA_DeleteOnClose is turned off in load(), so closing the window cannot delete the object
    // this pointer still owns.
    std::unique_ptr<frmLiberations> w;

    void SetUp() override {
        WindowTest::SetUp();
        // The orte slot is opened before any test body runs, so addRow and rows() can reach the
        // table in every test.
        openSlot(OrteSlot);
    }
    // A false return from insertRow counts as success. Because this helper returns void, a failed
    // ASSERT leaves only the helper and not the calling test. The type defaults to "1", the value
    // Add puts in txtRaceType.
    void addRow(const QString& num, const QString& date, const QString& name, const QString& type = "1") {
        ASSERT_FALSE(db->insertRow(OrteSlot, "orte",
                                   {{"racenum", num}, {"racedate", date}, {"racename", name},
                                    {"racetype", type}}));
    }
    // The window is shown and made active before Form_Load, so Tab presses and hasFocus checks
    // behave as they do for a user. If the window never becomes active, the test stops here.
    void load() {
        w = std::make_unique<frmLiberations>(*context);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->Form_Load();
    }
    // Typed into the field, then left with Tab as a user would.
    void enter(QLineEdit* field, const QString& keys) {
        type(field, keys);
        // Leaving the field runs its check and padding; for example, a month typed as "2" reads
        // "02" afterwards.
        QTest::keyClick(field, Qt::Key_Tab);
    }
    // The type field is left untouched, so after Add it keeps its "1".
    void fill(const QString& num, const QString& month, const QString& day, const QString& name) {
        enter(w->txtRaceNumber, num);
        enter(w->txtRaceDateMonth, month);
        enter(w->txtRaceDateDay, day);
        enter(w->txtRaceName, name);
    }
    // Each stored row has its four columns joined by '|', for example "07|0214|ORLEANS|1".
    QStringList rows() { return stored("orte", {"racenum", "racedate", "racename", "racetype"}); }
};

// On an empty table the list holds a single disabled "No Races" entry, and only Add and End can be
// pressed.
TEST_F(LiberationWindow, EmptyTableShowsNoRacesAndOffersOnlyAddAndEnd) {
    load();
    EXPECT_EQ(w->windowTitle(), "Tarvel - Liberation Points");
    EXPECT_EQ(items(w->lstOrteList), QStringList{"No Races"});
    EXPECT_FALSE(w->lstOrteList->isEnabled());
    EXPECT_EQ(w->lblOrteList->text(), "0 Races Listed");
    EXPECT_EQ(w->Label1->text(), "#         Date         Location");
    EXPECT_TRUE(w->cmdOrteAddNew->isEnabled());
    EXPECT_TRUE(w->cmdOrteEnd->isEnabled());
    // The casts give every widget the same type, so the braced list can become one
    // std::initializer_list<QWidget*> and the loop can run over buttons and line edits together.
    for (QWidget* off : {(QWidget*)w->cmdOrteEdit, (QWidget*)w->cmdOrteDelete, (QWidget*)w->cmdOrteSave,
                         (QWidget*)w->cmdOrteCancel, (QWidget*)w->cmdSendOrte, (QWidget*)w->txtRaceNumber,
                         (QWidget*)w->txtRaceType})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
}

// A number typed as "7" is stored as "07", and month "2" with day "14" as "0214". The list keeps
// stored order, so the new row sits at index 1 behind FIRST.
TEST_F(LiberationWindow, AddStoresPaddedNumberAndMonthDayAndSelectsTheNewRow) {
    addRow("01", "0301", "FIRST");
    load();
    click(w->cmdOrteAddNew);
    EXPECT_EQ(w->txtRaceType->text(), "1");
    EXPECT_FALSE(w->cmdOrteSave->isEnabled());  // until the four fields hold text
    for (QPushButton* off : {w->cmdOrteAddNew, w->cmdOrteEdit, w->cmdOrteDelete, w->cmdOrteEnd})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    fill("7", "2", "14", "ORLEANS");
    EXPECT_EQ(w->txtRaceDateMonth->text(), "02");
    ASSERT_TRUE(w->cmdOrteSave->isEnabled());
    click(w->cmdOrteSave);
    EXPECT_EQ(rows(), (QStringList{"01|0301|FIRST|1", "07|0214|ORLEANS|1"}));
    EXPECT_EQ(items(w->lstOrteList), (QStringList{"01  03/01  FIRST", "07  02/14  ORLEANS"}));
    EXPECT_EQ(w->lblOrteList->text(), "2 Race(s) Listed");
    EXPECT_EQ(w->lstOrteList->currentRow(), 1);
    EXPECT_EQ(w->txtRaceName->text(), "ORLEANS");  // the new row is loaded
    EXPECT_TRUE(w->lblWinSpeed->text().isEmpty());
    EXPECT_FALSE(w->adding());
    EXPECT_TRUE(prompts.texts().isEmpty());
}

// A race number of "00" puts "**" where the two spaces would be and fills the WinSpeed label. In
// AddStores with number 07 that label stays empty.
TEST_F(LiberationWindow, RaceNumberZeroIsMarkedNotWinSpeedCompatible) {
    load();
    click(w->cmdOrteAddNew);
    fill("00", "12", "31", "X");
    click(w->cmdOrteSave);
    EXPECT_EQ(items(w->lstOrteList), QStringList{"00**12/31  X"});
    EXPECT_EQ(w->lblWinSpeed->text(), "** - NOT WinSpeed\nCompatible");
}

TEST_F(LiberationWindow, DateFieldsArePaddedAndCheckedSeparately) {
    load();
    click(w->cmdOrteAddNew);
    w->txtRaceDateDay->setText("15");  // leaving an empty day would bring its own message
    // Each case is typed into the field and left with Tab. An empty or out-of-range month or day
    // turns into "01", shows one message with an empty title, and keeps focus in the field.
    struct {
        QLineEdit* field;
        QString typed, shown, message;
    } cases[] = {
        {w->txtRaceDateMonth, "2", "02", ""},
        {w->txtRaceDateMonth, "13", "01", "Invalid data for month "},
        {w->txtRaceDateMonth, "", "01", "Invalid data for month "},
        {w->txtRaceDateDay, "31", "31", ""},
        {w->txtRaceDateDay, "", "01", "Invalid data for day"},
        {w->txtRaceDateDay, "32", "01", "Invalid data for day"},
    };
    prompts.setStrict(false);
    for (const auto& c : cases) {
        // Cleared for each case, so texts() holds only this case's message.
        prompts.clear();
        enter(c.field, c.typed);
        EXPECT_EQ(c.field->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(prompts.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message})
            << c.typed.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(c.field->hasFocus());
            EXPECT_TRUE(prompts.prompts()[0].title.isEmpty());
        }
    }
}

// Typed non-digits are dropped: "a-5" becomes "5", "1x2" becomes "12" and "0.2" becomes "02". Day
// 31 passes for month 02, so the row is stored as "0231".
TEST_F(LiberationWindow, ThirtyFirstOfFebruaryIsAcceptedAndOnlyDigitsCanBeTyped) {
    load();
    click(w->cmdOrteAddNew);
    type(w->txtRaceType, "a-5");
    EXPECT_EQ(w->txtRaceType->text(), "5");
    fill("1x2", "0.2", "31", "O'Hare");
    click(w->cmdOrteSave);
    EXPECT_EQ(rows(), QStringList{"12|0231|O'Hare|5"});
    // Selecting the row looks the name up again, and an apostrophe in it must not break that
    // lookup.
    clickRow(w->lstOrteList, 0);  // a place with an apostrophe is found again
    EXPECT_EQ(w->txtRaceName->text(), "O'Hare");
}

// The same empty field gives a different message in Add mode than in Edit mode, and in both modes
// the window stays in that mode.
TEST_F(LiberationWindow, EmptyFieldOnSaveNamesTheMode) {
    addRow("03", "0505", "ROW");
    load();
    click(w->cmdOrteAddNew);
    fill("1", "1", "1", "A");
    w->txtRaceType->clear();  // Save looks at four fields, the store at five
    click(w->cmdOrteSave);
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text, "All fields must contain data!");
    EXPECT_EQ(prompts.prompts()[0].title, "Error");
    EXPECT_EQ(prompts.prompts()[0].icon, PromptIcon::Critical);
    EXPECT_TRUE(w->adding());
    // Cancel leaves Add mode, and the prompt record is cleared before the edit half starts.
    click(w->cmdOrteCancel);
    prompts.clear();

    clickRow(w->lstOrteList, 0);
    click(w->cmdOrteEdit);
    w->txtRaceType->clear();
    click(w->cmdOrteSave);
    EXPECT_EQ(prompts.texts(), QStringList{"All fields must be filled in!"});
    EXPECT_TRUE(w->editing());
    // The refused edit stored nothing, so the row is still the one seeded at the start.
    EXPECT_EQ(rows(), QStringList{"03|0505|ROW|1"});
}

// Two rows share number and name. Clicking list index 1 (day 02) loads the first match (day 01),
// and Edit then writes type 9 to that first row.
TEST_F(LiberationWindow, EditAndDeleteActOnTheFirstOfTwoEqualRows) {
    addRow("05", "0601", "TWIN", "1");
    addRow("05", "0602", "TWIN", "2");
    addRow("06", "0603", "OTHER", "1");
    load();
    clickRow(w->lstOrteList, 1);
    EXPECT_EQ(w->txtRaceDateDay->text(), "01");  // the first one found is loaded
    click(w->cmdOrteEdit);
    EXPECT_TRUE(w->cmdOrteSave->isEnabled());
    type(w->txtRaceType, "9");
    click(w->cmdOrteSave);
    EXPECT_EQ(rows(), (QStringList{"05|0601|TWIN|9", "05|0602|TWIN|2", "06|0603|OTHER|1"}));
    EXPECT_EQ(w->lstOrteList->currentRow(), 1);

    clickRow(w->lstOrteList, 2);
    // A No answer keeps all three rows. The row is clicked again before the Yes attempt.
    prompts.queueAnswer(PromptAnswer::No);
    click(w->cmdOrteDelete);
    ASSERT_EQ(prompts.prompts().size(), 1u);
    const Prompt& q = prompts.prompts()[0];
    EXPECT_EQ(q.text, "Are you sure you wish to DELETE this record?");
    EXPECT_EQ(q.title, "Delete Record");
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    EXPECT_EQ(q.defaultAnswer, PromptAnswer::No);
    EXPECT_EQ(rows().size(), 3);
    clickRow(w->lstOrteList, 2);
    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdOrteDelete);
    EXPECT_EQ(rows(), (QStringList{"05|0601|TWIN|9", "05|0602|TWIN|2"}));
    // After deleting the last row, the selection moves to row 0.
    EXPECT_EQ(w->lstOrteList->currentRow(), 0);
}

TEST_F(LiberationWindow, DeletingTheOnlyRowLeavesNoRaces) {
    addRow("01", "0101", "ONLY");
    bool sent = false;
    load();
    // attachSend registers the send callback. Send is enabled here because a row exists and a
    // callback is attached; deleting the only row must disable it without calling the callback.
    w->attachSend([&] { sent = true; });
    EXPECT_TRUE(w->cmdSendOrte->isEnabled());
    clickRow(w->lstOrteList, 0);
    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdOrteDelete);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(items(w->lstOrteList), QStringList{"No Races"});
    EXPECT_EQ(w->lblOrteList->text(), "0 Races Listed");
    EXPECT_FALSE(w->lstOrteList->isEnabled());
    EXPECT_FALSE(w->cmdOrteDelete->isEnabled());
    EXPECT_FALSE(w->cmdSendOrte->isEnabled());
    EXPECT_FALSE(sent);
}

// With a row stored but no callback, Send stays disabled. Attaching one enables it, and Add turns
// it off until Cancel.
TEST_F(LiberationWindow, SendIsOfferedOnlyWithATransferAttachedAndWhileIdle) {
    addRow("01", "0101", "A");
    load();
    EXPECT_FALSE(w->cmdSendOrte->isEnabled());
    int sent = 0;
    w->attachSend([&] { ++sent; });
    click(w->cmdSendOrte);
    EXPECT_EQ(sent, 1);
    click(w->cmdOrteAddNew);
    EXPECT_FALSE(w->cmdSendOrte->isEnabled());
    click(w->cmdOrteCancel);
    EXPECT_TRUE(w->cmdSendOrte->isEnabled());
}

// A refused Save leaves the window adding: the typed entry stays, Cancel is the way
// out, and neither a send nor End may throw the entry away meanwhile.
TEST_F(LiberationWindow, ARefusedSaveKeepsSendAndEndDisabled) {
    // rowsBefore fills the table with numbers "01" onward, and refuse spoils the filled entry just
    // before Save. The 52nd-row case needs no change, because 51 stored rows are enough for a
    // refusal.
    struct Case {
        const char* what;
        int rowsBefore;
        std::function<void()> refuse;
    } cases[] = {
        {"an empty field", 1, [&] { w->txtRaceType->clear(); }},
        {"an empty field, no row stored yet", 0, [&] { w->txtRaceType->clear(); }},
        {"a refused date", 1, [&] { w->txtRaceDateMonth->setText("13"); }},
        {"the 52nd row", 51, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old window is destroyed before the table is cleared and reseeded, so every case
        // starts from a freshly loaded window.
        w.reset();
        // As with insertRow, a false return from deleteRows means the rows were removed.
        ASSERT_FALSE(db->deleteRows(OrteSlot, "orte", Condition::all()));
        for (int i = 1; i <= c.rowsBefore; ++i)
            addRow(QStringLiteral("%1").arg(i, 2, 10, QChar('0')), "0101", "P");
        load();
        int sent = 0;
        w->attachSend([&] { ++sent; });
        click(w->cmdOrteAddNew);
        fill("52", "1", "1", "NEXT");
        c.refuse();
        prompts.setStrict(false);
        click(w->cmdOrteSave);
        // Exactly one message for each refusal; takePrompts also empties the record for the next
        // case.
        EXPECT_EQ(takePrompts().size(), 1);
        EXPECT_TRUE(w->adding());
        EXPECT_EQ(w->txtRaceName->text(), "NEXT");
        EXPECT_FALSE(w->cmdSendOrte->isEnabled());
        EXPECT_FALSE(w->cmdOrteEnd->isEnabled());
        EXPECT_FALSE(w->cmdOrteAddNew->isEnabled());
        EXPECT_TRUE(w->cmdOrteCancel->isEnabled());
        EXPECT_EQ(rows().size(), c.rowsBefore);
        click(w->cmdOrteCancel);
        EXPECT_FALSE(w->adding());
        EXPECT_EQ(sent, 0);
    }
}

// A table of 51 rows is full. Save on a 52nd is refused with a message, nothing is stored, and Add
// mode stays on.
TEST_F(LiberationWindow, AFiftySecondRowIsRefusedWithAMessage) {
    for (int i = 1; i <= 51; ++i) addRow(QStringLiteral("%1").arg(i, 2, 10, QChar('0')), "0101", "P");
    load();
    EXPECT_EQ(w->lblOrteList->text(), "51 Race(s) Listed");
    click(w->cmdOrteAddNew);
    fill("52", "1", "1", "NEXT");
    prompts.setStrict(false);
    click(w->cmdOrteSave);
    EXPECT_EQ(prompts.texts(), QStringList{"The clock holds at most 51 liberation points."});
    EXPECT_EQ(rows().size(), 51);
    EXPECT_TRUE(w->adding());
}

// Fifty identical rows are accepted, so duplicates do not count against the limit; the 51st is
// stored without a message.
TEST_F(LiberationWindow, FiftyRowsTakeOneMore) {
    for (int i = 1; i <= 50; ++i) addRow("01", "0101", "P");
    load();
    click(w->cmdOrteAddNew);
    fill("2", "1", "1", "LAST");
    click(w->cmdOrteSave);
    EXPECT_EQ(rows().size(), 51);
    EXPECT_TRUE(prompts.texts().isEmpty());
}

}  // namespace
}  // namespace tarvel::test
