/*
 * Checks the scenario reader that feeds the simulated clock. parseScenario turns text into an
 * identity plus lists of arrival (W) and admin (X) blocks, or fills in an error that names the
 * line. loadScenario adds the file's path to that error. The scenarios shipped in the scenario
 * folder must hold blocks of the sizes the program sorts by. The escapeBytes form written to logs
 * must parse back to the same bytes, so a log line can be pasted into a scenario.
 */
#include <QTemporaryDir>

#include "SimTestSupport.h"

using namespace tarvel::sim;
using namespace tarvel::sim::test;

// Versions are stored without the dot, and module ones are padded to four digits: "1.23" gives
// "0123", yet base-version "3.05" gives "305". A '#' starts a comment only outside quotes, and
// CRLF and LF endings both read. The two-byte UTF-8 sequence in the W line comes back as one byte,
// so the block holds Latin-1 bytes, while \x escapes pass high bytes through as they are.
TEST(ScenarioTest, ReadsIdentityBlocksEscapesAndLatin1) {
    const QByteArray text =
        "# comment\r\n"
        "module-version 1.23   # trailing comment\r\n"
        "model 2.16\n"
        "state 3\n"
        "module-serial 0012abCD\n"
        "base-version 3.05\n"
        "base-serial 00FF\n"
        "\n"
        "W \"S3  M\xC3\x9CLLER  \"  # UTF-8 letter, trailing blanks kept\n"
        "X \"a\\x81\\xFFb\\\\c\\\"d # not a comment\"\n";
    QString error;
    const auto s = parseScenario(text, &error);
    ASSERT_TRUE(s) << error.toStdString();
    EXPECT_EQ(s->identity.moduleVersion, "0123");
    EXPECT_EQ(s->identity.modelCode, "0216");
    EXPECT_EQ(s->identity.moduleState, '3');
    EXPECT_EQ(s->identity.moduleSerial, "0012abCD");
    EXPECT_EQ(s->identity.baseVersion, "305");
    EXPECT_EQ(s->identity.baseSerial, "00FF");
    EXPECT_EQ(s->arrivalBlocks, QList<QByteArray>{QByteArray("S3  M\xDCLLER  ")});
    EXPECT_EQ(s->adminBlocks, QList<QByteArray>{QByteArray("a\x81\xFF"
                                                           "b\\c\"d # not a comment")});

    // A file that is not UTF-8 is Latin-1: its bytes stay as they are.
    const auto latin = parseScenario("W \"M\xDCLLER\"\n", &error);
    ASSERT_TRUE(latin) << error.toStdString();
    EXPECT_EQ(latin->arrivalBlocks.value(0), QByteArray("M\xDCLLER"));

    // The readable log form goes back into a scenario unchanged.
    const QByteArray wire("\x02\x81v\xF7\x80\\\"ok", 9);
    // The nine bytes hold an STX, high bytes, a backslash and a double quote; escapeBytes must
    // write each so that the reader restores it exactly.
    const auto back = parseScenario("X \"" + escapeBytes(wire).toLatin1() + "\"", &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->adminBlocks.value(0), wire);
}

TEST(ScenarioTest, ErrorsNameTheLineAndTheProblem) {
    struct Case {
        QByteArray text;
        const char* want;
    };
    const Case cases[] = {
        {"# c\n\nmodle 1.50\n", "line 3: unknown key \"modle\""},
        {"module-version 1.2\n", "line 1: module-version must be a number like 1.23, not \"1.2\""},
        {"base-version 12.16\n", "line 1: base-version must be a number like 2.16"},
        {"module-serial 12AB\n",
         "line 1: module-serial must be 8 hexadecimal digits, not \"12AB\""},
        {"base-serial 00FG\n", "line 1: base-serial must be 4 hexadecimal digits"},
        {"state x\n", "line 1: state must be one digit"},
        {"state 1\nstate 2\n", "line 2: state is given twice"},
        {"W S1 unquoted\n", "line 1: a block must be written in double quotes"},
        {"W \"open\n", "line 1: the block's closing double quote is missing"},
        {"X \"a\\q\"\n", "line 1: unknown escape \\q"},
        {"X \"a\\x4\"\n", "line 1: \\x must be followed by two hexadecimal digits"},
        {"X \"\xE2\x82\xAC\"\n", "line 1: character '\xE2\x82\xAC' is not Latin-1"},
        {"W \"a\\x03b\"\n", "line 1: a block cannot hold the end byte \\x03"},
        {"W \"ab\" cd\n", "line 1: unexpected text after the block: \"cd\""},
        {"W \"" + QByteArray(1001, 'a') + "\"\n", "line 1: a block may hold at most 1000 bytes"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(parseScenario(c.text, &error)) << c.want;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.want))) << error.toStdString();
    }
}

// loadScenario puts "scenario <path>, " before the parser's message. A file that cannot be opened
// gives a message starting "cannot open scenario <path>". The temporary folder is removed when dir
// goes out of scope.
TEST(ScenarioTest, LoadNamesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.sim"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("model 1.50\nmodel 2.16\n");
    f.close();
    QString error;
    EXPECT_FALSE(loadScenario(path, &error));
    EXPECT_EQ(error, QStringLiteral("scenario %1, line 2: model is given twice").arg(path));
    EXPECT_FALSE(loadScenario(dir.filePath(QStringLiteral("missing.sim")), &error));
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("cannot open scenario ") + dir.filePath("missing.sim")));
}

// The shipped scenarios hold blocks of the lengths the program sorts by.
TEST(ScenarioTest, ShippedScenariosAreWellFormed) {
    struct Case {
        const char* name;
        int arrivals, admin;
        char state;
        QByteArray model;
    };
    const Case cases[] = {{"demo", 13, 8, '1', "0150"},
                          {"empty", 0, 0, '0', "0150"},
                          {"racemode", 3, 5, '1', "0150"},
                          {"brivo", 0, 6, '8', "0216"},
                          {"bench1000", 1000, 0, '1', "0216"}};
    for (const Case& c : cases) {
        const Scenario s = shipped(QString::fromLatin1(c.name));
        EXPECT_EQ(s.arrivalBlocks.size(), c.arrivals) << c.name;
        EXPECT_EQ(s.adminBlocks.size(), c.admin) << c.name;
        EXPECT_EQ(s.identity.moduleState, c.state) << c.name;
        EXPECT_EQ(s.identity.modelCode, c.model) << c.name;
        for (const QByteArray& b : s.arrivalBlocks) {
            // An arrival block is either a clocking of 25 or 26 bytes or a header of 56 to 74
            // bytes. A header carries the module serial in bytes 11 to 18, so a scenario's headers
            // must match its identity.
            const bool clocking = b.size() == 25 || b.size() == 26;
            const bool header = b.size() >= 56 && b.size() <= 74;
            EXPECT_TRUE(clocking || header) << c.name << ": " << b.constData();
            if (header) {
                EXPECT_EQ(b.mid(11, 8), s.identity.moduleSerial) << c.name;
                // A module that holds a race says so in its state: race mode.
                EXPECT_EQ(s.identity.moduleState, '1') << c.name << " holds a race";
            }
        }
        for (const QByteArray& b : s.adminBlocks) {
            // Admin blocks are sized by their opening letters: Z blocks 27 bytes, S1 34, S2 37 and
            // anything else 46.
            const int want = b.startsWith('Z')    ? 27
                             : b.startsWith("S1") ? 34
                             : b.startsWith("S2") ? 37
                                                  : 46;
            EXPECT_EQ(b.size(), want) << c.name << ": " << b.constData();
        }
    }
}
