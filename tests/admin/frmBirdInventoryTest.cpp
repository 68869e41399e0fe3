// The bird inventory window on the real widgets and a real database file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>

#include "WindowTestSupport.h"
#include "frmBirdInventory.h"

namespace tarvel::test {
namespace {

// Single-character colour codes in the form the birds table's color column holds them. Of these,
// kBarless is what a colour text of blanks is stored as.
const QString kOther = QString(QChar(32)), kBarless = QString(QChar(91)), kBlue = QString(QChar(74));

// Fixture for a single bird inventory window. SetUp opens the flyers and birds slots so flyers and
// birds can be added before load() builds the window.
struct BirdWindow : WindowTest {
    std::unique_ptr<frmBirdInventory> w;

    void SetUp() override {
        WindowTest::SetUp();
        openSlot(FlyersSlot);
        openSlot(BirdsSlot);
    }
    // band is the 14-character key.
    void bird(qint64 flyer, const QString& band, const QString& sex = "C",
              const QString& ring = "0000000000", const QString& colour = "[") {
        // Every bird added this way has type "1". Rows the window saves itself show type 0 for a
        // new bird and 1 after an edit.
        addBird(flyer, band, sex, ring, colour, "1");
    }
    // The window is made active and waited for before Form_Load, because focus goes only to
    // widgets of the active window. The focused() checks depend on that.
    void load() {
        w = std::make_unique<frmBirdInventory>(*context);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->Form_Load();
    }
    // Keys typed into the field (its text replaced), then the field left with Tab.
    void enter(QWidget* field, const QString& keys) {
        field->setFocus();
        QLineEdit* edit = qobject_cast<QLineEdit*>(field);
        // A QComboBox is typed into through its line edit; every field passed here is either a
        // QLineEdit or a QComboBox.
        if (!edit) edit = qobject_cast<QComboBox*>(field)->lineEdit();
        edit->selectAll();
        // Backspace deletes the selected old text. An empty field has no selection, so no key is
        // sent and no stray key reaches the field.
        if (edit->hasSelectedText()) QTest::keyClick(field, Qt::Key_Backspace);
        // QTest has key codes for ASCII only; other letters come as the text of a key.
        for (const QChar c : keys) {
            if (c.unicode() < 0x80)
                QTest::keyClick(field, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // Leaving by Tab is what makes the window apply a field's leave rules, such as padding and
        // range checks.
        QTest::keyClick(field, Qt::Key_Tab);
    }
    // Types the four band fields in their tab order and leaves each one by Tab, so every field's
    // leave rule runs before Save.
    void fill(const QString& org, const QString& year, const QString& club, const QString& number) {
        enter(w->cmbOrg, org);
        enter(w->txtYear, year);
        enter(w->txtClub, club);
        enter(w->txtIdNumber, number);
    }
    void chooseFlyer(int row) { clickRow(w->lstBIFlyerList, row); }
    // BirdFlyerID|NatOrg|HatchYr|clubletters|bnumber|sex|elecnumber|color|type of every row.
    QStringList rows() {
        return stored("birds", {"BirdFlyerID", "NatOrg", "HatchYr", "clubletters", "bnumber",
                                "sex", "elecnumber", "color", "type"});
    }
    QWidget* focused() const { return QApplication::focusWidget(); }

    // Expected enabled state of the band fields as one group and of each button and the pigeon
    // list. The name labels any failure.
    struct State {
        const char* name;
        bool fields, add, edit, del, save, cancel, end, list;
    };
    // All seven band inputs, including the colour box and both sex buttons, are expected enabled
    // or disabled together.
    void expectState(const State& s) {
        for (QWidget* f : {(QWidget*)w->cmbOrg, (QWidget*)w->txtYear, (QWidget*)w->txtClub,
                           (QWidget*)w->txtIdNumber, (QWidget*)w->cmbColor, (QWidget*)w->optCock,
                           (QWidget*)w->optHen})
            EXPECT_EQ(f->isEnabled(), s.fields) << s.name << ": " << f->objectName().toStdString();
        const std::pair<QWidget*, bool> controls[] = {
            {w->cmdBirdAddNew, s.add},  {w->cmdBirdEdit, s.edit},    {w->cmdBirdDelete, s.del},
            {w->cmdBirdSave, s.save},   {w->cmdBirdCancel, s.cancel}, {w->cmdBirdEnd, s.end},
            {w->lstPigeonList, s.list}};
        for (const auto& [c, on] : controls)
            EXPECT_EQ(c->isEnabled(), on) << s.name << ": " << c->objectName().toStdString();
    }
};

TEST_F(BirdWindow, ListsTheFirstFlyersBirdsInBandOrderUnderTheirHeadings) {
    const qint64 ann = addFlyer("Ann"), bob = addFlyer("Bob");
    bird(ann, "US07  AB990500", "C", "0000000011", "[");
    bird(ann, "US07  AB000100", "H", "0000000022", "NONE");  // older modules: first character
    bird(ann, "CA31ABCD110500", "c", "0000000033", QString(QChar(61)));  // not in the table
    bird(bob, "AU01 XYZ000001");
    load();
    EXPECT_EQ(w->windowTitle(), "Tarvel - Bird Inventory");
    EXPECT_EQ(items(w->lstBIFlyerList), (QStringList{"Ann", "Bob"}));
    EXPECT_EQ(w->lblBIFlyerListCount->text(), "2 Flyers Listed");
    EXPECT_EQ(w->lstBIFlyerList->currentRow(), 0);
    // Each row is a blank, the 14-character band, the sex letter, a blank, the 10-digit ring, a
    // blank and the colour's short name.
    EXPECT_EQ(items(w->lstPigeonList), (QStringList{" US07  AB000100H 0000000022 CHP",
                                                    " US07  AB990500C 0000000011 BLS",
                                                    " CA31ABCD110500c 0000000033 1"}));
    // Loading chooses flyer row 0 and lists only that flyer's birds; Bob's bird is not counted.
    EXPECT_EQ(w->lblPigeonList->text(), " 3 Pigeon(s) listed");
    EXPECT_EQ((QStringList{w->Label1->text(), w->Label2->text(), w->Label3->text()}),
              (QStringList{"Bird ID", "Elec #", "Color"}));
    // Each heading starts where its column's text starts: 1, 17 and 28 characters in.
    const int column = QFontMetrics(w->lstPigeonList->font()).horizontalAdvance(u'M');
    const QRect first = w->lstPigeonList->visualItemRect(w->lstPigeonList->item(0));
    // The text's left edge is the first item's left edge mapped into window coordinates, plus the
    // style's focus-frame margin and one pixel.
    const int textLeft = w->lstPigeonList->viewport()->mapTo(w.get(), first.topLeft()).x() +
                         w->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    for (auto [label, before] : {std::pair{w->Label1, 1}, {w->Label2, 17}, {w->Label3, 28}})
        EXPECT_EQ(label->mapTo(w.get(), QPoint(0, 0)).x(), textLeft + before * column)
            << label->text().toStdString();
    EXPECT_TRUE(QFontInfo(w->lstPigeonList->font()).fixedPitch());
    EXPECT_EQ(w->lstPigeonList->selectionMode(), QAbstractItemView::ExtendedSelection);
    // With no bird chosen yet, Cock is the sex selected.
    EXPECT_TRUE(w->optCock->isChecked());

    // Choosing Bob replaces the list with his single bird and updates the count label.
    chooseFlyer(1);
    EXPECT_EQ(items(w->lstPigeonList), QStringList{" AU01 XYZ000001C 0000000000 BLS"});
    EXPECT_EQ(w->lblPigeonList->text(), " 1 Pigeon(s) listed");
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(BirdWindow, ControlsCaptionsAndTheBoxesOffers) {
    addFlyer("Ann");
    load();
    // The & in each caption marks the access-key letter, so each expected text includes it.
    const std::pair<QAbstractButton*, const char*> captions[] = {
        {w->cmdSendBirds, "Send &Birds"},   {w->cmdReceiveBirds, "&Receive Birds"},
        {w->cmdBirdAddNew, "Add Ne&w"},     {w->cmdBirdEdit, "&Edit"},
        {w->cmdBirdSave, "Sa&ve"},          {w->cmdBirdCancel, "&Cancel"},
        {w->cmdBirdDelete, "&Delete"},      {w->cmdBirdEnd, "E&nd"},
        {w->optCock, "C&ock"},              {w->optHen, "&Hen"},
        {w->chkSendOnlySelectBirds, "Check to send or delete only selected birds."}};
    for (const auto& [b, caption] : captions) EXPECT_EQ(b->text(), caption);
    const std::pair<QLabel*, const char*> labels[] = {
        {w->lblBISearch, "Flyer &Search ->"}, {w->lblOrg, "&Org."},   {w->lblYear, "&Year"},
        {w->lblClub, "&Club"},                {w->lblNumber, "&ID Number"}, {w->lblColor, "Co&lor"}};
    for (const auto& [l, caption] : labels) EXPECT_EQ(l->text(), caption);
    EXPECT_EQ(w->Frame1->title(), "Flyer List");
    EXPECT_EQ(w->Frame2->title(), "Band Number");
    EXPECT_EQ(w->Frame3->title(), "Band List");
    // findChild must return the widget itself when searching by its own object name, so each of
    // these has its name set.
    for (QObject* c : std::initializer_list<QObject*>{w->cmbOrg, w->txtYear, w->cmbColor, w->lblBIFlyerListCount})
        EXPECT_EQ(w->findChild<QObject*>(c->objectName()), c);

    QStringList orgs, colours;
    for (int i = 0; i < w->cmbOrg->count(); ++i) orgs << w->cmbOrg->itemText(i);
    EXPECT_EQ(orgs, (QStringList{"AU", "CA", "CU", "IF", "MX", "NP", "US"}));
    for (int i = 0; i < w->cmbColor->count(); ++i) colours << w->cmbColor->itemText(i);
    // 58 colours, ordered with Barless first, Blue at index 9 and Other last. Other's item data is
    // 32.
    ASSERT_EQ(colours.size(), 58);
    EXPECT_EQ(colours.first(), "Barless");
    EXPECT_EQ(colours[9], "Blue");
    EXPECT_EQ(colours.last(), "Other");
    EXPECT_EQ(w->cmbColor->itemData(57).toInt(), 32);

    // The band fields' tab order: organisation, year, club, number, colour.
    click(w->cmdBirdAddNew);
    // Add New has enabled the band fields; focus starts on the organisation box, and Tab must then
    // step through the other four fields in order.
    w->cmbOrg->setFocus();
    for (QWidget* next : {(QWidget*)w->txtYear, (QWidget*)w->txtClub, (QWidget*)w->txtIdNumber,
                          (QWidget*)w->cmbColor}) {
        // Year and club are given valid text before they are left, so each step tests the tab move
        // and not a refusal.
        if (next == w->txtClub) QTest::keyClicks(w->txtYear, "05");
        if (next == w->txtIdNumber) QTest::keyClicks(w->txtClub, "AB");
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), next) << next->objectName().toStdString();
    }
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(BirdWindow, StateTable) {
    load();  // no flyer at all
    EXPECT_EQ(items(w->lstBIFlyerList), QStringList{"No flyers available"});
    EXPECT_EQ(w->lblBIFlyerListCount->text(), " 0 Flyers Listed");
    EXPECT_EQ(items(w->lstPigeonList), QStringList{"No pigeons available"});
    EXPECT_EQ(w->lblPigeonList->text(), " 0 Pigeons Listed");
    EXPECT_FALSE(w->lstBIFlyerList->isEnabled());
    // With no flyer, End is the only control enabled, and the flyer list is disabled as well.
    expectState({"no flyer chosen", false, false, false, false, false, false, true, false});
    w->close();  // closes the slots it opened

    // The window closed the slots, so they are reopened before more rows are added.
    openSlot(FlyersSlot);
    openSlot(BirdsSlot);
    const qint64 ann = addFlyer("Ann");
    bird(ann, "US07  AB000001");
    bird(ann, "US07  AB000002", "H");
    load();
    // A flyer with birds but no bird picked: only Add New and End are enabled, the list is
    // enabled, and the year, club and number fields are empty.
    expectState({"flyer chosen", false, true, false, false, false, false, true, true});
    for (QWidget* f : {(QWidget*)w->txtYear, (QWidget*)w->txtClub, (QWidget*)w->txtIdNumber})
        EXPECT_TRUE(qobject_cast<QLineEdit*>(f)->text().isEmpty());

    clickRow(w->lstPigeonList, 1);
    expectState({"bird shown", false, true, true, true, false, false, true, true});
    // Picking row 1 fills the fields from the stored band. The club letters come back
    // right-aligned in four characters, and the default bird() colour shows as Barless.
    EXPECT_EQ((QStringList{w->cmbOrg->currentText(), w->txtYear->text(), w->txtClub->text(),
                           w->txtIdNumber->text(), w->cmbColor->currentText()}),
              (QStringList{"US", "07", "  AB", "000002", "Barless"}));
    EXPECT_TRUE(w->optHen->isChecked());
    // The label reports both the number listed and the number selected.
    EXPECT_EQ(w->lblPigeonList->text(), " 2 Pigeon(s) listed, 1 Pigeon(s) Selected");

    click(w->cmdBirdAddNew);
    // While adding, the fields, Save and Cancel are enabled; Add New, Edit, Delete and End are
    // disabled; the list stays enabled.
    expectState({"adding", true, false, false, false, true, true, false, true});
    EXPECT_TRUE(w->adding());
    click(w->cmdBirdCancel);
    EXPECT_FALSE(w->adding());
    expectState({"cancelled", false, true, true, true, false, false, true, true});

    click(w->cmdBirdEdit);
    // Editing differs from adding in one control: Delete stays enabled. Focus starts on the
    // organisation box.
    expectState({"editing", true, false, false, true, true, true, false, true});
    EXPECT_TRUE(w->editing());
    EXPECT_EQ(focused(), w->cmbOrg);
    click(w->cmdBirdCancel);
    expectState({"cancelled edit", false, true, true, true, false, false, true, true});
    // Cancelling an edit keeps row 1 current and shows its stored number again.
    EXPECT_EQ(w->lstPigeonList->currentRow(), 1);
    EXPECT_EQ(w->txtIdNumber->text(), "000002");
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(BirdWindow, FlyerWithoutBirdsStartsTheFirstBandWithTheDefaultOrganisation) {
    addFlyer("New");
    load();
    EXPECT_EQ(items(w->lstPigeonList), QStringList{"No birds to list"});
    EXPECT_EQ(w->lblPigeonList->text(), " 0 Pigeon(s) listed");
    EXPECT_FALSE(w->lstPigeonList->isEnabled());
    click(w->cmdBirdAddNew);
    // With no earlier bird to continue from, Add New proposes organisation AU, number 000001 and
    // colour Other.
    EXPECT_EQ(w->cmbOrg->currentText(), "AU");
    EXPECT_EQ(w->txtIdNumber->text(), "000001");
    EXPECT_EQ(w->cmbColor->currentText(), "Other");
    EXPECT_EQ(focused(), w->txtYear);  // year and club are still to be typed
    // Save stays disabled until year and club hold text.
    EXPECT_FALSE(w->cmdBirdSave->isEnabled());
    // On leaving, a one-digit year is zero-padded to two characters and the club letters are
    // right-aligned in four: "5" becomes "05" and "ab" becomes "  ab".
    enter(w->txtYear, "5");
    enter(w->txtClub, "ab");
    EXPECT_EQ(w->txtYear->text(), "05");
    EXPECT_EQ(w->txtClub->text(), "  ab");
    ASSERT_TRUE(w->cmdBirdSave->isEnabled());
    click(w->cmdBirdSave);
    // Stored with the club letters in capitals, type 0 for a new bird, and Other's colour code.
    EXPECT_EQ(rows(), QStringList{"1|AU|05|  AB|000001|C|0000000000| |0"});
    // The colour stored for Other shows as ____ in the list.
    EXPECT_EQ(items(w->lstPigeonList), QStringList{" AU05  AB000001C 0000000000 ____"});
    EXPECT_EQ(w->lblPigeonList->text(), " 1 Pigeon(s) listed, 1 Pigeon(s) Selected");
    EXPECT_EQ(w->lblBIFlyerListCount->text(), " 1 Flyers Listed");
    // After Save, focus goes to Add New, ready for the next bird.
    EXPECT_EQ(focused(), w->cmdBirdAddNew);
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(BirdWindow, ClubLettersWithQuotesAndBarsAreStoredAndFoundAgain) {
    addFlyer("Ann");
    load();
    click(w->cmdBirdAddNew);
    // A quote, a bar and a double quote in the club letters; "ca" and "9" are entered in lower
    // case and with one digit.
    fill("ca", "9", "o'|\"", "7");
    click(w->cmdBirdSave);
    // stored() joins columns with '|', so the bar inside the club letters looks like an extra
    // separator here.
    EXPECT_EQ(rows(), QStringList{"1|CA|09|O'|\"|000007|C|0000000000| |0"});
    EXPECT_EQ(items(w->lstPigeonList), QStringList{" CA09O'|\"000007C 0000000000 ____"});
    EXPECT_EQ(w->txtClub->text(), "O'|\"");  // shown again, so the band was found by its key
    click(w->cmdBirdEdit);
    // A single quote is right-aligned to "   '". The row's type becomes 1 because the bird was
    // edited.
    enter(w->txtClub, "'");
    click(w->cmdBirdSave);
    EXPECT_EQ(rows(), QStringList{"1|CA|09|   '|000007|C|0000000000| |1"});
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(BirdWindow, AddNewSaveAddNewSaveEntersOneSeries) {
    const qint64 ann = addFlyer("Ann");
    bird(ann, "US07  AB000123", "H");
    load();
    clickRow(w->lstPigeonList, 0);
    // Add New after picking a bird copies its organisation, year, club and sex, and proposes the
    // next number: 000123 + 1 = 000124. The colour resets to Other.
    click(w->cmdBirdAddNew);
    EXPECT_EQ((QStringList{w->cmbOrg->currentText(), w->txtYear->text(), w->txtClub->text(),
                           w->txtIdNumber->text(), w->cmbColor->currentText()}),
              (QStringList{"US", "07", "  AB", "000124", "Other"}));
    EXPECT_TRUE(w->optHen->isChecked());
    // Every proposed field is already valid, so focus waits on Save.
    EXPECT_EQ(focused(), w->cmdBirdSave);
    click(w->cmdBirdSave);
    EXPECT_EQ(w->txtIdNumber->text(), "000124");  // the stored bird is shown
    EXPECT_FALSE(w->txtIdNumber->isEnabled());
    // The saved bird, 000124, is now the one chosen, so the next Add New continues from it with
    // 000125.
    click(w->cmdBirdAddNew);
    EXPECT_EQ(w->txtIdNumber->text(), "000125");
    // setCurrentIndex picks the item directly, as choosing it from the list would.
    w->cmbColor->setCurrentIndex(9);  // picked from the list: "Blue"
    w->optCock->setChecked(true);
    click(w->cmdBirdSave);
    // Each save makes its own row. The first bird is untouched, with type 1 from bird(), and both
    // new ones have type 0.
    EXPECT_EQ(rows(), (QStringList{"1|US|07|  AB|000123|H|0000000000|[|1",
                                   "1|US|07|  AB|000124|H|0000000000| |0",
                                   "1|US|07|  AB|000125|C|0000000000|J|0"}));
    // After Save, exactly the new bird is selected and current, in the last row.
    EXPECT_EQ(items(w->lstPigeonList).last(), " US07  AB000125C 0000000000 BL");
    EXPECT_EQ(w->lstPigeonList->selectedItems().size(), 1);
    EXPECT_EQ(w->lstPigeonList->currentRow(), 2);
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(BirdWindow, AddNewAfterTheHighestBandNumberWrapsToZeros) {
    const qint64 ann = addFlyer("Ann");
    bird(ann, "US07  AB999999");
    load();
    clickRow(w->lstPigeonList, 0);
    click(w->cmdBirdAddNew);
    // The number wraps: 999999 + 1 gives 000000, not a seven-digit number.
    EXPECT_EQ(w->txtIdNumber->text(), "000000");
}

TEST_F(BirdWindow, FieldRulesOnLeaving) {
    addFlyer("Ann");
    load();
    click(w->cmdBirdAddNew);
    // Several of these cases expect messages, so the prompt recorder is set not to be strict.
    prompts.setStrict(false);
    const QString org = "Only AU, CA, CU, IF, MX, NP or US are allowed for Nat Org.";
    const QString year = "Valid years are 0--> <--31";
    // Each case gives the field, the keys typed, what the field must show after Tab, and the
    // message expected, empty for none. The cases run in order on one Add New.
    struct {
        QWidget* field;
        QString keys, shown, message;
    } cases[] = {
        {w->cmbOrg, "us", "us", ""},
        {w->cmbOrg, "UC", "UC", org},
        {w->cmbOrg, "USA", "USA", org},
        {w->cmbOrg, "", "", ""},
        {w->txtYear, "7", "07", ""},
        {w->txtYear, "31", "31", ""},
        {w->txtYear, "0", "00", ""},
        {w->txtYear, "32", "32", year},
        {w->txtYear, "a1-", "01", ""},  // digits only
        {w->txtClub, "ab", "  ab", ""},
        {w->txtClub, "O'|\"", "O'|\"", ""},
        {w->txtClub, "abcdef", "abcd", ""},  // at most 4
        {w->txtIdNumber, "123", "000123", ""},
        {w->txtIdNumber, "1x2.3", "000123", ""},
        {w->txtIdNumber, "12345678", "123456", ""},  // at most 6
    };
    for (const auto& c : cases) {
        prompts.clear();
        enter(c.field, c.keys);
        // The organisation box's text is read with currentText(); the other fields are line edits.
        const QString shown = c.field == w->cmbOrg ? w->cmbOrg->currentText()
                                                   : qobject_cast<QLineEdit*>(c.field)->text();
        EXPECT_EQ(shown, c.shown) << c.keys.toStdString();
        EXPECT_EQ(prompts.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message})
            << c.keys.toStdString();
        // A refused value keeps the focus in its field, in a message box with no title and only an
        // OK button.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(focused(), c.field) << c.keys.toStdString();
            EXPECT_TRUE(prompts.prompts()[0].title.isEmpty());
            EXPECT_EQ(prompts.prompts()[0].buttons, PromptButtons::Ok);
            enter(c.field, "1");  // a valid value, so the next case can leave the field
            prompts.clear();
        }
    }
}

TEST_F(BirdWindow, KeysThatMoveOnBetweenBandFields) {
    addFlyer("Ann");
    load();
    click(w->cmdBirdAddNew);
    w->txtYear->setFocus();
    QTest::keyClicks(w->txtYear, "07");
    // A key pressed after the year's two digits is not typed; it moves the focus to the club.
    QTest::keyClick(w->txtYear, Qt::Key_5);  // the year is full: on to the club
    EXPECT_EQ(focused(), w->txtClub);
    EXPECT_EQ(w->txtYear->text(), "07");
    // Return moves on between band fields, as Tab does, and the leave rules still apply: "42"
    // becomes "000042".
    QTest::keyClick(w->txtClub, Qt::Key_Return);
    EXPECT_EQ(focused(), w->txtIdNumber);
    QTest::keyClicks(w->txtIdNumber, "42");
    QTest::keyClick(w->txtIdNumber, Qt::Key_Return);
    EXPECT_EQ(focused(), w->cmbColor);
    EXPECT_EQ(w->txtIdNumber->text(), "000042");
    EXPECT_EQ(w->txtClub->text(), "    ");  // an empty club is right-aligned blanks
}

TEST_F(BirdWindow, SaveRefusesEmptyFieldsAndValuesTheLeaveRulesRefuse) {
    const qint64 ann = addFlyer("Ann");
    bird(ann, "US07  AB000001");
    load();
    prompts.setStrict(false);
    clickRow(w->lstPigeonList, 0);
    click(w->cmdBirdAddNew);
    // The colour is emptied and Save is forced on, which reaches Save with an empty field the
    // window would otherwise not allow.
    w->cmbColor->setEditText(QString());
    w->cmdBirdSave->setEnabled(true);  // Save reached while a field is empty
    click(w->cmdBirdSave);
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text, "All fields must have data!");
    EXPECT_EQ(prompts.prompts()[0].title, "Error");
    EXPECT_EQ(prompts.prompts()[0].icon, PromptIcon::Critical);
    // After the error the focus goes to the year, and the window stays in adding.
    EXPECT_EQ(focused(), w->txtYear);
    EXPECT_TRUE(w->adding());

    // Save by its access key leaves no field: the leave rules are applied by Save itself.
    struct {
        QWidget* field;
        QString keys, message;
    } cases[] = {{w->txtYear, "45", "Valid years are 0--> <--31"},
                 {w->cmbOrg, "UC", "Only AU, CA, CU, IF, MX, NP or US are allowed for Nat Org."}};
    // A valid colour, so only the field under test can be refused.
    w->cmbColor->setCurrentIndex(3);
    for (const auto& c : cases) {
        prompts.clear();
        c.field->setFocus();
        // Selecting all makes keyClicks replace the field's text.
        QLineEdit* edit = c.field == w->cmbOrg ? w->cmbOrg->lineEdit() : w->txtYear;
        edit->selectAll();
        QTest::keyClicks(c.field, c.keys);
        ASSERT_TRUE(w->cmdBirdSave->isEnabled());
        w->cmdBirdSave->click();  // as its access key does: the field keeps the focus
        EXPECT_EQ(prompts.texts(), QStringList{c.message}) << c.keys.toStdString();
        EXPECT_EQ(focused(), c.field);
        // A valid value is restored so the next case is refused only for its own field.
        edit->setText(c.field == w->cmbOrg ? "US" : "07");
    }
    // Only the original bird remains: none of the refused saves stored anything.
    EXPECT_EQ(rows().size(), 1);
    EXPECT_TRUE(w->adding());
}

TEST_F(BirdWindow, BandKeysAreUniqueAcrossAllFlyersInAnyLetterCase) {
    const qint64 ann = addFlyer("Ann");
    const qint64 bob = addFlyer("Bob");
    addFlyer("Cy");
    bird(ann, "US07  AB000123");
    bird(bob, "US07  AB000500");
    load();
    chooseFlyer(1);
    clickRow(w->lstPigeonList, 0);
    click(w->cmdBirdAddNew);
    prompts.setStrict(false);
    // Bob's Add New already proposes 000001 after his bird 000500; these keys overwrite it with
    // Ann's band.
    fill("us", "7", "ab", "123");  // Ann's bird, typed in lower case
    click(w->cmdBirdSave);
    const QString exists = "US07  AB000123 already exists, please select another Nat Org, Hatch "
                           "Year, Club, or Band number";
    ASSERT_EQ(prompts.texts(), QStringList{exists});
    EXPECT_TRUE(prompts.prompts()[0].title.isEmpty());
    EXPECT_TRUE(w->adding());
    // After the refusal the window starts Add New again with the next number: 000123 becomes
    // 000124.
    EXPECT_EQ(w->txtIdNumber->text(), "000124");  // Add New again, past the refused band
    EXPECT_EQ(rows().size(), 2);

    // For a flyer without birds too, Add New again goes on from the band typed.
    click(w->cmdBirdCancel);
    // Cy has no birds, yet the refused band still leads to 000124 and keeps the typed
    // organisation.
    chooseFlyer(2);
    click(w->cmdBirdAddNew);
    prompts.clear();
    fill("US", "07", "AB", "123");
    click(w->cmdBirdSave);
    EXPECT_EQ(prompts.texts(), QStringList{exists});
    EXPECT_EQ(w->cmbOrg->currentText(), "US");
    EXPECT_EQ(w->txtIdNumber->text(), "000124");

    chooseFlyer(1);  // which ends the entry
    // An edit onto another flyer's band is refused too, and stays an edit.
    clickRow(w->lstPigeonList, 0);
    // Bob's only bird, 000500, is edited to 000123.
    click(w->cmdBirdEdit);
    prompts.clear();
    enter(w->txtIdNumber, "123");
    click(w->cmdBirdSave);
    EXPECT_EQ(prompts.texts(), QStringList{exists});
    EXPECT_TRUE(w->editing());
    EXPECT_TRUE(w->cmdBirdSave->isEnabled());
    // Both rows are unchanged: the refused edit wrote nothing.
    EXPECT_EQ(rows(), (QStringList{"1|US|07|  AB|000123|C|0000000000|[|1",
                                   "2|US|07|  AB|000500|C|0000000000|[|1"}));
}

// A bird imported from a DOS file keeps its letters as the file had them ("abé"); the same
// band typed here is stored in capitals ("ABÉ") and is the same band, also when edited onto.
// A letter without a capital in Latin-1 ("ÿ") stays itself.
TEST_F(BirdWindow, BandLettersOfLatin1AreOneBandInEitherCase) {
    const qint64 ann = addFlyer("Ann");
    addFlyer("Bob");
    // Stored in lower case directly, as an import would leave them. The club letters take one
    // leading blank to fill four characters.
    bird(ann, QString::fromUtf8("US07 abé000123"));
    bird(ann, QString::fromUtf8("US07 abÿ000124"));
    bird(ann, "US07  AB000500");
    load();
    chooseFlyer(1);
    click(w->cmdBirdAddNew);
    prompts.setStrict(false);
    const QString exists = " already exists, please select another Nat Org, Hatch Year, Club, or "
                           "Band number";
    struct Case {
        const char* club;
        const char* number;
        const char* key;
    } cases[] = {{"abé", "123", "US07 ABÉ000123"}, {"abÿ", "124", "US07 ABÿ000124"}};
    // The key in each message is in capitals wherever Latin-1 has a capital letter.
    for (const Case& c : cases) {
        prompts.clear();
        fill("US", "07", QString::fromUtf8(c.club), c.number);
        click(w->cmdBirdSave);
        EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8(c.key) + exists}) << c.key;
        EXPECT_TRUE(w->adding());
    }

    click(w->cmdBirdCancel);
    chooseFlyer(0);
    clickRow(w->lstPigeonList, 2);  // Ann's "  AB000500"
    click(w->cmdBirdEdit);
    prompts.clear();
    // An edit that changes Ann's 000500 onto the stored "abé" band must be refused by the same
    // comparison.
    enter(w->txtClub, QString::fromUtf8("ABÉ"));
    enter(w->txtIdNumber, "123");
    click(w->cmdBirdSave);
    EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8("US07 ABÉ000123") + exists});
    EXPECT_TRUE(w->editing());
    // Every row is left exactly as stored, including the lower-case letters.
    EXPECT_EQ(rows(), (QStringList{QString::fromUtf8("1|US|07| abé|000123|C|0000000000|[|1"),
                                   QString::fromUtf8("1|US|07| abÿ|000124|C|0000000000|[|1"),
                                   "1|US|07|  AB|000500|C|0000000000|[|1"}));
}

TEST_F(BirdWindow, EditReplacesTheBirdKeepsItsRingAndMarksItEdited) {
    const qint64 ann = addFlyer("Ann");
    bird(ann, "US07  AB000001", "C", "1234567890", "[");
    bird(ann, "US07  AB000002", "C", "5555555555", "[");
    load();
    clickRow(w->lstPigeonList, 0);
    click(w->cmdBirdEdit);
    ASSERT_TRUE(w->cmdBirdSave->isEnabled());
    click(w->cmdBirdSave);  // unchanged band: not a duplicate of itself
    // The ring 1234567890 is kept and the type becomes 1, even though nothing was changed.
    EXPECT_EQ(rows().first(), "1|US|07|  AB|000001|C|1234567890|[|1");
    EXPECT_TRUE(prompts.texts().isEmpty());

    clickRow(w->lstPigeonList, 0);
    click(w->cmdBirdEdit);
    enter(w->txtClub, "xy");
    enter(w->txtIdNumber, "9");
    w->cmbColor->setEditText("blue");  // typed rather than picked
    w->optHen->setChecked(true);
    click(w->cmdBirdSave);
    // "xy" is stored as "  XY", "9" as "000009", the typed "blue" as Blue's code and the sex as H.
    // The ring 1234567890 is carried over from the old row.
    EXPECT_EQ(rows(), (QStringList{"1|US|07|  XY|000009|H|1234567890|J|1",
                                   "1|US|07|  AB|000002|C|5555555555|[|1"}));
    EXPECT_FALSE(w->editing());
    EXPECT_EQ(items(w->lstPigeonList),
              (QStringList{" US07  AB000002C 5555555555 BLS", " US07  XY000009H 1234567890 BL"}));
    EXPECT_EQ(w->lstPigeonList->currentRow(), 1);  // the edited bird, shown again
    EXPECT_EQ(w->txtClub->text(), "  XY");
    EXPECT_EQ(w->lblBIFlyerListCount->text(), " 1 Flyers Listed");
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(BirdWindow, ColourBoxShowsTheStoredColourAndRefusesAColourOfNoName) {
    const qint64 ann = addFlyer("Ann");
    bird(ann, "US07  AB000001", "C", "0000000000", "NONE");
    bird(ann, "US07  AB000002", "C", "0000000000", QString(QChar(5)));
    bird(ann, "US07  AB000003", "C", "0000000000", QString(QChar(61)));
    load();
    struct {
        int row;
        QString shown;
    } cases[] = {{0, "Check Pied"}, {1, "Blk Chk W F Pied"}, {2, ""}};
    // A stored colour whose first character is in the table shows that colour. Row 2's colour is
    // not in the table, so the box shows empty text.
    for (const auto& c : cases) {
        clickRow(w->lstPigeonList, c.row);
        EXPECT_EQ(w->cmbColor->currentText(), c.shown) << c.row;
    }
    // A colour not in the table shows none, and is not stored unless one is chosen.
    click(w->cmdBirdEdit);
    prompts.setStrict(false);
    w->cmdBirdSave->click();  // by its access key, before any field is left
    EXPECT_EQ(prompts.texts(), QStringList{"All fields must have data!"});
    // Tabbing out of the organisation runs the leave rules; after that, Save stays disabled while
    // the colour text is empty.
    QTest::keyClick(w->cmbOrg, Qt::Key_Tab);
    EXPECT_FALSE(w->cmdBirdSave->isEnabled());
    // Any colour text enables Save again; whether it names a colour is checked only by Save.
    w->cmbColor->setEditText("No such colour");
    EXPECT_TRUE(w->cmdBirdSave->isEnabled());
    prompts.clear();
    click(w->cmdBirdSave);
    EXPECT_EQ(prompts.texts(),
              QStringList{
                  "No such colour is not in the Color list, please select a color from the list."});
    // The refused save left the stored code as it was, still the one not in the table.
    EXPECT_EQ(rows().last(), "1|US|07|  AB|000003|C|0000000000|" + QString(QChar(61)) + "|1");
    EXPECT_TRUE(w->editing());
}

// A colour is stored only as the user named it: a name of the table in any letter case,
// or nothing chosen (Barless). A text that names no colour is refused, nothing stored.
TEST_F(BirdWindow, TypedColourMustNameAColourOfTheTable) {
    addFlyer("Ann");
    load();
    // Typed names that match only by the table's spelling in a different letter case are accepted,
    // " Red " is trimmed, and blanks mean Barless. "Lavender Pied" and "Blue Barr" name no colour.
    struct {
        QString typed;
        QString stored;  // empty: refused
    } cases[] = {
        {"Lavender Pied", ""},         {"Blue Barr", ""}, {"blue bar", QString(QChar(72))},
        {" Red ", QString(QChar(40))}, {"   ", kBarless},
    };
    // Each case gets its own band number 1, 2, 3 and so on, so a stored case never collides with
    // an earlier one.
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompts.clear();
        click(w->cmdBirdAddNew);
        fill("US", "07", "AB", QString::number(++number));
        w->cmbColor->setEditText(c.typed);
        const int before = rows().size();
        click(w->cmdBirdSave);
        if (c.stored.isEmpty()) {
            ASSERT_EQ(prompts.prompts().size(), 1u);
            EXPECT_EQ(prompts.prompts()[0].text,
                      c.typed.trimmed() +
                          " is not in the Color list, please select a color from the list.");
            EXPECT_EQ(prompts.prompts()[0].title, "Error");
            EXPECT_EQ(prompts.prompts()[0].icon, PromptIcon::Critical);
            EXPECT_EQ(focused(), w->cmbColor);
            EXPECT_TRUE(w->adding());
            EXPECT_EQ(rows().size(), before);
            // Cancel ends the refused entry so the next case starts a fresh Add New.
            click(w->cmdBirdCancel);
        } else {
            EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join("|").toStdString();
            ASSERT_EQ(rows().size(), before + 1);
            // arg(number, 6, 10, '0') pads the number to six digits, for example 3 to "000003".
            EXPECT_EQ(
                rows().last(),
                QStringLiteral("1|US|07|  AB|%1|C|0000000000|").arg(number, 6, 10, QChar('0')) +
                    c.stored + "|0");
        }
    }
}

TEST_F(BirdWindow, CancelReturnsToTheBirdSelectedBefore) {
    const qint64 ann = addFlyer("Ann");
    for (const char* b : {"US07  AB000001", "US07  AB000002", "US07  AB000003"}) bird(ann, b);
    load();
    clickRow(w->lstPigeonList, 1);
    click(w->cmdBirdAddNew);
    EXPECT_EQ(w->lstPigeonList->currentRow(), 1);
    // Add New keeps row 1 of the three current, and the window's PositionFromEnd is 1 at that
    // point.
    EXPECT_EQ(w->PositionFromEnd, 1);
    click(w->cmdBirdCancel);
    // Cancel returns to row 1, shows its number and disables the fields again; no row was added.
    EXPECT_EQ(w->lstPigeonList->currentRow(), 1);
    EXPECT_EQ(w->txtIdNumber->text(), "000002");
    EXPECT_FALSE(w->txtIdNumber->isEnabled());
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(BirdWindow, DeleteAsksAndRemovesTheShownBirdOrExactlyTheSelectedOnes) {
    const qint64 ann = addFlyer("Ann");
    for (const char* b : {"US07  AB000001", "US07  AB000002", "US07  AB000003", "US07  AB000004"})
        bird(ann, b);
    const qint64 bob = addFlyer("Bob");
    bird(bob, "US07  AB000009");
    load();
    clickRow(w->lstPigeonList, 1);
    // Ctrl-click adds row 3 to the selection, making two birds selected.
    QTest::mouseClick(w->lstPigeonList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      w->lstPigeonList->visualItemRect(w->lstPigeonList->item(3)).center());
    EXPECT_EQ(w->lblPigeonList->text(), " 4 Pigeon(s) listed, 2 Pigeon(s) Selected");

    prompts.queueAnswer(PromptAnswer::No);  // unchecked: only the bird shown
    click(w->cmdBirdDelete);
    ASSERT_EQ(prompts.prompts().size(), 1u);
    const Prompt& q = prompts.prompts()[0];
    EXPECT_EQ(q.text, "Are you sure you wish to DELETE this single record ?");
    EXPECT_EQ(q.title, "Delete Record");
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    // The confirmation defaults to No and offers Yes and No only.
    EXPECT_EQ(q.defaultAnswer, PromptAnswer::No);
    EXPECT_EQ(rows().size(), 5);
    EXPECT_FALSE(w->cmdBirdDelete->isEnabled());  // the list was refreshed

    clickRow(w->lstPigeonList, 1);
    QTest::mouseClick(w->lstPigeonList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      w->lstPigeonList->visualItemRect(w->lstPigeonList->item(3)).center());
    prompts.clear();
    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdBirdDelete);  // the last one clicked is shown
    // With the box unchecked, Yes deletes only the bird shown, the last one clicked (000004);
    // Bob's bird stays.
    EXPECT_EQ(stored("birds", {"bnumber"}), (QStringList{"000001", "000002", "000003", "000009"}));

    // With the box checked, Delete acts on every selected row; Shift-click selects rows 0 through
    // 1.
    w->chkSendOnlySelectBirds->setChecked(true);
    clickRow(w->lstPigeonList, 0);
    QTest::mouseClick(w->lstPigeonList->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      w->lstPigeonList->visualItemRect(w->lstPigeonList->item(1)).center());
    prompts.clear();
    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdBirdDelete);
    // The question changes wording when the selected records are deleted rather than the single
    // bird shown.
    EXPECT_EQ(prompts.texts(), QStringList{"Are you sure you wish to DELETE all selected records ?"});
    EXPECT_EQ(stored("birds", {"bnumber"}), (QStringList{"000003", "000009"}));
    // Only 000003 is left in Ann's list.
    EXPECT_EQ(items(w->lstPigeonList), QStringList{" US07  AB000003C 0000000000 BLS"});
    EXPECT_EQ(w->lblPigeonList->text(), " 1 Pigeon(s) listed");
    EXPECT_TRUE(prompts.unexpected().isEmpty());
}

TEST_F(BirdWindow, DeleteRemovesTheBirdShownEvenWhenAnotherHasSinceTakenItsBand) {
    const qint64 ann = addFlyer("Ann");
    bird(ann, "US07  AB000001");
    bird(ann, "US07  AB000002");
    load();
    clickRow(w->lstPigeonList, 0);
    ASSERT_EQ(w->txtIdNumber->text(), "000001");
    // Meanwhile, by another writer: the bird shown gets band 000005, and a new bird of the
    // same flyer takes 000001.
    ASSERT_FALSE(db->updateRows(BirdsSlot, "birds", {{"bnumber", "000005"}},
                                Condition::equals("bnumber", "000001")));
    // The new bird has sex H, so the two rows with band 000001 can be told apart afterwards.
    bird(ann, "US07  AB000001", "H");
    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdBirdDelete);
    // The bird the window showed, now 000005, is the one deleted; the new bird holding 000001
    // stays. So the delete does not go by the band text alone.
    EXPECT_EQ(stored("birds", {"bnumber", "sex"}), (QStringList{"000002|C", "000001|H"}));
}

TEST_F(BirdWindow, DeletingSelectedBirdsIsAllOrNothing) {
    const qint64 ann = addFlyer("Ann");
    for (const char* b : {"US07  AB000001", "US07  AB000002", "US07  AB000003"}) bird(ann, b);
    // The last of the three cannot be deleted: the failure comes half-way.
    const QString trigger =
        "CREATE TRIGGER keep BEFORE DELETE ON birds WHEN old.bnumber = '000003' "
        "BEGIN SELECT RAISE(ABORT, 'bird 3 is held'); END";
    {
        // A separate named connection adds the trigger to the same database file. Its QSqlDatabase
        // and QSqlQuery are scoped to end before removeDatabase, because Qt reports a connection
        // still in use if they live on.
        const QString name = "trigger-maker";
        {
            QSqlDatabase maker = QSqlDatabase::addDatabase("QSQLITE", name);
            maker.setDatabaseName(db->DatabasePath);
            ASSERT_TRUE(maker.open());
            QSqlQuery q(maker);
            ASSERT_TRUE(q.exec(trigger)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }
    load();
    w->chkSendOnlySelectBirds->setChecked(true);
    clickRow(w->lstPigeonList, 0);
    QTest::mouseClick(w->lstPigeonList->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      w->lstPigeonList->visualItemRect(w->lstPigeonList->item(2)).center());
    prompts.setStrict(false);
    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdBirdDelete);
    // Two prompts: the confirmation, then the database error.
    ASSERT_EQ(prompts.prompts().size(), 2u);
    // The error text begins with the trigger's message before " #:", and the check below requires
    // it to end with a fixed notice.
    EXPECT_EQ(prompts.prompts()[1].text.section(" #:", 0, 0), "bird 3 is held");
    EXPECT_TRUE(prompts.prompts()[1].text.endsWith(
        ".1\nPlease notify Kestrin Electronics USA of this ERROR"));
    // All three birds remain, including those deleted before the trigger fired, so the earlier
    // deletes were undone.
    EXPECT_EQ(stored("birds", {"bnumber"}), (QStringList{"000001", "000002", "000003"}));
    EXPECT_EQ(w->lstPigeonList->count(), 3);
}

TEST_F(BirdWindow, SearchFindsNamesBeginningWithTheTextLiterally) {
    for (const char* n : {"O'Neil", "Oak", "o'brien", "100% Loft", "A_B", "AxB", "Quote \"Q\""})
        addFlyer(n);
    // Flyer ID 1 is O'Neil, the first flyer added.
    bird(1, "US07  AB000001");
    load();
    struct {
        QString text;
        QStringList want;
    } cases[] = {
        {"o'", {"O'Neil", "o'brien"}},
        {"O", {"O'Neil", "Oak", "o'brien"}},
        {"100%", {"100% Loft"}},
        {"A_", {"A_B"}},
        {"Quote \"", {"Quote \"Q\""}},
        {"'", {"No flyers available"}},
        {"|*", {"No flyers available"}},
        {"", {"O'Neil", "Oak", "o'brien", "100% Loft", "A_B", "AxB", "Quote \"Q\""}},
    };
    // The search is by prefix in either letter case. "%" and "_" match only themselves, so "A_"
    // finds A_B but not AxB; no name starts with "'" or "|*". Empty text lists every flyer.
    for (const auto& c : cases) {
        w->txtBISearch->setText(c.text);
        EXPECT_EQ(items(w->lstBIFlyerList), c.want) << c.text.toStdString();
    }
    // Setting the text alone runs the search. The first match is chosen and his bird listed.
    w->txtBISearch->setText("o'");  // the first match is chosen and his birds listed
    EXPECT_EQ(items(w->lstPigeonList), QStringList{" US07  AB000001C 0000000000 BLS"});
    EXPECT_EQ(w->lblBIFlyerListCount->text(), "2 Flyers Listed");
    EXPECT_TRUE(w->cmdBirdAddNew->isEnabled());

    // With no match, no flyer is chosen; both lists show their placeholder text and the counts are
    // zero.
    w->txtBISearch->setText("zz");
    EXPECT_EQ(w->lblBIFlyerListCount->text(), " 0 Flyers Listed");
    EXPECT_EQ(items(w->lstPigeonList), QStringList{"No pigeons available"});
    EXPECT_EQ(w->lblPigeonList->text(), " 0 Pigeons Listed");
    // No flyer is chosen, so there is nobody to add a bird for.
    expectState({"no match", false, false, false, false, false, false, true, false});
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(BirdWindow, ChoosingAnotherFlyerEndsAnEditWithoutTouchingEitherFlyersBirds) {
    const qint64 ann = addFlyer("Ann"), bob = addFlyer("Bob");
    bird(ann, "US07  AB000001");
    bird(bob, "US07  AB000002");
    load();
    clickRow(w->lstPigeonList, 0);
    click(w->cmdBirdEdit);
    // Choosing another flyer during an edit ends it without saving anything.
    chooseFlyer(1);
    EXPECT_FALSE(w->editing());
    expectState({"other flyer", false, true, false, false, false, false, true, true});
    EXPECT_EQ(rows(), (QStringList{"1|US|07|  AB|000001|C|0000000000|[|1",
                                   "2|US|07|  AB|000002|C|0000000000|[|1"}));
}

TEST_F(BirdWindow, TransferButtonsWorkOnlyOnceAttached) {
    const qint64 ann = addFlyer("Ann");
    addFlyer("Nobirds");
    bird(ann, "US07  AB000001");
    load();
    // Send and Receive stay disabled until a handler is attached.
    EXPECT_FALSE(w->cmdSendBirds->isEnabled());
    EXPECT_FALSE(w->cmdReceiveBirds->isEnabled());
    int sent = 0, received = 0;
    w->attachSend([&] { ++sent; });
    w->attachReceive([&] { ++received; });
    click(w->cmdSendBirds);
    click(w->cmdReceiveBirds);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(received, 1);
    chooseFlyer(1);
    // Send needs the chosen flyer to have birds; Receive does not.
    EXPECT_FALSE(w->cmdSendBirds->isEnabled());  // nobody's birds to send
    EXPECT_TRUE(w->cmdReceiveBirds->isEnabled());
}

TEST_F(BirdWindow, ThousandsOfFlyersAndAFullInventory) {
    // All 3999 inserts run in one transaction on the flyers slot, birds included, since it is the
    // same database file. The lambda returns the first error, or an empty DbError on success.
    ASSERT_FALSE(db->inTransaction(FlyersSlot, [&]() -> DbError {
        for (int i = 0; i < 3000; ++i)
            if (DbError e = db->insertRow(FlyersSlot, "flyerlist",
                                          {{"ClubID", 1}, {"Name", QStringLiteral("F%1").arg(i, 4, 10, QChar('0'))}}))
                return e;
        // Band numbers 000001 through 000999 for flyer 1, each with the colour that lists as ____.
        for (int i = 1; i <= 999; ++i)
            if (DbError e = db->insertRow(FlyersSlot, "birds",
                                          {{"BirdFlyerID", 1}, {"NatOrg", "US"}, {"HatchYr", "07"},
                                           {"clubletters", "  AB"},
                                           {"bnumber", QStringLiteral("%1").arg(i, 6, 10, QChar('0'))},
                                           {"sex", "C"}, {"elecnumber", "0000000000"},
                                           {"color", " "}, {"type", "0"}}))
                return e;
        return {};
    }));
    load();
    EXPECT_EQ(w->lblBIFlyerListCount->text(), "3000 Flyers Listed");
    EXPECT_EQ(w->lblPigeonList->text(), " 999 Pigeon(s) listed");
    EXPECT_EQ(items(w->lstPigeonList).last(), " US07  AB000999C 0000000000 ____");
    w->txtBISearch->setText("F29");
    // The prefix "F29" matches F2900 through F2999: 100 flyers.
    EXPECT_EQ(w->lstBIFlyerList->count(), 100);
}

TEST_F(BirdWindow, ReadOnlyFileGetsTheDatabaseDiagnosisAndNothingIsWritten) {
    const qint64 ann = addFlyer("Ann");
    bird(ann, "US07  AB000001");
    db->closeSlot(FlyersSlot);
    db->closeSlot(BirdsSlot);
    // Owner and group may only read the file, so writing to it fails.
    QFile::setPermissions(db->DatabasePath, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    auto bytes = [&] {
        QFile f(db->DatabasePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The file's bytes before load, compared at the end to show nothing was written.
    const QByteArray before = bytes();
    prompts.setStrict(false);
    load();
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].title, " TARVEL Database Unavailable");
    EXPECT_TRUE(prompts.prompts()[0].text.contains("Make sure the Read Only Property is NOT checked"));
    // Only End is enabled, and the search box is disabled too.
    expectState({"read-only", false, false, false, false, false, false, true, false});
    EXPECT_FALSE(w->txtBISearch->isEnabled());
    // Even with a handler attached, Receive stays disabled on a read-only database.
    w->attachReceive([] {});
    EXPECT_FALSE(w->cmdReceiveBirds->isEnabled());
    EXPECT_EQ(bytes(), before);
}

}  // namespace
}  // namespace tarvel::test
