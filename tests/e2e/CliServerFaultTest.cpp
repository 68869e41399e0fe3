// The club server going away in the middle of tarvel-cli's DOS import. The test stops a
// server of its own: stopping the suite's shared server would break the tests beside it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <map>

#include "AdminDatabase.h"
#include "GeneratedClubFiles.h"
#include "ThrowawayServer.h"

namespace tarvel::test {
namespace {

// The birds stored for each flyer, by name, through a connection of the test's own.
std::map<QString, int> birdsPerFlyer(const QString& uri) {
    std::map<QString, int> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "peek");
        configureServerConnection(db, uri);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("SELECT f.name, count(b.rowid) FROM flyerlist f "
                           "LEFT JOIN birds b ON b.birdflyerid = f.flyerid GROUP BY f.name"));
        while (q.next()) out[q.value(0).toString()] = q.value(1).toInt();
    }
    QSqlDatabase::removeDatabase("peek");
    return out;
}

// A server stopped at once while the import writes: when it is back, each flyer of the
// file is there with every one of his birds or not at all, and the job ended with one
// message that names the server and says what happened to it.
TEST(ServerGoneDuringImport, EveryFlyerIsWholeOrAbsentAndTheJobSaysWhichServerFailed) {
    ThrowawayServer server(QStringLiteral(TARVEL_PGSERVER));
    if (!server.start()) GTEST_SKIP() << server.why().toStdString();
    ASSERT_TRUE(server.createDatabase("club")) << server.why().toStdString();
    const QString uri = server.uri("club");
    {
        AdminDatabase db(DatabaseAddress::server(uri));
        ASSERT_FALSE(db.OpenAdminDatabase(ClubsSlot, "vbclubdata"));  // makes the tables
        ASSERT_FALSE(db.insertRow(ClubsSlot, "clubs", {{"ClubName", "Fault Club"}}));
    }
    QTemporaryDir files, home;
    GeneratedClub club;
    club.folder = files.path();
    club.flyers = 40;
    club.birdsEach = 100;
    ASSERT_TRUE(club.write());

    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVEL_HOME", home.path());
    import.setProcessEnvironment(env);
    import.start(QStringLiteral(TARVEL_CLI_PATH),
                 {"--database", uri, "import-dos", club.clubFile(), "--club", "Fault Club"});
    ASSERT_TRUE(import.waitForStarted());
    // Stopped once a few flyers are in: most of the import's time is inside a flyer's
    // transaction, so the stop lands in one.
    int storedBeforeStop = 0;
    while (storedBeforeStop < 3 && import.state() != QProcess::NotRunning) {
        import.waitForFinished(10);
        storedBeforeStop = int(birdsPerFlyer(uri).size());
    }
    ASSERT_EQ(import.state(), QProcess::Running) << "the import ended before the stop";
    ASSERT_TRUE(server.stop()) << server.why().toStdString();
    ASSERT_TRUE(import.waitForFinished(60000)) << "the import waits for a server that is gone";
    const QString err = QString::fromLocal8Bit(import.readAllStandardError());
    EXPECT_EQ(import.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(import.exitCode(), 1) << err.toStdString();

    const QString named = QStringLiteral("The database server '%1' cannot be used: ").arg(uri);
    EXPECT_EQ(err.count(named), 1) << err.toStdString();

    // The flyers it says came in before the stop are there; one more at most, whose commit
    // the server made but could not confirm.
    const QString out = QString::fromLocal8Bit(import.readAllStandardOutput());
    const QRegularExpression said(QStringLiteral("(\\d+) flyer\\(s\\) and \\d+ bird\\(s\\) imported\\."));
    const QRegularExpressionMatch summary = said.match(out);
    ASSERT_TRUE(summary.hasMatch()) << out.toStdString();
    const int reported = summary.captured(1).toInt();

    ASSERT_TRUE(server.resume()) << server.why().toStdString();
    const std::map<QString, int> stored = birdsPerFlyer(uri);
    EXPECT_GE(reported, storedBeforeStop);
    EXPECT_GE(int(stored.size()), reported);
    EXPECT_LE(int(stored.size()), reported + 1);
    EXPECT_LT(int(stored.size()), club.flyers) << "the stop came after the import";
    for (const auto& [name, birds] : stored) EXPECT_EQ(birds, club.birdsEach) << name.toStdString();
}

}  // namespace
}  // namespace tarvel::test
