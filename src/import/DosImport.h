#pragma once
// The administration files of the clock's older DOS program: one club file per concourse
// and combine ("S" + concourse + combine + ".DAT") listing the flyers, and one bird file per
// flyer beside it. The import window and tarvel-cli both import through importDosFlyers,
// one transaction per flyer: a flyer comes in with his birds or not at all.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "DbError.h"

namespace tarvel {

class AdminDatabase;
class Progress;
class Prompts;

// ---- the files' fields ----

// The fields of a DOS data file, separated by commas and line ends (CR, LF or CR LF). A field
// whose first non-blank character is a double quote runs to the next double quote, commas
// included; the quotes and anything after the closing one up to the field's end are dropped,
// and a quote left open ends with its line (one broken record, not the rest of the file).
// Other fields are taken as they stand, blanks included. Bytes are Latin-1, the clock's
// character set; Ctrl-Z ends a DOS text file.
//
// The reader takes the fields one by one from the device and keeps of each no more than a
// record reads (kDosFieldWidth characters): its memory stays the same for a file of any size.
class DosFieldReader {
  public:
    explicit DosFieldReader(QIODevice& device) : device_(device) {}
    // The next field; false at the end of the file or of its text (Ctrl-Z), or when a read
    // fails (the device tells).
    bool next(QString& field);

  private:
    int peek();  // the next byte, -1 at the end
    QIODevice& device_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    bool ended_ = false;
};
// The widest record, a flyer's, ends at position 46: no one reads further into a field.
constexpr int kDosFieldWidth = 46;
// Every field of bytes, as the reader gives them.
QStringList readDosFields(const QByteArray& bytes);

constexpr int kMaxFlyerRecords = 1000;
constexpr int kMaxBirdRecords = 500;

// A flyer record of a club file, by 1-based positions; a short field gives short or empty texts.
struct DosFlyerRecord {
    QString record;
    QString fileFirst;      // 6-7
    QString fileSecond;     // 8-9
    QString fileExtension;  // 10-12
    QString name;           // 13-32, blanks included
    QString longitude;      // 33-39
    QString latitude;       // 40-46
};
DosFlyerRecord flyerRecordOf(const QString& field);
// The flyer records of a club file: the fields beginning with "S3", in file order, at most
// kMaxFlyerRecords; the records past the limit are counted.
struct DosFlyerList {
    std::vector<DosFlyerRecord> flyers;
    int leftOut = 0;
    QString firstLeftOut;  // the name of the first record left out
    void take(const QString& field);
};
DosFlyerList flyerRecordsOf(const QStringList& fields);
// "Z" + positions 6-7 + 8-9 + "." + 10-12.
QString birdFileName(const DosFlyerRecord& flyer);

// A bird record of a bird file: the columns of birds, by 1-based positions.
struct DosBirdRecord {
    QString NatOrg;       // 1-2
    QString HatchYr;      // 3-4
    QString clubletters;  // 5-8
    QString bnumber;      // 9-14
    QString sex;          // 15
    QString elecnumber;   // 16-25
    QString type;         // 26
};
DosBirdRecord birdRecordOf(const QString& field);
// The birds of a bird file: one per field, at most kMaxBirdRecords; the birds past the limit
// are counted. A blank field (an empty line) is no bird.
struct DosBirdList {
    std::vector<DosBirdRecord> birds;
    int leftOut = 0;
    void take(const QString& field);
};
DosBirdList birdRecordsOf(const QStringList& fields);
// Positions 1-14 in capitals (latin1Capitals): the bird's band key as messages show it.
QString dosBandKey(const DosBirdRecord& bird);

// ---- club files ----

// The pattern a folder's club files match (in any letter case).
inline const QString kClubFilePattern = QStringLiteral("S??????.DAT");
// The names of the club files in folder, in name order.
QStringList clubFilesIn(const QString& folder);
// Characters 2-5 and 6-7 of a club file's name.
QString concourseOfClubFile(const QString& fileName);
QString combineOfClubFile(const QString& fileName);
// "Import Files from: Concourse 1234 Combine AB" for S1234AB.DAT.
QString importCaption(const QString& fileName);

// A club file's flyer records, or the message that says why it could not be read.
struct ClubFile {
    std::vector<DosFlyerRecord> flyers;
    QString error;
    // Says which flyers the limit left out; empty when it left out none.
    QString leftOutMessage;
};
ClubFile readClubFile(const QString& path);

// Whether a record's flyer is in flyerlist already: no row (new), one row, or more rows (the
// window lists such a flyer not at all).
enum class FlyerMark { New, Imported, Ambiguous };
// The marks of flyers, through the flyers slot (open).
DbError markFlyers(AdminDatabase& db, const std::vector<DosFlyerRecord>& flyers,
                   std::vector<FlyerMark>& marks);
// The flyer's name followed by "[   ]" (new) or "[X]" (imported already).
QString flyerImportLine(const DosFlyerRecord& flyer, FlyerMark mark);

// ---- the import ----

struct DosImportJob {
    QString folder;  // the club file's folder, which holds the bird files
    std::vector<DosFlyerRecord> flyers;
    // Positions in flyers of the chosen ones ("selected only"); nullopt: every flyer.
    std::optional<std::vector<int>> chosen;
    qint64 clubId = 0;
    // Keeps a copy of the database before anything is written; false (after its own message)
    // stops the import. Unset: no copy is made.
    std::function<bool()> backupBeforeImport;
};

struct DosImportResult {
    int flyers = 0;        // flyers that came in, each with his birds
    int birds = 0;         // birds that came in
    int failedFlyers = 0;  // flyers refused: no name, no bird file
    int birdsLeftOut = 0;  // birds past the limit of their flyer's file
    bool stopped = false;  // the backup or a database failure stopped the import
    DbError failure;       // the database failure that stopped it, if that was the cause
};

// Imports the chosen flyers in file order, each in a transaction of his own through the
// flyers slot (open): a flyer already in flyerlist is skipped with his birds; a flyer without
// a name or without a readable bird file is reported and leaves no row; a bird whose band
// key is taken is reported and skipped, the others come in; birds past the limit are
// reported and left out. A database failure takes back
// the flyer it happened in and stops the import (the flyers before it stay).
DosImportResult importDosFlyers(AdminDatabase& db, const DosImportJob& job, Prompts& prompts,
                                Progress& progress);
// "2 flyer(s) and 7 bird(s) imported."
QString importSummary(const DosImportResult& result);

// The messages of the import, word for word.
QString noFlyerNameMessage();
QString noBirdFileMessage(const QString& flyerName);
QString duplicateBandMessage(const QString& key, const QString& flyerName);
// "S1234AB.DAT: 3 flyer(s) were left out, from FLYER 1000 on; at most 1000 flyers are read
// per file." and "SMITH: 100 bird(s) of Z0101.001 were left out; at most 500 birds are
// imported per flyer." (names without their trailing blanks).
QString flyersLeftOutMessage(const QString& clubFile, const DosFlyerList& list);
QString birdsLeftOutMessage(const QString& flyerName, const QString& birdFile, int leftOut);

}  // namespace tarvel
