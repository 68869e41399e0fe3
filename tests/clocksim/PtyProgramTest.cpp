// The tarvel-clocksim program on a pseudo-terminal, through the real serial
// port code and the real clock link.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "QtSerialPort.h"
#include "SettingsStore.h"
#include "SimTestSupport.h"

using namespace tarvel;
using namespace tarvel::sim;

namespace {

// Runs the simulator as a child process and talks to the pseudo-terminal it prints, with the
// settings and frame log kept in a temporary directory for each test.
class PtyProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A static application object is built only on the first SetUp and outlives every test,
        // since later SetUps find it through instance().
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "clocksim_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // A simulator still running is asked to terminate, and killed if it has not finished
        // within 3 seconds.
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            if (!sim.waitForFinished(3000)) sim.kill();
        }
    }

    // Starts the program and waits for the device it prints.
    QString start(const QStringList& extra) {
        // Start returns the first printed line trimmed as the device path; an empty result means
        // the program did not start or printed nothing within 5 seconds.
        QStringList args = {"--print-device", "--port", "20", "--settings", ini(),
                            "--log",          logPath()};
        sim.start(QStringLiteral(TARVEL_CLOCKSIM_PATH), args + extra);
        if (!sim.waitForStarted(5000)) return {};
        while (!sim.canReadLine()) {
            if (!sim.waitForReadyRead(5000)) return {};
        }
        return QString::fromLocal8Bit(sim.readLine()).trimmed();
    }
    QString ini() const { return dir.filePath("Tarvel.ini"); }
    QString logPath() const { return dir.filePath("frames.log"); }
    QString log() const {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QProcess sim;
};

}  // namespace

TEST_F(PtyProgramTest, StatusReadOverThePseudoTerminalAndReopen) {
    const QString device = start({"--scenario", TARVEL_SCENARIO_DIR "/brivo.sim"});
    ASSERT_TRUE(device.startsWith("/dev/pts/")) << sim.readAllStandardError().toStdString();

    SettingsStore settings(ini());
    // The simulator records its device path under COM20 in the settings file the port is built
    // from.
    EXPECT_EQ(settings.value("Ports", "COM20"), device);
    QtSerialPort port(settings);
    ASSERT_TRUE(port.setPortNumber(20));
    SteadyClock clock;
    ScriptedPrompts prompts;
    ClockLink link(port, prompts, clock);

    for (int round = 0; round < 2; ++round) {  // the device survives a client closing it
        EXPECT_EQ(link.ReadClockStatus(), "") << round;
        EXPECT_EQ(link.status().ModuleSerial, "12AB34CD") << round;
        EXPECT_EQ(statusPanelTexts(link.status())[0], "BRIVO") << round;
        EXPECT_EQ(link.status().BaseSerial, "BEEF") << round;
        // Closing between rounds makes the second read reopen the device, so the log shows two
        // module v requests.
        port.close();
    }
    EXPECT_TRUE(prompts.prompts().empty());
    EXPECT_EQ(log().count("RX module \"v\""), 2);

    // A terminate request must give a normal exit with code 0.
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
}

TEST_F(PtyProgramTest, DisconnectRemovesTheDevice) {
    const QString device =
        start({"--scenario", TARVEL_SCENARIO_DIR "/demo.sim", "--disconnect-after", "1"});
    ASSERT_FALSE(device.isEmpty()) << sim.readAllStandardError().toStdString();
    SettingsStore settings(ini());
    QtSerialPort port(settings);
    ASSERT_TRUE(port.setPortNumber(20));
    SteadyClock clock;
    ScriptedPrompts prompts;
    ClockLink link(port, prompts, clock);

    // With disconnect-after 1 the first v exchange gets its 21-byte answer, then the device goes
    // away: the next exchange returns E2 and leaves the port closed.
    EXPECT_EQ(link.ClockExchange("v").size(), 21);
    EXPECT_EQ(link.ClockExchange("v"), "E2");
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(log().contains("device removed"));
}

TEST_F(PtyProgramTest, BadScenarioIsRefusedWithItsLine) {
    QFile f(dir.filePath("bad.sim"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("model 1.50\nstate 12\n");
    f.close();
    // A bad scenario stops the program with exit code 2 and names the failing line on stderr; here
    // state 12 has two digits.
    sim.start(QStringLiteral(TARVEL_CLOCKSIM_PATH), {"--scenario", f.fileName()});
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("line 2: state must be one digit"));
}
