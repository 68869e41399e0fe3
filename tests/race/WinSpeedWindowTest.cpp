// The menu command "Save Race Data for WinSpeed" of the main window, on the
// in-process clock simulator.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>

#include "ProgramContext.h"
#include "WinSpeedTestSupport.h"
#include "SettingsStore.h"
#include "frmMain.h"

namespace tarvel::test {
namespace {

struct MainWindowRig {
    MainWindowRig() : model(scenario("normal")) {
        qputenv("TARVEL_TRV_DIR", raceFolder().toLocal8Bit());
        RaceDatabase::fill(dir.path(), RaceDatabase::Everything);
    }
    ~MainWindowRig() { qunsetenv("TARVEL_TRV_DIR"); }
    QString raceFolder() const { return dir.filePath("TRV"); }

    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("Tarvel.ini")};
    ScriptedPrompts prompts;
    ManualClock clock;
    sim::ClockModel model;
    sim::SimulatedPort port{model, clock};
    ProgramContext ctx{settings, port, prompts, clock, dir.path(), {}};
};

TEST(WinSpeedWindow, TheMenuCommandSavesTheWeekAndLeavesTheWindowsSlotsAlone) {
    MainWindowRig r;
    frmMain main(r.ctx);
    ASSERT_TRUE(main.mnuWinSpeed->isEnabled());
    main.BirdList->trigger();  // a window with the flyer and bird slots open
    ASSERT_TRUE(r.ctx.database.isOpen(BirdsSlot));
    r.prompts.clear();

    // The user confirms today as the liberation date and keeps the offered file.
    const QDate today = QDate::currentDate();
    const int week = (today.dayOfYear() - 1 + QDate(today.year(), 1, 1).dayOfWeek() - 1) / 7 + 1;
    const QString file = r.raceFolder() + QStringLiteral("/W00000%1.D00").arg(week, 2, 10, QLatin1Char('0'));
    r.prompts.queueInput(today.toString("MM/dd/yyyy"));
    r.prompts.queueSaveFile(file);
    main.mnuWinSpeed->trigger();

    const QByteArray golden = readFile(dataPath("normal.D00"));
    const QByteArray header = "0" + today.toString("ddMMyy").toLatin1() + "\r\n";
    EXPECT_EQ(readFile(file), header + golden.mid(golden.indexOf('\n') + 1));
    // The input box, the save dialog and the closing message.
    EXPECT_EQ(r.prompts.texts(),
              (QStringList{"Current year by default", QString(), "Race data copied to file OK."}));
    EXPECT_TRUE(r.prompts.unexpected().isEmpty()) << r.prompts.unexpected().join('|').toStdString();
    EXPECT_EQ(main.panelText(1), "ZELTA");
    EXPECT_EQ(main.panelText(3), "3.38");
    EXPECT_TRUE(r.ctx.database.isOpen(FlyersSlot));
    EXPECT_TRUE(r.ctx.database.isOpen(BirdsSlot));
    EXPECT_FALSE(r.port.isOpen());
}

}  // namespace
}  // namespace tarvel::test
