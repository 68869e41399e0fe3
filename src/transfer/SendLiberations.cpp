/*
 * Sends the stored liberation points to the clock as fixed 15-character records. The module is
 * checked, the points are listed, and every record is built and measured before anything goes out,
 * so a refusal never leaves the clock cleared. Then "IC0" clears the points the clock holds, and
 * one "I0" frame per record follows, each reply checked. PortCloser closes the port on every way
 * out and ProgressCloser hides the progress window. The local Idle guard leaves the window idle on
 * each exit after the list is read, except when nothing is stored.
 */
#include "SendLiberations.h"

#include <QStringList>
#include <vector>

#include "LiberationStore.h"
#include "ClockLink.h"
#include "Progress.h"
#include "Prompts.h"
#include "Protocol.h"
#include "SendInventory.h"
#include "TextConversions.h"
#include "TransferSteps.h"

namespace tarvel {

QByteArray liberationRecord(const QString& racenum, const QString& racedate,
                            const QString& racename, const QString& racetype) {
    // Example: "7", "0214", "ORLEANS", "1" gives "07" + "14" + "02" + "ORLEANS" filled to 8 + "1",
    // which is 15 characters; a race type that is not exactly one character breaks that length.
    return (PadText(racenum, 2, QStringLiteral("0"), false) + racedate.mid(2, 2) +
            racedate.mid(0, 2) + PadText(racename, 8, QStringLiteral(" "), true) + racetype)
        .toLatin1();
}

SendOrteResult sendLiberations(ClockLink& link, AdminDatabase& db, Prompts& prompts,
                               Progress& progress, SendOrteView& view) {
    SendOrteResult result;
    const PortCloser closePort(link);

    link.AddressPrefix = moduleAddress();
    link.ReadClockStatus();
    // No module: the exchange has said why.
    if (link.status().ModuleSerial.isEmpty()) return result;
    view.showClockStatus();
    view.fillList();

    // Every way out from here leaves the window idle: the list was read again, and
    // Edit must not act on a row the user no longer sees.
    struct Idle {
        SendOrteView& view;
        ~Idle() { view.showSent(); }
    };

    std::vector<LiberationPoint> points;
    if (DbError e = LiberationStore(db).list(points)) {
        const Idle idle{view};
        view.reportError(e);
        return result;
    }
    // No Idle guard here: showNoRows offers Add New instead of the idle state, and the outcome is
    // NoRows rather than Stopped.
    if (points.empty()) {
        view.showNoRows();
        result.outcome = SendOrteResult::Outcome::NoRows;
        return result;
    }
    const Idle idle{view};
    if (points.size() > size_t(kMostLiberationRecords)) {
        prompts.message(QStringLiteral("The clock holds at most %1 liberation points; %2 are "
                                       "stored. Nothing was sent.")
                            .arg(kMostLiberationRecords)
                            .arg(points.size()));
        return result;
    }
    std::vector<QByteArray> records;
    records.reserve(points.size());
    for (const LiberationPoint& p : points) {
        records.push_back(liberationRecord(p.racenum, p.racedate, p.racename, p.racetype));
        // A shorter or longer record would shift the clock's fields.
        if (records.back().size() != kLiberationRecordLength) {
            prompts.message(QStringLiteral("The liberation point %1 %2 cannot be sent: its date or "
                                           "race type is not stored in full. Nothing was sent.")
                                .arg(p.racenum, p.racename.trimmed()));
            return result;
        }
    }

    progress.show();
    progress.repaint();
    const ProgressCloser closeProgress(progress);
    const int total = int(records.size());
    progress.setProgress(0, total);
    // Reports how many frames the clock took and keeps Stopped as the outcome; the progress window
    // is hidden first so the message is not left under it.
    auto stoppedAfter = [&](int sent) {
        progress.hide();
        prompts.message(kCheckConnectionText + QStringLiteral("\r\n\r\n") +
                        QStringLiteral("%1 of %2 liberation points were transferred.")
                            .arg(sent)
                            .arg(total));
        result.pointsSent = sent;
        return result;
    };
    // The module is asked once more right before the clear: the user may have
    // taken it out since.
    link.ReadClockStatus();
    if (link.status().ModuleSerial.isEmpty()) return result;
    if (blockNotTaken(link, link.ClockExchange(QByteArrayLiteral("IC0")))) return stoppedAfter(0);
    // n counts frames from 1, so record n-1 goes out, and a refusal of the nth leaves n-1 taken:
    // with 5 points, a failed third frame reports "2 of 5".
    for (int n = 1; n <= total; ++n) {
        if (blockNotTaken(link, link.ClockExchange(QByteArrayLiteral("I0") + records[size_t(n - 1)])))
            return stoppedAfter(n - 1);
        result.lastCount = QString::number(n) + QStringLiteral(" Races Transferred");
        progress.setCountText(result.lastCount);
        progress.setProgress(n, total);
        progress.repaint();
    }
    result.pointsSent = total;
    result.outcome = SendOrteResult::Outcome::Sent;
    return result;
}

}  // namespace tarvel
