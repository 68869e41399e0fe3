#pragma once
// Time source for every protocol time-out. Injected so that tests can run the
// 0.125 s, 2.5 s and 5 s limits without waiting them out.
#include <QElapsedTimer>
#include <QtGlobal>

namespace tarvel {

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual qint64 nowMs() const = 0;
};

class SteadyClock final : public MonotonicClock {
public:
    SteadyClock() { timer_.start(); }
    qint64 nowMs() const override { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
};

// Moves only when told to; fake ports advance it while they "wait".
class ManualClock final : public MonotonicClock {
public:
    qint64 nowMs() const override { return now_; }
    void advance(qint64 ms) { now_ += ms; }
    void setNow(qint64 ms) { now_ = ms; }

private:
    qint64 now_ = 0;
};

}  // namespace tarvel
