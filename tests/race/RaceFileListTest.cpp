// The race file browser's list rules, as pure functions and on a folder of
// fixture files.
#include <gtest/gtest.h>

#include "RaceFileList.h"
#include "RaceTestSupport.h"

namespace tarvel::test {
namespace {

// Only the last extension counts, and it must begin with a digit: "W0000024.D00" and "x.045.txt"
// are refused even though a digit or a digit-led extension appears earlier, and "trailing." has an
// empty extension, so it is refused.
TEST(RaceFileList, ExtensionsThatBeginWithADigit) {
    const std::pair<const char*, bool> cases[] = {
        {"04120712.045", true}, {"RACE.1", true},       {"mixedCase.7z", true},
        {"a.b.9x", true},       {"W0000024.D00", false}, {"04120712.O24", false},
        {"notes.txt", false},   {"noextension", false},  {"x.045.txt", false},
        {"trailing.", false},
    };
    for (const auto& [name, listed] : cases)
        EXPECT_EQ(isRaceFileName(QString::fromLatin1(name)), listed) << name;
}

// A name is skipped when it begins with RBM, Z or ST6UNST in any letter case, with or without an
// extension; "ST6UNS.001", "RB.001", "ARBM.001" and "aZ.001" show the whole prefix must stand at
// the very start.
TEST(RaceFileList, SkippedNamesInAnyLetterCase) {
    const std::pair<const char*, bool> cases[] = {
        {"RBM0012.045", true},  {"rbm0012.046", true},  {"Rbm.1", true},
        {"Zeta.001", true},     {"zulu.002", true},     {"ST6UNST1.001", true},
        {"st6unst.099", true},  {"St6UnSt", true},      {"ST6UNS.001", false},
        {"ARBM.001", false},    {"RB.001", false},      {"04120712.045", false},
        {"aZ.001", false},
    };
    for (const auto& [name, skipped] : cases)
        EXPECT_EQ(isSkippedFileName(QString::fromLatin1(name)), skipped) << name;
}

// The first item ends at the first comma or line end; a leading quote is dropped and commas inside
// the quotes are kept, an unclosed quote yields the rest of the text, and a Latin-1 byte reads as
// its Latin-1 character.
TEST(RaceFileList, FirstItemAndTrainingMark) {
    const std::pair<QByteArray, QString> items[] = {
        {"abc,def\r\nxyz", "abc"},
        {"abc\r\nxyz", "abc"},
        {"abc\nxyz", "abc"},
        {"abc", "abc"},
        {"\"a,b\",c\r\n", "a,b"},
        {"\"open", "open"},
        {"", ""},
        {"M\xDCLLER", QString::fromLatin1("M\xDCLLER")},
    };
    for (const auto& [text, item] : items) EXPECT_EQ(firstItem(text), item) << text.toStdString();

    // The training mark is a '*' as the 45th character (index 44); 43 or 45 zeros before it move
    // the star off that place, and a 44-character item has no 45th character at all.
    const QString at45 = QString(44, QLatin1Char('0')) + QLatin1Char('*');
    EXPECT_TRUE(isTrainingItem(at45));
    EXPECT_TRUE(isTrainingItem(at45 + "0000000"));
    EXPECT_FALSE(isTrainingItem(QString(43, QLatin1Char('0')) + "*0"));
    EXPECT_FALSE(isTrainingItem(QString(45, QLatin1Char('0')) + "*"));
    EXPECT_FALSE(isTrainingItem(QString(44, QLatin1Char('0'))));
}

// raceFileNames keeps all 13 names, skipped ones included, while listRaceFiles drops the six
// skipped ones (RBM..., rbm..., st6unst..., St6UnSt1..., Zeta, zulu) and marks training files with
// " T", leaving 7.
TEST(RaceFileList, FixtureFolder) {
    const QString folder = raceData("racefiles");
    // Letter case aside, by name; skipped names are still the file list's.
    EXPECT_EQ(raceFileNames(folder),
              (QStringList{"04120712.045", "comma.003", "empty.004", "LongTrainingName.1",
                           "mixedCase.7z", "quoted.008", "RBM0012.045", "rbm0012.046",
                           "st6unst.099", "St6UnSt1.001", "TRAIN001.002", "Zeta.001",
                           "zulu.002"}));
    QStringList lines;
    for (const RaceFileEntry& e : listRaceFiles(folder)) lines << e.listLine();
    EXPECT_EQ(lines, (QStringList{"04120712.045", "comma.003", "empty.004",
                                  "LongTrainingName.1 T", "mixedCase.7z", "quoted.008 T",
                                  "TRAIN001.002 T"}));
    EXPECT_EQ(listedCountText(int(lines.size())), "7 file(s) listed");
    EXPECT_EQ(listedCountText(0), "0 file(s) listed");
}

}  // namespace
}  // namespace tarvel::test
