#include "QtSerialPort.h"

#include "PortNames.h"

namespace tarvel {

QtSerialPort::QtSerialPort(const SettingsStore& settings) : settings_(settings) {
    port_.setReadBufferSize(0);  // every waiting byte stays readable; replies are bounded above
}

bool QtSerialPort::setPortNumber(int number) {
    if (port_.isOpen()) return false;
    const QString device = deviceForPort(number, settings_);
    if (device.isEmpty()) return false;
    number_ = number;
    device_ = device;
    return true;
}

PortError QtSerialPort::open() {
    error_ = PortError::None;
    openFailure_.clear();
    // The mapping may have changed (the simulator writes it), so look again.
    const QString device = deviceForPort(number_, settings_);
    if (device.isEmpty()) {
        openFailure_ = QStringLiteral("the number names no device");
        return PortError::InvalidPort;
    }
    device_ = device;
    port_.setPortName(device_);
    if (!port_.open(QIODevice::ReadWrite)) {
        const auto e = port_.error();
        openFailure_ = port_.errorString();
        port_.clearError();
        return e == QSerialPort::DeviceNotFoundError ? PortError::InvalidPort : PortError::Busy;
    }
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.clearError();
    return PortError::None;
}

void QtSerialPort::close() {
    if (port_.isOpen()) port_.close();
    port_.clearError();
    error_ = PortError::None;
}

void QtSerialPort::discardBuffers() {
    if (!port_.isOpen()) return;
    port_.clear(QSerialPort::AllDirections);
    port_.readAll();  // what Qt had already buffered
    noteError();
}

void QtSerialPort::write(const QByteArray& bytes) {
    if (port_.write(bytes) != bytes.size()) noteError();
}

bool QtSerialPort::waitForBytesWritten(int ms) {
    const bool ok = port_.waitForBytesWritten(ms);
    noteError();
    return ok;
}

bool QtSerialPort::waitForReadyRead(int ms) {
    const bool ok = port_.waitForReadyRead(ms);
    noteError();
    return ok;
}

void QtSerialPort::noteError() {
    switch (port_.error()) {
        case QSerialPort::NoError:
            return;
        case QSerialPort::TimeoutError:
            break;  // a wait ran out: not a failure of the device
        default:
            error_ = PortError::DeviceLost;
            break;
    }
    port_.clearError();
}

}  // namespace tarvel
