// The trace for support: what it writes for a chunk of bytes, and what a status
// read leaves in it, through the real clock link and the in-process clock.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "SimTestSupport.h"
#include "TracingPort.h"

namespace tarvel::sim::test {
namespace {

// A line starts with the time as hh:mm:ss.zzz and the direction. Up to 16 bytes follow in hex,
// each with a space after it, padded to a fixed width, then the same bytes as Latin-1 between
// bars, with controls, DEL and 0x81 shown as dots. A 17th byte goes on a new line indented 15
// spaces, the width of the time and direction.
TEST(TraceTest, LinesShowHexAndLatin1SixteenBytesALine) {
    const QTime at(12, 3, 4, 123);
    struct Case {
        const char* what;
        char direction;
        QByteArray bytes;
        QString want;
    } cases[] = {
        {"a short request", '>', QByteArray("\x02\x81v", 3),
         "12:03:04.123 > 02 81 76                                         |..v|\n"},
        {"a Latin-1 letter, a control, a DEL", '<', QByteArray("M\xDC\x1F\x7F", 4),
         QStringLiteral("12:03:04.123 < 4D DC 1F 7F                                      |M\u00DC..|\n")},
        {"seventeen bytes go on in a second line", '<', QByteArray("0123456789ABCDEFG"),
         "12:03:04.123 < 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46  |0123456789ABCDEF|\n"
         "               47                                               |G|\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(traceLines(at, c.direction, c.bytes), c.want) << c.what;
}

// A trace line's direction and bytes, read back from its hexadecimal column.
struct Chunk {
    char direction;
    QByteArray bytes;
};

// The pattern accepts a timestamped line, which starts a new chunk, or a continuation of 14 spaces
// (15 with the separator), which adds its bytes to the last chunk. Lines that match neither are
// skipped. A continuation before any chunk, or a file that will not open, gives an empty list.
QList<Chunk> readTrace(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QRegularExpression line(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d ([<>])| {14}) ((?:[0-9A-F]{2} )+) *\\|"));
    QList<Chunk> chunks;
    for (const QString& text : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch()) continue;  // open and close
        if (!m.captured(2).isEmpty()) chunks << Chunk{m.captured(2).at(0).toLatin1(), {}};
        if (chunks.isEmpty()) return {};
        chunks.last().bytes += QByteArray::fromHex(m.captured(3).toLatin1());
    }
    return chunks;
}

TEST(TraceTest, StatusReadLeavesEachRequestAndReplyInOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    ManualClock clock;
    ClockModel model(shipped(QStringLiteral("demo")));
    SimulatedPort port(model, clock);
    // TracingPort sits between the link and the simulated port, so every frame in both directions
    // is written to the path.
    TracingPort traced(port, [path] { return path; });
    ScriptedPrompts prompts;
    ClockLink link(traced, prompts, clock);

    ASSERT_EQ(link.ReadClockStatus(), "");
    traced.close();

    const QList<Chunk> chunks = readTrace(path);
    // Module "v", base "v" twice, base "e00": each a request, then its reply.
    ASSERT_EQ(chunks.size(), 8);
    const QByteArray stx(1, '\x02'), etx(1, '\x03');
    // Module requests carry the address byte 0x81 after STX, and base requests carry none. Each
    // reply repeats the command letter before its data.
    const QByteArray requests[] = {stx + "\x81v", stx + "v", stx + "v", stx + "e00"};
    const QByteArray replies[] = {stx + "vR0338015000010012ABCD", stx + "vPCF V216", stx + "vPCF V216",
                                  stx + "ee0000FF"};
    for (int i = 0; i < 4; ++i) {
        const Chunk& out = chunks[2 * i];
        const Chunk& in = chunks[2 * i + 1];
        EXPECT_EQ(out.direction, '>') << i;
        EXPECT_EQ(in.direction, '<') << i;
        // The frame: STX, [address,] command, check pair, ETX.
        EXPECT_EQ(out.bytes.left(requests[i].size()), requests[i]) << i;
        // Beyond the bytes compared, each frame holds three more: the two check bytes and the ETX.
        EXPECT_EQ(out.bytes.size(), requests[i].size() + 3) << i;
        EXPECT_TRUE(out.bytes.endsWith(etx)) << i;
        EXPECT_EQ(in.bytes.left(replies[i].size()), replies[i]) << i;
        EXPECT_EQ(in.bytes.size(), replies[i].size() + 3) << i;
        EXPECT_TRUE(in.bytes.endsWith(etx)) << i;
    }
    EXPECT_TRUE(prompts.prompts().empty());
}

TEST(TraceTest, AppendsAndTracesNothingWithoutATarget) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    QString target;
    ManualClock clock;
    ClockModel model(shipped(QStringLiteral("demo")));
    SimulatedPort port(model, clock);
    // The target is captured by reference. The empty string first turns tracing off, and assigning
    // path later turns it on without rebuilding the port.
    TracingPort traced(port, [&target] { return target; });
    ScriptedPrompts prompts;
    ClockLink link(traced, prompts, clock);

    ASSERT_EQ(link.ReadClockStatus(), "");  // off: no file
    traced.close();
    EXPECT_FALSE(QFile::exists(path));
    target = path;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(link.ReadClockStatus(), "");
        traced.close();
    }
    // Each status read leaves 8 chunks.
    EXPECT_EQ(readTrace(path).size(), 16);  // the second run added to the first
}

}  // namespace
}  // namespace tarvel::sim::test
