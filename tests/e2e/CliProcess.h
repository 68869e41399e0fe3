#pragma once
// tarvel-cli run as a user runs it: a process of its own, with the test's folders in
// its environment, and what it printed and returned.
#include <sys/resource.h>

#include <QMap>
#include <QProcess>
#include <QStringList>
#include <optional>

namespace tarvel::test {

struct CliRun {
    int exitCode = -1;
    QString out, err;
    bool finished = false;
    bool crashed = false;  // ended by a signal, with no exit code of its own
};

struct CliLimits {
    int limitMs = 300000;
    // RLIMIT_FSIZE of the process (ulimit -f), in bytes; the signal's disposition is
    // left as the shell leaves it, so the program must cope with it itself.
    std::optional<rlim_t> fileSizeLimit;
};

inline CliRun runProgram(const QString& program, const QStringList& args,
                         const QMap<QString, QString>& env, const CliLimits& limits) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it) e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    if (limits.fileSizeLimit) {
        const rlim_t bytes = *limits.fileSizeLimit;
        p.setChildProcessModifier([bytes] {
            rlimit r{};
            getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &r);
        });
    }
    p.start(program, args);
    CliRun r;
    r.finished = p.waitForFinished(limits.limitMs);
    if (!r.finished) p.kill(), p.waitForFinished();
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// env is added to the test's own environment (TARVEL_HOME, TARVEL_TRV_DIR, ...). The
// limit only ends a command that hangs; a 999-bird send at 9600 baud takes minutes.
inline CliRun runCli(const QStringList& args, const QMap<QString, QString>& env = {},
                     int limitMs = 300000) {
    return runProgram(QStringLiteral(TARVEL_CLI_PATH), args, env, CliLimits{limitMs, {}});
}

}  // namespace tarvel::test
