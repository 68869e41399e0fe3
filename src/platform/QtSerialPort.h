#pragma once
#include <QSerialPort>

class QFileInfo;

#include "SerialPort.h"

namespace tarvel {

class SettingsStore;

// The real serial line, over QSerialPort, polled with its blocking waits.
class QtSerialPort final : public SerialPort {
public:
    explicit QtSerialPort(const SettingsStore& settings);

    bool setPortNumber(int number) override;
    int portNumber() const override { return number_; }
    QString deviceName() const override { return device_; }

    PortError open() override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }

    void discardBuffers() override;
    void write(const QByteArray& bytes) override;
    qint64 bytesToWrite() const override { return port_.bytesToWrite(); }
    qint64 bytesAvailable() const override { return port_.bytesAvailable(); }
    QByteArray readAll() override { return port_.readAll(); }

    bool waitForBytesWritten(int ms) override;
    bool waitForReadyRead(int ms) override;
    PortError error() const override { return error_; }
    // The system's reason why the last open failed (empty when it succeeded), for
    // support: the program's own message says only that the port is invalid or busy.
    QString openFailure() const { return openFailure_; }
    QString openCure() const override { return openCure_; }

private:
    void noteError();

    const SettingsStore& settings_;
    QSerialPort port_;
    int number_ = 0;
    QString device_;
    PortError error_ = PortError::None;
    QString openFailure_;
    QString openCure_;
};

// For a device the user's account may not open: it must join the group that owns the
// device file (dialout, as a rule), and the new membership counts from the next login.
QString deviceGroupCure(const QFileInfo& device);

}  // namespace tarvel
