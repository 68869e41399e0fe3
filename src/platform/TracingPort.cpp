/*
 * Wraps another port so that each chunk written or read is appended to a trace file in hexadecimal
 * and text. Other calls pass straight to the inner port. The trace file is chosen anew at each
 * open() and closed at close() or destruction. ClockPort owns the real port and, when given a
 * target, a TracingPort around it.
 */
#include "TracingPort.h"

#include <QDir>
#include <QFileInfo>

#include "ProgramFolders.h"
#include "SettingsStore.h"

namespace tarvel {

const QString kTraceSettingKey = QStringLiteral("TraceClock");

QString programTraceFile() { return QDir(raceDataFolder()).filePath(QStringLiteral("Tarvel-trace.txt")); }

TraceTarget traceFromSettings(const SettingsStore& settings) {
    // The lambda holds the store by reference, so the store must outlive every port using this
    // target; the setting is read at each call.
    return [&settings] {
        // Only "1" after trimming turns the trace on; a missing key, "0" or any other text leaves
        // it off.
        const bool on = settings.value(QStringLiteral("Config"), kTraceSettingKey, QStringLiteral("0"))
                            .trimmed() == QLatin1String("1");
        return on ? programTraceFile() : QString();
    };
}

QString traceLines(const QTime& at, char direction, const QByteArray& bytes) {
    constexpr int kPerLine = 16;
    static const char kHex[] = "0123456789ABCDEF";
    const QString stamp = at.toString(QStringLiteral("HH:mm:ss.zzz"));
    QString out;
    out.reserve(int(bytes.size() / kPerLine + 1) * 90);
    for (qsizetype from = 0; from < bytes.size(); from += kPerLine) {
        // Continuation lines are blank for the stamp's width plus two, the space and the direction
        // letter, so their bytes line up. For example, 20 bytes give a stamped line of 16 and a
        // blank-led line of 4.
        out += from == 0 ? stamp + QLatin1Char(' ') + QLatin1Char(direction) : QString(stamp.size() + 2, u' ');
        out += QLatin1Char(' ');
        const qsizetype n = qMin<qsizetype>(kPerLine, bytes.size() - from);
        QString text;
        for (qsizetype i = 0; i < kPerLine; ++i) {
            if (i < n) {
                const uchar b = uchar(bytes[from + i]);
                out += QLatin1Char(kHex[b >> 4]);
                out += QLatin1Char(kHex[b & 15]);
                out += QLatin1Char(' ');
                // Bytes below 0x20 and from 0x7F to 0x9F show as dots; the rest map straight to
                // the Latin-1 character of the same value.
                const bool shown = (b >= 0x20 && b < 0x7F) || b >= 0xA0;
                text += shown ? QChar(b) : QChar(u'.');
            } else {
                // Three blanks stand for each missing byte, so the text column starts at the same
                // place on a short last line.
                out += QStringLiteral("   ");
            }
        }
        out += QStringLiteral(" |") + text + QStringLiteral("|\n");
    }
    return out;
}

TracingPort::TracingPort(SerialPort& inner, TraceTarget target)
    : inner_(inner), target_(std::move(target)) {}

TracingPort::~TracingPort() { endTrace(); }

PortError TracingPort::open() {
    // Closing first lets a second open() switch to a target the setting now names.
    endTrace();
    const QString path = target_ ? target_() : QString();
    // A trace that cannot be written must not stop the clock: the exchange goes on untraced.
    if (!path.isEmpty()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        file_.setFileName(path);
        // Unbuffered: the file is whole on disk at every moment a user may send it.
        file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }
    const PortError e = inner_.open();
    // This note is written only when the trace file opened, and it comes after the inner open() so
    // it can say whether that failed.
    note(QStringLiteral("open %1%2").arg(inner_.deviceName(),
                                          e == PortError::None ? QString() : QStringLiteral(" failed")));
    return e;
}

void TracingPort::close() {
    if (inner_.isOpen()) note(QStringLiteral("close %1").arg(inner_.deviceName()));
    inner_.close();
    endTrace();
}

void TracingPort::write(const QByteArray& bytes) {
    // The trace is written before the bytes go out, with the time of sending.
    if (file_.isOpen()) file_.write(traceLines(QTime::currentTime(), '>', bytes).toUtf8());
    inner_.write(bytes);
}

QByteArray TracingPort::readAll() {
    QByteArray bytes = inner_.readAll();
    // Empty reads are left out, so polling adds no lines.
    if (file_.isOpen() && !bytes.isEmpty())
        file_.write(traceLines(QTime::currentTime(), '<', bytes).toUtf8());
    return bytes;
}

void TracingPort::note(const QString& event) {
    if (!file_.isOpen()) return;
    file_.write((QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral(" - ") +
                 event + QLatin1Char('\n'))
                    .toUtf8());
}

void TracingPort::endTrace() {
    if (file_.isOpen()) file_.close();
}

ClockPort::ClockPort(const SettingsStore& settings, TraceTarget trace) : real_(settings) {
    // traced_ holds a reference to real_, which is declared first, so it is built before traced_
    // and destroyed after it. An empty target function builds no TracingPort, and port() then
    // returns real_.
    if (trace) traced_.emplace(real_, std::move(trace));
}

}  // namespace tarvel
