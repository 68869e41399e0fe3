#pragma once
// The race file browser's list: which files of a folder are race files, which
// are training files, and the lines the browser and tarvel-cli show.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvel {

// Extensions that begin with a digit ("*.0*" to "*.9*").
bool isRaceFileName(const QString& fileName);
// Files that are never listed whatever their extension: report text files
// ("RBM..."), "Z..." and "ST6UNST..." files, in any letter case.
bool isSkippedFileName(const QString& fileName);
// A sequential read's first item: the text up to the first comma or line end,
// or between double quotes when it begins with one.
QString firstItem(const QByteArray& text);
// A training file has "*" at character 45 of its first item.
bool isTrainingItem(const QString& item);

struct RaceFileEntry {
    QString fileName;
    bool training = false;
    // The list line: the name, and " T" for a training file.
    QString listLine() const;
};

// The file list's names for the race file pattern, in its order (by name,
// letter case aside).
QStringList raceFileNames(const QString& folder);
// The listed files of the folder, in that order. A file that cannot be read
// is listed without the training mark: it is a race file by its name.
QList<RaceFileEntry> listRaceFiles(const QString& folder);
// The count label: "3 file(s) listed".
QString listedCountText(int count);

}  // namespace tarvel
