#pragma once
// A PostgreSQL server of one test's or benchmark's own (scripts/pgserver in a temporary
// folder), for the jobs that stop it under a running program or load it for a while, which
// the suite's shared test server must not see. Stopped when it goes out of scope.
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "DatabaseAddress.h"

namespace tarvel::test {

class ThrowawayServer {
  public:
    explicit ThrowawayServer(const QString& script) : script_(script) {
        // Run as root, the server runs as "nobody", who must reach its folder.
        QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther);
    }
    ~ThrowawayServer() {
        if (started_) stop();
    }
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;

    // Makes and starts the server; false when it cannot run here, and why() says why.
    bool start() {
        if (!folder_.isValid()) return fail(QStringLiteral("no temporary folder"));
        if (!run(QStringLiteral("start"))) return false;
        if (!QFile::exists(socket() + QStringLiteral("/.s.PGSQL.5432")))
            return fail(output_.trimmed());  // the script's reason: PostgreSQL is missing
        started_ = true;
        return true;
    }
    // At once, as a power cut or a crash would: open transactions are lost, not finished.
    bool stop() { return run(QStringLiteral("stop")); }
    // The same server on the data it had.
    bool resume() { return run(QStringLiteral("resume")); }

    // postgresql:///database?host=<socket>&user=tarvel_test
    QString uri(const QString& database) const {
        return QStringLiteral("postgresql:///%1?host=%2&user=tarvel_test").arg(database, socket());
    }
    // A new database whose commits outlive a stop.
    bool createDatabase(const QString& name) {
        const QString connection = QStringLiteral("throwaway.server.") + name;
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            configureServerConnection(db, uri(QStringLiteral("postgres")));
            QSqlQuery q(db);
            // The server lets commits return before they are written, which a server stopped
            // under a job would lose; this database's commits are written first, as on a
            // club's server.
            ok = db.open() && q.exec(QStringLiteral("CREATE DATABASE ") + name) &&
                 q.exec(QStringLiteral("ALTER DATABASE %1 SET synchronous_commit = on").arg(name));
            if (!ok) why_ = db.isOpen() ? q.lastError().text() : db.lastError().text();
        }
        QSqlDatabase::removeDatabase(connection);
        return ok;
    }
    QString why() const { return why_; }
    QString folder() const { return folder_.path(); }

  private:
    QString socket() const { return folder_.path() + QStringLiteral("/socket"); }
    bool run(const QString& action) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(script_, {action, folder_.path()});
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
                        p.exitCode() == 0;
        output_ = QString::fromLocal8Bit(p.readAll());
        return ok || fail(QStringLiteral("pgserver %1: %2").arg(action, output_.trimmed()));
    }
    bool fail(const QString& why) {
        why_ = why;
        return false;
    }

    QString script_;
    QTemporaryDir folder_;
    QString output_, why_;
    bool started_ = false;
};

}  // namespace tarvel::test
