/*
 * Simulates the clock's side of the serial protocol one byte at a time. receive collects a request
 * between STX and ETX in frameBuf_, checks its trailing two-byte check pair, and hands request a
 * tagged command: one control byte, the module address or "B" followed by the command, or empty
 * for anything that is answered NAK. request applies the injected faults around act. act
 * dispatches to actModule, actBase or nextBlock, which read and change the scenario lists and the
 * read cursor stream_/position_. Each reply passes through garble and is logged to the optional
 * sink before it is returned.
 */
#include "ClockModel.h"

#include "Protocol.h"

namespace tarvel::sim {

namespace {

const QByteArray kAckReply(1, ACK), kNakReply(1, NAK), kEotReply(1, EOT);

QString byteName(char c) {
    switch (c) {
        case ACK:
            return QStringLiteral("ACK");
        case NAK:
            return QStringLiteral("NAK");
        case EOT:
            return QStringLiteral("EOT");
        case ESC:
            return QStringLiteral("ESC");
        default:
            return escapeBytes(QByteArray(1, c));
    }
}

// Only replies of at least four bytes that begin with STX count as framed, so single control bytes
// and stray bytes pass through the check and ETX faults unchanged.
bool isFramed(const QByteArray& reply) { return reply.size() >= 4 && reply[0] == STX; }

QString describeReply(const QByteArray& reply) {
    if (reply.size() == 1) return byteName(reply[0]);
    // The log shows a frame's payload without STX, the two check bytes and ETX: a seven-byte reply
    // gives mid(1, 3), which is the filler plus two data bytes. A frame whose ETX was chopped is
    // logged in the raw bytes form instead.
    if (isFramed(reply) && reply.endsWith(ETX))
        return QStringLiteral("frame \"%1\"").arg(escapeBytes(reply.mid(1, reply.size() - 4)));
    return QStringLiteral("bytes \"%1\"").arg(escapeBytes(reply));
}

}  // namespace

ClockModel::ClockModel(Scenario scenario)
    : identity_(std::move(scenario.identity)),
      arrival_(std::move(scenario.arrivalBlocks)),
      admin_(std::move(scenario.adminBlocks)) {}

void ClockModel::log(const QString& line) {
    if (sink_) sink_(line);
}

// A buffer holding several requests yields their replies concatenated in order, and a partial
// frame stays in frameBuf_ until a later call completes it.
QByteArray ClockModel::receive(const QByteArray& bytes) {
    QByteArray out;
    for (char c : bytes) out += receive(c);
    return out;
}

QByteArray ClockModel::receive(char byte) {
    // After the disconnect fault every byte is swallowed, with no log line and no reply.
    if (disconnected_) return {};
    if (!inFrame_) {
        if (byte == STX) {
            inFrame_ = true;
            frameBuf_.clear();
            return {};
        }
        // Outside a frame only these three bytes are requests: ACK asks for the next block, NAK
        // asks for a repeat and EOT ends a read.
        if (byte == ACK || byte == NAK || byte == EOT)
            return request(QByteArray(1, byte), byteName(byte));
        log(QStringLiteral("RX stray byte %1, ignored").arg(escapeBytes(QByteArray(1, byte))));
        return {};
    }
    if (byte == STX) {
        // A new start inside a frame: the piece before it was broken off.
        log(QStringLiteral("RX broken frame \"\\x02%1\", dropped").arg(escapeBytes(frameBuf_)));
        frameBuf_.clear();
        return {};
    }
    if (byte != ETX) {
        frameBuf_.append(byte);
        // A frame is dropped once it holds kMaxFrame + 1 bytes without an ETX, and it is answered
        // NAK. The bytes that follow up to its ETX are then handled as bytes outside a frame.
        if (frameBuf_.size() <= kMaxFrame) return {};
        inFrame_ = false;
        const QByteArray junk = frameBuf_;
        frameBuf_.clear();
        return request(
            {}, QStringLiteral("overlong frame \"\\x02%1\"").arg(escapeBytes(junk.left(40))));
    }
    inFrame_ = false;
    const QByteArray body = frameBuf_;
    frameBuf_.clear();
    const QString raw = QStringLiteral("\"\\x02%1\\x03\"").arg(escapeBytes(body));
    // A body needs at least one text byte plus the two check bytes, so "v" followed by its check
    // pair is the shortest body that is accepted.
    if (body.size() < 3) return request({}, QStringLiteral("bad frame ") + raw);
    const QByteArray text = body.left(body.size() - 2);
    if (FrameChecksum(text) != body.right(2))
        return request({}, QStringLiteral("bad check ") + raw);
    // Without a leading module address the whole text is a base command. It is tagged "B" so that
    // act can route it by the first byte.
    const bool module = text[0] == kModuleAddress;
    const QByteArray cmd = module ? text.mid(1) : text;
    if (cmd.isEmpty()) return request({}, QStringLiteral("empty command ") + raw);
    return request(
        (module ? QByteArray(1, kModuleAddress) : QByteArray("B")) + cmd,
        QStringLiteral("%1 \"%2\"")
            .arg(module ? QStringLiteral("module") : QStringLiteral("base"), escapeBytes(cmd)));
}

// `what`: empty for a frame that is answered NAK, one raw byte, or the
// destination (the module address or "B") followed by the command.
QByteArray ClockModel::request(const QByteArray& what, const QString& logText) {
    log(QStringLiteral("RX ") + logText);
    // A silent request gets no reply, does not count toward replies_ and never triggers the
    // disconnect.
    if (faults.silent) {
        log(QStringLiteral("-- silent"));
        return {};
    }
    QByteArray reply;
    QString note;
    // An injected NAK replaces acting on the request, so the command leaves the model unchanged.
    // nakOnce is cleared here even when nakAlways is also set.
    if (faults.nakAlways || faults.nakOnce) {
        faults.nakOnce = false;
        reply = kNakReply;
        note = QStringLiteral(" (injected)");
    } else {
        reply = act(what);
        // A NAK request does not overwrite lastReply_, so a run of NAKs keeps resending the reply
        // that came before them. The stored copy is the ungarbled one, and each resend is garbled
        // again under the current faults.
        if (!(what.size() == 1 && what[0] == NAK)) lastReply_ = reply;
        const QByteArray clean = reply;
        reply = garble(reply);
        // The note names the first active fault, checked in the order strayBytes, badCheck, noEtx,
        // even when both badCheck and noEtx altered the frame.
        if (reply != clean) {
            note = faults.strayBytes
                       ? QStringLiteral(" (stray, instead of %1)").arg(describeReply(clean))
                   : faults.badCheck ? QStringLiteral(" (bad check pair)")
                                     : QStringLiteral(" (no ETX)");
        }
    }
    ++replies_;
    log(QStringLiteral("TX ") + describeReply(reply) + note);
    // With disconnectAfter 3, the third reply is still returned and logged before the line goes
    // dead. A value of 0 acts like 1, because replies_ is already at least 1 here.
    if (faults.disconnectAfter >= 0 && replies_ >= faults.disconnectAfter) {
        disconnected_ = true;
        log(QStringLiteral("-- disconnected after %1 replies").arg(replies_));
    }
    return reply;
}

QByteArray ClockModel::act(const QByteArray& what) {
    // Empty stands for every malformed request that receive found.
    if (what.isEmpty()) return kNakReply;
    if (what.size() == 1) {
        switch (what[0]) {
            case ACK:
                return nextBlock();
            case EOT:  // the program ends a read early
                stream_ = Stream::None;
                return kAckReply;
            default:  // NAK: say it again
                return lastReply_.isEmpty() ? kNakReply : lastReply_;
        }
    }
    const QByteArray cmd = what.mid(1);
    return what[0] == kModuleAddress ? actModule(cmd) : actBase(cmd);
}

QByteArray ClockModel::actModule(const QByteArray& cmd) {
    const Identity& id = identity_;
    // Joins the version, the model code, a fixed "000", the state digit and the serial, and frames
    // them with filler 'v'.
    if (cmd == "v") {
        return frame('v', "R" + id.moduleVersion + id.modelCode + "000" +
                              QByteArray(1, id.moduleState) + id.moduleSerial);
    }
    if (cmd == "W" || cmd == "X") {
        // Picks the list that nextBlock reads and rewinds to its first block. This command is
        // answered only with ACK; the blocks come on the following ACKs.
        stream_ = cmd == "W" ? Stream::Arrival : Stream::Admin;
        position_ = 0;
        return kAckReply;
    }
    // S1 starts over by discarding every admin block, including those from the scenario. S2 and S3
    // replace an earlier header that has the same two leading bytes, and the new header goes to
    // the end.
    if (cmd.startsWith("S1") || cmd.startsWith("S2") || cmd.startsWith("S3")) {
        if (cmd.startsWith("S1")) {
            admin_.clear();
        } else {
            // A header sent again replaces the one of its kind.
            for (qsizetype i = 0; i < admin_.size(); ++i) {
                if (admin_[i].left(2) == cmd.left(2)) {
                    admin_.removeAt(i);
                    break;
                }
            }
        }
        admin_.append(cmd);
        // An admin read in progress is ended because the list it indexes has changed, so the next
        // ACK gets EOT.
        if (stream_ == Stream::Admin) stream_ = Stream::None;
        return kAckReply;
    }
    if (cmd.startsWith('Z')) {
        qsizetype birds = 0;
        for (const QByteArray& b : admin_) birds += b.startsWith('Z');
        // Records starting with 'Z' are counted before the new one is appended, so with birdLimit
        // 500 the 501st is refused. A record of any length other than 27 is refused as well.
        if (cmd.size() != 27 || birds >= birdLimit()) return kNakReply;
        admin_.append(cmd);
        if (stream_ == Stream::Admin) stream_ = Stream::None;
        return kAckReply;
    }
    if (cmd == "IC0") {
        liberation_.clear();
        ++liberationClears_;
        return kAckReply;
    }
    if (cmd.startsWith("I0")) {
        // Stores the 15 bytes that follow "I0". Once 99 points are held, further ones get NAK
        // until the next "IC0".
        if (cmd.size() != 17 || liberation_.size() >= kMaxLiberationPoints) return kNakReply;
        liberation_.append(cmd.mid(2));
        return kAckReply;
    }
    return kNakReply;
}

QByteArray ClockModel::actBase(const QByteArray& cmd) {
    if (cmd == "v") return frame('v', "PCF V" + identity_.baseVersion);
    if (cmd == "e00") return frame('e', "e00" + identity_.baseSerial);
    return kNakReply;
}

QByteArray ClockModel::nextBlock() {
    // EOT is the answer when no read is active or when the list is used up. Using up the list also
    // ends the stream, so later ACKs keep getting EOT.
    if (stream_ == Stream::None) return kEotReply;
    const bool arrival = stream_ == Stream::Arrival;
    const QList<QByteArray>& blocks = arrival ? arrival_ : admin_;
    if (position_ >= blocks.size()) {
        stream_ = Stream::None;
        return kEotReply;
    }
    // The cursor moves only when a block is sent, so a NAK resend through lastReply_ repeats the
    // same block without skipping one.
    return frame(arrival ? 'W' : 'X', blocks[position_++]);
}

QByteArray ClockModel::frame(char filler, const QByteArray& data) const {
    const QByteArray payload = QByteArray(1, filler) + data;
    // The check pair covers the filler and the data but not STX or ETX, the same span that receive
    // verifies on requests.
    return QByteArray(1, STX) + payload + FrameChecksum(payload) + QByteArray(1, ETX);
}

QByteArray ClockModel::garble(QByteArray reply) {
    if (faults.strayBytes) {
        // Advances a linear congruential generator from a fixed seed, so every run produces the
        // same stray bytes. The top seven bits plus 128 give a byte from 128 to 255.
        random_ = random_ * 1664525u + 1013904223u;
        return QByteArray(1, char(128 + ((random_ >> 24) & 0x7F)));
    }
    if (!isFramed(reply)) return reply;
    if (faults.badCheck) {
        // size - 3 is the first check byte, followed by the second check byte and ETX. The value
        // 255 wraps to 128 rather than 0.
        const qsizetype low = reply.size() - 3;
        const uchar c = uchar(reply[low]);
        reply[low] = char(c == 255 ? 128 : c + 1);
    }
    if (faults.noEtx) reply.chop(1);
    return reply;
}

}  // namespace tarvel::sim
