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
    // RLIMIT_AS of the process (ulimit -v), in bytes.
    std::optional<rlim_t> addressSpaceLimit = std::nullopt;
    // Variables of the test's environment that the process does not get (DISPLAY, ...).
    QStringList unset = {};
    QString workingDirectory = {};  // the test's own when empty
};

inline CliRun runProgram(const QString& program, const QStringList& args,
                         const QMap<QString, QString>& env, const CliLimits& limits) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& name : limits.unset) e.remove(name);
    for (auto it = env.begin(); it != env.end(); ++it) e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.setChildProcessModifier([fileSize = limits.fileSizeLimit, space = limits.addressSpaceLimit] {
        for (const auto& [resource, bytes] : {std::pair{RLIMIT_FSIZE, fileSize}, {RLIMIT_AS, space}}) {
            if (!bytes) continue;
            rlimit r{};
            getrlimit(resource, &r);
            r.rlim_cur = *bytes;
            setrlimit(resource, &r);
        }
    });
    if (!limits.workingDirectory.isEmpty()) p.setWorkingDirectory(limits.workingDirectory);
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
    return runProgram(QStringLiteral(TARVEL_CLI_PATH), args, env, CliLimits{limitMs, {}, {}});
}

// As runCli, with arguments given as bytes: a file name that is not UTF-8 reaches tarvel-cli as
// a shell hands it over (QProcess passes every argument as UTF-8). Each byte travels as an
// octal escape, and the shell's printf makes the byte of it again.
inline CliRun runCliBytes(const QList<QByteArray>& args, const QMap<QString, QString>& env = {}) {
    QStringList shellArgs{
        QStringLiteral("-c"),
        QStringLiteral("n=$#; for a do b=$(printf '%bx' \"$a\"); set -- \"$@\" \"${b%x}\"; "
                       "done; shift $n; exec \"$0\" \"$@\""),
        QStringLiteral(TARVEL_CLI_PATH)};
    for (const QByteArray& arg : args) {
        QString escaped;
        for (const char c : arg)
            escaped += QStringLiteral("\\0%1").arg(int(uchar(c)), 3, 8, QLatin1Char('0'));
        shellArgs << escaped;
    }
    return runProgram(QStringLiteral("/bin/sh"), shellArgs, env, CliLimits{});
}

}  // namespace tarvel::test
