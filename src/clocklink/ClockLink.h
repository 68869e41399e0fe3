#pragma once
// The clock link: one command out, one checked reply back (ClockExchange),
// the clock's status and identity, and the memory module's block streams.
// One object holds what the program keeps for the whole run: the address
// prefix, the status values and the two stream flags.
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace tarvel {

class SerialPort;
class Prompts;
class MonotonicClock;
class Progress;

struct ClockStatus {
    double ModuleVersion = 0;
    double ModelCode = 0;       // 1.50 ZELTA, 2.16 BRIVO
    QString ModuleState;        // empty until first read; "1" is race mode
    QString ModuleSerial;       // empty when no module answered
    double BaseVersion = 0;
    QString BaseSerial;
};

constexpr int kStatusPanelCount = 12;
using StatusPanels = std::array<QString, kStatusPanelCount>;

// The text for a module state ("TARVEL NOT CONNECTED" when never read).
QString moduleStateText(const QString& moduleState);
// The status bar's panel texts. Panel 1 keeps `previousModel` for an unknown
// model; panel 12 (the time of day) is the status bar's own and left empty.
StatusPanels statusPanelTexts(const ClockStatus& status, const QString& previousModel = {});

// The 20-character owner name of an "S3" block (fewer when the block is
// shorter). Positions 13 to 32 while the club and flyer numbers keep to two
// and three digits; each further digit moves the name and the block's end one
// character on, so the name is then found 34 characters before the end.
QString ownerNameField(const QString& s3Block);

class ClockLink {
public:
    // Waits longer than these end the exchange with E1, E2, E3.
    static constexpr int kDrainMs = 125;
    static constexpr int kFirstByteMs = 2500;
    static constexpr int kSecondByteMs = 100;
    static constexpr int kEtxMs = 5000;
    // Bounds a reply: a clock streaming garbage cannot exhaust memory.
    static constexpr int kMaxReply = 1024;
    // More requests than a full module needs for its whole administration
    // stream (S1, S2, S3 and 999 birds): ends the owner read of a module that
    // never brings its "S3".
    static constexpr int kMaxOwnerRequests = 1010;

    // The waits of an exchange. A search of many ports for the clock uses
    // shorter ones; every other exchange keeps these.
    struct Waits {
        int drainMs = kDrainMs, firstByteMs = kFirstByteMs, secondByteMs = kSecondByteMs, etxMs = kEtxMs;
        Waits shorterBy(int factor) const {
            return {drainMs / factor, firstByteMs / factor, secondByteMs / factor, etxMs / factor};
        }
    };

    ClockLink(SerialPort& port, Prompts& prompts, const MonotonicClock& clock);
    ClockLink(SerialPort& port, Prompts& prompts, const MonotonicClock& clock, Waits waits);

    QByteArray ClockExchange(const QByteArray& command);
    // The last exchange could not open the port (in use by another program,
    // no access). It has told the user; asking again would only repeat that.
    bool portUnavailable() const { return portUnavailable_; }

    QByteArray AddressPrefix;  // moduleAddress() or empty (base unit)

    // Runs the status exchanges; an error code of the module read, else empty.
    QByteArray ReadClockStatus();
    const ClockStatus& status() const { return status_; }

    QByteArray ReadArrivalBlock();
    QByteArray ReadAdminBlock();
    // Steps the administration stream to its "S3" block and gives its owner
    // name (possibly blank). No value when no "S3" came: the stream ended,
    // failed or ran past any module's size. That is a failed read, not a
    // module without an owner.
    std::optional<QString> ReadOwnerName(Progress& progress);

    bool ArrivalAckMode = false;
    bool AdminAckMode = false;
    QByteArray LastAdminBlock;

    SerialPort& port() { return port_; }
    Prompts& prompts() { return prompts_; }

private:
    QByteArray fail(const QByteArray& code);
    bool waitDrained();
    bool waitForBytes(qint64 count, int ms);

    SerialPort& port_;
    Prompts& prompts_;
    const MonotonicClock& clock_;
    ClockStatus status_;
    Waits waits_;
    bool portUnavailable_ = false;
};

}  // namespace tarvel
