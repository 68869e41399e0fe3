#pragma once
// The clock's own race file: every block of the memory module's arrival
// stream, unchanged, one per CR LF line, in a file named from the first block.
// The readout and the save are one function shared by the menu command and
// tarvel-cli.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "BlockStream.h"

namespace tarvel {

class ClockLink;
class Progress;
class Prompts;

// The file keeps every block a module can hold.
constexpr int kMaxTrvBlocks = kMaxModuleBlocks;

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
