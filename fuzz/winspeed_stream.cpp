// Fuzzes "Save Race Data for WinSpeed" over whatever the serial line brings
// back and whatever the week's file already holds. The input's first byte is
// the length of the existing file's contents that follow it; the rest is cut
// into timed chunks that arrive as the clock's replies. The command must end,
// leave one file in its folder, and either keep the old contents or hold them
// followed by whole CR LF lines of records "0" to "3"; the date and file
// readers take the same bytes.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "ClockLink.h"
#include "ColourTable.h"
#include "FakePort.h"
#include "FuzzedReplies.h"
#include "Progress.h"
#include "ScriptedPrompts.h"
#include "WinSpeedFile.h"

using namespace tarvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDate today(2025, 6, 20);
    if (const auto d = parseDateAnswer(QString::fromLatin1(raw), today); d && !d->isValid()) std::abort();
    if (size == 0) return 0;

    const size_t existingSize = std::min<size_t>(data[0], size - 1);
    const QByteArray existing = raw.mid(1, qsizetype(existingSize));
    const FileStart start = inspectFileStart(existing);
    if (start.raceData && (!start.date.isValid() || start.dateText.size() != 8)) std::abort();

    ManualClock clock;
    test::FakePort port(clock);
    ScriptedPrompts prompts;  // questions take their default answer
    ClockLink link(port, prompts, clock);
    // After the existing file's bytes: the clock's replies.
    const size_t replies = 1 + existingSize;
    if (replies < size) queueFuzzedReplies(port, data + replies, size - replies);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("TRV")) + QLatin1Char('/');
    const QString file = folder + QStringLiteral("W0000024.D00");
    if (!existing.isEmpty()) {
        QDir().mkpath(folder);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(existing) != existing.size()) std::abort();
    }
    prompts.queueInput(QStringLiteral("06/14"));
    prompts.queueSaveFile(file);
    NullProgress progress;
    const PigeonColourTable colours;
    RaceCommandContext ctx(link, prompts, progress, colours, dir.path(), folder);
    ctx.today = [today] { return today; };
    const std::optional<QString> path = runWinSpeed(ctx);

    QFile f(file);
    const QByteArray after = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (!path) {
        // Nothing written, nothing lost, nothing left beside it.
        if (after != existing || files.size() > (existing.isEmpty() ? 0 : 1)) std::abort();
        return 0;
    }
    if (*path != file) std::abort();
    QByteArray save = after;
    const bool recent = start.raceData && QDate(2025, 6, 14).daysTo(start.date) >= -350;
    if (!existing.isEmpty()) {
        if (!start.raceData) std::abort();  // a file that is no race data is refused
        if (recent) {
            if (!after.startsWith(existing) || files.size() != 1) std::abort();
            save = after.mid(existing.size());
        } else {
            // The old file is kept under its year (the question's default answer).
            if (files.size() != 2) std::abort();
            QFile kept(folder + QStringLiteral("W0000024.O") + start.dateText.right(2));
            if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != existing) std::abort();
        }
    }
    // One save: the "0" line first, whole CR LF lines.
    if (!save.startsWith("0") || !save.endsWith("\r\n")) std::abort();
    return 0;
}
