// The inventory send against the simulated clock: what reaches the module, in
// which order, and every refusal and failure with its message.
#include <gtest/gtest.h>

#include "ClubStore.h"
#include "SendInventory.h"
#include "SendTestSupport.h"

namespace tarvel::test {
namespace {

// The exchange's message when the clock does not answer; tests compare only its start, because the
// prompt can carry more text after it.
const QString kE2Text = QStringLiteral("No Tarvel detected. Please check connection.");
// Headers given to every send: the combine name and "AU" go into S1, while "07" leads S2 and S3
// ahead of the club number, and "0412" ends S2.
const InventoryHeaders kHeaders{"NORTHERN COMBINE", "AU", "07", "0412"};

// A module of the given version, model and state holding the given "X" blocks.
QByteArray module(const char* version, const char* model, char state, const QList<QByteArray>& blocks) {
    // Builds scenario text as identity lines followed by one quoted "X" line per block, in the
    // given order, for scenarioOf to parse into the simulated module.
    QByteArray text = QByteArray("module-version ") + version + "\nmodel " + model + "\nstate " +
                      QByteArray(1, state) + "\n";
    for (const QByteArray& b : blocks) text += "X \"" + b + "\"\n";
    return text;
}
// The S3 owner header the module holds for flyer 12 of club 7; it is the same one the send writes,
// so sending to this module asks no question.
const QByteArray kOwnerJones = "S3   0707012JONES R             00000000000000";
// The module's inventory as S1, S2, the given owner header, and one bird block. Tests vary only
// the owner header to steer the different-name check.
QList<QByteArray> inventoryOf(const QByteArray& s3) {
    return {"S1          NORTHERN COMBINE    AU", "S2   0707   DOVER ROAD RC        0412", s3,
            "ZAU24ABCD001234C0A1B2C3D4EB"};
}
// Headers holding "***" instead of an owner. Reading the first of these ends the owner read at
// once, and no name question follows.
const QList<QByteArray> kCleared = {"S1***                          AU", "S2***", "S3***"};

// Keeps every view callback by name, in call order, so tests can check the exact sequence the send
// drives the window through; reported errors are also kept whole.
struct RecordingView final : SendBirdsView {
    void showClockStatus() override { calls << "showClockStatus"; }
    void showNoBirds() override { calls << "showNoBirds"; }
    void emptyBirdList() override { calls << "emptyBirdList"; }
    void fillFlyerList() override { calls << "fillFlyerList"; }
    void refreshFlyer() override { calls << "refreshFlyer"; }
    void showSent() override { calls << "showSent"; }
    void reportError(const DbError& e) override {
        calls << "reportError";
        errors.push_back(e);
    }
    QStringList calls;
    std::vector<DbError> errors;
};

// Sends one flyer's birds through the rig's link, with the fixture's recording progress and view.
class SendInventory : public SendFixture {
protected:
    // Club 7 "DOVER ROAD RC" and flyer 12 "JONES R" with three birds, stored out of list order.
    void addJones() {
        // Birds are stored as 001240, 000877, 001234; the send must reorder them to the list order
        // 000877, 001234, 001240.
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 7}, {"ClubName", "DOVER ROAD RC"}}));
        ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist",
                                   {{"FlyerID", 12}, {"ClubID", 7}, {"Name", "JONES R"}}));
        addBird(12, "AU24ABCD001240", "H", "0A1B2C3D51", "R", "1");
        addBird(12, "AU23ABCD000877", "C", "0A1B2C3D62", "G", "1");
        addBird(12, "AU24ABCD001234", "C", "0A1B2C3D4E", "B", "0");
    }
    // With no keys the whole flyer is sent. An empty key list means a selection with nothing
    // chosen in it.
    SendBirdsResult send(const QString& flyer = "JONES R",
                         const std::optional<QStringList>& keys = std::nullopt,
                         const InventoryHeaders& headers = kHeaders) {
        return sendInventory(rig->link, *db, rig->prompts, progress, headers, flyer, keys, view);
    }
    // The S1 header is the first block the send writes, so a module request starting with S1 shows
    // that writing began. The owner read sends only "X".
    bool anyBlockSent() const { return !rig->modulePrefixed("S1").isEmpty(); }

    RecordingProgress progress;
    RecordingView view;
};

TEST_F(SendInventory, SendsTheHeadersThenEveryBirdInListOrder) {
    addJones();
    startClock(module("3.38", "1.50", '0', inventoryOf(kOwnerJones)));
    const SendBirdsResult r = send();

    // The summary counts every bird of the flyer, because no selection was given.
    EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::Sent);
    EXPECT_EQ(r.summary, "       Birds sent = 3");
    EXPECT_EQ(r.birdsSent, 3);
    EXPECT_EQ(moduleInventory(), (QList<QByteArray>{
                                     "S1          NORTHERN COMBINE    AU",
                                     "S2   0707   DOVER ROAD RC        0412",
                                     "S3   0707012JONES R             00000000000000",
                                     "ZAU23ABCD000877C0A1B2C3D62G",
                                     "ZAU24ABCD001234C0A1B2C3D4EB",
                                     "ZAU24ABCD001240H0A1B2C3D51R",
                                 }));
    // Status, the owner read up to "S3" and its EOT, then the blocks: nothing else.
    EXPECT_EQ(rig->requests(),
              (QStringList{"module \"v\"", "base \"v\"", "base \"v\"", "base \"e00\"", "module \"X\"",
                           "ACK", "ACK", "ACK", "EOT",
                           "module \"S1          NORTHERN COMBINE    AU\"",
                           "module \"S2   0707   DOVER ROAD RC        0412\"",
                           "module \"S3   0707012JONES R             00000000000000\"",
                           "module \"ZAU23ABCD000877C0A1B2C3D62G\"",
                           "module \"ZAU24ABCD001234C0A1B2C3D4EB\"",
                           "module \"ZAU24ABCD001240H0A1B2C3D51R\""}));
    // "Connecting..." comes first, then one count per bird as each block is acknowledged.
    EXPECT_EQ(progress.counts, (QStringList{"Connecting...", "1 Birds Transferred",
                                            "2 Birds Transferred", "3 Birds Transferred"}));
    // The progress window is hidden again when the send ends.
    EXPECT_FALSE(progress.shown);
    // A whole-flyer send empties the bird list before sending. The list refresh and showSent come
    // after the blocks.
    EXPECT_EQ(view.calls, (QStringList{"showClockStatus", "emptyBirdList", "refreshFlyer", "showSent"}));
    // The stream insertion prints the prompt texts only when the check fails.
    EXPECT_TRUE(rig->prompts.prompts().empty()) << rig->prompts.texts().join("|").toStdString();
    // The port is closed after every outcome; each test ends by checking this.
    EXPECT_FALSE(rig->port.isOpen());
}

TEST_F(SendInventory, PositionTwentySevenFollowsTheModuleVersion) {
    addJones();
    // The same bird sent to a module of version 3.37 and of 3.38: its last character comes out as
    // 0 and as B, the two values this bird was stored with.
    for (const auto& [version, last] : {std::pair{"3.37", "ZAU24ABCD001234C0A1B2C3D4E0"},
                                        std::pair{"3.38", "ZAU24ABCD001234C0A1B2C3D4EB"}}) {
        // Each pass builds a new rig, so the module, the log and the prompts start empty.
        startClock(module(version, "1.50", '0', inventoryOf(kOwnerJones)));
        EXPECT_EQ(send("JONES R", QStringList{"AU24ABCD001234"}).outcome, SendBirdsResult::Outcome::Sent);
        // moduleInventory holds S1, S2, S3 and the one selected bird, so its last block is that
        // bird.
        EXPECT_EQ(moduleInventory().last(), last) << version;
    }
}

TEST_F(SendInventory, SelectionSendsExactlyTheSelectedBirdsInListOrder) {
    ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 7}, {"ClubName", "DOVER ROAD RC"}}));
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"FlyerID", 12}, {"ClubID", 7}, {"Name", "JONES R"}}));
    // List order by digits 3 to 6: 000105, 000210, 000320, 000430, 000540.
    for (const char* band : {"AU24HILL000430", "AU24HILL000105", "AU24HILL000540", "AU24HILL000210",
                             "AU24HILL000320"})
        addBird(12, band, "C", "0000000000", "B", "1");
    startClock(module("3.38", "1.50", '0', inventoryOf(kOwnerJones)));

    // List positions 2 and 5, named in the other order and in another letter case.
    const SendBirdsResult r = send("JONES R", QStringList{"au24hill000540", "AU24HILL000210"});
    EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::Sent);
    EXPECT_EQ(r.summary, "  2 selected birds sent");
    EXPECT_EQ(rig->modulePrefixed("Z"), (QStringList{"module \"ZAU24HILL000210C0000000000B\"",
                                                     "module \"ZAU24HILL000540C0000000000B\""}));
    // Only the two selected birds reach the module, with no block left over from the scenario's
    // own bird.
    EXPECT_EQ(birdBlocksInModule(), 2);
    // The bird list keeps its entries while a selection is prepared.
    EXPECT_FALSE(view.calls.contains("emptyBirdList"));
    // The progress count ends at the number of birds sent, not at the flyer's total of five.
    EXPECT_EQ(progress.counts.last(), "2 Birds Transferred");
}

TEST_F(SendInventory, RefusalsBeforeTheFirstBlockSendNothing) {
    struct Case {
        const char* name;
        char state;
        bool silent;
        std::optional<QStringList> keys;
        QStringList prompts;
        // True when the refusal comes after the owner read, as for selection errors. Clock-state
        // refusals come before it.
        bool ownerRead;  // the module's owner was asked for
    } cases[] = {
        {"no module", '0', true, std::nullopt,
         {kE2Text, "You may only use the database function until the Tarvel is properly connected"}, false},
        {"race mode 1", '1', false, std::nullopt, {"Transmission not possible, RBM is in race mode!"}, false},
        {"race mode 3", '3', false, std::nullopt, {"Transmission not possible, RBM is in race mode!"}, false},
        {"nothing selected", '0', false, QStringList{}, {"No birds selected, please make a selection."}, true},
        {"another flyer's band", '0', false, QStringList{"AU24ABCD001234", "AU99ZZZZ000001"},
         {"JONES R has no bird with the band AU99ZZZZ000001."}, true},
    };
    addJones();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startClock(module("3.38", "1.50", c.state, inventoryOf(kOwnerJones)));
        // A silent model gives no replies, which produces the no-module case.
        rig->model.faults.silent = c.silent;
        // Progress is reset for each case, so the shown check looks at this send alone.
        progress = RecordingProgress();
        const SendBirdsResult r = send("JONES R", c.keys);
        EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::Stopped);
        QStringList shown = rig->prompts.texts();
        // Cuts the communication prompt down to its known start, so the whole list can be
        // compared.
        if (!shown.isEmpty() && shown.first().startsWith(kE2Text)) shown.first() = kE2Text;
        EXPECT_EQ(shown, c.prompts);
        EXPECT_FALSE(anyBlockSent());
        // A refusal leaves the module's inventory exactly as the scenario loaded it.
        EXPECT_EQ(moduleInventory(), inventoryOf(kOwnerJones));
        // The "X" owner request shows whether the send got as far as reading the module's owner.
        EXPECT_EQ(!rig->modulePrefixed("X").isEmpty(), c.ownerRead);
        EXPECT_FALSE(progress.shown);
        // Even a refusal given before any exchange leaves the port closed.
        EXPECT_FALSE(rig->port.isOpen());
    }
}

// The limit depends on the module's model. Of these, only 2.16 allows 999; 1.50 and 2.17 stop at
// 500. Each pair checks the limit itself and one bird past it.
TEST_F(SendInventory, BirdLimitByModel) {
    struct Case {
        const char* model;
        int birds;
        QString refusal;  // empty: sent
    } cases[] = {
        {"1.50", 500, {}},
        {"1.50", 501, "500 bird limit in RBM, please select 500 or less."},
        {"2.16", 999, {}},
        {"2.16", 1000, "999 bird limit in RBM, please select 999 or less."},
        {"2.17", 501, "500 bird limit in RBM, please select 500 or less."},
    };
    const qint64 club = addClub("Hawks");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.birds));
        // Flyers pile up in the one database across cases, so each case gets its own flyer name
        // and only its own birds are counted.
        const QString name = QStringLiteral("Loft %1 %2").arg(c.model).arg(c.birds);
        const qint64 flyer = addFlyer(name, int(club));
        addManyBirds(flyer, c.birds);
        // Cleared headers keep the owner check from asking anything, so only the limit decides the
        // outcome.
        startClock(module("3.38", c.model, '0', kCleared));
        // The view is reset so that the fillFlyerList check sees this case alone.
        view = RecordingView();
        const SendBirdsResult r = send(name);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::Sent);
            EXPECT_EQ(r.summary, QStringLiteral("       Birds sent = %1").arg(c.birds));
            EXPECT_EQ(birdBlocksInModule(), c.birds);
            EXPECT_TRUE(rig->prompts.prompts().empty());
        } else {
            EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::Stopped);
            EXPECT_EQ(rig->prompts.texts(), QStringList{c.refusal});
            EXPECT_FALSE(anyBlockSent());
            // After a refusal for too many birds, the send asks the view to fill the flyer list
            // again.
            EXPECT_TRUE(view.calls.contains("fillFlyerList"));
        }
        EXPECT_FALSE(rig->port.isOpen());
    }
}

TEST_F(SendInventory, AnotherOwnersNameIsAskedAboutAndCancelSendsNothing) {
    addJones();
    // An owner header naming another flyer in another club, which makes the send ask before
    // overwriting.
    const QByteArray muller = "S3   0712045M\\xDCLLER J            00000000000000";
    for (PromptAnswer answer : {PromptAnswer::Cancel, PromptAnswer::Ok}) {
        startClock(module("3.38", "1.50", '0', inventoryOf(muller)));
        // The queued answer is what the scripted prompts return for the one question.
        rig->prompts.queueAnswer(answer);
        const SendBirdsResult r = send();
        // Exactly one question is asked whichever way it is answered, and nothing else is
        // prompted.
        ASSERT_EQ(rig->prompts.prompts().size(), 1u);
        const Prompt& q = rig->prompts.prompts().front();
        EXPECT_EQ(q.title, "Different Names Detected");
        EXPECT_EQ(q.text, "The name in the memory module is different than the name being sent.\r\n"
                          "Are you sure you want to send this data?");
        EXPECT_EQ(q.buttons, PromptButtons::OkCancel);
        EXPECT_EQ(q.defaultAnswer, PromptAnswer::Cancel);
        if (answer == PromptAnswer::Cancel) {
            EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::Stopped);
            EXPECT_FALSE(anyBlockSent());
            // On Cancel the owner read is closed with EOT and no block follows it.
            EXPECT_EQ(rig->requests().last(), "EOT");  // the owner read was ended
        } else {
            EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::Sent);
            // On Ok the module's owner header is replaced by JONES R's.
            EXPECT_EQ(moduleInventory().at(2), "S3   0707012JONES R             00000000000000");
        }
        EXPECT_FALSE(rig->port.isOpen());
    }
}

TEST_F(SendInventory, SameOwnerOrClearedHeadersAskNothing) {
    addJones();
    const QString longName = "Bartholomew Fitzgerald-Smythe";
    // A flyer in club 7 whose name is longer than the S3 name field.
    const qint64 longFlyer = addFlyer(longName, 7);
    addBird(longFlyer, "AU24LONG000001", "C", "0000000000", "B", "1");
    struct Case {
        const char* what;
        QString flyer;
        QList<QByteArray> blocks;
    } cases[] = {
        {"same name, other blanks", "JONES R", inventoryOf("S3   0707012  JONES R           00000000000000")},
        {"cleared headers", "JONES R", kCleared},
        // A name longer than the field comes back cut: still the same flyer.
        {"long name", longName, inventoryOf("S3   0707001Bartholomew Fitzgera00000000000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startClock(module("3.38", "1.50", '0', c.blocks));
        // Each of these three headers is accepted without any question.
        EXPECT_EQ(send(c.flyer).outcome, SendBirdsResult::Outcome::Sent);
        EXPECT_TRUE(rig->prompts.prompts().empty()) << rig->prompts.texts().join("|").toStdString();
    }
    // Cleared headers end the owner read at once.
    startClock(module("3.38", "1.50", '0', kCleared));
    send();
    // After the 4 status requests come "X", one ACK and then EOT: the first "***" block ends the
    // read.
    EXPECT_EQ(rig->requests().mid(4, 3), (QStringList{"module \"X\"", "ACK", "EOT"}));
}

TEST_F(SendInventory, NoReplyToS1StopsWithCheckConnection) {
    addJones();
    startClock(module("3.38", "1.50", '0', inventoryOf(kOwnerJones)));
    // Status (4 replies) and the owner read (X, three blocks, EOT): then the line is dead.
    rig->model.faults.disconnectAfter = 9;
    const SendBirdsResult r = send();
    EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::Stopped);
    const QStringList shown = rig->prompts.texts();
    // Two prompts: the exchange's own message, then the send's check-connection message.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(kE2Text));
    // The title belongs to the first prompt, the exchange's message.
    EXPECT_EQ(rig->prompts.prompts().front().title, "Communications Error!");
    EXPECT_EQ(shown[1], "Check Connection to Tarvel");
    // The count never gets past "Connecting...", because no block was acknowledged.
    EXPECT_EQ(progress.counts, QStringList{"Connecting..."});
    EXPECT_FALSE(progress.shown);
    // A failed send does not report itself as sent.
    EXPECT_FALSE(view.calls.contains("showSent"));
    EXPECT_FALSE(rig->port.isOpen());
}

TEST_F(SendInventory, OwnerReadWithoutOwnerHeaderStopsWithCheckConnection) {
    addJones();
    QList<QByteArray> endless;
    // More bird blocks than the send will request, so the read hits its request limit before it
    // finds an end.
    for (int i = 0; i < ClockLink::kMaxOwnerRequests + 5; ++i) endless << "ZAU24ABCD001234C0A1B2C3D4EB";
    struct Case {
        const char* what;
        QList<QByteArray> blocks;
        int disconnectAfter;
        QStringList prompts;
        // 4 status requests plus "X" and the read's ACKs, or the request the clock failed to
        // answer, according to the case.
        int lastRequest;  // how many requests the clock saw
    } cases[] = {
        // The stream ends (EOT) before any "S3" or "***".
        {"stream ends", {"S1          NORTHERN COMBINE    AU", "ZAU24ABCD001234C0A1B2C3D4EB"}, -1,
         {"Check Connection to Tarvel"}, 8},
        // The clock stops answering during the read: one communication message, no more waits.
        {"clock gone", inventoryOf(kOwnerJones), 6, {kE2Text, "Check Connection to Tarvel"}, 6},
        // More blocks than any module holds, none of them an owner header.
        {"no end", endless, -1, {"Check Connection to Tarvel"}, 5 + ClockLink::kMaxOwnerRequests},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startClock(module("3.38", "1.50", '0', c.blocks));
        // -1 leaves the line alive throughout. 6 lets the clock answer six requests and then stops
        // it.
        rig->model.faults.disconnectAfter = c.disconnectAfter;
        const SendBirdsResult r = send();
        EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::Stopped);
        QStringList shown = rig->prompts.texts();
        if (!shown.isEmpty() && shown.first().startsWith(kE2Text)) shown.first() = kE2Text;
        EXPECT_EQ(shown, c.prompts);
        // The request count shows exactly where the read gave up, and that it did not retry.
        EXPECT_EQ(rig->requests().size(), c.lastRequest) << rig->requests().join("|").toStdString();
        // A failed owner read is not closed with EOT.
        EXPECT_FALSE(rig->requests().contains("EOT"));
        EXPECT_FALSE(anyBlockSent());
        EXPECT_FALSE(rig->port.isOpen());
    }
}

TEST_F(SendInventory, ClockLostDuringTheBirdsStopsAndSaysHowFarItGot) {
    ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 7}, {"ClubName", "DOVER ROAD RC"}}));
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"FlyerID", 12}, {"ClubID", 7}, {"Name", "JONES R"}}));
    addManyBirds(12, 5);
    startClock(module("3.38", "1.50", '0', inventoryOf(kOwnerJones)));
    // That is 9 for the status and owner read, 3 for the headers, and 2 for two bird blocks, so
    // the third bird gets no reply.
    rig->model.faults.disconnectAfter = 9 + 3 + 2;  // status, owner read, headers, two birds
    const SendBirdsResult r = send();
    EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::Stopped);
    // The count keeps the birds that were acknowledged before the line failed.
    EXPECT_EQ(r.birdsSent, 2);
    const QStringList shown = rig->prompts.texts();
    ASSERT_EQ(shown.size(), 2);  // the exchange's message once, not once per remaining bird
    EXPECT_TRUE(shown[0].startsWith(kE2Text));
    // The second message names how far the send got, out of the flyer's five birds.
    EXPECT_EQ(shown[1], "Check Connection to Tarvel\r\n\r\nThe memory module holds an incomplete "
                        "inventory: 2 of 5 birds were transferred.");
    // The module keeps the two birds that got through, and no request went out for a third.
    EXPECT_EQ(birdBlocksInModule(), 2);
    EXPECT_EQ(rig->modulePrefixed("Z").size(), 2);
    // The window is still finished with showSent after the failure.
    EXPECT_EQ(view.calls.last(), "showSent");
    EXPECT_FALSE(rig->port.isOpen());
}

TEST_F(SendInventory, FlyerWithoutBirdsSendsNothing) {
    ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 7}, {"ClubName", "DOVER ROAD RC"}}));
    addFlyer("JONES R", 7);
    startClock(module("3.38", "1.50", '0', inventoryOf(kOwnerJones)));
    const SendBirdsResult r = send();
    // A flyer with no birds gives NoBirds with an empty summary, and nothing is written to the
    // module.
    EXPECT_EQ(r.outcome, SendBirdsResult::Outcome::NoBirds);
    EXPECT_TRUE(r.summary.isEmpty());
    EXPECT_FALSE(anyBlockSent());
    // showNoBirds takes the place of emptyBirdList in the sequence.
    EXPECT_EQ(view.calls, (QStringList{"showClockStatus", "showNoBirds", "refreshFlyer", "showSent"}));
    EXPECT_TRUE(rig->prompts.prompts().empty());
    EXPECT_FALSE(rig->port.isOpen());
}

TEST_F(SendInventory, DataThatCannotMakeItsBlocksSendsNothing) {
    addJones();
    // A bird whose ring was never stored: its block would be 17 characters short.
    addBird(12, "AU24ABCD001300", "C", "", "B", "1");
    // A flyer whose club number has no club row; looking up its headers fails with a database
    // error.
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"FlyerID", 13}, {"ClubID", 99}, {"Name", "NO CLUB"}}));
    addBird(13, "AU24NONE000001", "C", "0000000000", "B", "1");
    struct Case {
        QString flyer;
        QStringList prompts;
        int reported;
    } cases[] = {
        {"JONES R",
         {"The bird AU24ABCD001300 cannot be sent: its band, sex, electronic number, colour or type is "
          "not stored in full."},
         0},
        {"NO CLUB", {}, 3021},
        {"NOBODY", {"No flyer is named \"NOBODY\"."}, 0},
        {"", {}, 0},  // no flyer chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flyer.toStdString());
        startClock(module("3.38", "1.50", '0', inventoryOf(kOwnerJones)));
        // A new view for each case, so errors.front() belongs to this send.
        view = RecordingView();
        EXPECT_EQ(send(c.flyer).outcome, SendBirdsResult::Outcome::Stopped);
        EXPECT_EQ(rig->prompts.texts(), c.prompts);
        // The first reported error number, or 0 when none was reported.
        EXPECT_EQ(view.errors.empty() ? 0 : view.errors.front().number, c.reported);
        EXPECT_FALSE(anyBlockSent());
        EXPECT_FALSE(rig->port.isOpen());
    }
    // The club look-up leaves the clubs as they were, for the receive to count.
    std::vector<Club> clubs;
    // The database still holds only the one club added, so the failed look-up created none.
    EXPECT_FALSE(ClubStore(*db).listAll(clubs));
    EXPECT_EQ(int(clubs.size()), 1);
}

TEST(SendInventoryTexts, FailureReport) {
    // The failure text is the message followed by the error number and the second argument, joined
    // by a dot: 3021 and 2 give "#:3021.2".
    EXPECT_EQ(failureReportText({3021, "No current record."}, 2),
              "No current record. #:3021.2\nPlease notify Kestrin Electronics USA of this ERROR");
}

}  // namespace
}  // namespace tarvel::test
