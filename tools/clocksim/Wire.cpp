/*
 * Schedules bytes in nanoseconds. send() gives each request byte to the model once it has crossed
 * the line, and queues each reply byte with its due time. takeDue() and nextDueNs() read that
 * queue from the front.
 */
#include "Wire.h"

#include <algorithm>

#include "ClockModel.h"

namespace tarvel::sim {

qint64 Wire::send(const QByteArray& bytes, qint64 nowNs) {
    const bool paced = model_.faults.paced;
    qint64 arrived = nowNs;
    for (char b : bytes) {
        if (paced) {
            // Each byte starts when it is sent or when the line is free, whichever is later. For
            // example, two bytes sent at 0 arrive at 1,041,667 and 2,083,334.
            arrived = std::max(nowNs, inFreeNs_) + kByteNs;
            inFreeNs_ = arrived;
        }
        const QByteArray reply = model_.receive(b);
        for (char r : reply) {
            qint64 due = arrived;
            if (model_.faults.paced) {
                // A reply byte cannot leave before the one ahead of it has gone.
                due = std::max(arrived, outFreeNs_) + kByteNs;
                outFreeNs_ = due;
            }
            out_.push_back({due, r});
        }
    }
    // Unpaced, this is nowNs itself.
    return arrived;
}

QByteArray Wire::takeDue(qint64 nowNs) {
    QByteArray got;
    while (!out_.empty() && out_.front().dueNs <= nowNs) {
        got.append(out_.front().byte);
        out_.pop_front();
    }
    return got;
}

std::optional<qint64> Wire::nextDueNs() const {
    if (out_.empty()) return std::nullopt;
    return out_.front().dueNs;
}

}  // namespace tarvel::sim
