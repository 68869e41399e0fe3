#pragma once
// The clock's own race file: every block of the memory module's arrival
// stream, unchanged, one per CR LF line, in a file named from the first block.
// The readout and the save are one function shared by the menu command and
// tarvel-cli.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace tarvel {

class ClockLink;
class Progress;
class Prompts;

// A module never holds more blocks than this; a stream that runs past it is
// not a module's.
constexpr int kMaxTrvBlocks = 1010;
// One-byte replies in a row (the stream's start, refusals) before a module
// that sends no blocks counts as failed.
constexpr int kMaxIdleReplies = 16;

enum class StreamEnd {
    Complete,   // the end-of-data marker came
    NoModule,   // "E2": no memory module answered
    Failed,     // a reply was lost (an error code, a failed check), or no blocks came
    TooLong,    // more blocks than any module holds
};

struct ArrivalStream {
    QList<QByteArray> blocks;  // the blocks of two or more characters, in module order
    StreamEnd end = StreamEnd::Complete;
};

// Reads the arrival stream from its first block to its end marker, counting
// "Blocks Transferred" on the progress window. It stops at the first lost
// reply: the module would go on with the next block, and a race file without
// one of its clockings must not be saved as if complete. One-byte replies are
// no blocks and are passed over.
ArrivalStream readArrivalStream(ClockLink& link, Progress& progress, int maxBlocks = kMaxTrvBlocks);

// "Race file" names built from the first block (Latin-1 as shown to users),
// taken only when isValidClockFileName holds.
QString trvFileName(const QByteArray& firstBlock);
QString trvAlternativeName(const QByteArray& firstBlock);

// The file's bytes: each block and CR LF.
QByteArray trvFileContents(const QList<QByteArray>& blocks);

// The "Save Race Data (\"TRV\" style)" command. folder is the race data
// folder (created when missing); showClockStatus refreshes the status bar
// after the status read. Returns the path of the file written, or an empty
// text when nothing was written (the user has been told why).
QString SaveTrvRaceData(ClockLink& link, Prompts& prompts, Progress& progress,
                        const QString& folder, const std::function<void()>& showClockStatus);

}  // namespace tarvel
