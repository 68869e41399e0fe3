/*
 * Builds the fixed-width blocks of an inventory and sends one flyer's birds to the memory module.
 * sendInventory first checks the module (connected, not in race mode) and reads the flyer, his
 * birds and his club from the database. It then asks readModuleOwner whose inventory the module
 * holds and selects and checks the birds. Finally it sends S1, S2, S3 and one Z block per bird,
 * and each block must be taken before the next goes out. The header values come from the Config
 * settings group through inventoryHeadersFrom.
 */
#include "SendInventory.h"

#include <QSet>
#include <algorithm>
#include <vector>

#include "AdminDatabase.h"
#include "AdminLists.h"
#include "ClubStore.h"
#include "BirdStore.h"
#include "ClockLink.h"
#include "DataWindow.h"
#include "FlyerStore.h"
#include "Progress.h"
#include "Prompts.h"
#include "Protocol.h"
#include "SettingsStore.h"
#include "TextConversions.h"
#include "TransferSteps.h"

namespace tarvel {

namespace {

const QString kBlank = QStringLiteral(" ");
const QString kConfigGroup = QStringLiteral("Config");

QByteArray wire(const QString& text) { return text.toLatin1(); }

// At least `digits` digits, zero-filled on the left; a longer number keeps them all.
QString zeroFilled(qint64 number, int digits) {
    // For example, zeroFilled(7, 2) gives "07" and zeroFilled(123, 2) gives "123".
    return QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

// Names go out in a 20-character field, padded with blanks by PadText.
QString name20(const QString& name) { return PadText(name, 20, kBlank, true); }

}  // namespace

InventoryHeaders inventoryHeadersFrom(const SettingsStore& settings) {
    auto value = [&](const char* key, const char* fallback) {
        return settings.value(kConfigGroup, QString::fromLatin1(key), QString::fromLatin1(fallback));
    };
    InventoryHeaders h;
    h.CombineName = value("CombineName", "Default");
    // As the set-up window shows it: a value that is no organisation code is the default.
    h.NationalOrg = value("NationalOrg", "AU").trimmed();
    // The check ignores case: "xx" becomes "AU", while "au" is kept as "au".
    if (!natOrgCodes().contains(h.NationalOrg, Qt::CaseInsensitive)) h.NationalOrg = QStringLiteral("AU");
    h.Combine = value("Combine", "00");
    h.Concourse = value("Concourse", "0000");
    return h;
}

QByteArray combineBlock(const InventoryHeaders& h) {
    // "S1", ten blanks, the 20-character name and the organisation code: 34 characters with a
    // two-letter code.
    return wire(QStringLiteral("S1") + QString(10, u' ') + name20(h.CombineName) + h.NationalOrg);
}

QByteArray clubBlock(const InventoryHeaders& h, qint64 clubId, const QString& clubName) {
    // With the default Combine "00", Concourse "0000" and club 5, the block is "S2" + 3 blanks +
    // "00" + "05" + 3 blanks + name + blank + "0000", 37 characters in all.
    return wire(QStringLiteral("S2") + QString(3, u' ') + h.Combine + zeroFilled(clubId, 2) +
                QString(3, u' ') + name20(clubName) + kBlank + h.Concourse);
}

QByteArray flyerBlock(const InventoryHeaders& h, qint64 clubId, qint64 flyerId,
                      const QString& flyerName) {
    // With the defaults and ids below 100 and 1000, the block is 46 characters long; a longer id
    // lengthens it and moves the name.
    return wire(QStringLiteral("S3") + QString(3, u' ') + h.Combine + zeroFilled(clubId, 2) +
                zeroFilled(flyerId, 3) + name20(flyerName) + QStringLiteral("00000000000000"));
}

QByteArray birdBlock(const SentBird& b, double moduleVersion) {
    // Position 27 of a Z block holds the colour's first character on modules that send colour and
    // the type on others, the same character ReceivedBird::last reads back.
    const QString last = moduleSendsColour(moduleVersion) ? b.color.left(1) : b.type;
    return wire(QStringLiteral("Z") + b.NatOrg + b.HatchYr + b.clubletters + b.bnumber + b.sex +
                b.elecnumber + last);
}

// ModelCode is rounded after scaling, so 2.16 counts as 216 even when the product comes out as
// 215.999…; that model gets 999 birds, every other model 500.
int birdLimit(double modelCode) { return qRound(modelCode * 100) == 216 ? 999 : 500; }

QString birdLimitMessage(int limit) {
    return QString::number(limit) + QStringLiteral(" bird limit in RBM, please select ") +
           QString::number(limit) + QStringLiteral(" or less.");
}

// Sends "X", then ACK up to kMaxOwnerRequests times, until a reply carries "***" at positions 3 to
// 5 (no owner) or starts with "S3" (the owner block). Replies of one byte or less are skipped. The
// result stays Failed on a failed exchange, on EOT before either, or when the requests run out.
ModuleOwner readModuleOwner(ClockLink& link) {
    ModuleOwner owner;
    if (exchangeFailed(link, link.ClockExchange(QByteArrayLiteral("X")))) return owner;
    for (int request = 0; request < ClockLink::kMaxOwnerRequests; ++request) {
        const QByteArray reply = link.ClockExchange(QByteArray(1, ACK));
        // The end of the stream before any owner header is a module that did not
        // answer as a module does.
        if (exchangeFailed(link, reply) || reply == QByteArray(1, EOT)) return owner;
        if (reply.size() <= 1) continue;
        if (reply.mid(2, 3) == "***") {
            owner.result = ModuleOwner::Result::NoOwner;
            break;
        }
        if (reply.left(2) == "S3") {
            owner.result = ModuleOwner::Result::Owner;
            owner.block = reply;
            break;
        }
    }
    if (owner.result == ModuleOwner::Result::Failed) return owner;  // ran past any module
    // The stream is closed with EOT only once the owner is known; the reply is not looked at.
    link.ClockExchange(QByteArray(1, EOT));
    return owner;
}

SendBirdsResult sendInventory(ClockLink& link, AdminDatabase& db, Prompts& prompts,
                              Progress& progress, const InventoryHeaders& headers,
                              const QString& flyerName,
                              const std::optional<QStringList>& selectedKeys, SendBirdsView& view) {
    SendBirdsResult result;
    const PortCloser closePort(link);

    link.AddressPrefix = moduleAddress();
    link.ReadClockStatus();
    const ClockStatus& status = link.status();
    // An empty module serial after ReadClockStatus is taken as no module on the line.
    if (status.ModuleSerial.isEmpty()) {
        prompts.message(kNotConnectedText);
        return result;
    }
    view.showClockStatus();
    const int state = status.ModuleState.toInt();
    if (state == 1 || state == 3) {
        prompts.message(kRaceModeText);
        return result;
    }
    // An empty name returns after the clock status has been shown, with no message.
    if (flyerName.isEmpty()) return result;

    // The flyer, his birds in list order and his club.
    // His name as stored, as the list shows it.
    std::optional<Flyer> found;
    if (DbError e = FlyerStore(db).findByName(flyerName, found)) {
        view.reportError(e);
        return result;
    }
    if (!found) {
        prompts.message(QStringLiteral("No flyer is named \"%1\".").arg(flyerName));
        return result;
    }
    const Flyer& flyer = *found;

    std::vector<SentBird> birds;
    {
        std::vector<Bird> stored;
        if (DbError e = BirdStore(db).birdsOf(flyer.FlyerID, stored)) {
            view.reportError(e);
            return result;
        }
        birds.reserve(stored.size());
        for (const Bird& b : stored)
            birds.push_back({b.NatOrg, b.HatchYr, b.clubletters, b.bnumber, b.sex, b.elecnumber,
                             b.color, b.type});
    }

    Club club;
    if (DbError e = ClubStore(db).find(flyer.ClubID, club)) {
        view.reportError(e);
        return result;
    }
    const QString& clubName = club.ClubName;

    // Whose inventory the module holds now.
    const ModuleOwner owner = readModuleOwner(link);
    if (owner.result == ModuleOwner::Result::Failed) {
        prompts.message(kCheckConnectionText);
        return result;
    }
    if (owner.result == ModuleOwner::Result::Owner) {
        // Compared as the module would hold the name sent: a name longer than the
        // field comes back cut, and that is still the same flyer.
        const QString inModule = ownerNameField(QString::fromLatin1(owner.block)).trimmed();
        const QString sent = QString::fromLatin1(wire(name20(flyer.Name))).trimmed();
        // Cancel is the default answer; any answer but Ok stops the send before any block goes
        // out.
        if (inModule != sent &&
            prompts.ask(Prompt{kDifferentNamesText, kDifferentNamesTitle, PromptIcon::None,
                               PromptButtons::OkCancel, PromptAnswer::Cancel, false}) !=
                PromptAnswer::Ok)
            return result;
    }

    progress.show();
    progress.repaint();
    const ProgressCloser closeProgress(progress);

    // With no birds nothing is sent to the module; the view is walked through its steps and the
    // outcome is NoBirds.
    if (birds.empty()) {
        view.showNoBirds();
        view.refreshFlyer();
        progress.hide();
        view.showSent();
        result.outcome = SendBirdsResult::Outcome::NoBirds;
        return result;
    }

    std::vector<const SentBird*> chosen;
    if (selectedKeys) {
        // An empty selection is refused, while no selection at all (nullopt) sends every bird.
        if (selectedKeys->isEmpty()) {
            progress.hide();
            prompts.message(kNoSelectionText);
            return result;
        }
        QSet<QString> wanted;
        // Keys match case-insensitively. A key given twice counts once, and since remove succeeds
        // only once per key, only the first bird with that band is chosen.
        for (const QString& key : *selectedKeys) wanted.insert(key.toUpper());
        for (const SentBird& b : birds)
            if (wanted.remove(b.bandKey().toUpper())) chosen.push_back(&b);
        if (!wanted.isEmpty()) {
            // Only a bird of this flyer may go out under his name.
            QStringList missing;
            // Each missing band is listed once, upper-cased, in the order it was selected.
            for (const QString& key : *selectedKeys)
                if (wanted.contains(key.toUpper()) && !missing.contains(key.toUpper()))
                    missing << key.toUpper();
            progress.hide();
            prompts.message(QStringLiteral("%1 has no bird with the band %2.")
                                .arg(flyer.Name, missing.join(QStringLiteral(", "))));
            return result;
        }
    } else {
        view.emptyBirdList();
        for (const SentBird& b : birds) chosen.push_back(&b);
    }

    // Checked before any block is built or sent, so an over-limit selection touches nothing in the
    // module.
    const int limit = birdLimit(status.ModelCode);
    if (int(chosen.size()) > limit) {
        progress.hide();
        prompts.message(birdLimitMessage(limit));
        view.fillFlyerList();
        return result;
    }
    std::vector<QByteArray> zBlocks;
    zBlocks.reserve(chosen.size());
    for (const SentBird* b : chosen) {
        zBlocks.push_back(birdBlock(*b, status.ModuleVersion));
        // A block of another length would put every later field of the bird in
        // the wrong place in the module.
        if (zBlocks.back().size() != kBirdBlockLength) {
            progress.hide();
            prompts.message(QStringLiteral("The bird %1 cannot be sent: its band, sex, electronic "
                                           "number, colour or type is not stored in full.")
                                .arg(b->bandKey()));
            view.refreshFlyer();
            return result;
        }
    }
    view.refreshFlyer();

    progress.setCountText(QStringLiteral("Connecting..."));
    progress.repaint();
    // A refused S1 leaves the module unchanged, so no incomplete-inventory message follows.
    if (blockNotTaken(link, link.ClockExchange(combineBlock(headers)))) {
        progress.hide();
        prompts.message(kCheckConnectionText);
        return result;
    }
    const int total = int(zBlocks.size());
    progress.setProgress(0, total);
    auto stoppedAfter = [&](int sent) {
        progress.hide();
        view.showSent();
        prompts.message(kCheckConnectionText + QStringLiteral("\r\n\r\n") +
                        QStringLiteral("The memory module holds an incomplete inventory: %1 of %2 "
                                       "birds were transferred.")
                            .arg(sent)
                            .arg(total));
        result.birdsSent = sent;
        return result;
    };
    // Once S1 is taken, a refused S2 or S3 is reported as 0 of total birds transferred.
    if (blockNotTaken(link, link.ClockExchange(clubBlock(headers, flyer.ClubID, clubName))) ||
        blockNotTaken(link, link.ClockExchange(flyerBlock(headers, flyer.ClubID, flyer.FlyerID, flyer.Name))))
        return stoppedAfter(0);
    for (int n = 1; n <= total; ++n) {
        // A refusal at block n reports n-1 birds: with 10 birds and the fourth refused, the
        // message reads "3 of 10".
        if (blockNotTaken(link, link.ClockExchange(zBlocks[size_t(n - 1)]))) return stoppedAfter(n - 1);
        progress.setCountText(QString::number(n) + QStringLiteral(" Birds Transferred"));
        progress.setProgress(n, total);
        progress.repaint();
    }

    progress.hide();
    view.showSent();
    result.outcome = SendBirdsResult::Outcome::Sent;
    result.birdsSent = total;
    // A selection reports "selected birds sent"; a send of all the birds reports "Birds sent =".
    result.summary = selectedKeys ? QStringLiteral("  ") + QString::number(total) +
                                        QStringLiteral(" selected birds sent")
                                  : QStringLiteral("       Birds sent = ") + QString::number(total);
    return result;
}

}  // namespace tarvel
