#pragma once
// The serial line to the clock, as the clock link needs it: a blocking,
// polled port. QtSerialPort is the real one; the clock simulator and the
// tests provide in-process ones.
#include <QByteArray>
#include <QString>

namespace tarvel {

enum class PortError {
    None,
    InvalidPort,  // the number names no device: error 8002
    Busy,         // the device exists but cannot be opened (in use, no permission)
    DeviceLost,   // the device failed or vanished while open
};

constexpr int kInvalidPortError = 8002;

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Only while closed. False when the number names no device (error 8002).
    virtual bool setPortNumber(int number) = 0;
    virtual int portNumber() const = 0;
    // The device the port number names, for messages and the set-up window.
    virtual QString deviceName() const = 0;

    virtual PortError open() = 0;  // 9600 baud, 8N1, no flow control
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void discardBuffers() = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual qint64 bytesToWrite() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;

    // Block for at most ms; true when the waited-for event happened.
    virtual bool waitForBytesWritten(int ms) = 0;
    virtual bool waitForReadyRead(int ms) = 0;

    // Sticky while open: DeviceLost once the device failed.
    virtual PortError error() const = 0;

    // After a failed open: what the user can do about it, as one sentence; empty when
    // nothing is known (a device in use).
    virtual QString openCure() const { return {}; }
};

}  // namespace tarvel
