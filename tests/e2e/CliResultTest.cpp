// tarvel-cli's "result", run as a user would: on hand-made race files of three lofts, and on
// race files that "trv" saved from tarvel-clocksim, with lofts and site stored in the
// database. Every loft is 5,551,759.400 m from the site (the published JFK to LHR anchor),
// so the figures below are worked out by hand.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AdminDatabase.h"
#include "CliProcess.h"
#include "ClockSimProcess.h"
#include "PositionStore.h"

namespace tarvel::test {
namespace {

const GeoPosition kJfk{"40.6", "-73.8", 40.6, -73.8}, kLhr{"51.6", "-0.5", 51.6, -0.5};

// Flyers by flyer number in club 12, as the headers below carry them; with positions,
// each loft at LHR and the site "JFK" at JFK.
void storeFlyers(const QString& home, const QList<std::pair<int, QString>>& flyers,
                 bool withPositions) {
    ASSERT_FALSE(createAdminDatabase(DatabasePathFor(home)));
    AdminDatabase db(home);
    ASSERT_FALSE(db.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace"));
    for (const auto& [id, name] : flyers) {
        ASSERT_FALSE(db.insertRow(FlyersSlot, "flyerlist",
                                  {{"FlyerID", id}, {"ClubID", 12}, {"Name", name}}));
        if (withPositions) {
            ASSERT_FALSE(PositionStore(db).setLoft(id, kLhr));
        }
    }
    if (withPositions) {
        ASSERT_FALSE(PositionStore(db).setSite("JFK", kJfk));
    }
}

// A race header of club 12: flyer, set, verified and clock times (mmddyyhhmmss), race
// number, date and site.
QByteArray header(const char* flyer, const char* verified, const char* clock,
                  const char* race = "03", const char* site = "JFK     ") {
    const QByteArray start = "04120712";  // concourse, combine, club
    const QByteArray serialAndSet = "0012ABCD051126040000";
    return start + flyer + serialAndSet + verified + clock + race + " 05/11 " + site + "00";
}

// A 25-character arrival: band, mark, hhmmss, mmdd.
QByteArray arrival(const char* band, const char* time, const char* monthDay) {
    return QByteArray(band) + "1" + time + monthDay;
}

void writeFile(const QString& path, const QList<QByteArray>& lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QByteArray& l : lines) f.write(l + "\r\n");
}

// Liberation 2026-05-11 12:00:00. The clocks were set 05/11/26 04:00:00 and knocked off
// 345,600 s later. A clock 46 s fast then read 05/13 04:00:23 at 172,823 s after setting,
// which is set + 172823 x 345600 / 345646 = set + 172,800 s = 05/13 04:00:00.000: a flight of
// 40 h = 2400 min, 5551759.400 / 2400 = 2313.23308 m/min. 05:00:00 is 41 h: 2256.81276;
// 03:00:00 is 39 h: 2372.54675.
const QByteArray kFortyHoursFast =
    "5551759.400,2026-05-13 04:00:23,-23.000,2026-05-13 04:00:00.000,144000.000,2313.2331";
const QByteArray kFortyHours =
    "5551759.400,2026-05-13 04:00:00,0.000,2026-05-13 04:00:00.000,144000.000,2313.2331";
const QByteArray kFortyOneHours =
    "5551759.400,2026-05-13 05:00:00,0.000,2026-05-13 05:00:00.000,147600.000,2256.8128";
const QByteArray kThirtyNineHours =
    "5551759.400,2026-05-13 03:00:00,0.000,2026-05-13 03:00:00.000,140400.000,2372.5468";
const QByteArray kCsvHeader =
    "place,flyer,band,distance_m,clocked,correction_s,arrival,flight_s,velocity\n";

struct CliResult : ::testing::Test {
    QTemporaryDir dir;
    QString races = dir.filePath("races");
    QString ini = dir.filePath("Tarvel.ini");

    CliRun result(const QStringList& more) {
        return runCli(QStringList{"--settings", ini, "--port",
                                  QString::number(ClockSimProcess::kPort), "result", "--race", "3",
                                  "--date", "05/11/2026", "--liberation", "05/11/2026 12:00:00"} +
                          more,
                      {{"TARVEL_HOME", dir.path()}, {"TARVEL_TRV_DIR", races + "/"}});
    }
};

TEST_F(CliResult, ThreeHandMadeLofts) {
    storeFlyers(dir.path(), {{1, "ADAMS"}, {2, "BAKER"}, {3, "CLARK"}}, true);
    ASSERT_TRUE(QDir().mkpath(races));
    writeFile(races + "/04120712.001", {header("001", "051526040000", "051526040046"),
                                        arrival("AU26ABCD000101", "040023", "0513")});
    writeFile(
        races + "/04120712.002",
        {header("002", "051526040000", "051526040000"), arrival("AU26ABCD000201", "040000", "0513"),
         arrival("AU26ABCD000202", "050000", "0513"), arrival("AU26ABCD000203", "000000", "0000")});
    // No knock-off: not corrected.
    writeFile(races + "/04120712.003", {header("003", "000000000000", "000000000000"),
                                        arrival("AU26ABCD000301", "030000", "0513")});
    // A flyer the database does not hold.
    writeFile(races + "/04120712.009", {header("009", "000000000000", "000000000000"),
                                        arrival("AU26ABCD000901", "030000", "0513")});

    const CliRun run = result({races});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toUtf8(), kCsvHeader + "1,CLARK,AU26ABCD000301," + kThirtyNineHours + "\n" +
                                    "2,ADAMS,AU26ABCD000101," + kFortyHoursFast + "\n" +
                                    "2,BAKER,AU26ABCD000201," + kFortyHours + "\n" +
                                    "4,BAKER,AU26ABCD000202," + kFortyOneHours + "\n");
    EXPECT_TRUE(run.err.contains("Club 12 flyer 009  AU26ABCD000901  flyer not in the database"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("error +46 s (+11.500 s per 24 h)")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("basketed 3, clocked 2")) << run.err.toStdString();

    // The default folder is the race data folder.
    EXPECT_EQ(result({}).out, run.out);

    // --pdf writes the printed result too; a file that cannot be written stops the command.
    const QString pdf = dir.filePath("race3.pdf");
    const CliRun printed = result({"--pdf", pdf, races});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    EXPECT_EQ(printed.out, run.out);
    QFile page(pdf);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().startsWith("%PDF"));
    const CliRun unwritable = result({"--pdf", dir.filePath("no/such/folder/r.pdf"), races});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains("could not be written")) << unwritable.err.toStdString();

    writeFile(races + "/04120712.004",
              {header("001", "000000000000", "000000000000", "05", "NOWHERE "),
               arrival("AU26ABCD000102", "030000", "0513")});
    const struct {
        const char* race;
        const char* message;
    } refused[] = {{"9", "No race file"}, {"5", "NOWHERE has no position"}};
    for (const auto& c : refused) {
        const CliRun run = runCli({"result", "--race", c.race, "--date", "05/11/2026",
                                   "--liberation", "05/11/2026 12:00:00", races},
                                  {{"TARVEL_HOME", dir.path()}});
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }

    for (const QStringList& bad :
         {QStringList{"--no-correction", "--correct-over", "5", races},
          QStringList{"--dead-time", "25:00-01:00", races}, QStringList{"--unit", "km", races},
          QStringList{races, races}, QStringList{"--frobnicate", races}}) {
        const CliRun misused = result(bad);
        EXPECT_EQ(misused.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(misused.err.startsWith("tarvel-cli: result: ")) << misused.err.toStdString();
    }
    for (const QStringList& bad :
         {QStringList{"result", "--race", "3", "--date", "02/30/2026", "--liberation",
                      "05/11/2026 12:00:00", races},
          QStringList{"result", "--race", "3", "--date", "05/11/2026", races}}) {
        EXPECT_EQ(runCli(bad, {{"TARVEL_HOME", dir.path()}}).exitCode, 2)
            << bad.join(' ').toStdString();
    }
}

TEST_F(CliResult, RaceFilesSavedFromTheClock) {
    // Positions typed as a user types them, in degrees, minutes and seconds: LHR is 51.6 N
    // 0.5 W, JFK 40.6 N 73.8 W.
    storeFlyers(dir.path(), {{45, "MULLER J"}, {46, "NOVAK P"}}, false);
    for (const QStringList& set : {QStringList{"set-loft", "MULLER J", "51:36:00N", "0 30 00.0 W"},
                                   QStringList{"set-loft", "NOVAK P", "51°36′00″N", "0:30:00W"},
                                   QStringList{"set-site", "JFK", "40:36:00.0N", "73:48:00W"}}) {
        const CliRun stored = runCli(set, {{"TARVEL_HOME", dir.path()}});
        ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    }
    for (const char* scenario : {"loft-a.sim", "loft-b.sim"}) {
        ClockSimProcess sim(ini,
                            {"--scenario", QStringLiteral(TARVEL_TEST_DATA "/result/") + scenario});
        ASSERT_TRUE(sim.started()) << sim.errorText().toStdString();
        const CliRun saved =
            runCli({"--settings", ini, "--port", QString::number(ClockSimProcess::kPort), "trv"},
                   {{"TARVEL_HOME", dir.path()}, {"TARVEL_TRV_DIR", races + "/"}});
        ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    }
    ASSERT_EQ(QDir(races).entryList(QDir::Files), (QStringList{"04120712.045", "04120712.046"}));

    const CliRun run = result({});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Equal velocities share the place; equal arrivals are listed by band.
    EXPECT_EQ(run.out.toUtf8(), kCsvHeader + "1,MULLER J,AU26ABCD000101," + kFortyHoursFast + "\n" +
                                    "1,NOVAK P,AU26ABCD000201," + kFortyHours + "\n" +
                                    "3,NOVAK P,AU26ABCD000202," + kFortyOneHours + "\n");
    EXPECT_TRUE(run.err.contains("MULLER J (04120712.045)")) << run.err.toStdString();
}

}  // namespace
}  // namespace tarvel::test
