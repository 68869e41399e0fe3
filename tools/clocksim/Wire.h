#pragma once
// The line between the program and the model. Request bytes reach the model
// when they have crossed the line; reply bytes leave one after another. Paced
// (Faults::paced) a byte takes 10 bits at 9600 baud, else no time at all.
// Times are nanoseconds on the transport's own clock.
#include <QByteArray>
#include <deque>
#include <optional>

namespace tarvel::sim {

class ClockModel;

class Wire {
  public:
    static constexpr qint64 kByteNs = 1'041'667;

    explicit Wire(ClockModel& model) : model_(model) {}

    // Bytes the program wrote at nowNs; returns when the last one has arrived.
    qint64 send(const QByteArray& bytes, qint64 nowNs);
    // Reply bytes that have arrived by nowNs.
    QByteArray takeDue(qint64 nowNs);
    std::optional<qint64> nextDueNs() const;
    bool idle() const { return out_.empty(); }
    // Bytes still on their way are lost (the port was closed).
    void drop() { out_.clear(); }

  private:
    struct Out {
        qint64 dueNs;
        char byte;
    };
    ClockModel& model_;
    qint64 inFreeNs_ = 0;   // when the program-to-clock direction is free again
    qint64 outFreeNs_ = 0;  // the same for clock-to-program
    std::deque<Out> out_;
};

}  // namespace tarvel::sim
