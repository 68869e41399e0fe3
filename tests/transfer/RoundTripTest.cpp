// An inventory sent to the memory module and received back gives the same birds:
// whatever the send lays out, the receive reads in the same places.
#include <gtest/gtest.h>

#include "ReceiveInventory.h"
#include "SendInventory.h"
#include "SendTestSupport.h"

namespace tarvel::test {
namespace {

struct NoView final : SendBirdsView {
    void showClockStatus() override {}
    void showNoBirds() override {}
    void emptyBirdList() override {}
    void fillFlyerList() override {}
    void refreshFlyer() override {}
    void showSent() override {}
    void reportError(const DbError& e) override { ADD_FAILURE() << e.description.toStdString(); }
};

struct SummaryOnly final : ReceiveFrontEnd {
    void showClockStatus() override {}
    void noClubs() override { ADD_FAILURE() << "no clubs"; }
    Outcome addOwner(InventoryReceiver&) override {
        ADD_FAILURE() << "the owner is stored";
        return Outcome::Stopped;
    }
    void showOwner(const QString&) override {}
    void summary(const QString& text) override { summaries << text; }
    QStringList summaries;
};

class RoundTrip : public SendFixture {
protected:
    // Every stored column but the type of each of the flyer's birds, sorted.
    QStringList birdsOf(qint64 flyer) {
        RecordSet& birds = db->recordSet(BirdsSlot);
        EXPECT_FALSE(birds.open("birds", Condition::equals("BirdFlyerID", flyer)));
        QStringList out;
        for (birds.moveFirst(); !birds.eof(); birds.moveNext()) {
            QStringList row;
            for (const char* c : {"NatOrg", "HatchYr", "clubletters", "bnumber", "sex", "elecnumber", "color"})
                row << birds.text(c);
            out << row.join('|');
        }
        out.sort();
        return out;
    }
};

TEST_F(RoundTrip, BirdsSentToTheModuleComeBackAsTheyWere) {
    ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 7}, {"ClubName", "DOVER ROAD RC"}}));
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist",
                               {{"FlyerID", 12}, {"ClubID", 7}, {"Name", "O NEIL P"}}));
    // A name as the flyer window stores "O'NEIL P"; club letters with blanks, a
    // Latin-1 colour code, a bird never clocked.
    addBird(12, "AU24ABCD001240", "H", "0A1B2C3D51", "R", "1");
    addBird(12, "IF23  NR000877", "C", "0000000000", QStringLiteral("\u00C9"), "1");
    addBird(12, "US25 XYZ999999", "C", "1234567890", " ", "0");
    const QStringList before = birdsOf(12);
    // A module with its inventory cleared.
    startClock("module-version 3.38\nmodel 1.50\nstate 0\n"
               "X \"S1***                          AU\"\nX \"S2***\"\nX \"S3***\"\n");

    RecordingProgress progress;
    NoView view;
    const SendBirdsResult sent = sendInventory(rig->link, *db, rig->prompts, progress,
                                               {"NORTHERN COMBINE", "AU", "07", "0412"},
                                               "O NEIL P", std::nullopt, view);
    ASSERT_EQ(sent.outcome, SendBirdsResult::Outcome::Sent);
    ASSERT_FALSE(db->deleteRows(BirdsSlot, "birds", Condition::equals("BirdFlyerID", 12)));
    ASSERT_TRUE(birdsOf(12).isEmpty());

    InventoryReceiver receiver(rig->link, *db, rig->prompts);
    SummaryOnly ui;
    ASSERT_EQ(receiver.receive(progress, ui), ReceiveFrontEnd::Outcome::Completed)
        << rig->prompts.texts().join(" / ").toStdString();
    EXPECT_EQ(birdsOf(12), before);
    EXPECT_EQ(before.size(), 3);
    // Received birds are stored as received, whatever their type before.
    EXPECT_EQ(column(BirdsSlot, "type"), (QStringList{"1", "1", "1"}));
}

}  // namespace
}  // namespace tarvel::test
