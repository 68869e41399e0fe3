// What only the server engine has: its address, its refusals, and its rules holding between
// PCs that write at the same moment.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <barrier>
#include <future>
#include <thread>

#include "AdminTestSupport.h"
#include "BirdStore.h"
#include "FlyerImport.h"
#include "FlyerStore.h"
#include "ServerTestDatabase.h"

namespace tarvel {
namespace {

TEST(ServerAddress, UriPartsReachTheDriverAndNoPasswordIsKeptOrShown) {
    struct Case {
        QString uri, host, database, user, shown;
        int port;
        QString options;
    };
    const Case cases[] = {
        {"postgresql://secretary:pw@club.example:5433/loft?sslmode=require", "club.example",
         "loft", "secretary", "postgresql://secretary@club.example:5433/loft?sslmode=require",
         5433, "sslmode='require'"},
        {"postgresql:///club?host=/run/pg&user=tarvel&password=pw", "/run/pg", "club", "tarvel",
         "postgresql:///club?host=/run/pg&user=tarvel", -1, ""},
        {"postgres://host/db%20one?application_name=it's", "host", "db one", "",
         "postgres://host/db%20one?application_name=it's", -1, "application_name='it\\'s'"},
    };
    for (const Case& c : cases) {
        const DatabaseAddress address = DatabaseAddress::parse(c.uri);
        EXPECT_EQ(address.engine, Engine::Server);
        EXPECT_EQ(address.shown(), c.shown);
        const QString name = QStringLiteral("uri.%1").arg(&c - cases);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            configureServerConnection(db, c.uri);
            EXPECT_EQ(db.hostName(), c.host) << c.uri.toStdString();
            EXPECT_EQ(db.databaseName(), c.database) << c.uri.toStdString();
            EXPECT_EQ(db.userName(), c.user) << c.uri.toStdString();
            EXPECT_EQ(db.port(), c.port) << c.uri.toStdString();
            EXPECT_TRUE(db.password().isEmpty());
            EXPECT_EQ(db.connectOptions(), c.options) << c.uri.toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }
    EXPECT_EQ(DatabaseAddress::parse("/home/club/zevorizovu.mdb").engine, Engine::File);
}

TEST(ServerAddress, AServerThatCannotBeReachedGivesOneMessageNamingItAndTheReason) {
    QTemporaryDir nothingListens;
    const QString uri =
        QStringLiteral("postgresql:///club?host=%1&user=tarvel").arg(nothingListens.path());
    AdminDatabase db(DatabaseAddress::server(uri));
    const DbError e = db.OpenAdminDatabase(ClubsSlot, QStringLiteral("vbclubdata"));
    EXPECT_EQ(e.number, kServerUnreachable);
    EXPECT_TRUE(e.description.startsWith(
        QStringLiteral("The database server '%1' cannot be used: ").arg(uri)))
        << e.description.toStdString();
    EXPECT_TRUE(e.description.contains(QStringLiteral("No such file or directory")))
        << e.description.toStdString();
    EXPECT_FALSE(db.isOpen(ClubsSlot));
}

class ServerDatabase : public test::FreshDatabase {
  protected:
    Engine engine() const override { return Engine::Server; }
    // A statement on a connection of the test's own.
    void onServer(const QString& sql) {
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "raw");
            configureServerConnection(raw, server.uri());
            ASSERT_TRUE(raw.open());
            QSqlQuery q(raw);
            EXPECT_TRUE(q.exec(sql));
        }
        QSqlDatabase::removeDatabase("raw");
    }
};

TEST_F(ServerDatabase, ADatabaseWithAnotherProgramsTablesIsRefusedAndLeftAsItWas) {
    onServer("CREATE TABLE accounts (id integer)");
    const DbError e = db->OpenAdminDatabase(ClubsSlot, QStringLiteral("vbclubdata"));
    EXPECT_EQ(e.number, kWrongPassword);
    EXPECT_EQ(e.description,
              QStringLiteral("'%1' is not a Tarvel administration database: it holds tables of "
                             "another program.")
                  .arg(server.uri()));
    AdminDatabase again(address);
    EXPECT_TRUE(again.OpenAdminDatabase(FlyersSlot, "x"));
}

// Two PCs, each its own program with its own connections, store the same flyer name and the
// same band at the same moment, round after round: each time exactly one of them stores it
// and the other is told the name or the band is taken, as one PC alone would be.
TEST_F(ServerDatabase, TwoPcsAddingTheSameNameOrBandAtOnceStoreItOnce) {
    openSlot(FlyersSlot);  // the first open makes the tables
    qint64 owner = 0;
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"Name", "Owner"}}, &owner));
    constexpr int kRounds = 25;
    std::barrier meet(2);
    struct Outcome {
        int namesStored = 0, namesTaken = 0, bandsStored = 0, bandsTaken = 0;
        QString failure;
    };
    Outcome outcomes[2];
    const auto pc = [&](Outcome& out) {
        AdminDatabase mine(address);
        for (Slot s : {FlyersSlot, BirdsSlot})
            if (const DbError e = mine.OpenAdminDatabase(s, QStringLiteral("vbdemoworkspace")))
                out.failure = e.description;
        for (int round = 0; round < kRounds; ++round) {
            meet.arrive_and_wait();
            if (!out.failure.isEmpty()) continue;
            Flyer flyer;
            flyer.Name = QStringLiteral("Flyer %1").arg(round);
            bool taken = false;
            if (const DbError e = FlyerStore(mine).add(flyer, taken)) out.failure = e.description;
            (taken ? out.namesTaken : out.namesStored)++;
            meet.arrive_and_wait();
            Bird bird = bandFromFields("US", "24", "AB", QString::number(round));
            if (const DbError e = BirdStore(mine).add(owner, bird, taken))
                out.failure = e.description;
            (taken ? out.bandsTaken : out.bandsStored)++;
        }
    };
    std::thread first(pc, std::ref(outcomes[0])), second(pc, std::ref(outcomes[1]));
    first.join();
    second.join();
    for (const Outcome& o : outcomes) EXPECT_TRUE(o.failure.isEmpty()) << o.failure.toStdString();
    EXPECT_EQ(outcomes[0].namesStored + outcomes[1].namesStored, kRounds);
    EXPECT_EQ(outcomes[0].namesTaken + outcomes[1].namesTaken, kRounds);
    EXPECT_EQ(outcomes[0].bandsStored + outcomes[1].bandsStored, kRounds);
    EXPECT_EQ(outcomes[0].bandsTaken + outcomes[1].bandsTaken, kRounds);
    EXPECT_EQ(test::storedRows(address, "flyerlist", {"Name"}).size(), kRounds + 1);
    EXPECT_EQ(test::storedRows(address, "birds", {"bnumber"}).size(), kRounds);
}

// The server's own unique keys hold without the program's test: a second row of a name or a
// band, written past the stores, is refused.
TEST_F(ServerDatabase, TheServerItselfRefusesASecondFlyerOfANameOrBirdOfABand) {
    openSlot(FlyersSlot);
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"Name", "Émile "}}));
    EXPECT_EQ(db->insertRow(FlyersSlot, "flyerlist", {{"Name", "éMILE"}}).number, kDuplicateKey);
    ASSERT_FALSE(db->insertRow(FlyersSlot, "birds",
                               {{"NatOrg", "US"}, {"HatchYr", "24"}, {"clubletters", "ÀB"}, {"bnumber", "1"}}));
    EXPECT_EQ(db->insertRow(FlyersSlot, "birds",
                            {{"NatOrg", "us"}, {"HatchYr", "24"}, {"clubletters", "àb"}, {"bnumber", "1"}})
                  .number,
              kDuplicateKey);
    // Letters outside the fold are other names: Ÿ (beyond Latin-1) and ÿ, Greek capitals.
    EXPECT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"Name", "Ÿves"}}));
    EXPECT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"Name", "ÿves"}}));
    EXPECT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"Name", "ΑΛΦΑ"}}));
    EXPECT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"Name", "αλφα"}}));
}

// Another PC stores the band of the imported flyer's third bird while the import runs: the
// import waits on the server's key, loses, and runs the flyer again, which then finds the
// band taken. What it says it did is the second run alone: two birds stored, the third a
// duplicate, the fourth stored; nothing counted twice.
TEST_F(ServerDatabase, AnImportRunAgainAfterLosingToAnotherPcCountsOnlyWhatItStored) {
    openSlot(FlyersSlot);
    std::promise<bool> inserted;
    // The other PC, with a connection of its own on a thread of its own, commits its bird
    // once the import waits for its row.
    std::thread otherPc([&] {
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "other.pc");
            configureServerConnection(raw, server.uri());
            QSqlQuery q(raw);
            const bool ok = raw.open() && q.exec("BEGIN") &&
                            q.exec("INSERT INTO birds (BirdFlyerID, NatOrg, HatchYr, "
                                   "clubletters, bnumber) VALUES (0, 'US', '24', '  AB', '000003')");
            inserted.set_value(ok);
            for (bool blocked = !ok; !blocked;) {
                QThread::msleep(5);
                QSqlQuery waiting(raw);
                EXPECT_TRUE(waiting.exec(
                    "SELECT count(*) FROM pg_stat_activity WHERE "
                    "datname = current_database() AND wait_event_type = 'Lock'"));
                blocked = !waiting.next() || waiting.value(0).toInt() > 0;
            }
            EXPECT_TRUE(q.exec("COMMIT"));
        }
        QSqlDatabase::removeDatabase("other.pc");
    });
    const bool otherStored = inserted.get_future().get();
    EXPECT_TRUE(otherStored);
    std::vector<Bird> birds;
    for (const char* number : {"1", "2", "3", "4"})
        birds.push_back(bandFromFields("US", "24", "AB", number));
    Flyer flyer;
    flyer.Name = QStringLiteral("Importer");
    FlyerImported imported;
    const DbError error = otherStored ? FlyerImport(*db).importFlyer(flyer, birds, imported)
                                      : DbError{};
    otherPc.join();
    ASSERT_TRUE(otherStored);
    EXPECT_FALSE(error) << error.description.toStdString();
    EXPECT_FALSE(imported.known);
    EXPECT_EQ(imported.birdsStored, 3);
    EXPECT_EQ(imported.duplicates, std::vector<int>{2});
    QStringList stored = test::storedRows(address, "birds", {"bnumber"});
    stored.sort();
    EXPECT_EQ(stored, QStringList({"000001", "000002", "000003", "000004"}));
}

}  // namespace
}  // namespace tarvel
