#pragma once
// Each test gets its own program folder holding a fresh database.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "AdminDatabase.h"
#include "ServerTestDatabase.h"

namespace tarvel::test {

// What the database of programFolder holds: the columns of every row of table, joined by
// "|", read through a connection of its own so that no window's result set is disturbed.
// No columns: the row's id and every column.
inline QStringList storedRows(const DatabaseAddress& database, const QString& table,
                              const QStringList& columns) {
    AdminDatabase peek(database);
    EXPECT_FALSE(peek.OpenAdminDatabase(OrteSlot, QStringLiteral("peek")));
    RecordSet& rs = peek.recordSet(OrteSlot);
    EXPECT_FALSE(rs.openTable(table));
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList values;
        if (columns.isEmpty()) values << QString::number(rs.rowId());
        for (const QString& c : columns.isEmpty() ? rs.columns() : columns) values << rs.text(c);
        out << values.join(u'|');
    }
    return out;
}

inline QStringList storedRows(const QString& programFolder, const QString& table,
                              const QStringList& columns) {
    return storedRows(DatabaseAddress::file(DatabasePathFor(programFolder)), table, columns);
}

// The database of the test on the engine engine() names: a new file in a folder of its own,
// or a new database on the test server (the test skips itself when there is no server).
// A derived SetUp returns at once when the test is skipped.
class FreshDatabase : public ::testing::Test {
  protected:
    virtual Engine engine() const { return Engine::File; }
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        if (engine() == Engine::Server) {
            if (!server.create()) {
                ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
                GTEST_SKIP() << server.why().toStdString();
            }
            address = server.address();
        } else {
            const DbError made = createAdminDatabase(DatabasePathFor(folder.path()));
            ASSERT_FALSE(made) << made.description.toStdString();
            address = DatabaseAddress::file(DatabasePathFor(folder.path()));
        }
        db = std::make_unique<AdminDatabase>(address);
        db->busyTimeoutMs = 0;  // a lock is reported at once, never waited out
    }
    void TearDown() override { db.reset(); }
    bool skipped() const { return IsSkipped() || HasFatalFailure(); }

    void openSlot(Slot slot) {
        const DbError e = db->OpenAdminDatabase(slot, QStringLiteral("vbdemoworkspace"));
        ASSERT_FALSE(e) << e.number << " " << e.description.toStdString();
    }
    qint64 addFlyer(const QString& name, int clubId = 1) {
        qint64 id = 0;
        EXPECT_FALSE(
            db->insertRow(FlyersSlot, "flyerlist", {{"ClubID", clubId}, {"Name", name}}, &id));
        return id;
    }
    void addBird(qint64 flyer, const QString& band, const QString& ring = "0000000000") {
        addBird(flyer, band, "C", ring, "[", "1");
    }
    // A bird with every column given: band key (14), sex, ring, colour, type.
    void addBird(qint64 flyer, const QString& band, const QString& sex, const QString& ring,
                 const QString& color, const QString& type) {
        EXPECT_FALSE(db->insertRow(BirdsSlot, "birds",
                                   {{"BirdFlyerID", flyer},
                                    {"NatOrg", band.mid(0, 2)},
                                    {"HatchYr", band.mid(2, 2)},
                                    {"clubletters", band.mid(4, 4)},
                                    {"bnumber", band.mid(8, 6)},
                                    {"sex", sex},
                                    {"elecnumber", ring},
                                    {"color", color},
                                    {"type", type}}));
    }
    // The column of every row of the slot's set, in order.
    QStringList column(Slot slot, const QString& name) {
        RecordSet& rs = db->recordSet(slot);
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out << rs.text(name);
        return out;
    }

    QTemporaryDir folder;
    ServerTestDatabase server;
    DatabaseAddress address;
    std::unique_ptr<AdminDatabase> db;
};

// The same tests on the file and on the server: TEST_P of a fixture derived from this, and
// INSTANTIATE_TEST_SUITE_P(Engines, Fixture, kBothEngines, engineName).
class OnBothEngines : public FreshDatabase, public ::testing::WithParamInterface<Engine> {
  protected:
    Engine engine() const override { return GetParam(); }
};
inline const auto kBothEngines = ::testing::Values(Engine::File, Engine::Server);
inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::File ? "File" : "Server";
}

}  // namespace tarvel::test
