// tarvel-cli explaining itself, run as a user would: bad usage named in one line, the usage
// and each command's part of it on request, and the clock status in a form to read and to
// parse.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CliProcess.h"
#include "ClockSimProcess.h"
#include "SettingsStore.h"

namespace tarvel::test {
namespace {

// Second line of every bad-usage message, printed after the line that names the problem.
const QString kTryHelp = QStringLiteral("Try 'tarvel-cli --help'.\n");

// Each case must exit with code 2, print nothing on standard output, and print exactly two lines
// on standard error. Problems found in a command's own options carry the command's name, such as
// "winspeed: ". Problems found before a command is chosen (no command, unknown command, --port)
// have no such prefix.
TEST(CliUsage, BadUsageNamesTheProblemInOneLine) {
    QTemporaryDir home;
    // One entry per misuse: the arguments given and the problem text expected after "tarvel-cli:
    // ".
    const struct {
        QStringList args;
        QString problem;
    } cases[] = {
        {{}, "no command given"},
        {{"foo"}, "unknown command 'foo'"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"winspeed", "--rename-old", "--discard-old"},
         "winspeed: --rename-old and --discard-old exclude each other"},
        {{"winspeed", "--date", "31/12"}, "winspeed: --date '31/12' is not a date (MM/DD or MM/DD/YYYY)"},
        {{"winspeed", "--date", "today"}, "winspeed: --date 'today' is not a date (MM/DD or MM/DD/YYYY)"},
        {{"winspeed", "--date"}, "winspeed: --date needs a value"},
        {{"winspeed", "--colour"}, "winspeed: unknown option '--colour'"},
        {{"trv", "--replace", "--alternative"}, "trv: --replace and --alternative exclude each other"},
        {{"report", "x.045", "--text", "--pdf", "x.pdf"}, "report: --text and --pdf exclude each other"},
        {{"report", "x.045", "--pdf"}, "report: --pdf needs a value"},
        {{"report", "x.045", "--race", "two"}, "report: --race 'two' is not a race number"},
        {{"report"}, "report: FILE is missing"},
        {{"result", "--race", "1", "--date", "05/11/2026", "--liberation", "05/11/2026 07:00:00",
          "--no-correction", "--correct-over", "5"},
         "result: --no-correction and --correct-over exclude each other"},
        {{"result", "--race", "1", "--date", "02/30/2026", "--liberation", "05/11/2026 07:00:00"},
         "result: --date '02/30/2026' is not a date (MM/DD/YYYY)"},
        {{"send-birds", "JONES R", "--band"}, "send-birds: --band needs a value"},
        {{"send-birds"}, "send-birds: FLYER NAME is missing"},
        {{"restore", "a.mdb", "--now"}, "restore: unknown option '--now'"},
        {{"compact", "now"}, "compact: unexpected argument 'now'"},
        {{"birds"}, "birds: FLYER NAME is missing"},
        {{"races", "a", "b"}, "races: unexpected argument 'b'"},
        {{"blocks", "Y"}, "blocks: 'Y' is not W or X"},
        {{"status", "--yaml"}, "status: unknown option '--yaml'"},
        {{"--port"}, "--port needs a value"},
        {{"--port", "COM1", "status"}, "--port 'COM1' is not a port number"},
        {{"help", "frobnicate"}, "unknown command 'frobnicate'"},
    };
    for (const auto& c : cases) {
        const CliRun r = runCli(c.args, {{"TARVEL_HOME", home.path()}});
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, 2) << what;
        // Whole-string equality, so any further diagnostic, or a problem written over two lines,
        // fails the case.
        EXPECT_EQ(r.err, "tarvel-cli: " + c.problem + "\n" + kTryHelp) << what;
        EXPECT_EQ(r.out, "") << what;
    }
}

TEST(CliUsage, HelpOnStandardOutputAndEachCommandsPart) {
    // The long and short help flags must give the same behaviour: exit 0, standard error empty.
    for (const char* flag : {"--help", "-h"}) {
        const CliRun r = runCli({flag});
        EXPECT_EQ(r.exitCode, 0) << flag;
        EXPECT_EQ(r.err, "") << flag;
        // The usage opens with the status synopsis, which carries the global --port and --settings
        // options.
        EXPECT_TRUE(r.out.startsWith("usage: tarvel-cli [--port N] [--settings FILE] status")) << flag;
        // Every command is in it, with its synopsis and its explanation.
        for (const char* command : {"status", "blocks", "winspeed", "trv", "send-birds",
                                    "receive-birds", "send-liberations", "clubs", "flyers", "birds",
                                    "liberations", "set-loft", "set-site", "lofts", "sites", "races",
                                    "import-dos", "compact", "repair", "backups", "restore",
                                    "report", "result", "help"}) {
            // MultilineOption lets ^ match at each line start. A synopsis line begins with
            // "usage:" or with six spaces lined up under it, then "tarvel-cli", the optional
            // global options, and the command as a whole word, so one command's name cannot match
            // through a longer one.
            const QRegularExpression synopsis(
                QStringLiteral("^(usage:|      ) tarvel-cli (\\[--port N\\] \\[--settings FILE\\] )?%1\\b")
                    .arg(command),
                QRegularExpression::MultilineOption);
            EXPECT_TRUE(r.out.contains(synopsis)) << command;
            // Each command also has an explanation line: a newline, two spaces, the name, a space.
            EXPECT_TRUE(r.out.contains(QStringLiteral("\n  %1 ").arg(command))) << command;
        }
        // The usage ends with the exit-status list, whose last entry is 2 for bad usage.
        EXPECT_TRUE(r.out.endsWith("2 bad usage\n"));
    }

    const CliRun report = runCli({"help", "report"});
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(report.err, "");
    // The report part starts with the report synopsis, which has no global options, followed
    // straight away by its explanation line.
    EXPECT_TRUE(report.out.startsWith("usage: tarvel-cli report FILE [--race N] [--text | --pdf OUT]\n"
                                      "  report      the race report of race N"))
        << report.out.toStdString();
    // Options are explained on lines indented by four spaces.
    EXPECT_TRUE(report.out.contains("    --pdf "));
    // Only report's part is printed, so no text from the neighbouring result command may appear.
    EXPECT_FALSE(report.out.contains("result"));

    // A synopsis of several lines keeps them together.
    const CliRun winspeed = runCli({"help", "winspeed"});
    // The second synopsis line is indented by 18 spaces: 7 for "usage: " plus 11 for "tarvel-cli
    // ". This lines its options up under the first line's options.
    EXPECT_TRUE(winspeed.out.startsWith(
        "usage: tarvel-cli [--port N] [--settings FILE] winspeed [--date MM/DD[/YYYY]] [--out FILE]\n"
        "                  [--yes] [--again] [--rename-old | --discard-old]\n"
        "  winspeed "))
        << winspeed.out.toStdString();
}

// Both programs answer --version with their name and the project's version (and the commit
// of a checkout after it), without a display and without touching any folder.
TEST(CliUsage, VersionOfBothPrograms) {
    // A fresh home folder; it is checked at the end to prove --version wrote nothing.
    QTemporaryDir home;
    for (const auto& [program, name] : {std::pair{QStringLiteral(TARVEL_CLI_PATH), "tarvel-cli"},
                                        std::pair{QStringLiteral(TARVEL_GUI_PATH), "tarvel"}}) {
        const CliRun r = runProgram(program, {"--version"}, {{"TARVEL_HOME", home.path()}},
                                    CliLimits{60000, {}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_EQ(r.err, "") << name;
        // The version is escaped because its dots would otherwise match any character. The pattern
        // requires exactly one line: the name, the version, and optionally "(git" plus hex digits,
        // optionally "-dirty", and ")".
        const QRegularExpression shape(QStringLiteral("^%1 %2( \\(git [0-9a-f]+(-dirty)?\\))?\n$")
                                           .arg(name, QRegularExpression::escape(TARVEL_PROJECT_VERSION)));
        EXPECT_TRUE(shape.match(r.out).hasMatch()) << r.out.toStdString();
    }
    // Both programs ran with this folder as TARVEL_HOME; it still being empty means neither
    // created a file or folder there.
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

// The brivo scenario: model 2.16, module version 4.02, state 8, module serial 12AB34CD,
// base version 3.05, base serial BEEF. Serial numbers show in decimal.
TEST(CliUsage, StatusIsOneNameAndValuePerLineOrOneJsonObject) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvel.ini");
    ClockSimProcess sim(ini, {"--scenario", ClockSimProcess::scenario("brivo")});
    ASSERT_TRUE(sim.started()) << sim.errorText().toStdString();
    const QStringList port{"--settings", ini, "--port", QString::number(ClockSimProcess::kPort)};
    const QMap<QString, QString> home{{"TARVEL_HOME", dir.path()}};
    // The database file that status reports, expected in the TARVEL_HOME folder.
    const QString database = dir.path() + "/zevorizovu.mdb";

    const CliRun lines = runCli(port + QStringList{"status"}, home);
    EXPECT_EQ(lines.exitCode, 0) << lines.err.toStdString();
    EXPECT_EQ(lines.err, "");
    // Serials are checked in decimal. Module serial 12AB34CD is 18×16^6 + 171×65536 + 52×256 + 205
    // = 313210061, and base serial BEEF is 48879. The time is the clock's current time, so only
    // its hh:mm:ss shape is checked.
    const QRegularExpression shape(
        "^Clock: BRIVO\n"
        "Module version: 4\\.02\n"
        "Module serial: 313210061\n"
        "Base version: 3\\.05\n"
        "Base serial: 48879\n"
        "State: New inventory in RBM\n"
        "Time: \\d\\d:\\d\\d:\\d\\d\n"
        "Database file: " + QRegularExpression::escape(database) + "\n$");
    EXPECT_TRUE(shape.match(lines.out).hasMatch()) << lines.out.toStdString();

    const CliRun json = runCli(port + QStringList{"status", "--json"}, home);
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    // An ASSERT rather than an EXPECT, so the object is never read from a document that failed to
    // parse.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    const QJsonObject o = document.object();
    EXPECT_EQ(o.value("clock").toString(), "BRIVO");
    EXPECT_EQ(o.value("moduleVersion").toString(), "4.02");
    EXPECT_EQ(o.value("moduleSerial").toString(), "313210061");
    EXPECT_EQ(o.value("baseVersion").toString(), "3.05");
    EXPECT_EQ(o.value("baseSerial").toString(), "48879");
    EXPECT_EQ(o.value("state").toString(), "New inventory in RBM");
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(o.value("time").toString()).hasMatch());
    EXPECT_EQ(o.value("databaseFile").toString(), database);
    // Exactly eight keys, each checked above, so the JSON carries the same values as the line form
    // and nothing more.
    EXPECT_EQ(o.size(), 8);
}

}  // namespace
}  // namespace tarvel::test
