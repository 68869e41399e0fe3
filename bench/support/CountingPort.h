#pragma once
// The real port, counting what crosses the line: the bytes each way, and the replies of
// a single byte, each of which waits 0.1 s for a second byte. From them comes the least
// time the line allows, against which the paced benchmarks are measured.
#include <QElapsedTimer>

#include "SerialPort.h"

namespace tarvel::bench {

class CountingPort final : public SerialPort {
public:
    explicit CountingPort(SerialPort& inner) : inner_(inner) { clock_.start(); }

    // Closes the count of the reply read since the last write; call when the job ends.
    void endReply() {
        if (writes_ > 0 && reply_ == 1) ++oneByteReplies_;
        reply_ = 0;
    }
    qint64 wireBytes() const { return written_ + read_; }
    int oneByteReplies() const { return oneByteReplies_; }
    // Ten bits a byte at 9600 baud, and the second-byte wait after each one-byte reply.
    double leastSeconds() const { return double(wireBytes()) * 10.0 / 9600.0 + 0.1 * oneByteReplies_; }
    // Time from startClock() (or the port's making) to now, and to the last byte read.
    void startClock() { clock_.start(); }
    double elapsedSeconds() const { return double(clock_.nsecsElapsed()) / 1e9; }
    double lastReadSeconds() const { return double(lastReadNs_) / 1e9; }

    bool setPortNumber(int n) override { return inner_.setPortNumber(n); }
    int portNumber() const override { return inner_.portNumber(); }
    QString deviceName() const override { return inner_.deviceName(); }
    PortError open() override { return inner_.open(); }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    void discardBuffers() override { inner_.discardBuffers(); }
    void write(const QByteArray& bytes) override {
        endReply();
        ++writes_;
        written_ += bytes.size();
        inner_.write(bytes);
    }
    qint64 bytesToWrite() const override { return inner_.bytesToWrite(); }
    qint64 bytesAvailable() const override { return inner_.bytesAvailable(); }
    QByteArray readAll() override {
        const QByteArray b = inner_.readAll();
        read_ += b.size();
        reply_ += b.size();
        if (!b.isEmpty()) lastReadNs_ = clock_.nsecsElapsed();
        return b;
    }
    bool waitForBytesWritten(int ms) override { return inner_.waitForBytesWritten(ms); }
    bool waitForReadyRead(int ms) override { return inner_.waitForReadyRead(ms); }
    PortError error() const override { return inner_.error(); }

private:
    SerialPort& inner_;
    QElapsedTimer clock_;
    qint64 written_ = 0, read_ = 0, reply_ = 0, writes_ = 0, lastReadNs_ = 0;
    int oneByteReplies_ = 0;
};

}  // namespace tarvel::bench
