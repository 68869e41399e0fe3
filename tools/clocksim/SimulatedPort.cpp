/*
 * Implements the serial-port interface on a Wire and a ManualClock, with no real device or real
 * time. write() hands bytes to the wire, which feeds them to the model and stamps each reply byte
 * with the time it is due. deliver() moves due bytes into rx_, but only while the port is open and
 * has no error. The two waits move the manual clock forward instead of sleeping: to the moment the
 * awaited bytes are done, or to the end of the wait. close() and a lost device drop everything
 * still on the wire.
 */
#include "SimulatedPort.h"

#include <algorithm>

namespace tarvel::sim {

namespace {
// Rounds up, so a byte due at 1,000,001 ns counts as due at 2 ms; rounding down to 1 ms would move
// the clock to a time where takeDue still holds the byte back.
qint64 ceilMs(qint64 ns) { return (ns + 999'999) / 1'000'000; }
}  // namespace

bool SimulatedPort::setPortNumber(int number) {
    // The number cannot change while the port is open, and numbers below 1 are refused.
    if (open_ || number < 1) return false;
    number_ = number;
    return true;
}

PortError SimulatedPort::open() {
    // Failed attempts are counted too.
    ++opens_;
    // A vanished device is no device at all, as for the real port.
    if (unplugged || model_.disconnected()) return PortError::InvalidPort;
    if (busy) return PortError::Busy;
    open_ = true;
    error_ = PortError::None;
    return PortError::None;
}

void SimulatedPort::close() {
    open_ = false;
    error_ = PortError::None;
    rx_.clear();
    wire_.drop();
}

void SimulatedPort::deliver() {
    // After DeviceLost nothing more arrives, even though the port stays open.
    if (open_ && error_ == PortError::None) rx_ += wire_.takeDue(nowNs());
}

void SimulatedPort::discardBuffers() {
    // Delivering first means bytes already due are thrown away as well, instead of turning up on a
    // later read.
    deliver();
    rx_.clear();
}

void SimulatedPort::write(const QByteArray& bytes) {
    if (!open_ || error_ != PortError::None) return;
    if (model_.disconnected()) {
        error_ = PortError::DeviceLost;
        rx_.clear();
        wire_.drop();
        return;
    }
    sentNs_ = wire_.send(bytes, nowNs());
}

qint64 SimulatedPort::bytesToWrite() const {
    const qint64 left = sentNs_ - nowNs();
    // Ceiling division: 1,500,000 ns left at kByteNs 1,041,667 gives 2 bytes still to write.
    return left > 0 ? (left + Wire::kByteNs - 1) / Wire::kByteNs : 0;
}

QByteArray SimulatedPort::readAll() {
    deliver();
    QByteArray out;
    out.swap(rx_);
    return out;
}

bool SimulatedPort::waitForBytesWritten(int ms) {
    if (bytesToWrite() == 0) return true;
    // The clock stops at the time the last byte leaves, or earlier if ms runs out first; in that
    // case bytes remain and the call returns false.
    clock_.setNow(std::min(clock_.nowMs() + ms, ceilMs(sentNs_)));
    return bytesToWrite() == 0;
}

bool SimulatedPort::waitForReadyRead(int ms) {
    if (!open_ || error_ != PortError::None) return false;
    const qsizetype before = rx_.size();
    deliver();
    // Bytes that were already due make the port ready without moving the clock.
    if (rx_.size() > before) return true;
    const qint64 until = clock_.nowMs() + std::max(ms, 0);
    const auto due = wire_.nextDueNs();
    if (due && ceilMs(*due) <= until) {
        // std::max keeps the clock from going backwards.
        clock_.setNow(std::max(clock_.nowMs(), ceilMs(*due)));
        deliver();
        return true;
    }
    // Nothing arrived within the wait, so the whole wait passes on the clock, as a real time-out
    // would; a negative ms counts as 0.
    clock_.setNow(until);
    return false;
}

}  // namespace tarvel::sim
