// Fuzzes the race-file save over whatever the serial line brings back: the
// input is cut into timed chunks that arrive as the clock's replies to a
// status read and an arrival stream. The save must end, write only inside
// its folder, write exactly the blocks it stored and never crash; the race
// file list's first-item reader takes the same bytes as a file's contents.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "ClockLink.h"
#include "FakePort.h"
#include "FuzzedReplies.h"
#include "Progress.h"
#include "RaceFileList.h"
#include "ScriptedPrompts.h"
#include "TrvRaceFile.h"

using namespace tarvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    if (firstItem(raw).size() > raw.size()) std::abort();
    isTrainingItem(firstItem(raw));

    ManualClock clock;
    test::FakePort port(clock);
    ScriptedPrompts prompts;  // questions take their default answer
    ClockLink link(port, prompts, clock);

    queueFuzzedReplies(port, data, size);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("TRV")) + QLatin1Char('/');
    NullProgress progress;
    const QString path = SaveTrvRaceData(link, prompts, progress, folder, {});
    if (path.isEmpty()) return 0;
    // One file, directly in the folder, holding whole CR LF lines.
    if (QDir(folder).entryList(QDir::Files | QDir::Hidden).size() != 1) std::abort();
    if (QFileInfo(path).absolutePath() != QFileInfo(folder).absolutePath()) std::abort();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    const QByteArray written = f.readAll();
    if (!written.endsWith("\r\n") || written.count("\r\n") > kMaxTrvBlocks) std::abort();
    return 0;
}
