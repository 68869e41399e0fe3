#pragma once
// The receive on a fresh database against the in-process simulated clock.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <ostream>

#include "AdminTestSupport.h"
#include "ClockLink.h"
#include "ClockModel.h"
#include "Progress.h"
#include "Protocol.h"
#include "ReceiveInventory.h"
#include "ScriptedPrompts.h"
#include "SimulatedPort.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{";
    for (const QString& s : l) *os << "\n  \"" << s.toStdString() << "\"";
    *os << " }";
}
QT_END_NAMESPACE

namespace tarvel::test {

// Every label text the progress window was given, in order.
class RecordingProgress final : public Progress {
public:
    void show() override {
        shown = true;
        texts << QStringLiteral("show");
    }
    void setDataText(const QString& t) override { texts << QStringLiteral("data:") + t; }
    void setCountText(const QString& t) override { texts << QStringLiteral("count:") + t; }
    void repaint() override { ++repaints; }
    void hide() override {
        shown = false;
        texts << QStringLiteral("hide");
    }
    QStringList texts;
    bool shown = false;
    int repaints = 0;
};

// An inventory block stream as a module hands it out. Version "0338" sends colours.
inline sim::Scenario inventoryScenario(const QList<QByteArray>& blocks,
                                       const QByteArray& version = "0338") {
    sim::Scenario s;
    s.identity.moduleVersion = version;
    s.adminBlocks = blocks;
    return s;
}

// "S3" with the owner name at positions 13-32.
inline QByteArray ownerBlock(const QByteArray& name) {
    return "S3   0712045" + name.leftJustified(20, ' ', true) + "00000000000000";
}

inline const QByteArray kS1 = "S1          NORTHERN COMBINE    AU";
inline const QByteArray kS2 = "S2   0712   DOVER ROAD RC        0412";

// The simulated clock, the real clock link and the receive on a fresh database.
class ReceiveFixture : public FreshDatabase {
protected:
    void SetUp() override {
        FreshDatabase::SetUp();
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot}) openSlot(s);
        watchLog();
    }
    void load(sim::Scenario s) {
        model = sim::ClockModel(std::move(s));
        watchLog();
    }
    void watchLog() {
        model.setLogSink([this](const QString& line) {
            log << line;
            if (line == QStringLiteral("RX ACK") && ++ackRequests == breakAtAck) breakLine(model);
        });
    }
    // The request for block n of the stream (counted from 1) meets the fault.
    void breakAtBlock(int n, std::function<void(sim::ClockModel&)> fault) {
        breakAtAck = n;
        breakLine = std::move(fault);
    }
    qint64 addClub(const QString& name) {
        qint64 id = 0;
        EXPECT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubName", name}}, &id));
        return id;
    }
    // Every row of every table, for comparing the database before and after.
    QStringList dump() {
        QStringList out;
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "dump");
        {
            raw.setDatabaseName(db->DatabasePath);
            EXPECT_TRUE(raw.open());
            // The stored columns by name: the tables may carry generated ones too.
            const std::pair<const char*, const char*> tables[] = {
                {"clubs", "ClubID, ClubName"},
                {"flyerlist",
                 "FlyerID, ClubID, Name, Address, CityStateZip, email, Phone, Longitude, Latitude"},
                {"birds",
                 "BirdFlyerID, NatOrg, HatchYr, clubletters, bnumber, sex, elecnumber, color, type"},
                {"orte", "racenum, racedate, racename, racetype"}};
            for (const auto& [table, columns] : tables) {
                QSqlQuery q(raw);
                EXPECT_TRUE(q.exec(
                    QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, table)));
                while (q.next()) {
                    QStringList values{QString::fromLatin1(table)};
                    for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
                    out << values.join(u'|');
                }
            }
            raw.close();
        }
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase("dump");
        return out;
    }
    // The birds as stored: band key, sex, ring, colour, type, flyer.
    QStringList birds() {
        QStringList out;
        for (const QString& row : dump())
            if (row.startsWith("birds|")) out << row.mid(6);
        return out;
    }

    ManualClock clock;
    sim::ClockModel model;
    sim::SimulatedPort port{model, clock};
    ScriptedPrompts prompts;
    ClockLink link{port, prompts, clock};
    RecordingProgress progress;
    QStringList log;
    int ackRequests = 0;
    int breakAtAck = -1;
    std::function<void(sim::ClockModel&)> breakLine;
};

}  // namespace tarvel::test
