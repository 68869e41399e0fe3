// The liberation send against the simulated clock: the points the clock keeps,
// in order, and the ways the send stops.
#include <gtest/gtest.h>

#include "SendInventory.h"
#include "SendLiberations.h"
#include "SendTestSupport.h"

namespace tarvel::test {
namespace {

// The exchange's message when the clock gives no reply; only its start is compared.
const QString kE2Text = QStringLiteral("No Tarvel detected. Please check connection.");
// A module with identity lines only: model 1.50, state 0, and no blocks.
const QByteArray kModule = "module-version 3.38\nmodel 1.50\nstate 0\n";

// Keeps each view callback by name in order; a reported error is kept with its number.
struct RecordingView final : SendOrteView {
    void showClockStatus() override { calls << "showClockStatus"; }
    void fillList() override { calls << "fillList"; }
    void showNoRows() override { calls << "showNoRows"; }
    void showSent() override { calls << "showSent"; }
    void reportError(const DbError& e) override { calls << "reportError " + QString::number(e.number); }
    QStringList calls;
};

class SendOrte : public SendFixture {
protected:
    // Stores one liberation point with number, date, name and type exactly as given.
    void addPoint(const QString& num, const QString& date, const QString& name, const QString& type) {
        EXPECT_FALSE(db->insertRow(OrteSlot, "orte", {{"racenum", num}, {"racedate", date},
                                                      {"racename", name}, {"racetype", type}}));
    }
    void addThree() {
        addPoint("01", "0614", "DOVER", "1");
        addPoint("7", "0615", "LONDONDERRY", "2");  // a number stored by other means
        // A name with leading blanks, which are dropped when the record is built.
        addPoint("12", "0301", "  ABBEVILL", "3");
    }
    SendOrteResult send() { return sendLiberations(rig->link, *db, rig->prompts, progress, view); }
    // Only the liberation requests, which start with "I": the clear and then one per point.
    QStringList liberationRequests() const {
        QStringList out;
        for (const QString& r : rig->requests())
            if (r.startsWith("module \"I")) out << r;
        return out;
    }

    RecordingProgress progress;
    RecordingView view;
};

TEST_F(SendOrte, ClearsThenSendsEveryPointInStoredOrder) {
    addThree();
    startClock(kModule);
    const SendOrteResult r = send();
    EXPECT_EQ(r.outcome, SendOrteResult::Outcome::Sent);
    EXPECT_EQ(r.pointsSent, 3);
    // Each record is "I0" then the number padded to two digits, then the date with its two halves
    // swapped ("0614" gives "1406"), then the name cut or padded to eight, then the type. So "7"
    // becomes "07" and "LONDONDERRY" becomes "LONDONDE".
    EXPECT_EQ(liberationRequests(), (QStringList{"module \"IC0\"", "module \"I0011406DOVER   1\"",
                                                 "module \"I0071506LONDONDE2\"",
                                                 "module \"I0120103ABBEVILL3\""}));
    // What the clock keeps: the three records, after one clear.
    EXPECT_EQ(rig->model.liberationPoints(),
              (QList<QByteArray>{"011406DOVER   1", "071506LONDONDE2", "120103ABBEVILL3"}));
    // The clock is cleared once, before the first point, not once per point.
    EXPECT_EQ(rig->model.liberationClears(), 1);
    // The status is read before the list is shown and again right before the clear.
    EXPECT_EQ(rig->requests().filter("module \"v\"").size(), 2);
    // Requests 0 to 3 and 4 to 7 are the two status reads, so the clear at 8 follows the second
    // read at once.
    EXPECT_EQ(rig->requests().at(8), "module \"IC0\"");
    // No "Connecting..." here; there is one count per point sent.
    EXPECT_EQ(progress.counts, (QStringList{"1 Races Transferred", "2 Races Transferred",
                                            "3 Races Transferred"}));
    // lastCount holds the final count label for the caller.
    EXPECT_EQ(r.lastCount, "3 Races Transferred");
    EXPECT_FALSE(progress.shown);
    EXPECT_EQ(view.calls, (QStringList{"showClockStatus", "fillList", "showSent"}));
    EXPECT_TRUE(rig->prompts.prompts().empty()) << rig->prompts.texts().join("|").toStdString();
    EXPECT_FALSE(rig->port.isOpen());
}

TEST_F(SendOrte, NothingIsSentWithoutModuleOrPoints) {
    startClock(kModule);
    // A silent clock fails the first status read, before the list is shown.
    rig->model.faults.silent = true;
    addThree();
    EXPECT_EQ(send().outcome, SendOrteResult::Outcome::Stopped);
    ASSERT_EQ(rig->prompts.texts().size(), 1);  // the exchange's own message only
    EXPECT_TRUE(rig->prompts.texts().first().startsWith(kE2Text));
    // The failed status read stops the send before the view is touched at all.
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_FALSE(rig->port.isOpen());

    // With the points deleted, the same send finds nothing to send.
    ASSERT_FALSE(db->deleteRows(OrteSlot, "orte", Condition::all()));
    startClock(kModule);
    view = RecordingView();
    // NoRows is reached after the status read and fillList, and no liberation request goes out,
    // not even the clear.
    EXPECT_EQ(send().outcome, SendOrteResult::Outcome::NoRows);
    EXPECT_TRUE(liberationRequests().isEmpty());
    EXPECT_EQ(view.calls, (QStringList{"showClockStatus", "fillList", "showNoRows"}));
    EXPECT_TRUE(rig->prompts.prompts().empty());
    // The progress window is never shown when there are no points.
    EXPECT_EQ(progress.shows, 0);
    EXPECT_FALSE(rig->port.isOpen());
}

TEST_F(SendOrte, PointsNoTransferCanHoldAreRefusedBeforeTheClear) {
    struct Case {
        const char* what;
        int rows;
        QString badType;  // the last row's type
        QString message;
    } cases[] = {
        {"a hundred points", 100, "1",
         "The clock holds at most 99 liberation points; 100 are stored. Nothing was sent."},
        {"a point without its type", 2, "",
         "The liberation point 02 CALAIS cannot be sent: its date or race type is not stored in "
         "full. Nothing was sent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(db->deleteRows(OrteSlot, "orte", Condition::all()));
        // Numbers are padded to two digits, so the hundredth point is "100".
        for (int i = 1; i <= c.rows; ++i)
            addPoint(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), "0601", "CALAIS",
                     i == c.rows ? c.badType : "1");
        startClock(kModule);
        view = RecordingView();
        EXPECT_EQ(send().outcome, SendOrteResult::Outcome::Stopped);
        EXPECT_EQ(rig->prompts.texts(), QStringList{c.message});
        // The refusal comes before the clear, so the clock keeps whatever points it held.
        EXPECT_TRUE(liberationRequests().isEmpty());
        // After a refusal the window is still finished with showSent.
        EXPECT_EQ(view.calls.last(), "showSent");  // the window is left idle
        EXPECT_FALSE(rig->port.isOpen());
    }
}

TEST_F(SendOrte, ClockLostDuringTheSendStopsAtOnce) {
    addThree();
    startClock(kModule);
    // Two status reads (8 replies), the clear and one point: then the line is dead.
    rig->model.faults.disconnectAfter = 10;
    const SendOrteResult r = send();
    EXPECT_EQ(r.outcome, SendOrteResult::Outcome::Stopped);
    // Only the point acknowledged before the line failed is counted.
    EXPECT_EQ(r.pointsSent, 1);
    const QStringList shown = rig->prompts.texts();
    ASSERT_EQ(shown.size(), 2);  // not one message per remaining point
    EXPECT_TRUE(shown[0].startsWith(kE2Text));
    EXPECT_EQ(shown[1], "Check Connection to Tarvel\r\n\r\n1 of 3 liberation points were transferred.");
    // The clear went through, so the clock now holds only the one point that was sent.
    EXPECT_EQ(rig->model.liberationPoints(), QList<QByteArray>{"011406DOVER   1"});
    EXPECT_FALSE(progress.shown);
    EXPECT_FALSE(rig->port.isOpen());
}

}  // namespace
}  // namespace tarvel::test
