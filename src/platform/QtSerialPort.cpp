#include "QtSerialPort.h"

#include <QFile>
#include <QFileInfo>

#include "PortNames.h"

#ifdef Q_OS_UNIX
#include <unistd.h>

#include <cerrno>
#endif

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
    openCure_.clear();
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
#ifdef Q_OS_UNIX
        // Qt says "permission" also of a device locked by another program; only the file's
        // own modes tell whether this user may open it at all.
        if (::access(QFile::encodeName(device_).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            openCure_ = deviceGroupCure(QFileInfo(device_));
#endif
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

QString deviceGroupCure(const QFileInfo& device) {
    // The group of the device itself: a link such as /dev/serial/by-id/... is followed.
    const QString group = device.group();
    return QStringLiteral("To use %1, your user account must be in the group %2, then log out "
                          "and log in again.")
        .arg(device.filePath(), group.isEmpty() ? QStringLiteral("that owns it")
                                                : group + QStringLiteral(" that owns it"));
}

}  // namespace tarvel
