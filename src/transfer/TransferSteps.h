#pragma once
// Small pieces every send shares: when to stop on a reply, and leaving the port
// and the progress window closed on every way out.
#include <QByteArray>

#include "ClockLink.h"
#include "Progress.h"
#include "Protocol.h"
#include "SerialPort.h"

namespace tarvel {

// The exchange failed and has said so (an error code), or the port could not be
// opened: asking again would only wait out the same time-outs and repeat it.
inline bool exchangeFailed(const ClockLink& link, const QByteArray& reply) {
    return isErrorCode(reply) || link.portUnavailable();
}

// A block the clock did not take: the exchange failed, or the clock answered
// NAK also to the re-sent frame.
inline bool blockNotTaken(const ClockLink& link, const QByteArray& reply) {
    return exchangeFailed(link, reply) || reply == QByteArray(1, NAK);
}

class PortCloser {
public:
    explicit PortCloser(ClockLink& link) : link_(link) {}
    ~PortCloser() {
        if (link_.port().isOpen()) link_.port().close();
    }
    PortCloser(const PortCloser&) = delete;
    PortCloser& operator=(const PortCloser&) = delete;

private:
    ClockLink& link_;
};

// Hides the progress window on a way out that did not hide it itself.
class ProgressCloser {
public:
    explicit ProgressCloser(Progress& progress) : progress_(progress) {}
    ~ProgressCloser() { progress_.hide(); }
    ProgressCloser(const ProgressCloser&) = delete;
    ProgressCloser& operator=(const ProgressCloser&) = delete;

private:
    Progress& progress_;
};

}  // namespace tarvel
