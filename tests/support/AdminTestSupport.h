#pragma once
// Each test gets its own program folder holding a fresh database.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "AdminDatabase.h"

namespace tarvel::test {

// What the database of programFolder holds: the columns of every row of table, joined by
// "|", read through a connection of its own so that no window's result set is disturbed.
inline QStringList storedRows(const QString& programFolder, const QString& table,
                              const QStringList& columns) {
    AdminDatabase peek(programFolder);
    EXPECT_FALSE(peek.OpenAdminDatabase(OrteSlot, QStringLiteral("peek")));
    RecordSet& rs = peek.recordSet(OrteSlot);
    EXPECT_FALSE(rs.openTable(table));
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList values;
        for (const QString& c : columns) values << rs.text(c);
        out << values.join(u'|');
    }
    return out;
}

class FreshDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const DbError made = createAdminDatabase(DatabasePathFor(folder.path()));
        ASSERT_FALSE(made) << made.description.toStdString();
        db = std::make_unique<AdminDatabase>(folder.path());
        db->busyTimeoutMs = 0;  // a lock is reported at once, never waited out
    }
    void TearDown() override { db.reset(); }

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
    std::unique_ptr<AdminDatabase> db;
};

}  // namespace tarvel::test
