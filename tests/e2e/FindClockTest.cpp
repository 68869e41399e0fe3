// Finding the clock among the machine's devices: one answering, one silent, one
// held by another program, as [Ports] entries; the search itself and tarvel-cli.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CliProcess.h"
#include "ClockSearch.h"
#include "ClockSimProcess.h"
#include "SettingsStore.h"

using namespace tarvel;
using tarvel::test::CliRun;
using tarvel::test::ThreeDevices;

namespace {

// The members are built in declaration order, and the fixture needs that order: dir must exist
// before ini takes a path inside it, and ini must exist before ThreeDevices is given it for the
// [Ports] entries of the three simulated devices.
struct FindClock : ::testing::Test {
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("Tarvel.ini"));
    ThreeDevices devices{ini};
    // SetUp stops the test when any of the three devices failed to start, so no outcome below is
    // judged against a device that is not there.
    void SetUp() override { ASSERT_TRUE(devices.ready()); }
    // Each run points the program at the test's own settings file and sets TARVEL_HOME to the
    // temporary folder, so no run reads or writes settings outside it.
    CliRun cli(const QStringList& args) {
        return tarvel::test::runCli(QStringList{"--settings", ini} + args, {{"TARVEL_HOME", dir.path()}});
    }
};

TEST_F(FindClock, EachDeviceIsTriedOnceAndTheAnswerOffered) {
    SettingsStore settings(ini);
    // The machine lists the answering device again, and one no port number names.
    const QStringList machine = {devices.answering.device(), QStringLiteral("/dev/ttyUSB9")};
    // The result has four entries, not five. The answering device, listed a second time by the
    // machine, is tried only once. The device no port names is reported with the others.
    const QList<PortTried> tried = findClocks(settings, machine);
    ASSERT_EQ(tried.size(), 4);

    using O = PortTried::Outcome;
    // These are the expected results in the order findClocks returns them: the devices named by
    // [Ports] (here ports 21, 22 and 23), then the device no port names, with port number 0.
    const struct {
        int port;
        QString device;
        O outcome;
    } want[] = {{21, devices.answering.device(), O::Answered},
                {22, devices.silent.device(), O::NoAnswer},
                {23, devices.held.device(), O::Held},
                {0, QStringLiteral("/dev/ttyUSB9"), O::NotTried}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tried[i].portNumber, want[i].port) << i;
        EXPECT_EQ(tried[i].device, want[i].device) << i;
        EXPECT_EQ(tried[i].outcome, want[i].outcome) << i;
    }
    // The demo module: serial 0012ABCD as the status bar shows it, and its owner.
    EXPECT_EQ(tried[0].moduleSerial, "1223629");
    EXPECT_EQ(tried[0].owner, QStringLiteral("M\u00DCLLER J"));
    EXPECT_TRUE(tried[2].reason.contains("held by another program")) << tried[2].reason.toStdString();
    // The reason given for an unnamed device names the setting, COMn=device, that would give it a
    // port number.
    EXPECT_TRUE(tried[3].reason.contains("COMn=/dev/ttyUSB9")) << tried[3].reason.toStdString();
    // offeredPort takes the port of the entry that answered, here 21. The silent device and the
    // held one give no candidate.
    EXPECT_EQ(offeredPort(tried), 21);
    // The clock that answered was asked for its status and owner, the held one never.
    EXPECT_TRUE(devices.answering.log().contains("RX module \"v\""));
    EXPECT_TRUE(devices.answering.log().contains("RX module \"X\""));
    EXPECT_TRUE(devices.silent.log().contains("RX module \"v\""));
    // The held device was passed over and sent nothing, so its log shows no received request.
    EXPECT_FALSE(devices.held.log().contains("RX"));
}

TEST_F(FindClock, CliListsWhatWasTriedAndSavesOnlyWhenAsked) {
    const QString found = QStringLiteral("The clock answers on port 21 (%1).").arg(devices.answering.device());
    const CliRun shown = cli({"find-clock"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const QStringList lines = shown.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5) << shown.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("%1  port 21  answered: module 1223629, owner M\u00DCLLER J")
                            .arg(devices.answering.device()));
    EXPECT_EQ(lines[1], QStringLiteral("%1  port 22  no answer").arg(devices.silent.device()));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("%1  port 23  passed over: held by another program")
                                        .arg(devices.held.device())))
        << lines[2].toStdString();
    EXPECT_TRUE(lines.contains(found)) << shown.out.toStdString();
    // Listing alone writes nothing to the settings. Only the --save run below stores the port.
    EXPECT_FALSE(SettingsStore(ini).contains("Config", "ComPorts"));

    const CliRun saved = cli({"find-clock", "--save"});
    EXPECT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_TRUE(saved.out.contains(found + "\nSaved: port 21 is the configured port.\n")) << saved.out.toStdString();
    EXPECT_EQ(SettingsStore(ini).value("Config", "Comports"), "21");

    // An option find-clock does not know is a usage error, exit code 2. A search that finds
    // nothing exits with 1 instead.
    EXPECT_EQ(cli({"find-clock", "--now"}).exitCode, 2);
}

TEST_F(FindClock, NoAnswerSaysSoAndListsWhatWasTried) {
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    // This settings file names only the silent device and the held one, so no device can answer.
    SettingsStore(other).setValues("Ports", {{"COM22", devices.silent.device()}, {"COM23", devices.held.device()}});
    // This run sets no TARVEL_HOME; only --settings points it at the test folder.
    const CliRun r = tarvel::test::runCli({"--settings", other, "find-clock", "--save"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1  port 22  no answer\n").arg(devices.silent.device())));
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1  port 23  passed over: ").arg(devices.held.device())));
    // The failure message goes to standard error, while the list of tried devices still goes to
    // standard output.
    EXPECT_TRUE(r.err.contains("[Find Clock]\nNo clock answered on any serial device.\n")) << r.err.toStdString();
    // --save stores nothing when no port answered.
    EXPECT_FALSE(SettingsStore(other).contains("Config", "ComPorts"));
}

// --trace on a clock command: the bytes of the exchanges, both ways, added to the file.
TEST_F(FindClock, TraceOptionRecordsTheExchangesOfEachCommand) {
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    // The status command on port 21 opens the answering device and records its traffic in the
    // trace file.
    const CliRun status = cli({"--port", "21", "--trace", trace, "status"});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    QFile f(trace);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString first = QString::fromUtf8(f.readAll());
    f.close();
    EXPECT_TRUE(first.contains(" - open " + devices.answering.device() + "\n")) << first.toStdString();
    // The two bytes between 76 and 03 are matched by pattern, so this check holds for any values
    // there.
    EXPECT_TRUE(first.contains(QRegularExpression(" > 02 81 76 [0-9A-F]{2} [0-9A-F]{2} 03 "))) << first.toStdString();
    EXPECT_TRUE(first.contains(QRegularExpression(" < 02 76 52 30 33 33 38 "))) << first.toStdString();

    const CliRun find = cli({"--trace", trace, "find-clock"});
    EXPECT_EQ(find.exitCode, 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString both = QString::fromUtf8(f.readAll());
    // A second command given the same trace file appends to it. What the first command wrote stays
    // at the start, and the search's own opens follow it.
    EXPECT_TRUE(both.startsWith(first));
    EXPECT_TRUE(both.mid(first.size()).contains(" - open " + devices.silent.device() + "\n"));

    // When the trace file cannot be created, the command fails with exit code 1 instead of running
    // without a trace.
    EXPECT_EQ(cli({"--trace", dir.filePath("no/such/folder/t.txt"), "status"}).exitCode, 1);
}

}  // namespace
