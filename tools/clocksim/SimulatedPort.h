#pragma once
// The simulated clock behind the serial-port interface, in-process, on a
// manual clock: waits move the clock to the moment the awaited bytes arrive
// (or the wait runs out), so whole transfers and every time-out run in no
// real time.
#include "ClockModel.h"
#include "MonotonicClock.h"
#include "SerialPort.h"
#include "Wire.h"

namespace tarvel::sim {

class SimulatedPort final : public SerialPort {
  public:
    SimulatedPort(ClockModel& model, ManualClock& clock)
        : model_(model), clock_(clock), wire_(model) {}

    // No device behind the port number: open() fails as for an invalid port.
    bool unplugged = false;
    // The device is held by another program: open() fails as busy.
    bool busy = false;
    int opens() const { return opens_; }

    bool setPortNumber(int number) override;
    int portNumber() const override { return number_; }
    QString deviceName() const override { return QStringLiteral("clocksim:COM%1").arg(number_); }

    PortError open() override;
    void close() override;
    bool isOpen() const override { return open_; }

    void discardBuffers() override;
    void write(const QByteArray& bytes) override;
    qint64 bytesToWrite() const override;
    qint64 bytesAvailable() const override { return rx_.size(); }
    QByteArray readAll() override;

    bool waitForBytesWritten(int ms) override;
    bool waitForReadyRead(int ms) override;
    PortError error() const override { return error_; }

  private:
    qint64 nowNs() const { return clock_.nowMs() * 1'000'000; }
    void deliver();

    ClockModel& model_;
    ManualClock& clock_;
    Wire wire_;
    QByteArray rx_;
    qint64 sentNs_ = 0;  // when the last written byte has left
    int number_ = 1;
    int opens_ = 0;
    bool open_ = false;
    PortError error_ = PortError::None;
};

}  // namespace tarvel::sim
