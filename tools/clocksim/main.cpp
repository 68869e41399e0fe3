// tarvel-clocksim: a simulated clock on a pseudo-terminal, for end-to-end
// tests and for demonstrations without a clock.
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <cstdio>

#include "ProgramFolders.h"
#include "ProgramVersion.h"
#include "PtyServer.h"
#include "Scenario.h"
#include "SettingsStore.h"

using namespace tarvel;
using namespace tarvel::sim;

namespace {

// Self-pipe: the signal handler writes one byte to stopPipe[1], and server.run watches
// stopPipe[0]. This way a signal ends the loop without the handler touching anything but write(),
// which is async-signal-safe.
int stopPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    // The handler has nowhere to report a failed write, so the result is dropped.
    [[maybe_unused]] ssize_t n = ::write(stopPipe[1], &c, 1);
}

int fail(const QString& text) {
    std::fprintf(stderr, "tarvel-clocksim: %s\n", qPrintable(text));
    // Exit code 2 is for set-up errors, apart from the 1 returned when serving fails.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvel-clocksim"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(tarvel::kTarvelVersion));

    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Simulated clock (base unit and memory module) on a pseudo-terminal."));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption scenario(
        "scenario", "Scenario file (default: scenarios/demo.sim among the program's files).", "FILE");
    const QCommandLineOption port("port", "Write COMn=<device> into group Ports of the settings.",
                                  "N");
    const QCommandLineOption settings(
        "settings", "INI settings file for --port (default: the per-user one).", "FILE");
    const QCommandLineOption printDevice("print-device",
                                         "Print the device path on standard output once ready.");
    const QCommandLineOption logFile(
        "log", "Write the frame log to FILE instead of standard error.", "FILE");
    const QCommandLineOption silent("silent", "Never answer.");
    const QCommandLineOption nakOnce("nak-once", "Answer the first request with NAK.");
    const QCommandLineOption nakAlways("nak-always", "Answer every request with NAK.");
    const QCommandLineOption badCheck("bad-check", "Send framed replies with a wrong check pair.");
    const QCommandLineOption noEtx("no-etx", "Send framed replies without their ETX.");
    const QCommandLineOption stray("stray-bytes", "Answer every request with one random byte.");
    const QCommandLineOption paced("paced", "Pace both directions at 9600 baud.");
    const QCommandLineOption disconnect("disconnect-after", "Remove the device after N replies.",
                                        "N");
    p.addOptions({scenario, port, settings, printDevice, logFile, silent, nakOnce, nakAlways,
                  badCheck, noEtx, stray, paced, disconnect});
    // QCommandLineParser::process prints help or version itself, and exits on those or on unknown
    // options.
    p.process(app);
    if (!p.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first()));

    const QString scenarioPath = p.isSet(scenario) ? p.value(scenario)
                                                   : programFilesFolder() +
                                                         QStringLiteral("/scenarios/demo.sim");
    QString error;
    auto loaded = loadScenario(scenarioPath, &error);
    // For a parse error, error carries the parser's "line N: ..." text.
    if (!loaded) return fail(error);

    ClockModel model(std::move(*loaded));
    Faults& f = model.faults;
    f.silent = p.isSet(silent);
    f.nakOnce = p.isSet(nakOnce);
    f.nakAlways = p.isSet(nakAlways);
    f.badCheck = p.isSet(badCheck);
    f.noEtx = p.isSet(noEtx);
    f.strayBytes = p.isSet(stray);
    f.paced = p.isSet(paced);
    // Text that is not a number, or a negative count, is refused; 0 is accepted.
    if (p.isSet(disconnect)) {
        bool ok = false;
        f.disconnectAfter = p.value(disconnect).toInt(&ok);
        if (!ok || f.disconnectAfter < 0)
            return fail(QStringLiteral("--disconnect-after needs a number of replies, 0 or more"));
    }
    int portNumber = 0;
    if (p.isSet(port)) {
        bool ok = false;
        portNumber = p.value(port).toInt(&ok);
        if (!ok || portNumber < 1)
            return fail(QStringLiteral("--port needs a port number, 1 or more"));
    } else if (p.isSet(settings)) {
        return fail(QStringLiteral("--settings needs --port"));
    }

    FILE* log = stderr;
    if (p.isSet(logFile)) {
        // QFile::encodeName gives the path in the local file-name encoding that fopen expects.
        log = std::fopen(QFile::encodeName(p.value(logFile)).constData(), "w");
        if (!log) return fail(QStringLiteral("cannot write the log %1").arg(p.value(logFile)));
    }
    QElapsedTimer clock;
    clock.start();
    // Each line is stamped with the seconds since start, to the millisecond; 1234 ms prints as "
    // 1.234".
    model.setLogSink([&](const QString& line) {
        std::fprintf(log, "%9.3f %s\n", clock.elapsed() / 1000.0, line.toUtf8().constData());
        // Flushing after every line makes each line visible to a reader of the log at once.
        std::fflush(log);
    });

    // The pipe exists before any handler is installed, so the handler never writes to the -1
    // placeholder.
    if (::pipe(stopPipe) != 0) return fail(QStringLiteral("cannot create the stop pipe"));
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    // With SIGPIPE ignored, writing to a closed peer gives an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    PtyServer server(model);
    if (!server.open(&error)) return fail(error);
    const QString device = server.devicePath();
    // portNumber stays 0 when --port was not given.
    if (portNumber > 0) {
        SettingsStore store =
            p.isSet(settings) ? SettingsStore(p.value(settings)) : SettingsStore();
        const QString key = QStringLiteral("COM%1").arg(portNumber);
        // Ports/COMn is set to the pseudo-terminal's path, so a program reading these settings
        // opens the simulator as port n.
        if (!store.setValue(QStringLiteral("Ports"), key, device))
            return fail(QStringLiteral("cannot write %1: %2").arg(key, store.errorString()));
    }
    std::fprintf(log, "%9.3f -- serving %s (scenario %s)\n", clock.elapsed() / 1000.0,
                 qPrintable(device), qPrintable(scenarioPath));
    std::fflush(log);
    // The device is printed only after the settings are written and the serving line is logged. A
    // caller that waits on standard output can then open the device at once.
    if (p.isSet(printDevice)) {
        std::printf("%s\n", qPrintable(device));
        std::fflush(stdout);
    }

    // Blocks until the stop pipe is written, the model removes the device, or serving fails.
    const PtyServer::End end = server.run(stopPipe[0]);
    if (end == PtyServer::End::Disconnected) {
        std::fprintf(log, "%9.3f -- device removed\n", clock.elapsed() / 1000.0);
    }
    if (log != stderr) std::fclose(log);
    // A stop by signal and a removed device both exit with 0.
    return end == PtyServer::End::Failed ? 1 : 0;
}
