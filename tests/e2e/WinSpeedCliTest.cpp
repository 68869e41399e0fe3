// tarvel-cli winspeed against tarvel-clocksim on a pseudo-terminal, as a club
// runs it on race night.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ClockSimProcess.h"
#include "CliProcess.h"
#include "RaceDatabaseFixture.h"

namespace tarvel::test {
namespace {

// Scenario and golden files live in the folder named by the build-time TARVEL_WINSPEED_DATA macro,
// for example data("normal.sim") or data("normal.D00").
QString data(const QString& name) { return QStringLiteral(TARVEL_WINSPEED_DATA "/") + name; }

// A file that can't be opened reads as "<missing>", so comparing it against expected bytes fails
// with that visible text rather than with empty contents.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The parent folder is made first because the race folder TRV may not exist yet. The ASSERT_TRUE
// returns only from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The "0" line of a save liberated on date.
QByteArray saveLine(const QDate& date) { return "0" + date.toString("ddMMyy").toLatin1() + "\r\n"; }

// A golden file of the scenarios, its save liberated on date instead.
QByteArray goldenOn(const QString& name, const QDate& date) {
    // The golden file's first line, up to and including its first '\n', gives way to a save line
    // for date, so the expectation follows the day the test runs. If the file has no '\n', indexOf
    // gives -1 and mid(0) keeps the whole file after the new line.
    const QByteArray golden = readFile(data(name));
    return saveLine(date) + golden.mid(golden.indexOf('\n') + 1);
}

// One race night: a temporary home holding the settings file and a filled race database, plus a
// clock simulator running the named scenario for the CLI to read.
struct RaceNight {
    explicit RaceNight(const char* scenario)
        : sim(ini, {QStringLiteral("--scenario"), data(QString::fromLatin1(scenario) + ".sim")}) {
        // The database is filled in the temporary home, which the CLI finds through TARVEL_HOME.
        RaceDatabase::fill(dir.path(), RaceDatabase::Everything);
    }
    QString raceFolder() const { return dir.filePath("TRV"); }

    using Run = CliRun;
    // The settings file, the simulator's port and the winspeed command are put before the caller's
    // args. The environment points the home and the race folder into the temporary folder.
    Run cli(const QStringList& args) {
        return runCli(QStringList{"--settings", ini, "--port", QString::number(ClockSimProcess::kPort), "winspeed"} + args,
                      {{"TARVEL_HOME", dir.path()}, {"TARVEL_TRV_DIR", raceFolder()}});
    }

    // dir must stay the first member: ini is built from it and sim is constructed with ini, and
    // members are initialized in declaration order.
    QTemporaryDir dir;
    QString ini = dir.filePath("Tarvel.ini");
    ClockSimProcess sim;
    // Taken once, so every --date argument and every golden save line within a test use the same
    // day.
    const QDate today = QDate::currentDate();
};

TEST(WinSpeedCli, SavesTheWeeksFileInTheRaceFolder) {
    RaceNight n("normal");
    ASSERT_TRUE(n.sim.started()) << n.sim.errorText().toStdString();
    const RaceNight::Run r = n.cli({"--date", n.today.toString("MM/dd/yyyy")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Weeks start on Monday, and the partial week holding 1 January is week 1. For example, if 1
    // January is a Wednesday (dayOfWeek 3) and today is day 6, a Monday, then (5 + 2) / 7 + 1 = 2.
    const int week =
        (n.today.dayOfYear() - 1 + QDate(n.today.year(), 1, 1).dayOfWeek() - 1) / 7 + 1;
    // The week is padded to two digits, so week 2 gives W0000002.D00.
    const QString file =
        n.raceFolder() + QStringLiteral("/W00000%1.D00").arg(week, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(r.out, file + "\n");
    EXPECT_EQ(readFile(file), goldenOn("normal.D00", n.today));
    // The run ends with the confirmation message printed to stderr.
    EXPECT_TRUE(r.err.endsWith("[Tarvel]\nRace data copied to file OK.\n")) << r.err.toStdString();
}

TEST(WinSpeedCli, TheNoticeIsAnsweredYesOnlyByTheFlag) {
    RaceNight n("tworaces");
    ASSERT_TRUE(n.sim.started());
    const QString out = n.dir.filePath("race.D00");
    const QStringList args = {"--date", n.today.toString("MM/dd"), "--out", out};
    // Without --yes the notice counts as answered no: exit code 1, nothing on stdout and no file
    // written.
    const RaceNight::Run no = n.cli(args);
    EXPECT_EQ(no.exitCode, 1);
    EXPECT_EQ(no.out, "");
    EXPECT_TRUE(no.err.contains("[WinSpeed Notice for MULLER J            ]\n"
                                "No 'Strike Out' for Race #02 - CALAIS  \n\n"
                                "There are 2 races in this clock\n\n"
                                "There is 1 race WinSpeed might not read\n\n"
                                "Do you wish to save the clock data?\n"))
        << no.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    const RaceNight::Run yes = n.cli(args + QStringList{"--yes"});
    ASSERT_EQ(yes.exitCode, 0) << yes.err.toStdString();
    EXPECT_EQ(yes.out, out + "\n");
    EXPECT_EQ(readFile(out), goldenOn("tworaces.D00", n.today));
}

TEST(WinSpeedCli, AnOldFileIsTouchedOnlyWhenAFlagSaysHow) {
    RaceNight n("normal");
    ASSERT_TRUE(n.sim.started());
    const QString out = n.dir.filePath("TRV/W0000001.D00");
    // Going 400 days back puts the old save in an earlier year. The kept copy is named with O and
    // that year's two digits.
    const QDate old = n.today.addDays(-400);
    const QByteArray oldSave = saveLine(old) + "1012045000OLD\r\n";
    const QString kept = n.dir.filePath("TRV/W0000001.O" + old.toString("yy"));
    const QStringList args = {"--date", n.today.toString("MM/dd/yyyy"), "--out", out};

    writeFile(out, oldSave);
    // Without --rename-old or --discard-old the question stays unanswered: exit code 1, and the
    // old file is neither changed nor copied.
    const RaceNight::Run ask = n.cli(args);
    EXPECT_EQ(ask.exitCode, 1);
    EXPECT_TRUE(ask.err.contains("[Old race data]\nDo you wish to save\nthe race data from\n" +
                                 old.toString("MM/dd/yy") + "?\n"))
        << ask.err.toStdString();
    EXPECT_EQ(readFile(out), oldSave);
    EXPECT_FALSE(QFileInfo::exists(kept));

    // --rename-old moves the old contents to the kept name and writes the new save in their place.
    const RaceNight::Run rename = n.cli(args + QStringList{"--rename-old"});
    ASSERT_EQ(rename.exitCode, 0) << rename.err.toStdString();
    EXPECT_EQ(readFile(kept), oldSave);
    EXPECT_EQ(readFile(out), goldenOn("normal.D00", n.today));

    // The kept copy is removed so that the --discard-old run below can show that it keeps no copy.
    ASSERT_TRUE(QFile::remove(kept));
    writeFile(out, oldSave);
    const RaceNight::Run discard = n.cli(args + QStringList{"--discard-old"});
    ASSERT_EQ(discard.exitCode, 0) << discard.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_EQ(readFile(out), goldenOn("normal.D00", n.today));
}

TEST(WinSpeedCli, TheSameRaceIsSavedAgainOnlyWithAgain) {
    RaceNight n("normal");
    ASSERT_TRUE(n.sim.started());
    const QString out = n.dir.filePath("race.D00");
    const QStringList args = {"--date", n.today.toString("MM/dd/yyyy"), "--out", out};
    const QByteArray once = goldenOn("normal.D00", n.today);
    ASSERT_EQ(n.cli(args).exitCode, 0);

    // --yes answers the WinSpeed notice, not this question.
    const RaceNight::Run twice = n.cli(args + QStringList{"--yes"});
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_EQ(twice.out, "");
    EXPECT_TRUE(twice.err.contains("[Tarvel]\nThis race is already saved in " + out +
                                   ". Save it again?\n"))
        << twice.err.toStdString();
    EXPECT_TRUE(twice.err.contains("--again")) << twice.err.toStdString();
    EXPECT_EQ(readFile(out), once);

    // --again appends rather than overwrites, so the file ends up holding the golden contents
    // twice.
    const RaceNight::Run again = n.cli(args + QStringList{"--again"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, out + "\n");
    EXPECT_EQ(readFile(out), once + once);
}

TEST(WinSpeedCli, BadUsageAndADateOutOfRange) {
    RaceNight n("normal");
    ASSERT_TRUE(n.sim.started());
    // The three usage errors are two conflicting flags, --date with no value, and an unknown
    // option. Each exits with 2 and carries the prefix and the help hint.
    for (const QStringList& args : {QStringList{"--rename-old", "--discard-old"},
                                    QStringList{"--date"}, QStringList{"--colour"}}) {
        const RaceNight::Run r = n.cli(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("tarvel-cli: winspeed: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith("\nTry 'tarvel-cli --help'.\n")) << r.err.toStdString();
    }
    // A date after today is refused with exit code 1 before any race folder is created.
    const RaceNight::Run tomorrow = n.cli({"--date", n.today.addDays(1).toString("MM/dd/yyyy")});
    EXPECT_EQ(tomorrow.exitCode, 1);
    EXPECT_TRUE(tomorrow.err.contains("Liberation Date Must be Between : ")) << tomorrow.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(n.raceFolder()));
}

}  // namespace
}  // namespace tarvel::test
