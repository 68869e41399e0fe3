#pragma once
// A model of the clock as the program sees it on the line: the base unit and
// its memory module. It takes request bytes as they arrive (frames may come in
// pieces) and gives back the reply bytes, framed as the clock frames them.
// Time is not its business: the transports (SimulatedPort, the pty program)
// decide when bytes arrive and leave.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "Scenario.h"

namespace tarvel::sim {

struct Faults {
    bool silent = false;       // never answer
    bool nakOnce = false;      // the next reply is NAK (the request is not acted on); clears itself
    bool nakAlways = false;    // every reply is NAK
    bool badCheck = false;     // framed replies carry a wrong check pair
    bool noEtx = false;        // framed replies lack their ETX
    bool strayBytes = false;   // every reply is one random byte (128-255) instead
    bool paced = false;        // 9600 baud both ways (honoured by the transports)
    int disconnectAfter = -1;  // the line goes dead after this many replies; -1 never
};

class ClockModel {
  public:
    explicit ClockModel(Scenario scenario = {});

    Faults faults;

    // One byte from the line; the reply it completes, if any.
    QByteArray receive(char byte);
    QByteArray receive(const QByteArray& bytes);

    // Every received frame and every reply, in readable form.
    void setLogSink(std::function<void(const QString&)> sink) { sink_ = std::move(sink); }

    bool disconnected() const { return disconnected_; }
    int replies() const { return replies_; }

    const Identity& identity() const { return identity_; }
    const QList<QByteArray>& arrivalBlocks() const { return arrival_; }
    // What "X" hands out: the scenario's blocks, or the inventory last sent.
    const QList<QByteArray>& adminBlocks() const { return admin_; }
    // Records (without "I0") in the order received since the last "IC0".
    const QList<QByteArray>& liberationPoints() const { return liberation_; }
    int liberationClears() const { return liberationClears_; }
    int birdLimit() const { return identity_.modelCode == "0216" ? 999 : 500; }

    static constexpr int kMaxFrame = 512;  // the program's transmit buffer
    static constexpr int kMaxLiberationPoints = 99;

  private:
    enum class Stream { None, Arrival, Admin };

    QByteArray request(const QByteArray& what, const QString& logText);
    QByteArray act(const QByteArray& what);
    QByteArray actModule(const QByteArray& cmd);
    QByteArray actBase(const QByteArray& cmd);
    QByteArray nextBlock();
    QByteArray frame(char filler, const QByteArray& data) const;
    QByteArray garble(QByteArray reply);
    void log(const QString& line);

    Identity identity_;
    QList<QByteArray> arrival_;
    QList<QByteArray> admin_;
    QList<QByteArray> liberation_;
    int liberationClears_ = 0;

    Stream stream_ = Stream::None;
    qsizetype position_ = 0;
    QByteArray lastReply_;

    bool inFrame_ = false;
    QByteArray frameBuf_;

    int replies_ = 0;
    bool disconnected_ = false;
    quint32 random_ = 0x2545F491;
    std::function<void(const QString&)> sink_;
};

}  // namespace tarvel::sim
