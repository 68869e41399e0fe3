// The real serial code against tarvel-clocksim on a pseudo-terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "ClockLink.h"
#include "CliProcess.h"
#include "ClockSimProcess.h"
#include "MonotonicClock.h"
#include "Progress.h"
#include "Protocol.h"
#include "QtSerialPort.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"

using namespace tarvel;
using tarvel::test::ClockSimProcess;
using Link = tarvel::test::SimulatedClockLink;

namespace {

const QByteArray kAck(1, ACK), kEot(1, EOT);

QStringList scenario(const char* name) {
    return {QStringLiteral("--scenario"), ClockSimProcess::scenario(QString::fromLatin1(name))};
}

// Steps a stream to its EOT; the blocks, or an error code as the last entry.
QList<QByteArray> readStream(ClockLink& link, char stream) {
    QList<QByteArray> blocks;
    for (int i = 0; i < 5000; ++i) {
        const QByteArray r = stream == 'W' ? link.ReadArrivalBlock() : link.ReadAdminBlock();
        if (r == kEot) return blocks;
        if (r == kAck) continue;
        blocks << r;
        if (r.size() <= 2) return blocks;  // an error code or a one-byte reply ends it
    }
    return blocks;
}

}  // namespace

TEST(ClockLinkE2E, StatusReadOfTheDemoModule) {
    Link l(scenario("demo"));
    ASSERT_TRUE(l.sim.started()) << l.sim.errorText().toStdString();
    EXPECT_EQ(l.link.ReadClockStatus(), "");
    EXPECT_FALSE(l.link.status().ModuleSerial.isEmpty());
    const StatusPanels p = statusPanelTexts(l.link.status());
    EXPECT_EQ(p[0], "ZELTA");
    EXPECT_NE(p[4], "0000");
    EXPECT_EQ(p[10], "RBM in race mode");  // it holds two races
    EXPECT_TRUE(l.prompts.prompts().empty());
    EXPECT_TRUE(l.port.isOpen());
}

TEST(ClockLinkE2E, BothStreamsRunToEot) {
    Link l(scenario("demo"));
    ASSERT_TRUE(l.sim.started());
    const QList<QByteArray> arrivals = readStream(l.link, 'W');
    ASSERT_GT(arrivals.size(), 3);
    for (const QByteArray& b : arrivals) EXPECT_GE(b.size(), 25) << b.constData();
    EXPECT_FALSE(l.link.ArrivalAckMode);
    const QList<QByteArray> admin = readStream(l.link, 'X');
    ASSERT_GE(admin.size(), 3);
    EXPECT_TRUE(admin[0].startsWith("S1"));
    EXPECT_FALSE(l.link.AdminAckMode);
    // A second pass starts the stream again from its beginning.
    EXPECT_EQ(readStream(l.link, 'W'), arrivals);
    EXPECT_TRUE(l.prompts.prompts().empty());
}

TEST(ClockLinkE2E, InventorySentIsReadBack) {
    Link l(scenario("empty"));
    ASSERT_TRUE(l.sim.started());
    const QList<QByteArray> sent = {
        "S1          Spring Combine      AU",
        "S2   0107   Hilltop Flyers      1234",
        "S3   0107042O'Neill Loft         00000000000000",
        "ZAU24HILL000123C00123456789",
        QByteArray("ZAU24HILL000124H0012345678") + char(0xE9),
    };
    for (const QByteArray& block : sent) EXPECT_EQ(l.link.ClockExchange(block), kAck) << block.constData();
    EXPECT_EQ(readStream(l.link, 'X'), sent);
    EXPECT_TRUE(l.prompts.prompts().empty());
}

TEST(ClockLinkE2E, SilentClockIsE2AndClosesThePort) {
    Link l(scenario("demo") << "--silent");
    ASSERT_TRUE(l.sim.started());
    EXPECT_EQ(l.link.ReadClockStatus(), "E2");
    ASSERT_EQ(l.prompts.prompts().size(), 1u);
    EXPECT_EQ(l.prompts.prompts()[0].title, "Communications Error!");
    EXPECT_EQ(l.prompts.prompts()[0].text,
              "No Tarvel detected. Please check connection.\r\n"
              "\r\n"
              "Assure all of the following: \r\n"
              "\r\n"
              "1) The correct COMM Port is entered on the Configuration screen\r\n"
              "\r\n"
              "2) The appropriate cable is used \r\n"
              "    a) Cable # 5170 for the ZELTA \r\n"
              "    b) USB for the BRIVO\r\n"
              "\r\n"
              "3) The TARVEL power is on, the RBM is inserted AND the\r\n"
              "    TARVEL is ready for logging or Race Entry");
    EXPECT_FALSE(l.port.isOpen());
    EXPECT_EQ(l.link.status().ModuleSerial, "");
}

TEST(ClockLinkE2E, NakIsAnsweredByExactlyOneResend) {
    {
        Link l(scenario("demo") << "--nak-once");
        ASSERT_TRUE(l.sim.started());
        EXPECT_EQ(l.link.ReadClockStatus(), "");
        EXPECT_EQ(l.link.status().ModuleSerial, "0012ABCD");
        l.sim.stop();
        EXPECT_EQ(l.sim.log().count("RX module \"v\""), 2) << l.sim.log().toStdString();
        EXPECT_TRUE(l.prompts.prompts().empty());
    }
    {
        Link l(scenario("demo") << "--nak-always");
        ASSERT_TRUE(l.sim.started());
        EXPECT_EQ(l.link.ClockExchange("v"), QByteArray(1, NAK));
        EXPECT_TRUE(l.port.isOpen());
        l.sim.stop();
        EXPECT_EQ(l.sim.log().count("RX module \"v\""), 2) << l.sim.log().toStdString();
        EXPECT_TRUE(l.prompts.prompts().empty());
    }
}

TEST(ClockLinkE2E, BadCheckPairGivesNoDataAndNoMessage) {
    Link l(scenario("demo") << "--bad-check");
    ASSERT_TRUE(l.sim.started());
    EXPECT_EQ(l.link.ClockExchange("v"), "");
    EXPECT_TRUE(l.port.isOpen());

    // The status read goes on to the base unit, whose replies fail as well.
    EXPECT_EQ(l.link.ReadClockStatus(), "");
    EXPECT_EQ(l.link.status().ModuleSerial, "");
    EXPECT_EQ(l.link.status().BaseSerial, "");

    // Every block fails its check: the owner read passes over them all and
    // ends at the stream's EOT without a name.
    NullProgress progress;
    EXPECT_EQ(l.link.ReadOwnerName(progress), std::nullopt);
    EXPECT_FALSE(l.link.AdminAckMode);
    EXPECT_TRUE(l.prompts.prompts().empty());
    l.sim.stop();
    EXPECT_EQ(l.sim.log().count("RX base \"e00\""), 1) << l.sim.log().toStdString();
    EXPECT_EQ(l.sim.log().count("(bad check pair)"), 1 + 4 + 8) << l.sim.log().toStdString();
}

TEST(ClockLinkE2E, ReplyWithoutEtxIsE3) {
    Link l(scenario("demo") << "--no-etx");
    ASSERT_TRUE(l.sim.started());
    EXPECT_EQ(l.link.ClockExchange("v"), "E3");
    ASSERT_EQ(l.prompts.prompts().size(), 1u);
    EXPECT_TRUE(l.prompts.prompts()[0].text.startsWith("Communication Timeout, Check Connection"));
    EXPECT_FALSE(l.port.isOpen());
}

TEST(ClockLinkE2E, DisconnectMidStreamIsReportedOnce) {
    Link l(scenario("demo") << "--disconnect-after" << "4");
    ASSERT_TRUE(l.sim.started());
    // The port is a link to the pseudo-terminal, as a USB adapter's name is, so that the
    // device can vanish for good: a freed pseudo-terminal's number is soon taken again by
    // another program's, which would answer in its place.
    const QString adapter = l.dir.filePath("ttyUSB-adapter");
    ASSERT_TRUE(QFile::link(l.sim.device(), adapter));
    ASSERT_TRUE(l.settings.setValue("Ports", "COM20", adapter));
    const QList<QByteArray> blocks = readStream(l.link, 'W');
    ASSERT_FALSE(blocks.isEmpty());
    EXPECT_EQ(blocks.last(), "E2");
    EXPECT_EQ(l.prompts.prompts().size(), 1u);
    EXPECT_FALSE(l.port.isOpen());
    // Only a simulator that has gone takes its device with it; on a loaded machine its exit
    // can take seconds, and the wait ends as soon as it has.
    ASSERT_TRUE(l.sim.waitForExit(30000));
    QFile::remove(adapter);
    // The device is gone: the next exchange cannot open it.
    EXPECT_EQ(l.link.ClockExchange("v"), "E5");
    EXPECT_EQ(l.prompts.prompts().size(), 2u);
}

TEST(ClockLinkE2E, SimulatorLogsEveryFrame) {
    Link l(scenario("demo"));
    ASSERT_TRUE(l.sim.started());
    l.link.ReadClockStatus();
    l.sim.stop();
    EXPECT_GE(l.sim.log().count('\n'), 4) << l.sim.log().toStdString();
}

// ---- tarvel-cli -------------------------------------------------------------

namespace {
using tarvel::test::CliRun;
CliRun runCli(const QString& ini, const QStringList& args) {
    return tarvel::test::runCli(QStringList{"--settings", ini} + args);
}
}  // namespace

TEST(CliE2E, StatusAndBlocks) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvel.ini");
    ClockSimProcess sim(ini, scenario("demo"));
    ASSERT_TRUE(sim.started());
    SettingsStore(ini).setValue("Config", "ComPorts", QString::number(ClockSimProcess::kPort));

    const CliRun status = runCli(ini, {"status"});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.startsWith("Clock: ZELTA\n")) << status.out.toStdString();

    const CliRun w = runCli(ini, {"blocks", "W"});
    EXPECT_EQ(w.exitCode, 0) << w.err.toStdString();
    EXPECT_GT(w.out.count('\n'), 3);
    const CliRun x = runCli(ini, {"--port", "20", "blocks", "X"});
    EXPECT_EQ(x.exitCode, 0);
    EXPECT_TRUE(x.out.startsWith("S1"));
}

TEST(CliE2E, FailuresGoToStandardErrorWithTheirTitle) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvel.ini");
    ClockSimProcess sim(ini, scenario("demo") << "--silent");
    ASSERT_TRUE(sim.started());
    const CliRun r = runCli(ini, {"--port", "20", "status"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Communications Error!"));
    EXPECT_TRUE(r.err.contains("No Tarvel detected. Please check connection."));
    EXPECT_TRUE(r.out.contains("TARVEL NOT CONNECTED"));

}

TEST(CliE2E, StatusFailsWheneverNoModuleAnswered) {
    // Neither fault is a communication failure with a message of its own.
    for (const char* fault : {"--nak-always", "--bad-check"}) {
        QTemporaryDir dir;
        const QString ini = dir.filePath("Tarvel.ini");
        ClockSimProcess sim(ini, scenario("demo") << fault);
        ASSERT_TRUE(sim.started());
        const CliRun r = runCli(ini, {"--port", "20", "status"});
        EXPECT_EQ(r.exitCode, 1) << fault;
        EXPECT_EQ(r.err, "") << fault;
        EXPECT_TRUE(r.out.startsWith("Clock:\nModule version: 0.00\nModule serial: 0000\n"))
            << fault << r.out.toStdString();
    }
}

TEST(CliE2E, BusyPortIsReportedOncePerCommand) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvel.ini");
    ClockSimProcess sim(ini, scenario("demo"));
    ASSERT_TRUE(sim.started());
    SettingsStore settings(ini);
    QtSerialPort holder(settings);  // another program holding the line
    ASSERT_TRUE(holder.setPortNumber(ClockSimProcess::kPort));
    ASSERT_EQ(holder.open(), PortError::None);

    for (const QStringList& command : {QStringList{"status"}, QStringList{"blocks", "W"}}) {
        const CliRun r = runCli(ini, QStringList{"--port", "20"} + command);
        const QString what = command.join(' ');
        EXPECT_EQ(r.exitCode, 1) << what.toStdString();
        EXPECT_EQ(r.err.count("cannot be opened: it is in use"), 1)
            << what.toStdString() << r.err.toStdString();
        EXPECT_EQ(r.err.count('['), 1) << what.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("\ntarvel-cli: port 20 is " + sim.device() + ": "))
            << r.err.toStdString();
    }
}

// A device the user's account may not open: after the program's message, the cure on a line
// of its own, then the device and the system's reason. Root opens any file, so the run
// means something only for another user (the sentence itself is tested for any user with
// the serial port).
TEST(CliE2E, PortRefusedForPermissionNamesTheGroupToJoin) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens any file whatever its mode";
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvel.ini");
    const QString device = dir.filePath("ttyUSB3");
    QFile file(device);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::setPermissions(device, {}));
    SettingsStore(ini).setValue("Ports", "COM21", device);
    const CliRun r = runCli(ini, {"--port", "21", "status"});
    EXPECT_EQ(r.exitCode, 1);
    const QString group = QFileInfo(device).group();
    EXPECT_TRUE(r.err.contains("cannot be opened: it is in use by another program or not accessible.\n"
                               "To use " + device + ", your user account must be in the group " +
                               group + " that owns it, then log out and log in again.\n"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\ntarvel-cli: port 21 is " + device + ": ")) << r.err.toStdString();
}

TEST(CliE2E, PortNamingNoDeviceGetsTheInvalidPortText) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvel.ini");
    const QString missing = dir.filePath("no-such-device");
    SettingsStore(ini).setValue("Ports", "COM21", missing);
    // After the program's message, the device the number names and the system's reason.
    const struct {
        const char* port;
        QString device;
    } cases[] = {{"0", "tarvel-cli: port 0 names no serial device\n"},
                 {"99", "tarvel-cli: port 99 names no serial device\n"},
                 {"21", "tarvel-cli: port 21 is " + missing + ": No such file or directory\n"}};
    for (const auto& c : cases) {
        const CliRun r = runCli(ini, {"--port", c.port, "status"});
        EXPECT_EQ(r.exitCode, 1) << c.port;
        EXPECT_EQ(r.err, "[Tarvel]\nInvalid comport number, check system configuration.\n" + c.device)
            << c.port;
    }
}
