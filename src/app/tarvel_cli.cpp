// tarvel-cli: the program without windows. Reads the clock status, steps the
// memory module's block streams, sends inventories and liberation points and
// lists the administration database, over the same code as the program.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <cstdio>
#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "CliAdmin.h"
#include "CliFindClock.h"
#include "CliImport.h"
#include "CliMaintenance.h"
#include "CliPositions.h"
#include "CliRace.h"
#include "CliReport.h"
#include "CliResult.h"
#include "CliSupport.h"

#include <QGuiApplication>
#include <cstring>
#include <memory>
#include "CliReceive.h"
#include "CliTransfers.h"
#include "CliWinSpeed.h"
#include "ClockLink.h"
#include "ConsoleProgress.h"
#include "ConsolePrompts.h"
#include "DatabaseAddress.h"
#include "DatabaseCommands.h"
#include "LocalFiles.h"
#include "AdminDatabase.h"
#include "MonotonicClock.h"
#include "ProgramFolders.h"
#include "ProgramVersion.h"
#include "Protocol.h"
#include "RecordSet.h"
#include "QtSerialPort.h"
#include "TracingPort.h"
#include "SettingsStore.h"
#include "WholeFile.h"

using namespace tarvel;

namespace {

// If this many requests pass without EOT, blocks ends with status 0 and whatever it has printed.
constexpr int kMaxBlocks = 100000;  // no module holds more; ends a runaway stream

// One row per command: the whole usage and each command's help come from here. A new
// command is a new row (its synopsis lines, then its explanation lines) and a branch of
// main()'s dispatch.
struct CommandHelp {
    // Compared exactly with the command word by commandNamed, so it must be the word main
    // dispatches on.
    const char* name;
    const char* synopsis;     // after "tarvel-cli "; a line that begins with a blank goes on
    const char* explanation;  // lines as the usage shows them
};

// clang-format off
constexpr CommandHelp kCommands[] = {
    {"status", "[--port N] [--settings FILE] status [--json]",
     "  status      read the clock status: one \"Name: value\" line per field (Clock, Module\n"
     "              version, Module serial, Base version, Base serial, State, Time), then\n"
     "              the database file in use (Database file)\n"
     "    --json    the same fields as one JSON object, keys in camelCase\n"},
    {"blocks", "[--port N] [--settings FILE] blocks W|X",
     "  blocks W    step the arrival stream to its end, one block per line\n"
     "  blocks X    step the administration stream to its end, one block per line\n"},
    {"winspeed", "[--port N] [--settings FILE] winspeed [--date MM/DD[/YYYY]] [--out FILE]\n"
                 "           [--yes] [--again] [--rename-old | --discard-old]",
     "  winspeed    read the race data and save them in the week's WinSpeed file; prints its path\n"
     "    --date    the liberation date (default: the first race's date, this year)\n"
     "    --out     the file (default: W00000nn.D00, nn the week, in the race data folder)\n"
     "    --yes     save also when a race lacks its number or strike-out (WinSpeed notice)\n"
     "    --again   save also when the file already holds the same races unchanged\n"
     "    --rename-old   a file of a save more than 350 days older is kept as .Oyy\n"
     "    --discard-old  ... or replaced; without either nothing is written\n"},
    {"trv", "[--port N] [--settings FILE] trv [--replace | --alternative]",
     "  trv         save the memory module as a race file in the race data folder\n"
     "              (TARVEL_TRV_DIR, else ~/TRV) and print its path; when the file\n"
     "              exists, --replace replaces it, --alternative saves under the\n"
     "              alternative name, and without either nothing is written\n"},
    {"send-birds", "[--port N] [--settings FILE] send-birds \"FLYER NAME\" [--band KEY]... [--yes]",
     "  send-birds  send the flyer's inventory to the memory module; with --band, only the\n"
     "              birds of those 14-character band keys (in bird-list order); --yes answers\n"
     "              OK when the module holds another flyer's name (else nothing is sent)\n"},
    {"receive-birds", "[--port N] [--settings FILE] receive-birds [--add-owner]",
     "  receive-birds  merge the memory module's inventory into the database; an owner\n"
     "              who is not a flyer stops it, unless --add-owner adds him (first club)\n"},
    {"send-liberations", "[--port N] [--settings FILE] send-liberations",
     "  send-liberations  send the stored liberation points to the clock\n"},
    {"find-clock", "[--settings FILE] find-clock [--save]",
     "  find-clock  ask every serial device and [Ports] entry for the clock's status and\n"
     "              list what answers; --save makes the first answer the configured port\n"},
    {"clubs", "clubs", "  clubs       the club list, one line per club\n"},
    {"flyers", "flyers [SEARCH]",
     "  flyers      the flyer list, or the flyers whose name begins with SEARCH\n"},
    {"birds", "birds \"FLYER NAME\"", "  birds       the bird list of the flyer of that name\n"},
    {"liberations", "liberations", "  liberations the liberation points\n"},
    {"set-loft", "set-loft \"FLYER NAME\" LAT LON",
     "  set-loft    store (or replace) the position of the flyer's loft\n"
     "              LAT, LON: decimal degrees (\"51.219389\", \"-1.5\") or degrees, minutes and\n"
     "              seconds with a hemisphere (\"51:13:09.8N\", \"4 24 09.0 E\"); prints the\n"
     "              stored line as lofts lists it\n"},
    {"set-site", "set-site \"SITE NAME\" LAT LON",
     "  set-site    store (or replace) the position of the release site of that name (as\n"
     "              race headers carry it, any letter case); LAT, LON as for set-loft;\n"
     "              prints the stored line as sites lists it\n"},
    {"lofts", "lofts",
     "  lofts       every flyer with his loft: name, latitude and longitude as typed, decimal\n"
     "              degrees, apart by tabs (\"no position\" when he has none)\n"},
    {"sites", "sites", "  sites       the release sites, as lofts lists the lofts\n"},
    {"races", "races [DIR]",
     "  races       the race files of DIR (default: the race data folder), as the\n"
     "              race file browser lists them\n"},
    {"import-dos", "import-dos S-FILE --club \"CLUB NAME\" [--flyer \"FLYER NAME\"]...",
     "  import-dos  import the flyers of a DOS club file (or the named ones) with their birds\n"
     "              into the club of that name; their bird files lie beside it\n"},
    {"compact", "compact", "  compact     compact the database (a backup of it is kept first)\n"},
    {"repair", "repair", "  repair      repair a damaged database (kept as a backup), then compact it\n"},
    {"backups", "backups", "  backups     the database's backups, newest first\n"},
    {"restore", "restore BACKUP [--yes]",
     "  restore     put back the database from that backup (its file name as backups\n"
     "              lists it); --yes answers the question Yes, else nothing is changed\n"},
    {"report", "report FILE [--race N] [--text | --pdf OUT]",
     "  report      the race report of race N (default 1, as the race box counts) of\n"
     "              the race file, as the report window writes it beside the file; a FILE\n"
     "              without a folder in its name that is not in the current folder is\n"
     "              taken from the race data folder, so a name as races lists it will do\n"
     "    --pdf     write the printed page into the PDF file OUT instead; prints its path\n"},
    {"result", "result --race N --date MM/DD/YYYY --liberation \"MM/DD/YYYY HH:MM:SS\"\n"
               "           [--dead-time HH:MM-HH:MM] [--unit m|yd] [--no-correction | --correct-over SECONDS]\n"
               "           [--pdf FILE] [DIR]",
     "  result      the club's result of race N of that date from the race files of DIR\n"
     "              (default: the race data folder), as CSV; the clock audit and the birds\n"
     "              not placed go to standard error; exit 1 when no file holds the race or\n"
     "              its liberation point has no position\n"
     "    --liberation   the liberation's date and time\n"
     "    --dead-time    the nightly dark hours, left out of flight times (default: none)\n"
     "    --unit    distances and velocities in metres (m, the default) or yards (yd)\n"
     "    --no-correction   clock times as clocked; --correct-over SECONDS corrects only a\n"
     "              clock whose error at the knock-off exceeds SECONDS (default: always)\n"},
    {"help", "help COMMAND", "  help        that command's part of this text\n"},
};
// clang-format on

constexpr char kUsageEnd[] =
    "  (the database is the program's: zevorizovu.mdb in its folder, in ~/.local/share/Tarvel\n"
    "  when it is installed, or in TARVEL_HOME; status names it)\n"
    "  --port N    use serial port N instead of the configured one\n"
    "  --settings  use this settings file instead of the user's\n"
    "  --trace FILE  (clock commands) append every byte sent and received to FILE\n"
    "  --database URI  use this PostgreSQL server (postgresql://host/dbname?user=NAME)\n"
    "              instead of the settings' [Database] Server= or the file\n"
    "  --help, -h  this text\n"
    "  --version   the program's version\n"
    "exit status: 0 done, 1 stopped (no module answered, a clock error, a refusal), 2 bad usage\n";

// Linear search of kCommands; nullptr means an unknown command. main checks this before any
// dispatch, so a command left out of the table is rejected even if a runner would handle it.
const CommandHelp* commandNamed(const QString& name) {
    for (const CommandHelp& c : kCommands)
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

// "usage: tarvel-cli ..." for the first synopsis line, aligned "tarvel-cli ..." for the others.
QString synopsisLines(const CommandHelp& c, bool first) {
    // Example: winspeed's first line becomes "usage: tarvel-cli [--port N] ...", and its second
    // line, which begins with blanks, is kept as it is after seven blanks, so it lines up under
    // the first. first is cleared after one line, so a call yields at most one "usage: ".
    QString text;
    for (const QString& line : QString::fromUtf8(c.synopsis).split(u'\n')) {
        text += QLatin1String(first ? "usage: " : "       ");
        text += line.startsWith(u' ') ? line : QStringLiteral("tarvel-cli ") + line;
        text += u'\n';
        first = false;
    }
    return text;
}

// Converted to the local 8-bit encoding, written as raw bytes and flushed, so the text reaches a
// pipe in full before the process exits.
void printText(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// All synopses come first, then all explanations, then the shared options; only the very first
// line gets "usage: ", because text is empty only before the first command. Asking for help is no
// error, hence 0.
int usage() {
    QString text;
    for (const CommandHelp& c : kCommands) text += synopsisLines(c, text.isEmpty());
    for (const CommandHelp& c : kCommands) text += QString::fromUtf8(c.explanation);
    printText(text + QString::fromUtf8(kUsageEnd));
    return 0;
}

// "help COMMAND".
int commandHelp(const QStringList& args) {
    // args is main's rest, so args.first() is "help"; exactly one command name must follow. The
    // error helpers' return values are passed on as the exit status.
    if (args.size() < 2) return missingArgument(args.first(), QStringLiteral("COMMAND"));
    if (args.size() > 2) return unexpectedWord(args.first(), args.at(2));
    const CommandHelp* c = commandNamed(args.at(1));
    if (!c) return usageError(QStringLiteral("unknown command '%1'").arg(args.at(1)));
    printText(synopsisLines(*c, true) + QString::fromUtf8(c->explanation));
    return 0;
}

// One block per line; stdout is flushed once, at the end of blocks.
void printWireLine(const QByteArray& wire) {
    // Wire bytes are shown as Latin-1, whatever the terminal's encoding.
    const QByteArray text = QString::fromLatin1(wire).toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
}

// The status bar's panels as named fields; the caption panels ("RBM V :") give way to the
// names. The key is the field's name in the JSON form.
struct StatusField {
    const char* name;
    const char* key;
    int panel;
};
// panel indexes StatusPanels: 1, 3, 5, 7 and 9 are not read, and 11 is replaced by status with the
// local time.
constexpr StatusField kStatusFields[] = {
    {"Clock", "clock", 0},          {"Module version", "moduleVersion", 2},
    {"Module serial", "moduleSerial", 4}, {"Base version", "baseVersion", 6},
    {"Base serial", "baseSerial", 8}, {"State", "state", 10},
    {"Time", "time", 11},
};

// Reads the status once and builds both forms from the same values: "Name: value" lines, or one
// compact JSON object, each ending with the database in use. The exit status is 1 when the status
// holds no module serial, even if the clock answered.
int status(ClockLink& link, bool json) {
    link.ReadClockStatus();
    StatusPanels panels = statusPanelTexts(link.status());
    // The Time field is this computer's time when the status was read.
    panels[11] = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    QJsonObject object;
    QStringList lines;
    for (const StatusField& f : kStatusFields) {
        // A state text may end in a blank, which means nothing to a reader or a parser.
        const QString value = withoutTrailingBlanks(panels[size_t(f.panel)]);
        object.insert(QLatin1String(f.key), value);
        // An empty value gives "Name:" with no trailing blank.
        lines << QLatin1String(f.name) + u':' + (value.isEmpty() ? QString() : u' ' + value);
    }
    // Which database the other commands work on, for a user with more than one.
    const DatabaseAddress database = databaseAddressFor(programFolder());
    // A server is shown under databaseServer and a file under databaseFile, so the JSON key tells
    // a parser which kind is in use.
    if (database.engine == Engine::Server) {
        object.insert(QStringLiteral("databaseServer"), database.shown());
        lines << QStringLiteral("Database server: ") + database.shown();
    } else {
        object.insert(QStringLiteral("databaseFile"), database.location);
        lines << QStringLiteral("Database file: ") + database.location;
    }
    if (json)
        printLine(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    else
        printLines(lines);
    // As for every command of the program: no module serial, no module.
    return link.status().ModuleSerial.isEmpty() ? 1 : 0;
}

// Without a display, and without the session's runtime folder that a desktop provides, Qt
// would look for a window system (a PDF needs fonts, hence a GUI application) and warn about
// the folder on every run. Neither is needed: no window is ever shown.
void runWithoutWindowSystem() {
    // Set only when unset, so a platform chosen in the environment still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_UNIX
    // A runtime folder already provided by the session is used as it is.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    // Qt's own fallback, made as Qt wants it (ours, 0700) before Qt looks; a folder that
    // someone else made is left to Qt to complain about.
    const QByteArray folder =
        QFile::encodeName(QDir::tempPath()) + "/tarvel-runtime-" + QByteArray::number(::getuid());
    ::mkdir(folder.constData(), 0700);
    // lstat does not follow a symbolic link, so a link at that path fails S_ISDIR. The folder is
    // used only if it is a directory owned by this user with mode exactly 0700. A failed mkdir, as
    // when the folder already exists, is ignored because this check decides.
    struct stat st;
    if (::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 0777) == 0700)
        qputenv("XDG_RUNTIME_DIR", folder);
#endif
}

// Requests blocks of one stream ('W' arrival, any other letter administration) until EOT, a
// failure or kMaxBlocks requests, printing each block as one line. A one-byte ACK marks the start
// and is not counted; an empty reply counts as a failed check; any other single byte stops with 1.
// The progress is hidden and the port closed on every way out of the loop.
int blocks(ClockLink& link, char stream) {
    ConsoleProgress progress;
    progress.show();
    int count = 0;
    int result = 0;
    for (int request = 1; request <= kMaxBlocks; ++request) {
        const QByteArray reply = stream == 'W' ? link.ReadArrivalBlock() : link.ReadAdminBlock();
        // EOT is the normal end, with status 0.
        if (reply.size() == 1 && reply[0] == EOT) break;
        if (reply.size() == 1 && reply[0] == ACK) continue;  // the stream started
        // portUnavailable is checked as well, so a port that failed mid-stream stops the loop
        // instead of being read again.
        if (isErrorCode(reply) || link.portUnavailable()) {
            result = 1;  // the exchange has said why
            break;
        }
        if (reply.size() <= 1) {
            // Numbered count + 1, the block that was due: after three good blocks the message
            // names block 4.
            std::fprintf(stderr, "Block %d: %s\n", count + 1,
                         reply.isEmpty() ? "the reply failed its check"
                                         : "unexpected one-byte reply");
            result = 1;
            break;
        }
        printWireLine(reply);
        ++count;
        progress.setCountText(QString::number(count) + QStringLiteral(" Blocks Transferred"));
        progress.repaint();
    }
    progress.hide();
    link.port().close();
    std::fflush(stdout);
    return result;
}

}  // namespace

// Order matters: the file-size signal and the windowless set-up come before the application
// object; global options are taken out of the words; the command is checked against kCommands, the
// database is seeded, then the database commands' runners are tried in turn, and only the clock
// commands reach the serial port.
int main(int argc, char** argv) {
    ignoreFileSizeSignal();  // before anything can write
    runWithoutWindowSystem();
    // A PDF needs fonts, so the report's PDF runs with a (screenless) GUI.
    bool wantsPdf = false;
    // --pdf is looked for anywhere in argv, before the command is known, because the application's
    // type must be chosen before it is built; a --pdf that is another option's value still picks
    // the GUI application.
    for (int i = 1; i < argc; ++i) wantsPdf = wantsPdf || std::strcmp(argv[i], "--pdf") == 0;
    // Held until main returns, so the application lives for every command.
    const std::unique_ptr<QCoreApplication> application =
        wantsPdf ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvel"));
    // Qt reads arguments as UTF-8 and loses the bytes of a Latin-1 file name; they are read
    // here as file names are read from a folder, so that the name opens again. The
    // application has taken its own options out of argv.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << localNameText(QByteArray(argv[i]));

    // -1 means no --port; the settings' port is used later.
    int port = -1;
    QString settingsFile;
    QString traceFile;
    QStringList rest;
    // Global options may stand before or after the command; every other word goes into rest in
    // order, so rest[0] is the command. A value is taken as it stands, so "--settings --json" uses
    // "--json" as the settings file.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool takesValue = a == QLatin1String("--port") || a == QLatin1String("--settings") ||
                                a == QLatin1String("--trace") || a == QLatin1String("--database");
        if (takesValue && i + 1 >= args.size())
            return usageError(QStringLiteral("%1 needs a value").arg(a));
        if (a == QLatin1String("--port")) {
            bool ok = false;
            // 0 passes here; whether a number names a device is left to setPortNumber.
            port = args[++i].toInt(&ok);
            if (!ok || port < 0)
                return usageError(QStringLiteral("--port '%1' is not a port number").arg(args[i]));
        } else if (a == QLatin1String("--settings")) {
            settingsFile = args[++i];
        } else if (a == QLatin1String("--trace")) {
            traceFile = args[++i];
        } else if (a == QLatin1String("--database")) {
            // Applied while the words are read, so it comes before every database opened later in
            // main.
            chooseDatabaseForProcess(args[++i]);
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            // Help and version end the run at once, whatever other words are given.
            return usage();
        } else if (a == QLatin1String("--version")) {
            printLine(QStringLiteral("tarvel-cli ") + QString::fromUtf8(kTarvelVersion));
            return 0;
        } else {
            rest << a;
        }
    }
    if (rest.isEmpty()) return usageError(QStringLiteral("no command given"));
    const QString command = rest.first();
    if (command == QLatin1String("help")) return commandHelp(rest);
    // Checked before the database is seeded, so a mistyped command changes nothing on disk; a word
    // beginning with '-' is called an unknown option.
    if (!commandNamed(command))
        return usageError((command.startsWith(u'-') ? QStringLiteral("unknown option '%1'")
                                                    : QStringLiteral("unknown command '%1'"))
                              .arg(command));

    // An installed program's first start: the empty database into the user's data folder.
    if (const QString failed = seedProgramFolder(QLatin1String(kDatabaseFileName)); !failed.isEmpty())
        printNote(failed);

    ConsolePrompts prompts;
    // Each runner returns a negative number for a command that is not its own and an exit status
    // otherwise, so the first runner that knows the word ends the run.
    if (const int listed = runAdminListing(rest, programFolder(), prompts); listed >= 0)
        return listed;
    // Passed as a callable, so the import decides when the backup is made; a server database
    // returns true without a file backup.
    const auto backup = [&prompts] {
        // A server's database is kept by its administrator: the import's own transactions
        // stand in for the file's backup.
        if (databaseAddressFor(programFolder()).engine == Engine::Server) return true;
        return BackupBeforeImport(DatabaseFile::inProgramFolder(programFolder()), prompts);
    };
    if (const int imported = runImportDos(rest, programFolder(), prompts, backup); imported >= 0)
        return imported;

    if (const int done = runPositionsCommand(rest, programFolder(), prompts); done >= 0)
        return done;
    if (const int listed = runRaceListing(rest, prompts); listed >= 0) return listed;
    if (const int done = runMaintenanceCommand(rest, programFolder(), prompts); done >= 0)
        return done;
    if (const int reported = runReportCli(rest, programFolder(), prompts); reported >= 0)
        return reported;
    if (const int computed = runResultCli(rest, programFolder(), prompts); computed >= 0)
        return computed;

    // The commands over the clock link.
    bool badTrv = false;
    // badTrv reports bad trv usage; an empty result with badTrv false means the command is not
    // trv.
    const std::optional<ExistingFile> trv = parseTrvCommand(rest, &badTrv);
    if (badTrv) return 2;
    const bool isStatus = command == QLatin1String("status");
    // --json counts only as the sole word after status: "status --json x" has three words, so json
    // is false and the check below reports "x".
    const bool json = rest.size() == 2 && rest[1] == QLatin1String("--json");
    if (isStatus && rest.size() > (json ? 2 : 1)) return unexpectedWord(command, rest.last());
    const bool isBlocks = command == QLatin1String("blocks");
    if (isBlocks && rest.size() < 2) return missingArgument(command, QStringLiteral("W or X"));
    if (isBlocks && rest.size() > 2) return unexpectedWord(command, rest[2]);
    // After this check rest[1] is exactly "W" or "X", which the dispatch below relies on.
    if (isBlocks && rest[1] != QLatin1String("W") && rest[1] != QLatin1String("X"))
        return usageError(QStringLiteral("blocks: '%1' is not W or X").arg(rest[1]));
    std::optional<WinSpeedOptions> winspeed;
    if (command == QLatin1String("winspeed")) {
        winspeed = parseWinSpeedOptions(rest.mid(1));
        if (!winspeed) return 2;
    }
    const bool isReceive = command == QLatin1String("receive-birds");
    // Same pattern as status: --add-owner only as the sole word after the command.
    const bool addOwner = isReceive && rest.size() == 2 && rest[1] == QLatin1String("--add-owner");
    if (isReceive && rest.size() > (addOwner ? 2 : 1)) return unexpectedWord(command, rest.last());
    // Runs for every command and returns Kind::None for any that is not a send.
    const SendCommand send = parseSendCommand(rest);
    if (send.kind == SendCommand::Kind::BadUsage) return 2;
    const bool isFind = command == QLatin1String("find-clock");
    // find-clock takes only --save, once: "find-clock --save --save" differs from that list and is
    // reported.
    if (isFind && rest.size() > 1 && rest != QStringList{command, QStringLiteral("--save")})
        return unexpectedWord(command, rest.last());
    // A command in kCommands that none of the runners or clock commands claimed is still unknown.
    if (!isStatus && !isBlocks && !trv && !winspeed && !isReceive && !isFind &&
        send.kind == SendCommand::Kind::None)
        return usageError(QStringLiteral("unknown command '%1'").arg(command));

    // The trace file is opened once to prove it can be written, in append mode so earlier traces
    // are kept; trace gives its name and stays empty without --trace.
    TraceTarget trace;
    if (!traceFile.isEmpty()) {
        QFile file(traceFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "Cannot write the trace file %s: %s\n", qPrintable(traceFile),
                         qPrintable(file.errorString()));
            return 1;
        }
        trace = [traceFile] { return traceFile; };
    }
    SettingsStore settings = settingsFile.isEmpty() ? SettingsStore() : SettingsStore(settingsFile);
    // find-clock probes the devices itself, so it runs before the port number is settled and any
    // --port is not used.
    if (isFind) return runFindClock(rest.mid(1), settings, prompts, trace);
    // The settings' Config/Comports, "1" when absent; text that is not a number gives 0 through
    // toInt.
    if (port < 0) port = settings.value(QStringLiteral("Config"), QStringLiteral("Comports"), QStringLiteral("1")).toInt();

    ClockPort clockPort(settings, trace);
    SerialPort& serial = clockPort.port();
    // A number that names no device gets the exchange's E5 message, as a port that cannot be
    // opened does, plus a note naming the number.
    if (!serial.setPortNumber(port)) {
        // What the exchange says when it cannot open such a port.
        prompts.message(exchangeErrorMessage(QByteArrayLiteral("E5")), QString());
        printNote(QStringLiteral("port %1 names no serial device").arg(port));
        return 1;
    }
    SteadyClock clock;
    ClockLink link(serial, prompts, clock);
    // Picks exactly one clock command; the last case is status or blocks, and blocks gets 'W' or
    // 'X' from rest[1], checked above.
    const int result = [&] {
        if (winspeed) return runWinSpeedCli(*winspeed, link);
        if (trv) return runTrvSave(link, prompts, *trv);
        if (isReceive) return runReceiveBirds(link, programFolder(), prompts, addOwner);
        if (send.kind != SendCommand::Kind::None)
            return runSendCommand(send, link, programFolder(), settings, prompts);
        return isStatus ? status(link, json) : blocks(link, rest[1].at(0).toLatin1());
    }();
    // The program's message says that the port cannot be used; support needs to know which
    // device that is and why.
    if (!clockPort.real().openFailure().isEmpty())
        printNote(QStringLiteral("port %1 is %2: %3")
                      .arg(port)
                      .arg(serial.deviceName(), clockPort.real().openFailure()));
    // The open-failure note above comes after the command and does not change its exit status.
    return result;
}
