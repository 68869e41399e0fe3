/*
 * Reads a race file back into the shared race lists and decodes the date-time fields of its
 * headers. loadRaceFile sorts each line by its length alone, into an arrival record tied to the
 * race count at that point or into a header extended to full length. It refuses a file it cannot
 * open or read through, and one that holds no header at all. headerDateTime turns twelve digits of
 * a header into a date and time.
 */
#include "RaceFileRead.h"

#include <QDir>
#include <QFile>

#include "LocalFiles.h"

namespace tarvel {

bool allDigits(const QByteArray& b) {
    // An empty field is no number, so "at least one digit" is part of the rule.
    if (b.isEmpty()) return false;
    for (char c : b)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<QDateTime> headerDateTime(const QByteArray& header, int from) {
    const QByteArray digits = field(header, from, 12);
    // Anything other than exactly twelve digit characters is refused before it is split up.
    if (digits.size() != 12 || !allDigits(digits)) return std::nullopt;
    auto two = [&](int at) { return digits.mid(at, 2).toInt(); };
    // Pairs run month, day, year, hour, minute, second: "071524143005" becomes month 7, day 15,
    // year 2000+24, and 14:30:05.
    const QDate date(2000 + two(4), two(0), two(2));
    const QTime time(two(6), two(8), two(10));
    // Pairs that are digits can still name no date or time, such as month 13 or hour 25; those
    // give nullopt.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // UTC is used as "no time zone", so no daylight-saving shift alters the clock's time.
    return QDateTime(date, time, Qt::UTC);
}

std::optional<LoadedRaceFile> loadRaceFile(const QString& path, QString* error) {
    QFile file;
    QString reason;
    const OpenedFile opened = openRegularFile(file, path, &reason);
    // A missing file and one that cannot be opened get different messages; only the second quotes
    // the system's reason.
    if (opened != OpenedFile::Open) {
        if (error)
            *error = opened == OpenedFile::Missing
                         ? QStringLiteral("The race file %1 was not found.")
                               .arg(QDir::toNativeSeparators(path))
                         : QStringLiteral("The race file %1 could not be read: %2")
                               .arg(QDir::toNativeSeparators(path), reason);
        return std::nullopt;
    }
    LoadedRaceFile loaded;
    loaded.path = path;
    RaceLists& lists = loaded.lists;
    // One block per line, as the race file was written: a comma is part of a
    // block (a liberation point may hold one), never a field break.
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        const qsizetype n = line.size();
        if (n >= kArrivalMinLength && n <= kArrivalMaxLength) {
            lists.Arrivals.append(line);
            // Each arrival records the race count at the moment it is read, so it belongs to the
            // last header above it.
            lists.ArrivalRace.append(lists.RaceCount());
        } else if (n >= kTrainingHeaderMinLength && n <= kRaceHeaderMaxLength) {
            // Short headers are padded with '*' here, while classifyBlocks pads a readout's
            // headers with '0'.
            lists.RaceHeaders.append(extendShortHeader(line, '*'));
        }
    }
    // An error partway through discards everything read so far, rather than returning a partial
    // file.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("The race file %1 could not be read: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    // A file of arrivals with no header has no race to report on, so it is refused.
    if (lists.RaceCount() == 0) {
        if (error)
            *error = QStringLiteral(
                         "The race file %1 holds no race or training header, so "
                         "there is no report to show.")
                         .arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    return loaded;
}

}  // namespace tarvel
