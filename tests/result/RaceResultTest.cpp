// The race result against figures worked out by hand from the race rules: the published
// geodesic anchors, a clock 46 s fast at the knock-off, a dead-time night, a tie, and each
// reason a bird is not placed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "RaceResult.h"

namespace tarvel {
namespace {

// A 74-character race header: club, flyer and module serial, the set, verified and clock
// times as mmddyyhhmmss ("000000000000" without a knock-off), race number, "mm/dd", site.
QByteArray header(const char* club, const char* flyer, const char* set, const char* verified,
                  const char* clock, const char* race = "03", const char* date = "05/13",
                  const char* site = "JFK") {
    QByteArray h = QByteArray("1234") + "05" + club + flyer + "00012345" + set + verified + clock +
                   race + " " + date + " " + QByteArray(site).leftJustified(8, ' ') + "00";
    EXPECT_EQ(h.size(), 74) << h.constData();
    return h;
}

// A 25-character arrival: band (14), mark, hhmmss, mmdd ("000000" "0000": basketed only).
QByteArray arrival(const char* band, const char* time, const char* monthDay) {
    return QByteArray(band).leftJustified(14, ' ') + "0" + time + monthDay;
}

LoftRace loft(const QString& file, const QByteArray& h, const QList<QByteArray>& arrivals) {
    LoftRace l{file, RaceHeader{h}, {}, {}};
    for (const QByteArray& a : arrivals) l.arrivals << ArrivalRecord{a};
    return l;
}

GeoPosition at(double lat, double lon) {
    return GeoPosition{QString::number(lat), QString::number(lon), lat, lon};
}

const GeoPosition kJfk = at(40.6, -73.8), kLhr = at(51.6, -0.5);

// Flyers by flyer number of the header; "999" is no flyer of the database.
LoftOwnerLookup owners(const QHash<QByteArray, LoftOwner>& byFlyer) {
    return [byFlyer](const RaceHeader& h) { return byFlyer.value(h.flyerNumber()); };
}

QDateTime when(const char* text) {
    QDateTime t =
        QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return t;
}

ResultOptions optionsAt(const char* liberation) {
    ResultOptions o;
    o.liberation = when(liberation);
    return o;
}

QStringList csvLines(const RaceResult& r) {
    return QString::fromUtf8(resultCsv(r)).split(QLatin1Char('\n'));
}

TEST(Geodesic, PublishedAnchorsToTheMillimetre) {
    struct Case {
        double lat1, lon1, lat2, lon2;
        qint64 millimetres;
    } cases[] = {
        {40.6, -73.8, 51.6, -0.5, 5'551'759'400},                   // JFK to LHR
        {37.87622, -122.23558, -9.4047, 147.1597, 10'700'471'955},  // Berkeley to Port Moresby
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::llround(geodesicMetres(c.lat1, c.lon1, c.lat2, c.lon2) * 1000),
                  c.millimetres);
        EXPECT_EQ(std::llround(geodesicMetres(c.lat2, c.lon2, c.lat1, c.lon1) * 1000),
                  c.millimetres);
    }
}

// Three lofts, every one 5,551,759.400 m from the site (JFK to LHR); liberation
// 2026-05-11 12:00:00.
//  ADAMS (001): set 05/11/26 04:00:00, verified 05/15/26 04:00:00 (345,600 s later), clock
//    05/15/26 04:00:46: 46 s fast, 46 x 86400 / 345600 = 11.5 s per 24 h. His bird clocked at
//    05/13 04:00:23, 172,823 s after the setting, arrived at set + 172823 x 345600 / 345646
//    = set + 172,800 s = 05/13 04:00:00.000: correction -23.000 s, flight 40 h.
//  BAKER (002): clock exact. Bird B1 05/13 04:00:00 (40 h: ties with ADAMS), B2 05/13 05:00:00
//    (41 h), B3 basketed only.
//  CLARK (003): no knock-off, so not corrected: C1 05/13 03:00:00 (39 h).
// Velocities: 5551759.400 / 2340 min = 2372.54675...; / 2400 = 2313.23308...;
// / 2460 = 2256.81276...
class ThreeLofts : public ::testing::Test {
  protected:
    RaceGroup race() const {
        RaceGroup g{{3, "05/13", "JFK"}, {}};
        g.lofts << loft("ADAMS.T01",
                        header("01", "001", "051126040000", "051526040000", "051526040046"),
                        {arrival("AU26ABCD000101", "040023", "0513")});
        g.lofts << loft("BAKER.T01",
                        header("01", "002", "051126040000", "051526040000", "051526040000"),
                        {arrival("AU26ABCD000201", "040000", "0513"),
                         arrival("AU26ABCD000202", "050000", "0513"),
                         arrival("AU26ABCD000203", "000000", "0000")});
        g.lofts << loft("CLARK.T01",
                        header("01", "003", "051126040000", "000000000000", "000000000000"),
                        {arrival("AU26ABCD000301", "030000", "0513")});
        return g;
    }
    LoftOwnerLookup lookup = owners({{"001", {true, "ADAMS", kLhr}},
                                     {"002", {true, "BAKER", kLhr}},
                                     {"003", {true, "CLARK", kLhr}}});
};

TEST_F(ThreeLofts, PlacesCorrectionAndCsv) {
    const RaceResult r = computeRaceResult(race(), kJfk, optionsAt("2026-05-11 12:00:00"), lookup);
    EXPECT_EQ(
        resultCsv(r).toStdString(),
        (QStringList{"place,flyer,band,distance_m,clocked,correction_s,arrival,flight_s,velocity",
                     "1,CLARK,AU26ABCD000301,5551759.400,2026-05-13 03:00:00,0.000,2026-05-13 "
                     "03:00:00.000,140400.000,2372.5468",
                     // Equal velocities share the place, listed by arrival (equal here), then band.
                     "2,ADAMS,AU26ABCD000101,5551759.400,2026-05-13 04:00:23,-23.000,2026-05-13 "
                     "04:00:00.000,144000.000,2313.2331",
                     "2,BAKER,AU26ABCD000201,5551759.400,2026-05-13 04:00:00,0.000,2026-05-13 "
                     "04:00:00.000,144000.000,2313.2331",
                     "4,BAKER,AU26ABCD000202,5551759.400,2026-05-13 05:00:00,0.000,2026-05-13 "
                     "05:00:00.000,147600.000,2256.8128",
                     ""})
            .join('\n')
            .toStdString());
    EXPECT_EQ(velocityText(r.placed[0]), "2372.547");
    EXPECT_TRUE(r.notPlaced.isEmpty());

    ASSERT_EQ(r.audit.size(), 3);
    const LoftAudit& adams = r.audit[0];
    EXPECT_EQ(adams.flyer, "ADAMS");
    EXPECT_EQ(adams.set, "05/11/26 04:00:00");
    EXPECT_EQ(adams.stop, "05/15/26 04:00:00");
    EXPECT_EQ(adams.knockOff, "05/15/26 04:00:46");
    EXPECT_EQ(adams.errorSeconds, 46);
    ASSERT_TRUE(adams.errorPer24Hours);
    EXPECT_DOUBLE_EQ(*adams.errorPer24Hours, 11.5);
    EXPECT_EQ(r.audit[1].basketed, 3);
    EXPECT_EQ(r.audit[1].clocked, 2);
    const LoftAudit& clark = r.audit[2];
    EXPECT_FALSE(clark.errorSeconds);
    EXPECT_TRUE(clark.knockOff.isEmpty());
    EXPECT_TRUE(clark.line().contains("no knock-off")) << clark.line().toStdString();
    EXPECT_TRUE(clark.line().contains("not corrected")) << clark.line().toStdString();
}

TEST_F(ThreeLofts, CorrectionOptions) {
    struct Case {
        Correction correction;
        int over;
        const char* adamsLine;  // ADAMS's line of the CSV after the place
    } cases[] = {
        {Correction::None, 0,
         "ADAMS,AU26ABCD000101,5551759.400,2026-05-13 04:00:23,0.000,2026-05-13 04:00:23.000"},
        {Correction::ProRataOver, 46,
         "ADAMS,AU26ABCD000101,5551759.400,2026-05-13 04:00:23,0.000,2026-05-13 04:00:23.000"},
        {Correction::ProRataOver, 45,
         "ADAMS,AU26ABCD000101,5551759.400,2026-05-13 04:00:23,-23.000,2026-05-13 04:00:00.000"},
    };
    for (const Case& c : cases) {
        ResultOptions o = optionsAt("2026-05-11 12:00:00");
        o.correction = c.correction;
        o.correctOverSeconds = c.over;
        const RaceResult r = computeRaceResult(race(), kJfk, o, lookup);
        const QStringList lines = csvLines(r);
        EXPECT_TRUE(lines.filter(QString::fromLatin1(c.adamsLine)).size() == 1)
            << c.adamsLine << "\n"
            << lines.join('\n').toStdString();
        EXPECT_EQ(r.audit[0].errorSeconds, 46);  // the audit shows the error either way
    }
}

TEST_F(ThreeLofts, YardsAreThousandthsOfAYardFromTheMillimetres) {
    ResultOptions o = optionsAt("2026-05-11 12:00:00");
    o.unit = DistanceUnit::Yards;
    const RaceResult r = computeRaceResult(race(), kJfk, o, lookup);
    // 5,551,759,400 mm / 914.4 = 6,071,477.909 yd; / 2400 min = 2529.78246 yd/min.
    EXPECT_EQ(r.placed[1].distance, 6'071'477'909);
    EXPECT_EQ(csvLines(r)[2].section(',', 3, 3), "6071477.909");
    EXPECT_EQ(csvLines(r)[2].section(',', 8, 8), "2529.7825");
}

TEST_F(ThreeLofts, LoftOrderDoesNotShow) {
    const ResultOptions o = optionsAt("2026-05-11 12:00:00");
    RaceGroup reversed = race();
    std::reverse(reversed.lofts.begin(), reversed.lofts.end());
    EXPECT_EQ(resultCsv(computeRaceResult(reversed, kJfk, o, lookup)),
              resultCsv(computeRaceResult(race(), kJfk, o, lookup)));
}

// Flight times less the dead time; the loft is a short distance away, so each is placed.
TEST(DeadTime, FlightLessTheNights) {
    const GeoPosition site = at(51.0, 4.0), home = at(51.5, 4.5);
    struct Case {
        const char* deadTime;
        const char* liberation;
        const char* clocked;  // hhmmss, mmdd
        const char* monthDay;
        qint64 flightMs;
    } cases[] = {
        // 18:00 to 07:00 next day is 13 h; 21:30-05:00 takes 7.5 h: 5.5 h.
        {"21:30-05:00", "2026-05-13 18:00:00", "070000", "0514", 19'800'000},
        // Liberated at 04:00 inside the night begun the evening before: 04:00-05:00 is dark;
        // 04:00 to 10:00 next day is 30 h less 1 h and 7.5 h.
        {"21:30-05:00", "2026-05-13 04:00:00", "100000", "0514", 77'400'000},
        // Three nights: 18:00 on the 13th to 07:00 on the 16th is 61 h, less 3 x 7.5 h: 38.5 h.
        {"21:30-05:00", "2026-05-13 18:00:00", "070000", "0516", 138'600'000},
        // A night that does not wrap: 01:00-03:00 on the 14th only.
        {"01:00-03:00", "2026-05-13 20:00:00", "020000", "0514", 18'000'000},
        // Arrived inside the night: 18:00 to 23:00, less 21:30-23:00.
        {"21:30-05:00", "2026-05-13 18:00:00", "230000", "0513", 12'600'000},
    };
    for (const Case& c : cases) {
        RaceGroup g{{3, "05/13", "SITE"}, {}};
        g.lofts << loft("A.T01",
                        header("01", "001", "051326040000", "000000000000", "000000000000"),
                        {arrival("AU26ABCD000101", c.clocked, c.monthDay)});
        ResultOptions o = optionsAt(c.liberation);
        o.deadTime = parseDeadTime(QString::fromLatin1(c.deadTime));
        ASSERT_TRUE(o.deadTime) << c.deadTime;
        const RaceResult r = computeRaceResult(g, site, o, owners({{"001", {true, "A", home}}}));
        ASSERT_EQ(r.placed.size(), 1) << c.deadTime << " " << c.liberation;
        EXPECT_EQ(r.placed[0].flightMs, c.flightMs) << c.deadTime << " " << c.liberation;
    }
}

TEST(DeadTime, Parsing) {
    EXPECT_EQ(parseDeadTime("21:30-05:00")->startMinute, 21 * 60 + 30);
    EXPECT_EQ(parseDeadTime("21:30-05:00")->endMinute, 5 * 60);
    EXPECT_EQ(parseDeadTime(" 1:00 - 3:15 ")->endMinute, 3 * 60 + 15);
    for (const char* bad :
         {"", "21:30", "24:00-05:00", "21:60-05:00", "21:30-05:00x", "05:00-05:00"})
        EXPECT_FALSE(parseDeadTime(QString::fromLatin1(bad))) << bad;
}

TEST(NotPlaced, EachReason) {
    // Liberation 2026-05-13 12:00:00 at JFK; 5,551,759.4 m to LHR at 3000 m/min takes
    // 1850.6 min, so a bird home after 24 h is too fast.
    struct Case {
        LoftOwner owner;
        const char* time;
        const char* monthDay;
        const char* reason;
    } cases[] = {
        {{true, "EARLY", kLhr}, "115959", "0513", "clocked before the liberation"},
        {{true, "NOWHERE", std::nullopt}, "040000", "0515", "loft without a position"},
        {{false, "", kLhr}, "040000", "0515", "flyer not in the database"},
        {{true, "FAST", kLhr}, "120000", "0514", "velocity 3855.388 m/min"},
        {{true, "HOME", kJfk}, "040000", "0515", "velocity 0.000 m/min"},
    };
    for (const Case& c : cases) {
        RaceGroup g{{3, "05/13", "JFK"}, {}};
        g.lofts << loft("A.T01",
                        header("01", "007", "051326040000", "000000000000", "000000000000"),
                        {arrival("AU26ABCD000701", c.time, c.monthDay)});
        const RaceResult r = computeRaceResult(g, kJfk, optionsAt("2026-05-13 12:00:00"),
                                               owners({{"007", c.owner}}));
        EXPECT_TRUE(r.placed.isEmpty()) << c.reason;
        ASSERT_EQ(r.notPlaced.size(), 1) << c.reason;
        EXPECT_EQ(r.notPlaced[0].band, "AU26ABCD000701");
        EXPECT_TRUE(r.notPlaced[0].reason.startsWith(QString::fromLatin1(c.reason)))
            << r.notPlaced[0].reason.toStdString();
        EXPECT_EQ(r.audit[0].clocked, 1);
    }
    // An unknown flyer is named by his club and flyer number.
    RaceGroup g{{3, "05/13", "JFK"}, {}};
    g.lofts << loft("A.T01", header("01", "999", "051326040000", "000000000000", "000000000000"),
                    {arrival("AU26ABCD000701", "040000", "0515")});
    EXPECT_EQ(
        computeRaceResult(g, kJfk, optionsAt("2026-05-13 12:00:00"), owners({})).notPlaced[0].flyer,
        "Club 01 flyer 999");
}

TEST(ClockingYear, JanuaryClockingOfADecemberRaceIsTheNextYear) {
    RaceGroup g{{3, "12/31", "SITE"}, {}};
    g.lofts << loft(
        "A.T01",
        header("01", "001", "123126040000", "000000000000", "000000000000", "03", "12/31", "SITE"),
        {arrival("AU26ABCD000101", "080000", "0101")});
    const RaceResult r = computeRaceResult(g, at(51.0, 4.0), optionsAt("2026-12-31 20:00:00"),
                                           owners({{"001", {true, "A", at(51.5, 4.5)}}}));
    ASSERT_EQ(r.placed.size(), 1);
    EXPECT_EQ(r.placed[0].clocked, when("2027-01-01 08:00:00"));
    EXPECT_EQ(r.placed[0].flightMs, 12 * 3'600'000);
    EXPECT_TRUE(r.audit[0].line().contains("taken as of 2027")) << r.audit[0].line().toStdString();
}

TEST(Csv, QuotesFieldsThatNeedIt) {
    RaceGroup g{{3, "05/13", "SITE"}, {}};
    g.lofts << loft("A.T01", header("01", "001", "051326040000", "000000000000", "000000000000"),
                    {arrival("AU26ABCD000101", "140000", "0513")});
    const RaceResult r =
        computeRaceResult(g, at(51.0, 4.0), optionsAt("2026-05-13 12:00:00"),
                          owners({{"001", {true, "SMITH, \"JR\"", at(51.5, 4.5)}}}));
    EXPECT_TRUE(csvLines(r)[1].startsWith("1,\"SMITH, \"\"JR\"\"\",AU26ABCD000101,"))
        << csvLines(r)[1].toStdString();
}

// Race files on disk: groups, several races in one file, training files, duplicates, and
// the same bytes whatever the folder and the order the files were written in.
class RaceFolder : public ::testing::Test {
  protected:
    static void write(const QString& folder, const QString& name, const QList<QByteArray>& lines) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray& l : lines) f.write(l + "\r\n");
    }
    // Loft 001 flew races 3 and 4 with one module; loft 002 race 3, saved under both names.
    static void fill(const QString& folder, bool reversed) {
        QList<std::pair<QString, QList<QByteArray>>> files = {
            {"12340501.001",
             {header("01", "001", "051326040000", "000000000000", "000000000000"),
              arrival("AU26ABCD000101", "140000", "0513"),
              header("01", "001", "052026040000", "000000000000", "000000000000", "04", "05/20",
                     "OTHER"),
              arrival("AU26ABCD000102", "150000", "0520")}},
            {"12340501.002",
             {header("01", "002", "051326040000", "000000000000", "000000000000"),
              arrival("AU26ABCD000201", "140000", "0513"),
              arrival("AU26ABCD000202", "000000", "0000")}},
            {"05132601.002",
             {header("01", "002", "051326040000", "000000000000", "000000000000"),
              arrival("AU26ABCD000201", "140000", "0513"),
              arrival("AU26ABCD000202", "000000", "0000")}},
            // A training file: "*" at character 45 of its first line.
            {"12340501.003",
             {QByteArray("1234" /*concourse*/ "05" /*combine*/ "01" /*club*/ "003" /*flyer*/
                         "00012345" /*serial*/ "051326040000" /*set*/) +
                  QByteArray(13, '0') + "*0000",
              arrival("AU26ABCD000301", "140000", "0513")}},
        };
        if (reversed) std::reverse(files.begin(), files.end());
        for (const auto& [name, lines] : files) write(folder, name, lines);
    }
};

TEST_F(RaceFolder, GroupsRacesAndCountsADuplicateOnce) {
    QTemporaryDir dir;
    fill(dir.path(), false);
    const QList<RaceGroup> groups = raceGroups(dir.path());
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].choiceLine(), "Race 3  05/13  JFK  (2 lofts)");
    EXPECT_EQ(groups[1].choiceLine(), "Race 4  05/20  OTHER  (1 loft)");
    EXPECT_EQ(groups[1].lofts[0].arrivals.size(), 1);
    // Files are taken in name order: the alternative name comes first.
    const LoftRace& twice = groups[0].lofts[0];
    EXPECT_EQ(twice.fileName, "05132601.002");
    EXPECT_EQ(twice.duplicateFiles, QStringList{"12340501.002"});
    const RaceResult r = computeRaceResult(
        groups[0], at(51.0, 4.0), optionsAt("2026-05-13 12:00:00"),
        owners({{"001", {true, "A", at(51.5, 4.5)}}, {"002", {true, "B", at(51.5, 4.5)}}}));
    EXPECT_EQ(r.placed.size(), 2);
    EXPECT_EQ(r.audit[1].basketed, 2);
    EXPECT_TRUE(r.audit[1].line().contains("12340501.002")) << r.audit[1].line().toStdString();
}

TEST_F(RaceFolder, SameBytesWhateverTheFolderAndOrder) {
    QTemporaryDir one, two;
    fill(one.path(), false);
    fill(two.path(), true);
    const LoftOwnerLookup lookup =
        owners({{"001", {true, "A", at(51.5, 4.5)}}, {"002", {true, "B", at(51.6, 4.4)}}});
    const ResultOptions o = optionsAt("2026-05-13 12:00:00");
    const QByteArray a =
        resultCsv(computeRaceResult(raceGroups(one.path())[0], at(51.0, 4.0), o, lookup));
    const QByteArray b =
        resultCsv(computeRaceResult(raceGroups(two.path())[0], at(51.0, 4.0), o, lookup));
    EXPECT_EQ(a.count('\n'), 3);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace tarvel
