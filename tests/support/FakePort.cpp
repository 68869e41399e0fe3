/*
 * Replays queued replies against a manual clock: write schedules the next reply's chunks as
 * pending bytes, deliver moves the bytes now due into the receive buffer, and the waits move the
 * clock forward instead of sleeping.
 */
#include "FakePort.h"

#include <algorithm>

namespace tarvel::test {

PortError FakePort::open() {
    ++opens;
    if (openResult == PortError::None) open_ = true;
    return openResult;
}

void FakePort::write(const QByteArray& bytes) {
    written.push_back(bytes);
    if (replies_.empty()) return;
    qint64 at = clock_.nowMs();
    // Delays add up: at clock 100, chunks of 5 and 10 ms fall due at 105 and 115, and upper_bound
    // keeps pending_ sorted with equal times in write order.
    for (const Chunk& c : replies_.front()) {
        at += c.delayMs;
        auto pos = std::upper_bound(pending_.begin(), pending_.end(), at,
                                    [](qint64 due, const Pending& p) { return due < p.due; });
        pending_.insert(pos, {at, c.bytes});
    }
    replies_.pop_front();
}

void FakePort::deliver() {
    if (loseDeviceAtMs >= 0 && clock_.nowMs() >= loseDeviceAtMs) {
        error_ = PortError::DeviceLost;
        pending_.clear();
        return;
    }
    while (!pending_.empty() && pending_.front().due <= clock_.nowMs()) {
        rx_ += pending_.front().bytes;
        pending_.pop_front();
    }
    maxBuffered = std::max(maxBuffered, rx_.size());
}

QByteArray FakePort::readAll() {
    deliver();
    QByteArray out;
    out.swap(rx_);
    return out;
}

bool FakePort::waitForBytesWritten(int ms) {
    if (!stuckTransmit) return true;
    clock_.advance(ms);
    return false;
}

bool FakePort::waitForReadyRead(int ms) {
    const qsizetype before = rx_.size();
    deliver();
    if (error_ != PortError::None) return false;
    if (rx_.size() > before) return true;
    qint64 until = clock_.nowMs() + ms;
    // The wait ends no later than the device loss, but never before now.
    if (loseDeviceAtMs >= 0) until = std::min(until, std::max(loseDeviceAtMs, clock_.nowMs()));
    // With now 0, ms 100 and a chunk due at 30, the clock jumps to 30 and true is returned. With
    // loseDeviceAtMs at 20 instead, until is 20, the chunk is not reached, and deliver reports the
    // loss.
    if (!pending_.empty() && pending_.front().due <= until) {
        clock_.setNow(std::max(clock_.nowMs(), pending_.front().due));
        deliver();
        return error_ == PortError::None;
    }
    clock_.setNow(until);
    deliver();
    return false;
}

}  // namespace tarvel::test
