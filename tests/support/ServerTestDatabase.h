#pragma once
// A fresh, empty database on the tests' own PostgreSQL server (scripts/pgserver, started by
// ctest's pgserver fixture, named by TARVEL_TEST_PG: the environment's, else the build's), one
// per test and dropped after it, so
// that tests run side by side. Without a running test server there is none, and why() says
// why: the server's tests skip themselves then.
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <unistd.h>

#include "AdminDatabase.h"
#include "DatabaseAddress.h"

namespace tarvel::test {

class ServerTestDatabase {
  public:
    ServerTestDatabase() = default;
    ServerTestDatabase(const ServerTestDatabase&) = delete;
    ServerTestDatabase& operator=(const ServerTestDatabase&) = delete;
    ~ServerTestDatabase() { drop(); }

    // The server's URI, or empty with the reason in why.
    static QString serverUri(QString* why = nullptr) {
#ifdef TARVEL_TEST_PG
        const QString uri = qEnvironmentVariable("TARVEL_TEST_PG", QStringLiteral(TARVEL_TEST_PG));
#else
        const QString uri = qEnvironmentVariable("TARVEL_TEST_PG");
#endif
        if (uri.isEmpty()) {
            if (why) *why = QStringLiteral("TARVEL_TEST_PG names no test server");
            return {};
        }
        const QString socket = QUrlQuery(QUrl(uri)).queryItemValue(QStringLiteral("host"));
        if (!socket.isEmpty() && !QFileInfo::exists(socket + QStringLiteral("/.s.PGSQL.5432"))) {
            if (why)
                *why = QStringLiteral("no test server listens in %1 (PostgreSQL not installed?)")
                           .arg(socket);
            return {};
        }
        return uri;
    }

    // Creates the database; false when there is no server (why() says why) or on a failure
    // (error() says which).
    bool create() {
        const QString server = serverUri(&why_);
        if (server.isEmpty()) return false;
        static std::atomic<int> counter{0};
        name_ = QStringLiteral("tarvel_t%1_%2").arg(getpid()).arg(counter++);
        if (!execOnServer(server, QStringLiteral("CREATE DATABASE %1").arg(name_))) return false;
        QUrl url(server);
        url.setPath(u'/' + name_);
        uri_ = url.toString();
        server_ = server;
        return true;
    }
    QString uri() const { return uri_; }
    DatabaseAddress address() const { return DatabaseAddress::server(uri_); }
    QString why() const { return why_; }
    QString error() const { return error_; }

    void drop() {
        if (name_.isEmpty() || server_.isEmpty()) return;
        execOnServer(server_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        name_.clear();
    }

  private:
    bool execOnServer(const QString& server, const QString& sql) {
        static std::atomic<int> connections{0};
        const QString name = QStringLiteral("tarvel.test.server.%1").arg(connections++);
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            configureServerConnection(db, server);
            if (!db.open()) {
                error_ = db.lastError().text();
            } else {
                QSqlQuery q(db);
                ok = q.exec(sql);
                if (!ok) error_ = q.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    QString name_, uri_, server_, why_, error_;
};

// The database a test of tarvel-cli runs on: a new file in the program folder, or a fresh
// database of the test server that tarvel-cli is pointed at with --database.
struct CliDatabase {
    ServerTestDatabase server;
    DatabaseAddress address;
    QStringList flags;  // what goes before the command

    // Empty when made, else why not; skip: only that no test server runs here.
    QString make(Engine engine, const QString& programFolder, bool& skip) {
        skip = false;
        if (engine == Engine::File) {
            address = DatabaseAddress::file(DatabasePathFor(programFolder));
            const DbError e = createAdminDatabase(address.location);
            return e ? e.description : QString();
        }
        if (!server.create()) {
            skip = server.error().isEmpty();
            return skip ? server.why() : server.error();
        }
        address = server.address();
        flags = {QStringLiteral("--database"), server.uri()};
        return {};
    }
};

}  // namespace tarvel::test
