/*
 * Decides which files of a folder the race file browser lists and which of them are training
 * files. raceFileNames keeps the regular, non-hidden files whose extension begins with a digit and
 * sorts them by name regardless of letter case. listRaceFiles then drops the skipped prefixes and
 * reads no more than the first line of each file, which firstItem and isTrainingItem check for the
 * training mark.
 */
#include "RaceFileList.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "LocalFiles.h"

namespace tarvel {

namespace {
// The first item sits in a header of at most 74 characters; a file that is
// not a race file gets no further than this.
constexpr qint64 kFirstLineLimit = 4096;
}  // namespace

bool isRaceFileName(const QString& fileName) {
    // Only the last extension counts: "RACE.TXT.01" is a race file, and a name that ends in a dot
    // is not.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot + 1 >= fileName.size()) return false;
    const QChar c = fileName.at(dot + 1);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSkippedFileName(const QString& fileName) {
    // Upper-cased first, so "zold.01" and "rbm12.01" are skipped like "ZOLD.01" and "RBM12.01".
    const QString upper = fileName.toUpper();
    return upper.startsWith(QLatin1Char('Z')) || upper.startsWith(QLatin1String("ST6UNST")) ||
           upper.startsWith(QLatin1String("RBM"));
}

QString firstItem(const QByteArray& text) {
    // A quoted item ends at the next quote, or runs to the end when there is none: "\"ABC\",1"
    // gives ABC. An unquoted one ends at the earliest comma, CR or LF: "AB,CD\r\n" gives AB.
    if (text.startsWith('"')) {
        const qsizetype close = text.indexOf('"', 1);
        return QString::fromLatin1(close < 0 ? text.mid(1) : text.mid(1, close - 1));
    }
    qsizetype end = text.size();
    for (char stop : {',', '\r', '\n'}) {
        const qsizetype at = text.indexOf(stop);
        if (at >= 0) end = std::min(end, at);
    }
    return QString::fromLatin1(text.left(end));
}

bool isTrainingItem(const QString& item) {
    // Index 44 is the 45th character; a shorter item is never a training item.
    return item.size() >= 45 && item.at(44) == QLatin1Char('*');
}

QString RaceFileEntry::listLine() const {
    return training ? fileName + QStringLiteral(" T") : fileName;
}

QStringList raceFileNames(const QString& folder) {
    QStringList names;
    // Regular files that are not hidden, names of any encoding (a club's old disk gives
    // Latin-1 ones).
    for (const LocalEntry& entry : localEntries(folder))
        if (entry.regular && !entry.name.startsWith(u'.') && isRaceFileName(entry.name))
            names << entry.name;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for letter case are ordered by their code units, so the order stays
        // fixed: "RACE.01" comes before "Race.01" because 'A' sorts below 'a'.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QList<RaceFileEntry> listRaceFiles(const QString& folder) {
    QList<RaceFileEntry> out;
    const QDir dir(folder);
    for (const QString& name : raceFileNames(folder)) {
        // Skipped names are dropped after sorting, so the order of the others is kept.
        if (isSkippedFileName(name)) continue;
        RaceFileEntry e{name};
        QFile f;
        // A file that does not open keeps the false training mark but is still listed.
        if (openRegularFile(f, dir.filePath(name)) == OpenedFile::Open)
            e.training = isTrainingItem(firstItem(f.readLine(kFirstLineLimit)));
        out << e;
    }
    return out;
}

QString listedCountText(int count) {
    return QString::number(count) + QStringLiteral(" file(s) listed");
}

}  // namespace tarvel
