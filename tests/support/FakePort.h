#pragma once
// A scripted serial port on a manual clock: each write takes the next queued
// reply, whose chunks arrive at given delays. Waits advance the clock instead
// of sleeping, so time-outs are exact and instant.
#include <deque>
#include <vector>

#include "MonotonicClock.h"
#include "SerialPort.h"

namespace tarvel::test {

struct Chunk {
    qint64 delayMs;  // after the write, or after the previous chunk
    QByteArray bytes;
};

class FakePort final : public SerialPort {
public:
    explicit FakePort(ManualClock& clock) : clock_(clock) {}

    void queueReply(std::vector<Chunk> chunks) { replies_.push_back(std::move(chunks)); }
    void queueReply(const QByteArray& bytes) { queueReply({{5, bytes}}); }
    void queueSilence() { replies_.push_back({}); }

    std::vector<QByteArray> written;
    int opens = 0;
    PortError openResult = PortError::None;
    QString cure;  // what openCure() says after a failed open
    bool stuckTransmit = false;
    qint64 loseDeviceAtMs = -1;  // the device fails at this time on the clock

    bool setPortNumber(int number) override {
        if (open_ || number < 1) return false;
        number_ = number;
        return true;
    }
    int portNumber() const override { return number_; }
    QString deviceName() const override { return QStringLiteral("/dev/fake%1").arg(number_); }
    QString openCure() const override { return openResult == PortError::None ? QString() : cure; }

    PortError open() override;
    void close() override { open_ = false; error_ = PortError::None; }
    bool isOpen() const override { return open_; }
    void discardBuffers() override {
        deliver();
        rx_.clear();
    }
    void write(const QByteArray& bytes) override;
    qint64 bytesToWrite() const override { return stuckTransmit ? 1 : 0; }
    qint64 bytesAvailable() const override { return rx_.size(); }
    QByteArray readAll() override;
    bool waitForBytesWritten(int ms) override;
    bool waitForReadyRead(int ms) override;
    PortError error() const override { return error_; }

    // Largest receive buffer seen, to show that replies stay bounded.
    qsizetype maxBuffered = 0;

private:
    struct Pending {
        qint64 due;
        QByteArray bytes;
    };
    void deliver();

    ManualClock& clock_;
    std::deque<std::vector<Chunk>> replies_;
    std::deque<Pending> pending_;
    QByteArray rx_;
    bool open_ = false;
    int number_ = 1;
    PortError error_ = PortError::None;
};

}  // namespace tarvel::test
