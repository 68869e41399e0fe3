// tarvel-cli receive-birds against tarvel-clocksim on a pseudo-terminal, run as a user
// would: the real serial port, the real database file or the club's server.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "AdminDatabase.h"
#include "AdminTestSupport.h"
#include "CliProcess.h"
#include "ClockSimProcess.h"
#include "ScriptedPrompts.h"
#include "ServerTestDatabase.h"

namespace tarvel::test {
namespace {

// The demo module's inventory (owner "MÜLLER J", module 3.38).
const QList<QByteArray> kDemoBirds = {"ZAU24ABCD001234C0A1B2C3D4EB", "ZAU24ABCD001240H0A1B2C3D51R",
                                      "ZAU23ABCD000877C0A1B2C3D62G", "ZAU23ABCD000912H0A1B2C3D7FW",
                                      "ZAU24ABCD001251C0000000000B"};
// The name is built from Latin-1 so that byte DC is the single letter Ü, matching the owner name
// in the CLI's messages.
const QString kOwner = QString::fromLatin1("M\xDCLLER J");

// Each test runs once per database engine, as set by the instantiation at the end. It runs against
// that engine's database, with a fresh temporary home.
class ReceiveE2E : public ::testing::TestWithParam<Engine> {
protected:
    // make fills target and sets skip when this engine cannot be used here, and the test is then
    // skipped with that reason. Any other non-empty reason is a failure.
    void SetUp() override {
        bool skip = false;
        const QString why = target.make(GetParam(), home.path(), skip);
        if (skip) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        db = std::make_unique<AdminDatabase>(target.address);
        // OpenAdminDatabase returns an error value that is false on success.
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot})
            ASSERT_FALSE(db->OpenAdminDatabase(s, "seed"));
        // One club is needed: with none, the CLI refuses to receive (see the last test).
        clubId = insert(ClubsSlot, "clubs", {{"ClubName", "DOVER ROAD RC"}});
    }
    // The new row's id comes back through insertRow's out-parameter. It stays 0 when the insert
    // fails, and the EXPECT reports the failure.
    qint64 insert(Slot slot, const QString& table, const FieldValues& values) {
        qint64 id = 0;
        EXPECT_FALSE(db->insertRow(slot, table, values, &id));
        return id;
    }
    using Run = CliRun;
    // receive-birds against a simulator started with simArgs.
    Run receive(const QStringList& simArgs, const QStringList& flags = {}) {
        // The simulator is a local object, so each receive gets a new one holding the demo
        // inventory, and it is stopped when this function returns.
        ClockSimProcess sim(ini, QStringList{"--scenario", ClockSimProcess::scenario("demo")} + simArgs);
        EXPECT_TRUE(sim.started()) << sim.errorText().toStdString();
        // target.flags tells the CLI which engine and database to use. TARVEL_HOME keeps the CLI
        // inside the temporary folder.
        return runCli(target.flags + QStringList{"--settings", ini, "--port",
                                             QString::number(ClockSimProcess::kPort),
                                             "receive-birds"} + flags,
                      {{"TARVEL_HOME", home.path()}});
    }
    // Every row of the three tables, read afresh: the columns both engines store.
    QStringList rows() {
        // A separate connection is opened on each call, so the rows come from storage and not from
        // anything db holds open.
        AdminDatabase peek(target.address);
        EXPECT_FALSE(peek.OpenAdminDatabase(OrteSlot, "peek"));
        RecordSet& rs = peek.recordSet(OrteSlot);
        QStringList out;
        const std::pair<const char*, QStringList> tables[] = {
            {"clubs", {"ClubID", "ClubName"}},
            {"flyerlist",
             {"FlyerID", "ClubID", "Name", "Address", "CityStateZip", "email", "Phone",
              "Longitude", "Latitude"}},
            {"birds",
             {"BirdFlyerID", "NatOrg", "HatchYr", "clubletters", "bnumber", "sex", "elecnumber",
              "color", "type"}}};
        for (const auto& [table, columns] : tables) {
            EXPECT_FALSE(rs.openTable(table));
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                QStringList values{QString::fromLatin1(table)};
                for (const QString& c : columns) values << rs.text(c);
                // Each row becomes "table|value|value...". For example, a flyer added with only a
                // club and a name reads "flyerlist|1|<club>|MÜLLER J||||||". This lets whole
                // tables be compared as lists of strings.
                out << values.join(u'|');
            }
        }
        return out;
    }
    // The owner's birds, each written back as the "Z" block a 3.38 module holds.
    QList<QByteArray> birdsAsBlocks(qint64 flyerId) {
        QList<QByteArray> out;
        for (const QString& row : rows()) {
            const QStringList f = row.split(u'|');
            if (f[0] != "birds" || f[1].toLongLong() != flyerId) continue;
            // f[2] to f[8] are NatOrg through color, and type is left out. For example, AU, 24,
            // ABCD, 001234, C, 0A1B2C3D4E and B give "ZAU24ABCD001234C0A1B2C3D4EB".
            out << ("Z" + f[2] + f[3] + f[4] + f[5] + f[6] + f[7] + f[8]).toLatin1();
        }
        return out;
    }

    // home is declared before ini so that its path exists when ini is built from it.
    QTemporaryDir home;
    QString ini = home.filePath("Tarvel.ini");
    CliDatabase target;
    std::unique_ptr<AdminDatabase> db;
    qint64 clubId = 0;
};

TEST_P(ReceiveE2E, AnUnknownOwnerStopsWithNothingChangedUnlessAdded) {
    const QStringList before = rows();
    // Without --add-owner, the unknown owner is a question the CLI cannot ask. It stops with exit
    // 1, prints nothing on standard output and leaves the database as it was.
    const Run refused = receive({});
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "[" + kOwner + " not in database]\n"
                           "Do you want to add this flyer and all their birds?\n");
    EXPECT_EQ(rows(), before);

    const Run added = receive({}, {"--add-owner"});
    ASSERT_TRUE(added.finished);
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, "Data successfully retrieved for " + kOwner +
                             ".\n\nBirds Updated = 0\nBirds Added = 5\n");
    const QStringList after = rows();
    // The new flyer gets id 1 because SetUp adds no flyer. His other six columns are empty.
    EXPECT_TRUE(after.contains(QString("flyerlist|1|%1|%2||||||").arg(clubId).arg(kOwner)))
        << after.join("\n").toStdString();
    EXPECT_EQ(birdsAsBlocks(1).size(), kDemoBirds.size());
}

// The module's inventory as the simulator's scenario gives it (a send and a receive meet
// in SendE2ETest): what it holds is what the database holds afterwards, block for block,
// and a second receive changes nothing.
TEST_P(ReceiveE2E, TheDatabaseHoldsWhatTheModuleHolds) {
    ASSERT_EQ(receive({}, {"--add-owner"}).exitCode, 0);
    EXPECT_EQ(birdsAsBlocks(1), kDemoBirds);
    const QStringList once = rows();
    const Run again = receive({});
    EXPECT_EQ(again.exitCode, 0);
    // On a second receive the owner is known, so the report lists Added, then Updated, then
    // Assignments. All five birds count as updated, and the rows stay identical.
    EXPECT_EQ(again.out, "Data successfully retrieved for " + kOwner +
                             ".\n\nBirds Added = 0\nBirds Updated = 5\nAssignments changed = 0\n");
    EXPECT_EQ(rows(), once);
}

// Traced by the expected counts: 001234 and 001240 are the owner's and 000912 is the other
// flyer's, so three birds are updated. 001251 is new, so one is added. 000877 is not added,
// because its ring 0A1B2C3D62 already belongs to US20ZZZZ000001.
TEST_P(ReceiveE2E, IntoADatabaseHoldingSomeOfTheBirds) {
    const qint64 owner = insert(FlyersSlot, "flyerlist", {{"ClubID", clubId}, {"Name", kOwner}});
    const qint64 other = insert(FlyersSlot, "flyerlist", {{"ClubID", clubId}, {"Name", "JONES P"}});
    auto bird = [&](qint64 flyer, const char* band, const char* sex, const char* ring) {
        const QString b = QString::fromLatin1(band);
        insert(BirdsSlot, "birds",
               {{"BirdFlyerID", flyer}, {"NatOrg", b.mid(0, 2)}, {"HatchYr", b.mid(2, 2)},
                {"clubletters", b.mid(4, 4)}, {"bnumber", b.mid(8, 6)}, {"sex", sex},
                {"elecnumber", ring}, {"color", "["}, {"type", "0"}});
    };
    bird(owner, "AU24ABCD001234", "C", "0A1B2C3D4E");
    bird(owner, "AU24ABCD001240", "H", "0000000000");
    bird(other, "AU23ABCD000912", "H", "1234567890");
    // A ring the module gives a new band, already another band's.
    bird(other, "US20ZZZZ000001", "C", "0A1B2C3D62");

    const Run r = receive({});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Data successfully retrieved for " + kOwner +
                         ".\n\nBirds Added = 1\nBirds Updated = 3\nAssignments changed = 2\n");
    EXPECT_EQ(r.err, "[Tarvel]\nDuplicate electronic numbers (0A1B2C3D62) not allowed.\n");
    // The owner's 001240 now carries the module's ring and color. His list holds exactly the three
    // blocks the module has for him.
    EXPECT_EQ(birdsAsBlocks(owner),
              (QList<QByteArray>{"ZAU24ABCD001234C0A1B2C3D4EB", "ZAU24ABCD001240H0A1B2C3D51R",
                                 "ZAU24ABCD001251C0000000000B"}));
    // The known band of the other flyer stays his.
    EXPECT_EQ(birdsAsBlocks(other), (QList<QByteArray>{"ZAU23ABCD000912H0A1B2C3D7FW",
                                                       "ZUS20ZZZZ000001C0A1B2C3D62["}));
}

TEST_P(ReceiveE2E, ALineThatGoesDeadMidStreamChangesNothing) {
    // The owner is inserted first so the run reaches the inventory stream and does not stop at the
    // unknown-owner question.
    insert(FlyersSlot, "flyerlist", {{"ClubID", clubId}, {"Name", kOwner}});
    const QStringList before = rows();
    // Four status replies, the stream's ACK, three headers and two birds; then the
    // device is gone.
    const Run r = receive({"--disconnect-after", "10"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.endsWith("[Tarvel]\nThe inventory could not be read completely from the RBM.\n"
                               "Nothing was changed in the database.\n"))
        << r.err.toStdString();
    // The broken stream leaves every table unchanged, including the birds read before the line
    // dropped.
    EXPECT_EQ(rows(), before);
}

TEST_P(ReceiveE2E, AnEmptyDatabaseSendsTheUserToAddAClub) {
    // The fixture's connection is released before the clubs are deleted. clean is scoped, so it
    // too is closed before the CLI runs.
    db.reset();
    {
        AdminDatabase clean(target.address);
        ASSERT_FALSE(clean.OpenAdminDatabase(ClubsSlot, "clean"));
        ASSERT_FALSE(clean.deleteRows(ClubsSlot, "clubs", Condition::all()));
    }
    const Run r = receive({});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "[Tarvel]\nNo Clubs in Database.\nPlease add club first\n");
    // SetUp added no flyers or birds, so with the club gone every table is empty.
    EXPECT_TRUE(rows().isEmpty());
}

// kBothEngines supplies the engines, and engineName gives each instance's name its suffix.
INSTANTIATE_TEST_SUITE_P(Engines, ReceiveE2E, kBothEngines, engineName);

}  // namespace
}  // namespace tarvel::test
