/*
 * Frames commands for the clock and names its error codes. A frame is STX, then the address prefix
 * and command, then a two-byte checksum, then ETX. An error code is 'E' and a digit, and the
 * messages for E1 to E3 carry the connection help.
 */
#include "Protocol.h"

#include <QStringList>

namespace tarvel {

const char* const kCommErrorTitle = "Communications Error!";

QByteArray FrameChecksum(const QByteArray& text) {
    quint32 sum = 0;
    for (char c : text) sum += quint8(c);
    quint8 low = sum & 0xFF;
    quint8 high = (sum >> 8) & 0xFF;
    // Each byte below 32 is raised by 128 so the checksum never falls in the control range. For
    // "v" (118) the pair is 118 and 128, since the high byte 0 is raised. Sums past 65535 lose
    // their upper bits.
    if (low < 32) low += 128;
    if (high < 32) high += 128;
    QByteArray pair;
    pair.append(char(low));
    pair.append(char(high));
    return pair;
}

QByteArray FrameCommand(const QByteArray& command, const QByteArray& addressPrefix) {
    if (command.isEmpty()) return QByteArrayLiteral("E0");
    // ACK, NAK and EOT are sent bare, without frame or prefix.
    if (command.size() == 1 && (command[0] == ACK || command[0] == NAK || command[0] == EOT))
        return command;
    const QByteArray body = addressPrefix + command;
    QByteArray frame;
    frame.reserve(body.size() + 4);
    frame.append(STX);
    frame.append(body);
    frame.append(FrameChecksum(body));
    frame.append(ETX);
    return frame;
}

bool isErrorCode(const QByteArray& reply) {
    return reply.size() == 2 && reply[0] == 'E' && reply[1] >= '0' && reply[1] <= '9';
}

QString connectionHelpText() {
    // The two leading empty lines put a blank line between a message and the help appended to it.
    static const QStringList lines = {
        QString(),
        QString(),
        QStringLiteral("Assure all of the following: "),
        QString(),
        QStringLiteral("1) The correct COMM Port is entered on the Configuration screen"),
        QString(),
        QStringLiteral("2) The appropriate cable is used "),
        QStringLiteral("    a) Cable # 5170 for the ZELTA "),
        QStringLiteral("    b) USB for the BRIVO"),
        QString(),
        QStringLiteral("3) The TARVEL power is on, the RBM is inserted AND the"),
        QStringLiteral("    TARVEL is ready for logging or Race Entry"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString exchangeErrorMessage(const QByteArray& code) {
    if (code == "E0") return QStringLiteral("Output string format error");
    if (code == "E1") return QStringLiteral("Transmission Failure, Check Connection") + connectionHelpText();
    if (code == "E2") return QStringLiteral("No Tarvel detected. Please check connection.") + connectionHelpText();
    if (code == "E3") return QStringLiteral("Communication Timeout, Check Connection") + connectionHelpText();
    if (code == "E5") return QStringLiteral("Invalid comport number, check system configuration.");
    // Codes without a message give empty text.
    return {};
}

}  // namespace tarvel
