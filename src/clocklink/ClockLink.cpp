/*
 * Talks to the clock over a serial port. ClockExchange frames one command, sends it, waits for the
 * reply and checks it, and every other member goes through it. ReadClockStatus reads the module's
 * fields with the module address prefix and the base unit's with no prefix, then sets the module
 * prefix again. The two block readers keep flags on the object that switch each request between a
 * start letter and ACK. A failed exchange closes the port and tells the user through Prompts. The
 * waits come from the Waits given at construction.
 */
#include "ClockLink.h"

#include "MonotonicClock.h"
#include "Progress.h"
#include "Prompts.h"
#include "Protocol.h"
#include "SerialPort.h"
#include "TextConversions.h"

namespace tarvel {

ClockLink::ClockLink(SerialPort& port, Prompts& prompts, const MonotonicClock& clock)
    : ClockLink(port, prompts, clock, Waits{}) {}

ClockLink::ClockLink(SerialPort& port, Prompts& prompts, const MonotonicClock& clock, Waits waits)
    : AddressPrefix(moduleAddress()), port_(port), prompts_(prompts), clock_(clock), waits_(waits) {}

// Closes the port so the next exchange reopens it, shows the code's message (E5 without a title)
// and hands the code back as the exchange's result.
QByteArray ClockLink::fail(const QByteArray& code) {
    port_.close();
    prompts_.message(exchangeErrorMessage(code),
                     code == "E5" ? QString() : QString::fromLatin1(kCommErrorTitle));
    return code;
}

// Waits for the written frame to leave, within drainMs in all. False when bytes are still queued
// at the deadline or a port error stopped the wait.
bool ClockLink::waitDrained() {
    const qint64 deadline = clock_.nowMs() + waits_.drainMs;
    while (port_.bytesToWrite() > 0 && port_.error() == PortError::None) {
        const qint64 left = deadline - clock_.nowMs();
        if (left <= 0) return false;
        port_.waitForBytesWritten(int(left));
    }
    return port_.bytesToWrite() == 0;
}

// True once at least count bytes are buffered; false on a port error or when ms pass first. Each
// wait uses only the time left, so the whole call stays within ms.
bool ClockLink::waitForBytes(qint64 count, int ms) {
    const qint64 deadline = clock_.nowMs() + ms;
    while (port_.bytesAvailable() < count) {
        if (port_.error() != PortError::None) return false;
        const qint64 left = deadline - clock_.nowMs();
        if (left <= 0) return false;
        port_.waitForReadyRead(int(left));
    }
    return true;
}

QByteArray ClockLink::ClockExchange(const QByteArray& command) {
    QByteArray result;
    // Cleared on each call so portUnavailable() speaks only of this exchange.
    portUnavailable_ = false;
    if (port_.isOpen()) {
        // Drops stale bytes so a late reply to an earlier command is not read as this one's.
        port_.discardBuffers();
    } else {
        switch (port_.open()) {
            case PortError::None:
                port_.discardBuffers();
                break;
            case PortError::InvalidPort:
                return fail(QByteArrayLiteral("E5"));
            case PortError::Busy:
            case PortError::DeviceLost:
                // Not a code of the protocol; tell the user what blocks the port.
                prompts_.message(QStringLiteral("The serial port %1 cannot be opened: it is in use "
                                                "by another program or not accessible.")
                                         .arg(port_.deviceName()) +
                                     (port_.openCure().isEmpty() ? QString() : u'\n' + port_.openCure()),
                                 QString::fromLatin1(kCommErrorTitle));
                portUnavailable_ = true;
                // An empty reply with portUnavailable_ set. fail() is not called, so the port is
                // not closed and no second message follows.
                return result;
        }
    }

    const QByteArray frame = FrameCommand(command, AddressPrefix);
    if (frame == "E0") return fail(frame);

    // A device that vanishes mid-exchange is, to the user and to every caller,
    // a clock that no longer answers.
    auto lost = [&] { return port_.error() == PortError::DeviceLost; };

    QByteArray reply;
    int transmissions = 0;
    for (;;) {
        port_.write(frame);
        ++transmissions;
        if (!waitDrained()) return fail(lost() ? "E2" : "E1");
        if (!waitForBytes(1, waits_.firstByteMs)) return fail("E2");
        // The result is not checked: this only gives a second byte up to secondByteMs to come
        // before the lone-byte test below.
        waitForBytes(2, waits_.secondByteMs);
        if (lost()) return fail("E2");
        reply = port_.readAll();
        bool sawEtx = reply.contains(ETX);
        // Far longer than any reply of the clock means garbage: keep looking
        // for its end, but keep nothing beyond the bound.
        bool overflow = reply.size() > kMaxReply;
        if (overflow) reply.truncate(kMaxReply);

        // A lone ACK or ESC is a complete answer and skips both the ETX wait and the checksum.
        if (reply.size() == 1 && (reply[0] == ACK || reply[0] == ESC)) return reply;
        if (reply.size() > 1) {
            const qint64 deadline = clock_.nowMs() + waits_.etxMs;
            // Reads on until an ETX arrives, within etxMs. A lost device gives E2 and the deadline
            // gives E3. Bytes beyond kMaxReply are dropped but still searched for the ETX.
            while (!sawEtx) {
                if (lost()) return fail("E2");
                const qint64 left = deadline - clock_.nowMs();
                if (left <= 0) return fail("E3");
                if (port_.bytesAvailable() == 0) port_.waitForReadyRead(int(left));
                const QByteArray more = port_.readAll();
                sawEtx = more.contains(ETX);
                const qsizetype room = kMaxReply - reply.size();
                if (more.size() > room) overflow = true;
                reply += more.left(room);
            }
        }
        // An overlong reply is dropped: the result is empty, or it is the NAK kept from the first
        // transmission.
        if (overflow) return result;
        // A NAK to the first transmission sends the same frame once more. A second NAK ends the
        // loop and is returned as a one-byte reply.
        if (reply.size() == 1 && reply[0] == NAK && transmissions <= 1) {
            result = reply;
            continue;
        }
        break;
    }

    const qsizetype n = reply.size();
    if (n == 0) return QByteArrayLiteral("E8");
    if (n == 1) return reply;
    // Two or three bytes cannot hold a start byte, a checksum pair and ETX, so they count as a
    // failed check.
    if (n <= 3) return result;
    // For STX a b c1 c2 ETX, n is 6, the payload is "ab" and c1 c2 are compared with
    // FrameChecksum("ab"). On a match "b" is returned: the payload without its first character.
    const QByteArray payload = reply.mid(1, n - 4);
    // A mismatch returns result, which is empty or the kept NAK.
    if (FrameChecksum(payload) != reply.mid(n - 3, 2)) return result;
    return payload.mid(1);
}

// ---- status ----------------------------------------------------------------

namespace {

// Leading digits as a number; a field that does not start with digits is 0.
int leadingNumber(const QByteArray& field) {
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

QString latin1(const QByteArray& b) { return QString::fromLatin1(b); }

}  // namespace

QByteArray ClockLink::ReadClockStatus() {
    // Version and model are zeroed before the read so a failed read does not show an earlier
    // clock's values.
    status_.ModuleVersion = 0;
    status_.ModelCode = 0;
    AddressPrefix = moduleAddress();
    QByteArray r = ClockExchange(QByteArrayLiteral("v"));
    // A reply of just "v" carries no status fields and is reported as E9.
    if (r == "v") r = QByteArrayLiteral("E9");
    // The base unit sits behind the same port: when it could not be opened,
    // the base-unit exchanges would only report that again.
    if (r.startsWith('E') || portUnavailable_) {
        status_.ModuleSerial.clear();
        return r;
    }
    // Fixed offsets in the reply: version in characters 1–4 and model in 5–8, each in hundredths
    // ("0216" gives 2.16). The state digit is at 12, where a non-digit gives "0". The serial is at
    // 13–20.
    status_.ModuleVersion = leadingNumber(r.mid(1, 4)) / 100.0;
    status_.ModelCode = leadingNumber(r.mid(5, 4)) / 100.0;
    status_.ModuleState = QString::number(leadingNumber(r.mid(12, 1)));
    status_.ModuleSerial = latin1(r.mid(13, 8));

    // The base unit answers with no address prefix. Only the second of the two "v" replies is
    // read, and its last three characters are the version in hundredths. The base serial is
    // characters 3–6 of the "e00" reply. Failures here go unreported, and the call still returns
    // empty.
    AddressPrefix.clear();
    ClockExchange(QByteArrayLiteral("v"));
    const QByteArray base = ClockExchange(QByteArrayLiteral("v"));
    status_.BaseVersion = leadingNumber(base.right(3)) / 100.0;
    status_.BaseSerial = latin1(ClockExchange(QByteArrayLiteral("e00")).mid(3, 4));
    // Restores the prefix that later exchanges are framed with.
    AddressPrefix = moduleAddress();
    return {};
}

QString moduleStateText(const QString& s) {
    if (s.isEmpty()) return QStringLiteral("TARVEL NOT CONNECTED");
    if (s == QLatin1String("0")) return QStringLiteral("No race in RBM ");
    if (s == QLatin1String("1")) return QStringLiteral("RBM in race mode");
    if (s == QLatin1String("2")) return QStringLiteral("Race flag in mode 2 (?)");
    if (s == QLatin1String("3")) return QStringLiteral("RBM in Race Mode, no birds logged");
    if (s == QLatin1String("8")) return QStringLiteral("New inventory in RBM");
    return {};
}

StatusPanels statusPanelTexts(const ClockStatus& s, const QString& previousModel) {
    auto serial = [](const QString& hex) {
        // The value HexValue gives for the text, written in decimal and padded with zeros to four
        // digits (42 gives "0042").
        return QStringLiteral("%1").arg(qint64(HexValue(hex)), 4, 10, QLatin1Char('0'));
    };
    // Rounded to hundredths so a ModelCode of 2.16, which a double cannot hold exactly, still
    // matches 216.
    const int model = qRound(s.ModelCode * 100);
    StatusPanels p;
    p[0] = model == 150 ? QStringLiteral("ZELTA") : model == 216 ? QStringLiteral("BRIVO") : previousModel;
    p[1] = QStringLiteral("RBM V :");
    p[2] = QString::number(s.ModuleVersion, 'f', 2);
    p[3] = QStringLiteral(" RBM SN :");
    p[4] = serial(s.ModuleSerial);
    p[5] = QStringLiteral(" PCF V:");
    p[6] = QString::number(s.BaseVersion, 'f', 2);
    p[7] = QStringLiteral(" PCF SN:");
    p[8] = serial(s.BaseSerial);
    p[9] = QString();
    p[10] = moduleStateText(s.ModuleState);
    p[11] = QString();
    return p;
}

// ---- block streams -----------------------------------------------------------

QByteArray ClockLink::ReadArrivalBlock() {
    // The stream starts with "W". After an ACK reply each further request is ACK, and an EOT
    // switches back so the next read starts with "W" again. Blocks and error codes leave the flag
    // unchanged.
    const QByteArray reply = ClockExchange(ArrivalAckMode ? QByteArray(1, ACK) : QByteArrayLiteral("W"));
    if (reply.size() == 1 && reply[0] == ACK) ArrivalAckMode = true;
    if (reply.size() == 1 && reply[0] == EOT) ArrivalAckMode = false;
    return reply;
}

QByteArray ClockLink::ReadAdminBlock() {
    // Same scheme with "X". Comparing left(2) with a single byte matches only a reply that is
    // exactly ACK or EOT. Replies starting with 'E' leave the flag alone.
    const QByteArray reply = ClockExchange(AdminAckMode ? QByteArray(1, ACK) : QByteArrayLiteral("X"));
    if (!reply.startsWith('E')) {
        if (reply.left(2) == QByteArray(1, ACK)) AdminAckMode = true;
        if (reply.left(2) == QByteArray(1, EOT)) AdminAckMode = false;
    }
    return reply;
}

QString ownerNameField(const QString& s3) {
    // "S3", 3 blanks, combine 2, club 2, flyer 3; then the name 20 and 14 zeros.
    constexpr qsizetype kUsualLength = 46, kNameAt = 12, kNameAndTail = 34;
    qsizetype at = kNameAt;
    // Only a block longer than 46 characters can have a shifted name. For 48 characters the
    // candidate start is 14. If characters 12 and 13 are digits the name starts at 14; otherwise
    // it stays at 12.
    if (s3.size() > kUsualLength) {
        // Only digits may stand where the name usually begins: anything else is a
        // name at its usual place in a block that carries more after it.
        const qsizetype shifted = s3.size() - kNameAndTail;
        bool digits = true;
        for (qsizetype i = kNameAt; i < shifted; ++i) digits = digits && s3[i] >= u'0' && s3[i] <= u'9';
        if (digits) at = shifted;
    }
    return s3.mid(at, 20);
}

std::optional<QString> ClockLink::ReadOwnerName(Progress& progress) {
    progress.show();
    progress.repaint();
    std::optional<QByteArray> s3;
    // The counter counts requests, one-byte replies and skipped blocks included, so the shown
    // count can run ahead of the blocks received.
    for (int counter = 1; counter <= kMaxOwnerRequests; ++counter) {
        const QByteArray reply = ReadAdminBlock();
        if (reply.size() > 1) {
            progress.setCountText(QString::number(counter) + QStringLiteral(" Blocks Transferred"));
            progress.repaint();
        }
        if (reply.left(2) == "S3") {
            s3 = reply;
            break;
        }
        // A block that failed its check is passed over; the end of the stream,
        // a failed exchange or a port that cannot be opened ends the read.
        if (reply == QByteArray(1, EOT) || isErrorCode(reply) || portUnavailable_) break;
    }
    progress.hide();
    if (!s3) return std::nullopt;
    LastAdminBlock = *s3;
    // After the S3 block a plain "X" is sent and its reply ignored. AdminAckMode is not changed by
    // it.
    ClockExchange(QByteArrayLiteral("X"));
    return ownerNameField(latin1(*s3));
}

}  // namespace tarvel
