#include <gtest/gtest.h>
#include <string.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <QCheckBox>
#include <QScopeGuard>

#include "ClockLink.h"
#include "DatabaseAddress.h"
#include "ClockSimProcess.h"
#include "MonotonicClock.h"
#include "EntryFields.h"
#include "QtSerialPort.h"
#include "TracingPort.h"
#include "ShellTestSupport.h"
#include "frmConfig.h"

namespace tarvel::test {
namespace {

const QString kCheck = QStringLiteral("Check to see that the Tarvel is connected and turned on.");
const QString kDefaultCaption = QStringLiteral("Tarvel     Concourse = 0000 Combine = 00");

// The real serial port over the test's own settings, as the program has it.
struct ConfigRig {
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

struct ConfigFixture : ::testing::Test, ConfigRig {};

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

// The club's server in use is named without its password.
TEST_F(ConfigFixture, TheServerInUseIsShownWithoutItsPassword) {
    load();
    form->setDatabaseServer(DatabaseAddress::parse(
        "postgresql://sec:hush@club.example/loft?password=hush&user=sec"));
    EXPECT_EQ(form->lblDatabase->text(),
              "Database server: postgresql://sec@club.example/loft?user=sec");
}

TEST_F(ConfigFixture, EveryEntryFieldSaysWhatItTakes) {
    load();
    const EntryFields fields = entryFields(form.get());
    EXPECT_GE(fields.all.size(), 4) << fields.all.join(' ').toStdString();
    EXPECT_EQ(fields.untipped, QStringList{});
    // The fitting to width as the stored forms have it.
    EXPECT_EQ(form->concrs->toolTip(),
              "Concourse code: 4 letters, digits or underscores, kept in capitals; a shorter "
              "code is filled with 0, so 12 is kept as 1200.");
    EXPECT_EQ(form->cmbname->toolTip(),
              "Combine name: the first 20 characters are kept; an empty name is kept as Default.");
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
    auto pasteKeys = [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); };
    QApplication::clipboard()->setText("x-y");
    form->concrs->clear();
    pasteKeys(form->concrs);
    EXPECT_EQ(form->concrs->text(), "");
    form->txtComPort->clear();
    QTest::keyClick(form->txtComPort, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(form->txtComPort->text(), "");
    QApplication::clipboard()->setText("x_y");
    pasteKeys(form->concrs);
    EXPECT_EQ(form->concrs->text(), "x_y");
    QApplication::clipboard()->setText("12");
    pasteKeys(form->txtComPort);
    EXPECT_EQ(form->txtComPort->text(), "12");

    // Nor through the field's menu or by dragging it in.
    form->show();
    for (const auto& [clip, offered] : {std::pair{"7-", false}, std::pair{"78", true}}) {
        QApplication::clipboard()->setText(clip);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                    form->txtComPort->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(form->txtComPort, &menuEvent);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QStringList pastes;
        for (QAction* a : menu->actions())
            if (a->text().startsWith("&Paste")) pastes << (a->isEnabled() ? "on" : "off");
        menu->close();
        EXPECT_EQ(pastes, QStringList{offered ? "on" : "off"}) << clip;
    }
    QMimeData dragged;
    dragged.setText("9z");
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->txtComPort, &drop);
    EXPECT_EQ(form->txtComPort->text(), "12");

    // Typing never picks an organisation; only the list does.
    QTest::keyClicks(form->Combo1, "US");
    EXPECT_EQ(form->Combo1->currentText(), "AU");
    QTest::keyClick(form->Combo1, Qt::Key_Down);
    EXPECT_EQ(form->Combo1->currentText(), "CA");
}

TEST_F(ConfigFixture, KeyFiltersHoldWhateverTheFieldHolds) {
    f.writeIni("[Config]\nConcourse=ab-12345\nComports=abc\n");
    load();
    EXPECT_EQ(f.prompts.texts(), QStringList{"Invalid comport numberabc\r\n" + kCheck});
    EXPECT_EQ(form->concrs->text(), "ab-12345");  // loaded as it stands
    QTest::keyClicks(form->concrs, "-q");
    EXPECT_EQ(form->concrs->text(), "ab-12345q");
    QTest::keyClicks(form->txtComPort, "x-");
    EXPECT_EQ(form->txtComPort->text(), "abc");
    QTest::keyClicks(form->txtComPort, "7");
    EXPECT_EQ(form->txtComPort->text(), "abc7");

    // With the list open, typing picks nothing; the arrows and Enter still choose.
    form->show();
    form->Combo1->showPopup();
    QAbstractItemView* list = form->Combo1->view();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_M);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->Combo1->currentText(), "AU");
    form->Combo1->showPopup();
    QTest::keyClick(list, Qt::Key_U);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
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
        // The caption shows what was stored, as the next load would.
        EXPECT_EQ(captions.last(), "Tarvel     Concourse = " + c.wantConcourse +
                                       " Combine = " + c.wantCombine);
        // The fields now show what was stored.
        EXPECT_EQ(form->concrs->text(), c.wantConcourse);
        EXPECT_EQ(form->cmbname->text(), c.wantName);
    }
    EXPECT_EQ(captions.last(), "Tarvel     Concourse = ABCD Combine = XY");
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
    EXPECT_EQ(captions.last(), "Tarvel     Concourse = 7700 Combine = 00");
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

TEST_F(ConfigFixture, SaveWritesAllFiveWhateverElseTheFileHolds) {
    // Lines of the user's own that no INI reader makes sense of.
    f.writeIni("; my clock\n[Ports]\nthis line is no setting\nCOM20 /dev/pts/7\n");
    load();
    form->show();
    type(form->concrs, "12");
    type(form->combn, "a1");
    type(form->cmbname, "East");
    type(form->txtComPort, "3");
    form->Combo1->setCurrentIndex(form->Combo1->findText("NP"));
    QTest::mouseClick(form->save_config, Qt::LeftButton);

    EXPECT_TRUE(f.prompts.prompts().empty()) << f.prompts.texts().join("|").toStdString();
    EXPECT_EQ(f.rawValue("Config/NationalOrg"), "NP");
    EXPECT_EQ(f.rawValue("Config/Concourse"), "1200");
    EXPECT_EQ(f.rawValue("Config/Combine"), "A1");
    EXPECT_EQ(f.rawValue("Config/CombineName"), "East                ");
    EXPECT_EQ(f.rawValue("Config/ComPorts"), "3");
    QFile file(f.iniPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("; my clock\n[Ports]\nthis line is no setting\nCOM20 /dev/pts/7\n"))
        << text.toStdString();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ConfigFixture, ValuesLoadAsWrittenAndSaveUnchanged) {
    const struct Case {
        QByteArray line;
        QString shown;
    } cases[] = {
        {"CombineName=Smith, Jones", "Smith, Jones"},
        {"CombineName=M\xfcller \xd8ster", "M\u00fcller \u00d8ster"},  // Latin-1, as Windows tools write
        {"CombineName=The \"Big\" Loft", "The \"Big\" Loft"},
        {"CombineName=O'Neil; Sons", "O'Neil; Sons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        ConfigRig t;
        t.f.writeIni("[Config]\n" + c.line + "\n");
        t.load();
        EXPECT_EQ(t.form->cmbname->text(), c.shown);
        QTest::mouseClick(t.form->save_config, Qt::LeftButton);
        const QString stored = c.shown.leftJustified(20, u' ');
        EXPECT_EQ(t.f.rawValue("Config/CombineName"), stored);  // as another INI reader sees it
        frmConfig again(t.f.settings, t.port, t.f.prompts);
        again.LoadSettings();
        EXPECT_EQ(again.cmbname->text(), stored);
        EXPECT_TRUE(t.f.prompts.prompts().empty()) << t.f.prompts.texts().join("|").toStdString();
    }
}

TEST_F(ConfigFixture, UnknownOrganisationFallsBackToTheDefault) {
    f.writeIni("[Config]\nNationalOrg=XX\n");
    load();
    EXPECT_EQ(form->Combo1->currentText(), "AU");
}

TEST(ConfigStore, UnwritableStoreIsReportedInItsOwnWordsAndKeepsWhatWasTyped) {
    QTemporaryDir dir;
    // A file where the settings folder should be: nothing can be written under it.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore settings(dir.filePath("blocker/Tarvel.ini"));
    ScriptedPrompts prompts;
    QtSerialPort port(settings);
    frmConfig form(settings, port, prompts);
    QStringList captions;
    QObject::connect(&form, &frmConfig::captionChanged, [&](const QString& c) { captions << c; });
    form.LoadSettings();
    form.show();
    form.concrs->setText("12");
    QTest::mouseClick(form.save_config, Qt::LeftButton);

    ASSERT_EQ(prompts.prompts().size(), 1u);
    const QString text = prompts.prompts().front().text;
    EXPECT_TRUE(text.startsWith("Error ")) << text.toStdString();
    // The system's reason and the file it concerns, not a guess.
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(strerror(ENOTDIR)))) << text.toStdString();
    EXPECT_TRUE(text.contains(dir.filePath("blocker/Tarvel.ini"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Cannot write configuration settings.")) << text.toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.concrs->text(), "12");
    // Nothing was stored, so the caption still shows what is.
    EXPECT_EQ(captions, QStringList{kDefaultCaption});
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

// The clock found is offered in the port field; only Save makes it the port.
TEST_F(ConfigFixture, FindClockOffersTheAnsweringPortForSave) {
    ThreeDevices devices(f.iniPath);
    ASSERT_TRUE(devices.ready());
    load();
    // The program's own line to the clock would be held against the search.
    ASSERT_TRUE(port.setPortNumber(ThreeDevices::kAnswering));
    ASSERT_EQ(port.open(), PortError::None);

    QTest::mouseClick(form->cmdFindClock, Qt::LeftButton);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(form->txtComPort->text(), "21");
    EXPECT_EQ(form->lblDevice->text(), "Device: " + devices.answering.device());
    ASSERT_EQ(f.prompts.prompts().size(), 1u);
    const Prompt& shown = f.prompts.prompts()[0];
    EXPECT_EQ(shown.title, "Find Clock");
    const QStringList lines = shown.text.split(u'\n');
    ASSERT_GE(lines.size(), 6) << shown.text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("The clock answers on port 21 (%1). Press Save to use it.")
                            .arg(devices.answering.device()));
    EXPECT_EQ(lines[2], "Tried:");
    EXPECT_EQ(lines[3], QStringLiteral("%1  port 21  answered: module 1223629, owner M\u00DCLLER J")
                            .arg(devices.answering.device()));
    EXPECT_EQ(lines[4], QStringLiteral("%1  port 22  no answer").arg(devices.silent.device()));
    EXPECT_TRUE(lines[5].startsWith(devices.held.device() + "  port 23  passed over: "));
    EXPECT_FALSE(f.settings.contains("Config", "ComPorts"));

    QTest::mouseClick(form->save_config, Qt::LeftButton);
    EXPECT_EQ(f.settings.value("Config", "Comports"), "21");
    EXPECT_EQ(port.portNumber(), 21);
}

// Off by default; the switch is stored at once and the program's port traces
// from its next opening.
TEST_F(ConfigFixture, TraceSwitchIsStoredAndTracesTheNextExchange) {
    // The trace file lies in the race data folder: the test's own.
    const bool hadTrv = qEnvironmentVariableIsSet("TARVEL_TRV_DIR");
    const QByteArray savedTrv = qgetenv("TARVEL_TRV_DIR");
    qputenv("TARVEL_TRV_DIR", f.dir.filePath("TRV").toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        if (hadTrv) qputenv("TARVEL_TRV_DIR", savedTrv);
        else qunsetenv("TARVEL_TRV_DIR");
    });
    ASSERT_TRUE(programTraceFile().startsWith(f.dir.path()));
    load();
    EXPECT_FALSE(form->chkTrace->isChecked());
    const TraceTarget target = traceFromSettings(f.settings);
    EXPECT_EQ(target(), "");

    QTest::mouseClick(form->chkTrace, Qt::LeftButton);
    EXPECT_EQ(f.settings.value("Config", "TraceClock"), "1");
    EXPECT_EQ(target(), programTraceFile());
    load();
    EXPECT_TRUE(form->chkTrace->isChecked());

    ClockSimProcess sim(f.iniPath, {"--scenario", ClockSimProcess::scenario("demo")});
    ASSERT_TRUE(sim.started());
    ClockPort traced(f.settings, traceFromSettings(f.settings));
    ASSERT_TRUE(traced.port().setPortNumber(ClockSimProcess::kPort));
    SteadyClock clock;
    ClockLink link(traced.port(), f.prompts, clock);
    EXPECT_EQ(link.ReadClockStatus(), "");
    traced.port().close();
    QFile file(programTraceFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(" > 02 81 76 ")) << text.toStdString();
    EXPECT_TRUE(text.contains(" < 02 76 52 30 33 33 38 ")) << text.toStdString();

    QTest::mouseClick(form->chkTrace, Qt::LeftButton);
    EXPECT_EQ(f.settings.value("Config", "TraceClock"), "0");
    EXPECT_EQ(target(), "");
    EXPECT_TRUE(f.prompts.prompts().empty());
}

}  // namespace
}  // namespace tarvel::test
