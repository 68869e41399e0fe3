#pragma once
// tarvel-cli run as a user runs it: a process of its own, with the test's folders in
// its environment, and what it printed and returned.
#include <QMap>
#include <QProcess>
#include <QStringList>

namespace tarvel::test {

struct CliRun {
    int exitCode = -1;
    QString out, err;
    bool finished = false;
};

// env is added to the test's own environment (TARVEL_HOME, TARVEL_TRV_DIR, ...). The
// limit only ends a command that hangs; a 999-bird send at 9600 baud takes minutes.
inline CliRun runCli(const QStringList& args, const QMap<QString, QString>& env = {},
                     int limitMs = 300000) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it) e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(TARVEL_CLI_PATH), args);
    CliRun r;
    r.finished = p.waitForFinished(limitMs);
    if (!r.finished) p.kill(), p.waitForFinished();
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

}  // namespace tarvel::test
