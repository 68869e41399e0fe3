#pragma once
// Framing of the clock's serial protocol: pure functions and constants.
// A framed command is STX, [prefix], command, check pair, ETX; the check pair
// covers prefix and command and never falls in the control range.
#include <QByteArray>
#include <QString>

namespace tarvel {

constexpr char STX = 2;
constexpr char ETX = 3;
constexpr char EOT = 4;
constexpr char ACK = 6;
constexpr char NAK = 21;
constexpr char ESC = 27;

// Routes a framed command through the base unit to the memory module.
constexpr char kModuleAddress = char(129);
inline QByteArray moduleAddress() { return QByteArray(1, kModuleAddress); }

// Two bytes: low then next byte of the byte sum, each raised by 128 when below 32.
QByteArray FrameChecksum(const QByteArray& text);

// The bytes to send. ACK, NAK and EOT alone go out raw; an empty command
// gives "E0" (the caller closes the port).
QByteArray FrameCommand(const QByteArray& command, const QByteArray& addressPrefix);

// "E" and a digit: a failed exchange (or the status read's "E9"), not data.
bool isErrorCode(const QByteArray& reply);

// What ClockExchange shows for each failure.
QString connectionHelpText();
extern const char* const kCommErrorTitle;  // "Communications Error!"
QString exchangeErrorMessage(const QByteArray& code);  // E0, E1, E2, E3, E5

}  // namespace tarvel
