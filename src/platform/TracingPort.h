#pragma once
// A trace for support: every byte sent to and received from the clock, with a
// millisecond time stamp and its direction, appended to a file a person can
// read. It sits around the real port as a decorator, so that no exchange code
// knows of it; ClockPort builds the port the program talks through, traced
// or not.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

#include "QtSerialPort.h"
#include "SerialPort.h"

namespace tarvel {

class SettingsStore;

// The file to append the trace to, asked each time the port opens (the set-up
// window may have switched the trace since); empty: no trace.
using TraceTarget = std::function<QString()>;

// The set-up window's switch ("1" on) in group "Config"; on, the program's trace
// goes to programTraceFile(), in the race data folder where a user finds his files.
extern const QString kTraceSettingKey;
QString programTraceFile();
TraceTarget traceFromSettings(const SettingsStore& settings);

// One traced chunk: "HH:mm:ss.zzz > 02 81 76 ...  |..v.|", 16 bytes a line, the
// bytes as hexadecimal and as Latin-1 text (a dot for a control character).
QString traceLines(const QTime& at, char direction, const QByteArray& bytes);

class TracingPort final : public SerialPort {
public:
    TracingPort(SerialPort& inner, TraceTarget target);
    ~TracingPort() override;

    bool setPortNumber(int number) override { return inner_.setPortNumber(number); }
    int portNumber() const override { return inner_.portNumber(); }
    QString deviceName() const override { return inner_.deviceName(); }

    PortError open() override;
    void close() override;
    bool isOpen() const override { return inner_.isOpen(); }

    void discardBuffers() override { inner_.discardBuffers(); }
    void write(const QByteArray& bytes) override;
    qint64 bytesToWrite() const override { return inner_.bytesToWrite(); }
    qint64 bytesAvailable() const override { return inner_.bytesAvailable(); }
    QByteArray readAll() override;

    bool waitForBytesWritten(int ms) override { return inner_.waitForBytesWritten(ms); }
    bool waitForReadyRead(int ms) override { return inner_.waitForReadyRead(ms); }
    PortError error() const override { return inner_.error(); }
    QString openCure() const override { return inner_.openCure(); }

private:
    void note(const QString& event);
    void endTrace();

    SerialPort& inner_;
    TraceTarget target_;
    QFile file_;
};

// The port the program and tarvel-cli talk to the clock through: the real one,
// wrapped in the trace when a target is given.
class ClockPort {
public:
    explicit ClockPort(const SettingsStore& settings, TraceTarget trace = {});
    SerialPort& port() { return traced_ ? static_cast<SerialPort&>(*traced_) : real_; }
    QtSerialPort& real() { return real_; }

private:
    QtSerialPort real_;
    std::optional<TracingPort> traced_;
};

}  // namespace tarvel
