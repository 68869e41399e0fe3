#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "QtSerialPort.h"
#include "ShellTestSupport.h"
#include "frmConfig.h"

namespace tarvel::test {
namespace {

const QString kCheck = QStringLiteral("Check to see that the Tarvel is connected and turned on.");
const QString kDefaultCaption = QStringLiteral("Tarvel     Concourse = 0000 Combine = 00");

// The real serial port over the test's own settings, as the program has it.
struct ConfigFixture : ::testing::Test {
    ShellFolders f;
    QtSerialPort port{f.settings};
    std::unique_ptr<frmConfig> form;
    QStringList captions;

    void load() {
        form = std::make_unique<frmConfig>(f.settings, port, f.prompts);
        QObject::connect(form.get(), &frmConfig::captionChanged,
                         [this](const QString& c) { captions << c; });
        form->LoadSettings();
    }
    // A field cleared and typed into key by key.
    void type(QLineEdit* edit, const QString& keys) {
        edit->clear();
        QTest::keyClicks(edit, keys);
    }
    // A pseudo-terminal named as port 20, opened as the clock link would.
    void openPortOn(const PseudoTerminal& pty) {
        f.settings.setValue(QStringLiteral("Ports"), QStringLiteral("COM20"), pty.device());
        ASSERT_TRUE(port.setPortNumber(20));
        ASSERT_EQ(port.open(), PortError::None);
    }
};

TEST_F(ConfigFixture, FirstRunShowsDefaultsAndTheOrganisationList) {
    load();
    EXPECT_EQ(form->windowTitle(), "Configuration/Set-Up");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Combo1->currentText(), "AU");
    EXPECT_EQ(form->concrs->text(), "0000");
    EXPECT_EQ(form->combn->text(), "00");
    EXPECT_EQ(form->cmbname->text(), "Default");
    EXPECT_EQ(form->txtComPort->text(), "1");
    EXPECT_EQ(captions, QStringList{kDefaultCaption});
    EXPECT_EQ(port.portNumber(), 1);
    EXPECT_EQ(form->lblDevice->text(), "Device: /dev/ttyS0");

    QStringList items;
    for (int i = 0; i < form->Combo1->count(); ++i) items << form->Combo1->itemText(i);
    EXPECT_EQ(items, (QStringList{"AU", "CA", "CU", "IF", "MX", "NP", "US"}));
    EXPECT_TRUE(f.prompts.prompts().empty());

    // Every control is found by its name, as later windows and tests find them.
    for (const char* name : {"Label1", "Combo1", "Label2", "concrs", "combine", "combn", "Label3",
                             "cmbname", "Label4", "txtComPort", "save_config"}) {
        EXPECT_NE(form->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
    EXPECT_EQ(form->findChild<QLabel*>("combine")->text(), "Combine");
    EXPECT_EQ(form->save_config->text(), "Save");
}

TEST_F(ConfigFixture, KeyFiltersDiscardRefusedKeysAndPastes) {
    load();
    struct Case {
        QLineEdit* edit;
        QString keys;
        QString want;
    } cases[] = {
        {form->concrs, "ab-c", "abc"},
        {form->concrs, "A_9 %z", "A_9z"},
        {form->combn, "a1.", "a1"},
        {form->txtComPort, "1a2-", "12"},
        {form->cmbname, "Club #1 - East", "Club #1 - East"},
    };
    for (const Case& c : cases) {
        type(c.edit, c.keys);
        EXPECT_EQ(c.edit->text(), c.want) << c.edit->objectName().toStdString() << " " << c.keys.toStdString();
    }

    // Backspace is allowed where the rest is filtered.
    type(form->concrs, "abc");
    QTest::keyClick(form->concrs, Qt::Key_Backspace);
    EXPECT_EQ(form->concrs->text(), "ab");

    // A paste that breaks the rule is refused whole; a clean one goes in.
    QApplication::clipboard()->setText("x-y");
    form->concrs->clear();
    form->concrs->paste();
    EXPECT_EQ(form->concrs->text(), "");
    form->txtComPort->clear();
    form->txtComPort->paste();
    EXPECT_EQ(form->txtComPort->text(), "");
    QApplication::clipboard()->setText("x_y");
    form->concrs->paste();
    EXPECT_EQ(form->concrs->text(), "x_y");

    // Typing never picks an organisation; only the list does.
    QTest::keyClicks(form->Combo1, "US");
    EXPECT_EQ(form->Combo1->currentText(), "AU");
    QTest::keyClick(form->Combo1, Qt::Key_Down);
    EXPECT_EQ(form->Combo1->currentText(), "CA");
}

TEST_F(ConfigFixture, SaveStoresFittedValues) {
    load();
    struct Case {
        QString concrs, combn, cmbname;
        QString wantConcourse, wantCombine, wantName;
    } cases[] = {
        {"12", "a1", "East Side", "1200", "A1", "East Side           "},
        {"abc", "5", "", "ABC0", "50", "Default             "},
        {"abcdef", "xyz", "A combine name longer than twenty", "ABCD", "XY", "A combine name longe"},
    };
    for (const Case& c : cases) {
        type(form->concrs, c.concrs);
        type(form->combn, c.combn);
        type(form->cmbname, c.cmbname);
        form->Combo1->setCurrentText("US");
        type(form->txtComPort, "3");
        QTest::mouseClick(form->save_config, Qt::LeftButton);

        EXPECT_EQ(f.rawValue("Config/Concourse"), c.wantConcourse);
        EXPECT_EQ(f.rawValue("Config/Combine"), c.wantCombine);
        EXPECT_EQ(f.rawValue("Config/CombineName"), c.wantName);
        EXPECT_EQ(f.rawValue("Config/NationalOrg"), "US");
        EXPECT_EQ(f.rawValue("Config/ComPorts"), "3");
        // The caption shows the fields as typed, upper-cased.
        EXPECT_EQ(captions.last(), frmConfig::mainCaption(c.concrs, c.combn));
        // The fields now show what was stored.
        EXPECT_EQ(form->concrs->text(), c.wantConcourse);
        EXPECT_EQ(form->cmbname->text(), c.wantName);
    }
    EXPECT_EQ(captions.last(), "Tarvel     Concourse = ABCDEF Combine = XYZ");
    EXPECT_EQ(port.portNumber(), 3);
    EXPECT_TRUE(f.prompts.prompts().empty());

    // A new run reads the stored forms back.
    frmConfig again(f.settings, port, f.prompts);
    again.LoadSettings();
    EXPECT_EQ(again.concrs->text(), "ABCD");
    EXPECT_EQ(again.Combo1->currentText(), "US");
}

TEST_F(ConfigFixture, SaveClosesThePortAndAppliesTheNumber) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.device().isEmpty());
    openPortOn(pty);
    load();  // an open port keeps its number
    EXPECT_EQ(port.portNumber(), 20);

    form->show();
    type(form->txtComPort, "5");
    EXPECT_EQ(form->lblDevice->text(), "Device: /dev/ttyUSB0");
    QTest::mouseClick(form->save_config, Qt::LeftButton);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.portNumber(), 5);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ConfigFixture, CloseBoxStoresButLeavesThePortAlone) {
    PseudoTerminal pty;
    openPortOn(pty);
    load();
    form->show();
    type(form->concrs, "77");
    type(form->txtComPort, "6");
    form->close();

    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(f.rawValue("Config/Concourse"), "7700");
    EXPECT_EQ(f.rawValue("Config/ComPorts"), "6");
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.portNumber(), 20);
    EXPECT_EQ(captions.last(), "Tarvel     Concourse = 77 Combine = 00");
}

TEST_F(ConfigFixture, InvalidPortNumberAtLoadIsReportedAndKeepsTheCaption) {
    f.writeIni("[Config]\nComPorts=0\n");
    load();
    ASSERT_EQ(f.prompts.prompts().size(), 1u);
    const Prompt& p = f.prompts.prompts().front();
    EXPECT_EQ(p.text, "Invalid comport number0\r\n" + kCheck);
    EXPECT_EQ(p.title, "");
    EXPECT_EQ(p.buttons, PromptButtons::Ok);
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_EQ(form->lblDevice->text(), "Device: no such port");
}

TEST_F(ConfigFixture, InvalidPortNumberOnSaveKeepsTheWindowUp) {
    load();
    form->show();
    type(form->txtComPort, "99");
    EXPECT_EQ(form->lblDevice->text(), "Device: no such port");
    QTest::mouseClick(form->save_config, Qt::LeftButton);
    EXPECT_EQ(f.prompts.texts(), QStringList{"Invalid comport number99\r\n" + kCheck});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(port.portNumber(), 1);
    EXPECT_EQ(f.rawValue("Config/ComPorts"), "99");
}

TEST_F(ConfigFixture, StoredKeysAreFoundWhateverTheirCase) {
    f.writeIni("[Config]\nCOMPORTS=3\nconcourse=ab12\nNATIONALORG=np\n");
    load();
    EXPECT_EQ(form->txtComPort->text(), "3");
    EXPECT_EQ(port.portNumber(), 3);
    EXPECT_EQ(form->concrs->text(), "ab12");
    EXPECT_EQ(form->Combo1->currentText(), "NP");

    QTest::mouseClick(form->save_config, Qt::LeftButton);
    // One key each, in the written spelling.
    const QStringList keys = f.rawKeys("Config");
    EXPECT_EQ(keys.filter("comports", Qt::CaseInsensitive), QStringList{"ComPorts"});
    EXPECT_EQ(keys.filter("concourse", Qt::CaseInsensitive), QStringList{"Concourse"});
    EXPECT_EQ(f.rawValue("Config/Concourse"), "AB12");
}

TEST_F(ConfigFixture, UnknownOrganisationFallsBackToTheDefault) {
    f.writeIni("[Config]\nNationalOrg=XX\n");
    load();
    EXPECT_EQ(form->Combo1->currentText(), "AU");
}

TEST(ConfigStore, UnwritableStoreIsReportedAndKeepsWhatWasTyped) {
    QTemporaryDir dir;
    // A file where the settings folder should be: nothing can be written under it.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore settings(dir.filePath("blocker/Tarvel.ini"));
    ScriptedPrompts prompts;
    QtSerialPort port(settings);
    frmConfig form(settings, port, prompts);
    form.LoadSettings();
    form.show();
    form.concrs->setText("12");
    QTest::mouseClick(form.save_config, Qt::LeftButton);

    ASSERT_EQ(prompts.prompts().size(), 1u);
    const QString text = prompts.prompts().front().text;
    EXPECT_TRUE(text.startsWith("Error ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Cannot write configuration settings.")) << text.toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.concrs->text(), "12");
}

TEST_F(ConfigFixture, FocusSelectsTheWholeText) {
    load();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (QLineEdit* edit : {form->concrs, form->combn, form->cmbname, form->txtComPort}) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_TRUE(edit->hasFocus()) << edit->objectName().toStdString();
        EXPECT_EQ(edit->selectedText(), edit->text()) << edit->objectName().toStdString();
    }
}

}  // namespace
}  // namespace tarvel::test
