// tarvel-cli's race-file commands, run as a user would: "trv" against
// tarvel-clocksim on a pseudo-terminal, "races" on a folder of race files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "AdminDatabase.h"
#include "ClockSimProcess.h"
#include "CliProcess.h"
#include "RawFileNames.h"

namespace tarvel::test {
namespace {

const QString kRaceData = QStringLiteral(TARVEL_RACE_DATA);

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct CliTrv : ::testing::Test {
    QTemporaryDir dir;
    QString ini = dir.filePath("Tarvel.ini");
    QString trv = dir.filePath("TRV") + "/";  // made by the first save

    using Run = CliRun;
    Run cli(const QStringList& args) {
        return runCli(QStringList{"--settings", ini, "--port", QString::number(ClockSimProcess::kPort)} + args,
                      {{"TARVEL_TRV_DIR", trv}, {"TARVEL_HOME", dir.path()}});
    }
    void overwrite(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(CliTrv, SavesPrintsThePathAndAnswersTheQuestionOnlyByFlag) {
    ClockSimProcess sim(ini, {"--scenario", kRaceData + "/trv-race.sim"});
    ASSERT_TRUE(sim.started()) << sim.errorText().toStdString();
    const QByteArray golden = bytesOf(kRaceData + "/trv-race.golden");
    const QString normal = trv + "04120712.045";
    const QString alternative = trv + "06142512.045";

    const Run first = cli({"trv"});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, normal + "\n");
    EXPECT_TRUE(first.err.contains("[Tarvel]\nRace data file 04120712.045 saved to " + trv + "\n"))
        << first.err.toStdString();
    EXPECT_EQ(bytesOf(normal), golden);

    // Without a flag the existing file stays as it is.
    overwrite(normal, "kept\r\n");
    const Run keep = cli({"trv"});
    EXPECT_EQ(keep.exitCode, 1);
    EXPECT_EQ(keep.out, "");
    EXPECT_TRUE(keep.err.contains("[Save Race Data]\nFile already exists!  Do you want to replace it?\n"))
        << keep.err.toStdString();
    EXPECT_TRUE(keep.err.contains("Race data not saved.")) << keep.err.toStdString();
    EXPECT_TRUE(keep.err.contains("--replace")) << keep.err.toStdString();
    EXPECT_EQ(bytesOf(normal), "kept\r\n");
    EXPECT_FALSE(QFile::exists(alternative));

    const Run alt = cli({"trv", "--alternative"});
    EXPECT_EQ(alt.exitCode, 0) << alt.err.toStdString();
    EXPECT_EQ(alt.out, alternative + "\n");
    EXPECT_EQ(bytesOf(alternative), golden);
    EXPECT_EQ(bytesOf(normal), "kept\r\n");

    const Run replace = cli({"trv", "--replace"});
    EXPECT_EQ(replace.exitCode, 0) << replace.err.toStdString();
    EXPECT_EQ(replace.out, normal + "\n");
    EXPECT_EQ(bytesOf(normal), golden);
    EXPECT_EQ(QDir(trv).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"04120712.045", "06142512.045"}));

    // The browser's list of what was saved.
    const Run races = cli({"races"});
    EXPECT_EQ(races.exitCode, 0);
    EXPECT_EQ(races.out, "04120712.045\n06142512.045\n");
}

// The report of a race file saved from the module: one bird of flyer 45, one
// bird the database does not know, one bird whose flyer is no longer there.
// The report of trv-race.golden's race over the flyer and birds of addReportFlyers, worked out
// by hand from the report's layout.
const QByteArray kGoldenRaceReport =
    "Pos       Owner Name               Band Number         Time           Date      \r\n"
    "--------------------------------------------------------------------------------\r\n"
    "1         MULLER J                 AU24ABCD001234      14:22:31       06/14   \r\n"
    "2         Unknown flyer            AU23ABCD000912      14:29:08       06/14   \r\n";

void addReportFlyers(const QString& home) {
    ASSERT_FALSE(createAdminDatabase(DatabasePathFor(home)));
    AdminDatabase db(home);
    ASSERT_FALSE(db.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace"));
    ASSERT_FALSE(db.insertRow(FlyersSlot, "flyerlist", {{"FlyerID", 45}, {"ClubID", 12}, {"Name", "MULLER J"}}));
    ASSERT_FALSE(db.insertRow(FlyersSlot, "birds", {{"BirdFlyerID", 45}, {"NatOrg", "AU"}, {"HatchYr", "24"},
                                                    {"clubletters", "ABCD"}, {"bnumber", "001234"}}));
    ASSERT_FALSE(db.insertRow(FlyersSlot, "birds", {{"BirdFlyerID", 77}, {"NatOrg", "AU"}, {"HatchYr", "24"},
                                                    {"clubletters", "ABCD"}, {"bnumber", "001240"}}));
}

TEST_F(CliTrv, ReportsASavedRaceFileAsTheWindowWritesIt) {
    addReportFlyers(dir.path());
    ClockSimProcess sim(ini, {"--scenario", kRaceData + "/trv-race.sim"});
    ASSERT_TRUE(sim.started()) << sim.errorText().toStdString();
    const Run saved = cli({"trv"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    const QString file = saved.out.trimmed();

    const QByteArray& expected = kGoldenRaceReport;
    for (const QStringList& args : {QStringList{"report", file}, QStringList{"report", file, "--race", "1", "--text"}}) {
        const Run report = cli(args);
        EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
        EXPECT_EQ(report.out.toLatin1(), expected);
        EXPECT_EQ(bytesOf(trv + "RBM2ABCD.045"), expected);
    }

    const Run pdf = cli({"report", file, "--pdf", dir.filePath("report.pdf")});
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    EXPECT_EQ(pdf.out, dir.filePath("report.pdf") + "\n");
    EXPECT_TRUE(bytesOf(dir.filePath("report.pdf")).startsWith("%PDF"));

    const Run noRace = cli({"report", file, "--race", "2"});
    EXPECT_EQ(noRace.exitCode, 1);
    EXPECT_EQ(noRace.out, "");
    EXPECT_TRUE(noRace.err.contains("There is no race 2")) << noRace.err.toStdString();
    const Run noFile = cli({"report", trv + "none.045"});
    EXPECT_EQ(noFile.exitCode, 1);
    EXPECT_TRUE(noFile.err.contains("was not found")) << noFile.err.toStdString();
    EXPECT_EQ(cli({"report"}).exitCode, 2);
}

// "races" lists names, and "report" takes them: a bare name not in the current folder is a file
// of the race data folder. The PDF is made without any window system, and nothing but its path
// is said.
TEST_F(CliTrv, ReportTakesANameAsRacesListsItAndMakesThePdfWithoutADisplay) {
    addReportFlyers(dir.path());
    ASSERT_TRUE(QDir().mkpath(trv));
    overwrite(trv + "RACE1.045", bytesOf(kRaceData + "/trv-race.golden"));
    QTemporaryDir elsewhere;  // the current folder
    const QMap<QString, QString> env{{"TARVEL_TRV_DIR", trv}, {"TARVEL_HOME", dir.path()}};
    auto run = [&](const QStringList& args) {
        CliLimits limits;
        limits.workingDirectory = elsewhere.path();
        limits.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"};
        return runProgram(QStringLiteral(TARVEL_CLI_PATH), args, env, limits);
    };
    EXPECT_EQ(run({"races"}).out, "RACE1.045\n");

    const Run text = run({"report", "RACE1.045"});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_EQ(text.out.toLatin1(), kGoldenRaceReport);

    const Run pdf = run({"report", "RACE1.045", "--pdf", "race1.pdf"});
    EXPECT_EQ(pdf.exitCode, 0);
    EXPECT_EQ(pdf.err, "");
    EXPECT_EQ(pdf.out, "race1.pdf\n");
    EXPECT_TRUE(bytesOf(elsewhere.filePath("race1.pdf")).startsWith("%PDF"));

    // A name with a folder in it is taken as it is.
    const Run inFolder = run({"report", "./RACE1.045"});
    EXPECT_EQ(inFolder.exitCode, 1);
    EXPECT_TRUE(inFolder.err.contains("was not found")) << inFolder.err.toStdString();
    // A file of that name in the current folder comes first.
    overwrite(elsewhere.filePath("RACE1.045"), "no race file");
    const Run here = run({"report", "RACE1.045"});
    EXPECT_EQ(here.exitCode, 1);
    EXPECT_EQ(here.out, "");
}

// A race file copied from a club's old disk may have a Latin-1 name: "races" lists it, and
// "report" opens it by the name's bytes (as the shell completes it) or by its text (as
// "races" shows it).
TEST_F(CliTrv, ARaceFileWithALatin1NameIsListedAndReported) {
    addReportFlyers(dir.path());
    ASSERT_TRUE(QDir().mkpath(trv));
    ASSERT_TRUE(writeRawNamed(trv, "RACE\xC9.045", bytesOf(kRaceData + "/trv-race.golden")));
    const Run list = cli({"races", trv});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, QString::fromUtf8("RACEÉ.045\n"));

    const QMap<QString, QString> env{{"TARVEL_TRV_DIR", trv}, {"TARVEL_HOME", dir.path()}};
    for (const Run& report : {runCliBytes({"report", rawPath(trv, "RACE\xC9.045")}, env),
                              cli({"report", trv + QString::fromUtf8("RACEÉ.045")})}) {
        EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
        EXPECT_EQ(report.out.toLatin1(), kGoldenRaceReport);
    }
}

TEST_F(CliTrv, StopsWithoutAFileWhenTheModuleHasNoRaceData) {
    ClockSimProcess sim(ini, {"--scenario", ClockSimProcess::scenario("empty")});
    ASSERT_TRUE(sim.started()) << sim.errorText().toStdString();
    const Run r = cli({"trv", "--replace"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.contains("    No race data in RBM")) << r.err.toStdString();
    EXPECT_FALSE(QDir(trv).exists());
}

TEST_F(CliTrv, BadUsageAndTheRaceFileList) {
    for (const QStringList& args : {QStringList{"trv", "--replace", "--alternative"},
                                    QStringList{"trv", "--yes"}, QStringList{"races", "a", "b"}}) {
        EXPECT_EQ(cli(args).exitCode, 2) << args.join(' ').toStdString();
    }
    const Run list = cli({"races", kRaceData + "/racefiles"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out,
              "04120712.045\ncomma.003\nempty.004\nLongTrainingName.1 T\nmixedCase.7z\n"
              "quoted.008 T\nTRAIN001.002 T\n");
    const Run missing = cli({"races", dir.filePath("nowhere")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(missing.err.contains("nowhere")) << missing.err.toStdString();
}

}  // namespace
}  // namespace tarvel::test
