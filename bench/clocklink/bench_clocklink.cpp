// Reads the 1000-block module through tarvel-clocksim on a pseudo-terminal:
//  - unpaced: the median time of one exchange;
//  - paced at 9600 baud: total time over the wire time of every byte exchanged;
//  - the same read with the support trace on, as a ratio to it off;
//  - the CPU used while waiting out a silent clock (E2).
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ClockLink.h"
#include "ClockSimProcess.h"
#include "MonotonicClock.h"
#include "Protocol.h"
#include "QtSerialPort.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "TracingPort.h"

using namespace tarvel;
using tarvel::test::ClockSimProcess;
using Session = tarvel::test::SimulatedClockLink;

namespace {

// Returns the process's CPU time in seconds, user time plus system time, as reported by getrusage.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// exchangeMs holds one duration per exchange, and wireBytes estimates the bytes sent in both
// directions. ok is set only when the stream ends with EOT.
struct StreamRun {
    std::vector<double> exchangeMs;
    double totalMs = 0;
    qint64 wireBytes = 0;
    int blocks = 0;
    bool ok = false;
};

// One byte on the wire is 10 bits (start, 8 data, stop).
StreamRun readArrivals(ClockLink& link) {
    StreamRun run;
    QElapsedTimer total;
    total.start();
    // Runs at most 5000 exchanges, ending early on EOT or on a two-byte error reply.
    for (int i = 0; i < 5000; ++i) {
        // The mode is read before the exchange because it sets this request's size: one byte in
        // ack mode, otherwise the full framed W command.
        const bool ackMode = link.ArrivalAckMode;
        QElapsedTimer t;
        t.start();
        const QByteArray r = link.ReadArrivalBlock();
        run.exchangeMs.push_back(double(t.nsecsElapsed()) / 1e6);
        run.wireBytes += ackMode ? 1 : FrameCommand("W", moduleAddress()).size();
        // A reply of zero or one byte counts as one byte; a longer reply adds five framing bytes,
        // so a 64-byte block counts as 69.
        run.wireBytes += r.size() <= 1 ? 1 : r.size() + 5;  // STX, filler, data, check pair, ETX
        if (r.size() == 1 && r[0] == EOT) {
            run.ok = true;
            break;
        }
        // Only replies longer than two bytes count as blocks. An empty reply is neither a block
        // nor an error, so the loop goes on.
        if (r.size() > 2) ++run.blocks;
        else if (r.size() == 2) break;  // an error code
    }
    run.totalMs = double(total.nsecsElapsed()) / 1e6;
    return run;
}

// Returns the upper-middle element for even sizes and 0 for an empty vector.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QStringList benchScenario() {
    return {QStringLiteral("--scenario"), ClockSimProcess::scenario(QStringLiteral("bench1000"))};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));

    {
        Session s(benchScenario());
        if (!s.sim.started()) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(s.sim.errorText()));
            return 1;
        }
        std::vector<double> medians;
        StreamRun last;
        // Runs five full reads. The printed figure is the median of their per-exchange medians,
        // and the block count comes from the last read.
        for (int round = 0; round < 5; ++round) {
            last = readArrivals(s.link);
            medians.push_back(median(last.exchangeMs));
        }
        std::printf("unpaced: %d blocks, median per exchange %.3f ms (median of 5 runs; target < 0.5 ms)\n",
                    last.blocks, median(medians));
    }
    {
        // Off and on in turns over one line, so that both meet the same machine load.
        Session s(benchScenario());
        QTemporaryDir dir;
        const QString traceFile = dir.filePath(QStringLiteral("trace.txt"));
        // The tracing port wraps the session's own port, so both links talk to the same simulated
        // clock. The trace file lives in a temporary folder that is removed when the block ends.
        TracingPort traced(s.port, [traceFile] { return traceFile; });
        ClockLink tracedLink(traced, s.prompts, s.clock);
        std::vector<double> off, on;
        double offTotal = 0, onTotal = 0;
        for (int round = 0; round < 5; ++round) {
            StreamRun plain = readArrivals(s.link);
            s.port.close();
            StreamRun withTrace = readArrivals(tracedLink);
            traced.close();
            off.push_back(median(plain.exchangeMs));
            on.push_back(median(withTrace.exchangeMs));
            offTotal += plain.totalMs;
            onTotal += withTrace.totalMs;
        }
        std::printf("trace on/off: median per exchange %.3f / %.3f ms = %.3f, total %.0f / %.0f ms = %.3f "
                    "(trace %lld bytes)\n",
                    median(on), median(off), median(on) / median(off), onTotal, offTotal, onTotal / offTotal,
                    static_cast<long long>(QFileInfo(traceFile).size()));
    }
    // --quick skips this paced section, which runs at real line speed.
    if (!quick) {
        Session s(benchScenario() << QStringLiteral("--paced"));
        const StreamRun run = readArrivals(s.link);
        // Counts ten bits per byte at 9600 baud, so 9600 bytes take 10,000 ms. A total-to-wire
        // ratio near 1 means little time is spent beyond the line itself.
        const double wireMs = double(run.wireBytes) * 10.0 * 1000.0 / 9600.0;
        std::printf("paced 9600 baud: %d blocks, %lld bytes, total %.0f ms, wire time %.0f ms, ratio %.4f (target <= 1.05)\n",
                    run.blocks, static_cast<long long>(run.wireBytes), run.totalMs, wireMs, run.totalMs / wireMs);
        s.port.close();
        QTemporaryDir dir;
        const QString traceFile = dir.filePath(QStringLiteral("trace.txt"));
        TracingPort traced(s.port, [traceFile] { return traceFile; });
        ClockLink tracedLink(traced, s.prompts, s.clock);
        const StreamRun withTrace = readArrivals(tracedLink);
        std::printf("paced 9600 baud, trace on/off: total %.0f / %.0f ms = %.4f\n", withTrace.totalMs, run.totalMs,
                    withTrace.totalMs / run.totalMs);
    }
    {
        Session s(benchScenario() << QStringLiteral("--silent"));
        QElapsedTimer wall;
        const double cpu0 = cpuSeconds();
        wall.start();
        // With the clock silent, the exchange waits until it gives up. Dividing CPU time by wall
        // time shows whether that wait keeps a core busy; for example, 0.01 s of CPU over 2 s is
        // 0.5%.
        const QByteArray r = s.link.ClockExchange("v");
        const double wallS = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        std::printf("E2 wait: result %s after %.3f s, CPU %.4f s = %.2f%% of one core (target < 5%%)\n",
                    r.constData(), wallS, cpu, 100.0 * cpu / wallS);
    }
    return 0;
}
