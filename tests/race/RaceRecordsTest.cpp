// The record layouts, the sorting of the module's blocks, the readout's
// message texts and the liberation-date rules: pure functions, table tests.
#include <gtest/gtest.h>

#include "RaceReadout.h"
#include "RaceRecords.h"
#include "WinSpeedTestSupport.h"
#include "WinSpeedFile.h"

namespace tarvel::test {
namespace {

// A 74-character race header: concourse 1-4, combine 5-6, club 7-8, flyer 9-11, module 12-19, set
// date and time 20-31, stop 32-43, strike out 44-55, race number 56-57, then " 06/14 DOVER   00".
const QByteArray kDover =
    "041207120450012ABCD06142506300006152519051206152519052001 06/14 DOVER   00";
// Never struck out (positions 50-55 zero).
const QByteArray kCalais =
    "041207120450012ABCD06212506200000000000000000000000000002 06/21 CALAIS  00";

// The table checks each border of the length bands: 24/25 and 26/27 around arrivals, 48/49 and
// 55/56 around training headers, and 74/75 at the top of race headers.
TEST(RaceRecords, BlockKindByLength) {
    const struct {
        int length;
        BlockKind want;
    } cases[] = {{2, BlockKind::Other},           {24, BlockKind::Other},
                 {25, BlockKind::Arrival},        {26, BlockKind::Arrival},
                 {27, BlockKind::Other},          {48, BlockKind::Other},
                 {49, BlockKind::TrainingHeader}, {55, BlockKind::TrainingHeader},
                 {56, BlockKind::RaceHeader},     {72, BlockKind::RaceHeader},
                 {74, BlockKind::RaceHeader},     {75, BlockKind::Other}};
    for (const auto& c : cases)
        EXPECT_EQ(blockKind(QByteArray(c.length, '0')), c.want) << c.length;
}

// Each accessor is a fixed slice of kDover, traced by its positions above; raceTail starts at the
// race number (character 56) and runs to the end, keeping the race name's blanks.
TEST(RaceRecords, RaceHeaderFields) {
    const RaceHeader h{kDover};
    EXPECT_EQ(h.concourse(), "0412");
    EXPECT_EQ(h.combine(), "07");
    EXPECT_EQ(h.clubNumber(), "12");
    EXPECT_EQ(h.flyerNumber(), "045");
    EXPECT_EQ(h.moduleSerial(), "0012ABCD");
    EXPECT_EQ(h.setMonth() + h.setDay() + h.setYear(), "061425");
    EXPECT_EQ(h.setTime(), "063000");
    EXPECT_EQ(h.stopMonth() + h.stopDay() + h.stopYear(), "061525");
    EXPECT_EQ(h.stopTime(), "190512");
    EXPECT_EQ(h.strikeOutMonth() + h.strikeOutDay() + h.strikeOutYear(), "061525");
    EXPECT_EQ(h.strikeOutTime(), "190520");
    EXPECT_EQ(h.raceNumber(), "01");
    EXPECT_EQ(h.raceDate(), "06/14");
    EXPECT_EQ(h.raceName(), "DOVER   ");
    EXPECT_EQ(h.raceTail(), "01 06/14 DOVER   00");
    EXPECT_TRUE(h.isWinSpeedCompatible());

    // Calais has an all-zero strike out, so it is neither struck out nor WinSpeed compatible.
    EXPECT_FALSE(RaceHeader{kCalais}.hasStrikeOut());
    EXPECT_FALSE(RaceHeader{kCalais}.isWinSpeedCompatible());
    // Overwriting characters 56-57 with "00" makes race 0: the strike out is still there, yet the
    // header is no longer WinSpeed compatible, so compatibility needs both.
    QByteArray raceZero = kDover;
    raceZero.replace(55, 2, "00");
    EXPECT_TRUE(RaceHeader{raceZero}.hasStrikeOut());
    EXPECT_FALSE(RaceHeader{raceZero}.isWinSpeedCompatible());
}

// Only a header of exactly 72 characters gains two fill characters; 74 stays as it is and 71 is
// left untouched, and the race name's trailing blanks are never trimmed.
TEST(RaceRecords, A72CharacterHeaderGainsTwoCharactersAndKeepsItsBlanks) {
    const QByteArray h72 = kDover.left(72);  // ends in "DOVER   "
    EXPECT_EQ(extendShortHeader(h72, '0'), h72 + "00");
    EXPECT_EQ(extendShortHeader(h72, '0'), kDover);
    EXPECT_EQ(extendShortHeader(h72, '*'), h72 + "**");
    EXPECT_EQ(extendShortHeader(kDover, '0'), kDover);
    EXPECT_EQ(extendShortHeader(kDover.left(71), '0'), kDover.left(71));
}

// Arrival layout: band 1-14 (club letters 5-8, number 9-14), mark 15, time 16-21, month 22-23, day
// 24-25, flag 26.
TEST(RaceRecords, ArrivalFields) {
    const ArrivalRecord a{"AU24ABCD001240110183006141"};
    EXPECT_EQ(a.band(), "AU24ABCD001240");
    EXPECT_EQ(a.clubLetters(), "ABCD");
    EXPECT_EQ(a.bandNumber(), "001240");
    EXPECT_EQ(a.mark(), "1");
    EXPECT_EQ(a.time(), "101830");
    EXPECT_EQ(a.month(), "06");
    EXPECT_EQ(a.day(), "14");
    EXPECT_EQ(a.flag(), "1");
    EXPECT_TRUE(a.hasTime());
    EXPECT_FALSE(a.isUnknown());

    // A 25-character arrival has no flag, and its time "000000" counts as no time.
    const ArrivalRecord shortOne{"AU23ABCD00087700000000614"};
    EXPECT_EQ(shortOne.flag(), "");
    EXPECT_FALSE(shortOne.hasTime());
    // The "Unknown" test is case sensitive: "unknown" is an ordinary arrival.
    EXPECT_TRUE(ArrivalRecord{"Unknown000000011602000614"}.isUnknown());
    EXPECT_FALSE(ArrivalRecord{"unknown000000011602000614"}.isUnknown());
}

// Leading blanks are passed over and digits are read up to the first other character; text with no
// leading digit, or none at all, gives 0, as "ab", "  " and "" show.
TEST(RaceRecords, FieldNumbersReadLeadingDigits) {
    const struct {
        const char* have;
        int want;
    } cases[] = {{"000000", 0}, {"  ", 0}, {"", 0}, {"01", 1}, {" 7", 7},
                 {"ab", 0},     {"12x", 12}, {"190520", 190520}};
    for (const auto& c : cases) EXPECT_EQ(fieldNumber(c.have), c.want) << c.have;
}

// Each arrival takes the number of the last race header before it, 0 when none came yet; training
// headers start no race, "Unknown" arrivals and two-character blocks are dropped, and the
// 72-character Calais header is stored extended with "00".
TEST(RaceReadoutSorting, ArrivalsTieToTheHeaderBeforeThemAndUnknownsDrop) {
    const QList<QByteArray> blocks = {
        "AU24ABCD001234108000006130",                               // training: race 0
        kDover,
        "Unknown0000000115401206140",                               // dropped
        "AU24ABCD001234110151206140",
        "041207120450012ABCD061325060000000000000000000000000000",  // training header: ignored
        "AU24ABCD00123411430120614",                                // still race 1
        "XY",                                                       // no record
        kCalais.left(72),                                           // 72 long
        "AU24ABCD001240214354006147",
    };
    const ClassifiedBlocks c = classifyBlocks(blocks);
    // Calais is race 2, so blocks[8] after it gets 2, while only Dover counts as compatible and
    // Calais is named in the warning with its blank-padded name.
    EXPECT_EQ(c.lists.RaceHeaders, (QList<QByteArray>{kDover, kCalais.left(72) + "00"}));
    EXPECT_EQ(c.lists.Arrivals,
              (QList<QByteArray>{blocks[0], blocks[3], blocks[5], blocks[8]}));
    EXPECT_EQ(c.lists.ArrivalRace, (QList<int>{0, 1, 1, 2}));
    EXPECT_EQ(c.compatibleCount, 1);
    EXPECT_EQ(c.warning, "No 'Strike Out' for Race #02 - CALAIS  \r\n");
    EXPECT_EQ(c.limitMessage, "");
}

// Eleven race headers give a limit message instead of lists; ten are accepted and all counted.
TEST(RaceReadoutSorting, MoreThanTenRacesIsALimitNotAList) {
    QList<QByteArray> blocks(11, kDover);
    EXPECT_NE(classifyBlocks(blocks).limitMessage, "");
    blocks.removeLast();
    EXPECT_EQ(classifyBlocks(blocks).limitMessage, "");
    EXPECT_EQ(classifyBlocks(blocks).lists.RaceCount(), 10);
}

// Both texts name the menu captions of a default RaceMenuCaptions, ending in different hints for
// training data and for arrival data.
TEST(RaceReadoutMessages, TrainingDataMessagesNameTheMenuCommands) {
    const RaceMenuCaptions captions;
    EXPECT_EQ(noRacesMessage(captions),
              "No races to save.  Any clockings are training data, only. \r\n"
              "Click on 'Race Information' -> 'Save Race Data (\"TRV\" style)'\r\n"
              "Then use 'Tarvel Race Data Reports' to see available training data.");
    EXPECT_EQ(noCompatibleRacesMessage(captions),
              "No WinSpeed compatible races to save.  \r\n"
              "Click on 'Race Information' -> 'Save Race Data (\"TRV\" style)'\r\n"
              "Then use 'Tarvel Race Data Reports' to view arrival data.");
}

// The incompatible count is races minus compatible, with "is 1 race" for one and "are N races" for
// more, as {3, 1} giving 2 and {1, 0} giving 1 show.
TEST(RaceReadoutMessages, RaceCountsInTheNotice) {
    const struct {
        int races, compatible;
        const char* want;
    } cases[] = {
        {2, 1, "\r\nThere are 2 races in this clock\r\n\r\nThere is 1 race WinSpeed might not read\r\n"},
        {3, 1, "\r\nThere are 3 races in this clock\r\n\r\nThere are 2 races WinSpeed might not read\r\n"},
        {10, 9, "\r\nThere are 10 races in this clock\r\n\r\nThere is 1 race WinSpeed might not read\r\n"},
        {1, 0, "\r\nThere is 1 race in this clock\r\n\r\nThere is 1 race WinSpeed might not read\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(incompatibleRacesText(c.races, c.compatible), c.want) << c.races;
    // The title keeps the flyer name's trailing blanks as they are.
    EXPECT_EQ(winSpeedNoticeTitle("MULLER J            "), "WinSpeed Notice for MULLER J            ");
}

// Month and day come first, with an optional year, separated by '/', '-' or '.', with blanks
// around the answer ignored; without a year today's year is used, so "02/29" fails in 2025 while
// "02/29/2024" holds, and two-digit years go to 1999 for 99 and 2029 for 29.
TEST(LiberationDate, Answers) {
    const QDate today(2025, 6, 20);
    const struct {
        const char* have;
        QDate want;  // invalid: not a date
    } cases[] = {
        {"06/14", {2025, 6, 14}},      {" 6/1 ", {2025, 6, 1}},       {"06/14/2024", {2024, 6, 14}},
        {"06-14-2024", {2024, 6, 14}}, {"6.14.24", {2024, 6, 14}},    {"12/31/99", {1999, 12, 31}},
        {"01/02/29", {2029, 1, 2}},    {"02/29/2024", {2024, 2, 29}}, {"02/29", {}},
        {"13/01", {}},                 {"06/31", {}},                 {"", {}},
        {"0614", {}},                  {"06/14/202", {}},             {"June 14", {}},
        {"06/14/2024/1", {}},          {"06/", {}},                   {"-6/14", {}},
    };
    for (const auto& c : cases) {
        const std::optional<QDate> have = parseDateAnswer(QString::fromLatin1(c.have), today);
        if (c.want.isValid()) {
            EXPECT_EQ(have, std::optional<QDate>(c.want)) << c.have;
        } else {
            EXPECT_FALSE(have.has_value()) << c.have;
        }
    }
}

// The range holds both ends: 366 days before 2025-06-20 is 2024-06-19 and is accepted, 367 days
// before is refused, and so is tomorrow.
TEST(LiberationDate, FromAYearAgoToToday) {
    const QDate today(2025, 6, 20);
    EXPECT_TRUE(liberationDateInRange(today, today));
    EXPECT_TRUE(liberationDateInRange(today.addDays(-366), today));
    EXPECT_FALSE(liberationDateInRange(today.addDays(-367), today));
    EXPECT_FALSE(liberationDateInRange(today.addDays(1), today));
    EXPECT_EQ(liberationRangePrompt(today),
              "Liberation Date Must be Between : \r\n\r\n06-20-2024   &   06-20-2025\r\n\r\n"
              "Current year by default");
}

// Week 1 runs from 1 January to the first Sunday and each Monday starts the next week; 2025-01-01
// is a Wednesday, so Monday 6 January is week 2, and 2012, which began on a Sunday, reaches week
// 54 on Monday 31 December.
TEST(LiberationDate, WeeksBeginOnMondayAndWeekOneHoldsTheFirstOfJanuary) {
    const struct {
        QDate date;
        int week;
    } cases[] = {
        {{2025, 1, 1}, 1},   {{2025, 1, 5}, 1},   {{2025, 1, 6}, 2},  {{2025, 6, 14}, 24},
        {{2023, 1, 1}, 1},   {{2023, 1, 2}, 2},   {{2024, 1, 1}, 1},  {{2024, 12, 30}, 53},
        {{2012, 1, 1}, 1},   {{2012, 12, 31}, 54},
    };
    for (const auto& c : cases) EXPECT_EQ(weekNumber(c.date), c.week) << c.date.toString().toStdString();
    // Weekly names pad the week to seven digits before ".D00".
    EXPECT_EQ(weeklyFileName(7), "W0000007.D00");
    EXPECT_EQ(weeklyFileName(54), "W0000054.D00");
}

// Trace: "13/45" is no date (beep, try again: Yes); "06/21/2025" is a date but tomorrow (beep,
// asked again at once showing the range); cancelling gives the empty answer (beep, try again:
// Yes); "06/14" is accepted, so 3 beeps and 4 input prompts, each with the default "06/14".
TEST(LiberationDate, TheDialogAsksAgainUntilTheDateIsInRange) {
    const QDate today(2025, 6, 20);
    RecordingPrompts p;
    p.script.queueInput(QStringLiteral("13/45"));       // no date
    p.script.queueAnswer(PromptAnswer::Yes);            // try again
    p.script.queueInput(QStringLiteral("06/21/2025"));  // tomorrow
    p.script.queueInput(std::nullopt);                  // cancelled: the empty answer
    p.script.queueAnswer(PromptAnswer::Yes);
    p.script.queueInput(QStringLiteral("06/14"));
    int beeps = 0;
    EXPECT_EQ(askLiberationDate(p, "06/14", today, [&] { ++beeps; }), QDate(2025, 6, 14));
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(p.inputDefaults, QStringList(4, "06/14"));

    const QString range = liberationRangePrompt(today);
    const std::vector<Prompt>& all = p.script.prompts();
    ASSERT_EQ(all.size(), 6u);
    const QStringList texts = p.script.texts();
    // Only the first input prompt shows the "Current year by default" text; every later one shows
    // the range, and the try-again question comes only after an answer that is no date.
    EXPECT_EQ(texts, (QStringList{"Current year by default", "Do you wish to try again ? ", range,
                                  range, "Do you wish to try again ? ", range}));
    for (int i : {0, 2, 3, 5}) EXPECT_EQ(all[i].title, "Enter liberation date");
    for (int i : {1, 4}) {
        EXPECT_EQ(all[i].title, "Invalid data type");
        EXPECT_EQ(all[i].buttons, PromptButtons::YesNo);
        EXPECT_EQ(all[i].icon, PromptIcon::Warning);
    }

    // Answering No to the try-again question ends the dialog with no date.
    RecordingPrompts no;
    no.script.queueInput(QStringLiteral("x"));
    no.script.queueAnswer(PromptAnswer::No);
    EXPECT_EQ(askLiberationDate(no, "06/14", today, [] {}), std::nullopt);
}

// A first item starting with '0' is read as day 2-3, month 4-5, year 6-7 and shown month/day/year,
// so "0140625" gives "06/14/25"; a slice that is no valid date, as "13/32/25", or a too short item
// giving "//", is not race data.
TEST(WinSpeedFileRules, FirstSaveOfAFile) {
    const struct {
        QByteArray have;
        bool raceData;
        const char* dateText;
        QDate date;
    } cases[] = {
        {"0010624\r\n1012045...", true, "06/01/24", {2024, 6, 1}},
        {"0140625", true, "06/14/25", {2025, 6, 14}},
        {"\"0311299\",x\r\n", true, "12/31/99", {1999, 12, 31}},
        {"0140625,more\r\n", true, "06/14/25", {2025, 6, 14}},
        {"1012045003\r\n", false, "", {}},
        {"W0000024\r\n", false, "", {}},
        {"0\r\n", false, "//", {}},
        {"0321325\r\n", false, "13/32/25", {}},
    };
    for (const auto& c : cases) {
        const FileStart s = inspectFileStart(c.have);
        EXPECT_EQ(s.raceData, c.raceData) << c.have.constData();
        EXPECT_EQ(s.dateText, c.dateText) << c.have.constData();
        if (c.raceData) {
            EXPECT_EQ(s.date, c.date) << c.have.constData();
        }
    }
}

// The new name is formed from the date text's year, "24", giving "O24"; only the file name's
// extension is replaced, whatever its case, the folder named D00 stays, and a name with another
// extension gets ".O24" added.
TEST(WinSpeedFileRules, OldFileNames) {
    const struct {
        const char* path;
        const char* want;
    } cases[] = {
        {"/home/u/TRV/W0000007.D00", "/home/u/TRV/W0000007.O24"},
        {"/data/D00/w0000007.d00", "/data/D00/w0000007.O24"},  // only the file's name changes
        {"/data/race.txt", "/data/race.txt.O24"},              // never onto itself
    };
    for (const auto& c : cases) EXPECT_EQ(oldFileName(c.path, "06/01/24"), c.want) << c.path;
}

}  // namespace
}  // namespace tarvel::test
