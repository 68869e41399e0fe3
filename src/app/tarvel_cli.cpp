// tarvel-cli: the program without windows. Reads the clock status, steps the
// memory module's block streams, sends inventories and liberation points and
// lists the administration database, over the same code as the program.
#include <QCoreApplication>
#include <QFile>
#include <QTime>

#include <cstdio>
#include <cstring>

#include "CliAdmin.h"
#include "CliFindClock.h"
#include "CliImport.h"
#include "CliMaintenance.h"
#include "CliPositions.h"
#include "CliRace.h"
#include "CliReport.h"
#include "CliResult.h"

#include <QGuiApplication>
#include <cstring>
#include <memory>
#include "CliReceive.h"
#include "CliTransfers.h"
#include "CliWinSpeed.h"
#include "ClockLink.h"
#include "ConsoleProgress.h"
#include "ConsolePrompts.h"
#include "DatabaseCommands.h"
#include "LocalFiles.h"
#include "AdminDatabase.h"
#include "MonotonicClock.h"
#include "ProgramFolders.h"
#include "Protocol.h"
#include "TracingPort.h"
#include "SettingsStore.h"
#include "WholeFile.h"

using namespace tarvel;

namespace {

constexpr int kMaxBlocks = 100000;  // no module holds more; ends a runaway stream

int usage() {
    std::fputs(
        "usage: tarvel-cli [--port N] [--settings FILE] status\n"
        "       tarvel-cli [--port N] [--settings FILE] blocks W|X\n"
        "       tarvel-cli [--port N] [--settings FILE] winspeed [--date MM/DD[/YYYY]] [--out FILE]\n"
        "                  [--yes] [--again] [--rename-old | --discard-old]\n"
        "       tarvel-cli [--port N] [--settings FILE] trv [--replace | --alternative]\n"
        "       tarvel-cli [--port N] [--settings FILE] send-birds \"FLYER NAME\" [--band KEY]... [--yes]\n"
        "       tarvel-cli [--port N] [--settings FILE] receive-birds [--add-owner]\n"
        "       tarvel-cli [--port N] [--settings FILE] send-liberations\n"
        "       tarvel-cli [--settings FILE] find-clock [--save]\n"
        "       tarvel-cli clubs | flyers [SEARCH] | birds \"FLYER NAME\" | liberations\n"
        "       tarvel-cli set-loft \"FLYER NAME\" LAT LON | set-site \"SITE NAME\" LAT LON | lofts | sites\n"
        "       tarvel-cli races [DIR]\n"
        "       tarvel-cli import-dos S-FILE --club \"CLUB NAME\" [--flyer \"FLYER NAME\"]...\n"
        "       tarvel-cli compact | repair | backups | restore BACKUP [--yes]\n"
        "       tarvel-cli report FILE [--race N] [--text | --pdf OUT]\n"
        "       tarvel-cli result --race N --date MM/DD/YYYY --liberation \"MM/DD/YYYY HH:MM:SS\"\n"
        "                  [--dead-time HH:MM-HH:MM] [--unit m|yd] [--no-correction | --correct-over SECONDS]\n"
        "                  [--pdf FILE] [DIR]\n"
        "  status      read the clock status and print the status-bar panels, one per line\n"
        "  blocks W    step the arrival stream to its end, one block per line\n"
        "  blocks X    step the administration stream to its end, one block per line\n"
        "  winspeed    read the race data and save them in the week's WinSpeed file; prints its path\n"
        "    --date    the liberation date (default: the first race's date, this year)\n"
        "    --out     the file (default: W00000nn.D00, nn the week, in the race data folder)\n"
        "    --yes     save also when a race lacks its number or strike-out (WinSpeed notice)\n"
        "    --again   save also when the file already holds the same races unchanged\n"
        "    --rename-old   a file of a save more than 350 days older is kept as .Oyy\n"
        "    --discard-old  ... or replaced; without either nothing is written\n"
        "  send-birds  send the flyer's inventory to the memory module; with --band, only the\n"
        "              birds of those 14-character band keys (in bird-list order); --yes answers\n"
        "              OK when the module holds another flyer's name (else nothing is sent)\n"
        "  receive-birds  merge the memory module's inventory into the database; an owner\n"
        "              who is not a flyer stops it, unless --add-owner adds him (first club)\n"
        "  send-liberations  send the stored liberation points to the clock\n"
        "  find-clock  ask every serial device and [Ports] entry for the clock's status and\n"
        "              list what answers; --save makes the first answer the configured port\n"
        "  clubs       the club list, one line per club\n"
        "  flyers      the flyer list, or the flyers whose name begins with SEARCH\n"
        "  birds       the bird list of the flyer of that name\n"
        "  liberations the liberation points\n"
        "  set-loft    store (or replace) the position of the flyer's loft; set-site: of the\n"
        "              release site of that name (as race headers carry it, any letter case)\n"
        "              LAT, LON: decimal degrees (\"51.219389\", \"-1.5\") or degrees, minutes and\n"
        "              seconds with a hemisphere (\"51:13:09.8N\", \"4 24 09.0 E\"); prints the\n"
        "              stored line as lofts/sites list it\n"
        "  lofts       every flyer with his loft: name, latitude and longitude as typed, decimal\n"
        "              degrees, apart by tabs (\"no position\" when he has none); sites: the same\n"
        "              for the release sites\n"
        "  trv         save the memory module as a race file in the race data folder\n"
        "              (TARVEL_TRV_DIR, else ~/TRV) and print its path; when the file\n"
        "              exists, --replace replaces it, --alternative saves under the\n"
        "              alternative name, and without either nothing is written\n"
        "  races       the race files of DIR (default: the race data folder), as the\n"
        "              race file browser lists them\n"
        "  import-dos  import the flyers of a DOS club file (or the named ones) with their birds\n"
        "              into the club of that name; their bird files lie beside it\n"
        "  compact     compact the database (a backup of it is kept first)\n"
        "  repair      repair a damaged database (kept as a backup), then compact it\n"
        "  backups     the database's backups, newest first\n"
        "  restore     put back the database from that backup (its file name as backups\n"
        "              lists it); --yes answers the question Yes, else nothing is changed\n"
        "  report      the race report of race N (default 1, as the race box counts) of\n"
        "              the race file, as the report window writes it beside the file;\n"
        "    --pdf     write the printed page into the PDF file OUT instead\n"
        "  result      the club's result of race N of that date from the race files of DIR\n"
        "              (default: the race data folder), as CSV; the clock audit and the birds\n"
        "              not placed go to standard error; exit 1 when no file holds the race or\n"
        "              its liberation point has no position\n"
        "    --liberation   the liberation's date and time\n"
        "    --dead-time    the nightly dark hours, left out of flight times (default: none)\n"
        "    --unit    distances and velocities in metres (m, the default) or yards (yd)\n"
        "    --no-correction   clock times as clocked; --correct-over SECONDS corrects only a\n"
        "              clock whose error at the knock-off exceeds SECONDS (default: always)\n"
        "  (the database is the program's: zevorizovu.mdb in its folder or TARVEL_HOME)\n"
        "  --port N    use serial port N instead of the configured one\n"
        "  --settings  use this settings file instead of the user's\n"
        "  --trace FILE  (clock commands) append every byte sent and received to FILE\n"
        "exit status: 0 done, 1 stopped (no module answered, a clock error, a refusal), 2 bad usage\n",
        stderr);
    return 2;
}

void printLine(const QByteArray& wire) {
    // Wire bytes are shown as Latin-1, whatever the terminal's encoding.
    const QByteArray text = QString::fromLatin1(wire).toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
}

int status(ClockLink& link) {
    link.ReadClockStatus();
    StatusPanels panels = statusPanelTexts(link.status());
    panels[11] = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    for (const QString& p : panels) printLine(p.toLatin1());
    // As for every command of the program: no module serial, no module.
    return link.status().ModuleSerial.isEmpty() ? 1 : 0;
}

int blocks(ClockLink& link, char stream) {
    ConsoleProgress progress;
    progress.show();
    int count = 0;
    int result = 0;
    for (int request = 1; request <= kMaxBlocks; ++request) {
        const QByteArray reply = stream == 'W' ? link.ReadArrivalBlock() : link.ReadAdminBlock();
        if (reply.size() == 1 && reply[0] == EOT) break;
        if (reply.size() == 1 && reply[0] == ACK) continue;  // the stream started
        if (isErrorCode(reply) || link.portUnavailable()) {
            result = 1;  // the exchange has said why
            break;
        }
        if (reply.size() <= 1) {
            std::fprintf(stderr, "Block %d: %s\n", count + 1,
                         reply.isEmpty() ? "the reply failed its check"
                                         : "unexpected one-byte reply");
            result = 1;
            break;
        }
        printLine(reply);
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

int main(int argc, char** argv) {
    ignoreFileSizeSignal();  // before anything can write
    // A PDF needs fonts, so the report's PDF runs with a (screenless) GUI.
    bool wantsPdf = false;
    for (int i = 1; i < argc; ++i) wantsPdf = wantsPdf || std::strcmp(argv[i], "--pdf") == 0;
    if (wantsPdf && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application =
        wantsPdf ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvel"));
    // Qt reads arguments as UTF-8 and loses the bytes of a Latin-1 file name; they are read
    // here as file names are read from a folder, so that the name opens again. The
    // application has taken its own options out of argv.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << localNameText(QByteArray(argv[i]));

    int port = -1;
    QString settingsFile;
    QString traceFile;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--port") && i + 1 < args.size()) {
            bool ok = false;
            port = args[++i].toInt(&ok);
            if (!ok) return usage();
        } else if (args[i] == QLatin1String("--settings") && i + 1 < args.size()) {
            settingsFile = args[++i];
        } else if (args[i] == QLatin1String("--trace") && i + 1 < args.size()) {
            traceFile = args[++i];
        } else if (args[i] == QLatin1String("-h") || args[i] == QLatin1String("--help")) {
            usage();
            return 0;
        } else {
            rest << args[i];
        }
    }
    ConsolePrompts prompts;
    if (const int listed = runAdminListing(rest, programFolder(), prompts); listed >= 0)
        return listed;
    const auto backup = [&prompts] {
        return BackupBeforeImport(DatabaseFile::inProgramFolder(programFolder()), prompts);
    };
    if (const int imported = runImportDos(rest, programFolder(), prompts, backup); imported >= 0)
        return imported;

    if (const int done = runPositionsCommand(rest, programFolder(), prompts); done >= 0)
        return done == 2 ? usage() : done;
    if (const int listed = runRaceListing(rest, prompts); listed >= 0) return listed;
    if (const int done = runMaintenanceCommand(rest, programFolder(), prompts); done >= 0)
        return done;
    if (const int reported = runReportCli(rest, programFolder(), prompts); reported >= 0)
        return reported == 2 ? usage() : reported;
    if (const int computed = runResultCli(rest, programFolder(), prompts); computed >= 0)
        return computed == 2 ? usage() : computed;

    bool badTrv = false;
    const std::optional<ExistingFile> trv = parseTrvCommand(rest, &badTrv);
    if (badTrv) return usage();
    const bool isStatus = rest == QStringList{QStringLiteral("status")};
    const bool isBlocks = rest.size() == 2 && rest[0] == QLatin1String("blocks") &&
                          (rest[1] == QLatin1String("W") || rest[1] == QLatin1String("X"));
    std::optional<WinSpeedOptions> winspeed;
    if (!rest.isEmpty() && rest[0] == QLatin1String("winspeed")) {
        winspeed = parseWinSpeedOptions(rest.mid(1));
        if (!winspeed) return usage();
    }
    const bool isReceive =
        !rest.isEmpty() && rest[0] == QLatin1String("receive-birds") &&
        (rest.size() == 1 || (rest.size() == 2 && rest[1] == QLatin1String("--add-owner")));
    const SendCommand send = parseSendCommand(rest);
    if (send.kind == SendCommand::Kind::BadUsage) return usage();
    const bool isFind = !rest.isEmpty() && rest[0] == QLatin1String("find-clock");
    if (!isStatus && !isBlocks && !trv && !winspeed && !isReceive && !isFind &&
        send.kind == SendCommand::Kind::None)
        return usage();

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
    if (isFind) {
        const int found = runFindClock(rest.mid(1), settings, prompts, trace);
        return found == 2 ? usage() : found;
    }
    if (port < 0) port = settings.value(QStringLiteral("Config"), QStringLiteral("Comports"), QStringLiteral("1")).toInt();

    ClockPort clockPort(settings, trace);
    SerialPort& serial = clockPort.port();
    if (!serial.setPortNumber(port)) {
        // What the exchange says when it cannot open such a port.
        prompts.message(exchangeErrorMessage(QByteArrayLiteral("E5")), QString());
        return 1;
    }
    SteadyClock clock;
    ClockLink link(serial, prompts, clock);
    if (winspeed) return runWinSpeedCli(*winspeed, link);
    if (trv) return runTrvSave(link, prompts, *trv);
    if (isReceive) return runReceiveBirds(link, programFolder(), prompts, rest.size() == 2);
    if (send.kind != SendCommand::Kind::None)
        return runSendCommand(send, link, programFolder(), settings, prompts);
    return isStatus ? status(link) : blocks(link, rest[1].at(0).toLatin1());
}
