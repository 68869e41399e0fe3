#pragma once
// What a simulated clock holds: the identity it reports and the blocks of its
// two streams, read from a line-based text file (format in README.md).
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tarvel::sim {

// Digits as the clock sends them in its status replies.
struct Identity {
    QByteArray moduleVersion = "0123";  // 1.23
    QByteArray modelCode = "0150";      // 1.50 ZELTA, 2.16 BRIVO
    char moduleState = '0';
    QByteArray moduleSerial = "0012ABCD";
    QByteArray baseVersion = "216";  // 2.16
    QByteArray baseSerial = "00FF";
};

struct Scenario {
    Identity identity;
    QList<QByteArray> arrivalBlocks;  // the "W" stream
    QList<QByteArray> adminBlocks;    // the "X" stream
};

// Longest block a scenario may hold; far above any record of the clock and
// well inside the program's reply bound.
constexpr int kMaxBlock = 1000;

// Nothing on failure, with "line N: ..." in *error.
std::optional<Scenario> parseScenario(const QByteArray& text, QString* error);
std::optional<Scenario> loadScenario(const QString& path, QString* error);

// Readable form of wire bytes: printable ASCII as is, the rest as \xNN
// (backslash and double quote escaped), so a logged block pastes into a scenario.
QString escapeBytes(const QByteArray& bytes);

}  // namespace tarvel::sim
