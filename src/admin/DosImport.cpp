/*
 * Imports flyers and their birds from a DOS club export. readDosFields splits a file's bytes into
 * comma- or line-separated fields. flyerRecordsOf keeps the fields starting with "S3" and cuts
 * them at fixed columns into flyer records, and birdRecordsOf cuts each non-blank field of a
 * flyer's bird file the same way. markFlyers counts each flyer's name in the database to mark it
 * New, Imported or Ambiguous. importDosFlyers then takes the chosen flyers in file order and reads
 * each one's bird file first. In one transaction per flyer it adds an unknown flyer and those of
 * its birds whose band key is not yet stored, and it shows messages only after that transaction
 * has ended.
 */
#include "DosImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AdminDatabase.h"
#include "Progress.h"
#include "Prompts.h"
#include "RecordSet.h"

namespace tarvel {

namespace {

// Goes into the flyer columns the DOS file does not carry: address, city line, email and phone.
const QString kEmpty = QStringLiteral("Empty");

bool endsField(char c) { return c == ',' || c == '\r' || c == '\n'; }

// Each byte becomes one character, from included and to excluded; from 2 to 5 gives three
// characters.
QString latin1(const QByteArray& bytes, qsizetype from, qsizetype to) {
    return QString::fromLatin1(bytes.constData() + from, to - from);
}

// The file of that name in folder in any letter case, as DOS names have none; empty when
// there is none. A name that would reach outside the folder names no file of it.
QString fileInFolder(const QString& folder, const QString& name) {
    // Separators and the dot names are refused, so the result always lies directly inside folder.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return {};
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    // The case-blind search runs only when the exact name is not a file, and the first entry that
    // matches in the listing's order wins.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

// The bird records of the flyer's bird file; false when the file is missing or unreadable.
bool readBirdFile(const QString& folder, const DosFlyerRecord& flyer,
                  std::vector<DosBirdRecord>& birds) {
    const QString path = fileInFolder(folder, birdFileName(flyer));
    if (path.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // An error while reading counts as unreadable, and birds is left as it was.
    if (file.error() != QFileDevice::NoError) return false;
    birds = birdRecordsOf(readDosFields(bytes));
    return true;
}

const QStringList kFlyerColumns{"ClubID", "Name",      "Address",  "CityStateZip",
                                "email",  "Longitude", "Latitude", "Phone"};
const QStringList kBirdColumns{"BirdFlyerID", "NatOrg",     "HatchYr", "clubletters", "bnumber",
                               "sex",         "elecnumber", "color",   "type"};

}  // namespace

QStringList readDosFields(const QByteArray& bytes) {
    // Bytes from the first Ctrl-Z, the DOS end-of-file mark, onward are ignored; without one,
    // every byte is read.
    qsizetype n = bytes.indexOf('\x1a');
    if (n < 0) n = bytes.size();
    QStringList fields;
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && (bytes[j] == ' ' || bytes[j] == '\t')) ++j;
        // A quoted field runs up to the closing quote or the line's end, and doubled quotes are
        // not unescaped. Text after the closing quote up to the next separator is dropped, so
        // "AB"x, gives AB.
        if (j < n && bytes[j] == '"') {
            qsizetype close = j + 1;
            while (close < n && bytes[close] != '"' && bytes[close] != '\r' && bytes[close] != '\n')
                ++close;
            fields << latin1(bytes, j + 1, close);
            i = close;
            if (i < n && bytes[i] == '"') ++i;
            while (i < n && !endsField(bytes[i])) ++i;
        } else {
            // An unquoted field keeps its leading blanks, because it starts at i and not at j: "
            // 12," gives " 12".
            qsizetype end = i;
            while (end < n && !endsField(bytes[end])) ++end;
            fields << latin1(bytes, i, end);
            i = end;
        }
        // A separator that is the last byte adds no empty field after it, but "a,,b" still gives
        // a, an empty field and b.
        if (i >= n) break;
        // CR LF counts as one separator, so "a\r\nb" gives a and b, while "a\n\nb" gives a, an
        // empty field and b.
        if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
        ++i;
    }
    return fields;
}

DosFlyerRecord flyerRecordOf(const QString& field) {
    // The whole field followed by six fixed slices. mid past the end gives short or empty text, so
    // a short line yields empty trailing parts and not an error.
    return {field,           field.mid(5, 2),  field.mid(7, 2), field.mid(9, 3),
            field.mid(12, 20), field.mid(32, 7), field.mid(39, 7)};
}

std::vector<DosFlyerRecord> flyerRecordsOf(const QStringList& fields) {
    std::vector<DosFlyerRecord> flyers;
    for (const QString& field : fields) {
        if (!field.startsWith(QLatin1String("S3"))) continue;
        // Records past kMaxFlyerRecords are dropped without notice; the same holds for birds at
        // kMaxBirdRecords.
        if (int(flyers.size()) == kMaxFlyerRecords) break;
        flyers.push_back(flyerRecordOf(field));
    }
    return flyers;
}

QString birdFileName(const DosFlyerRecord& flyer) {
    // Slices "AB", "CD" and "EFG" give "ZABCD.EFG"; fileInFolder then finds it in any letter case.
    return QStringLiteral("Z") + flyer.fileFirst + flyer.fileSecond + QStringLiteral(".") +
           flyer.fileExtension;
}

DosBirdRecord birdRecordOf(const QString& field) {
    // Seven slices starting at characters 0, 2, 4, 8, 14, 15 and 25. The first four slices joined
    // together form the band key.
    return {field.mid(0, 2),  field.mid(2, 2),   field.mid(4, 4), field.mid(8, 6),
            field.mid(14, 1), field.mid(15, 10), field.mid(25, 1)};
}

std::vector<DosBirdRecord> birdRecordsOf(const QStringList& fields) {
    std::vector<DosBirdRecord> birds;
    for (const QString& field : fields) {
        // An empty line would otherwise be stored as a bird without a band.
        if (field.trimmed().isEmpty()) continue;
        if (int(birds.size()) == kMaxBirdRecords) break;
        birds.push_back(birdRecordOf(field));
    }
    return birds;
}

QString dosBandKey(const DosBirdRecord& bird) {
    // The duplicate message shows this capitalised form of the key.
    return latin1Capitals(bird.NatOrg + bird.HatchYr + bird.clubletters + bird.bnumber);
}

QStringList clubFilesIn(const QString& folder) {
    // Without QDir::CaseSensitive the pattern matches in any letter case, as on DOS.
    return QDir(folder).entryList({kClubFilePattern}, QDir::Files | QDir::Hidden | QDir::System,
                                  QDir::Name | QDir::IgnoreCase);
}

// For "X1234AB.DAT", the concourse is "1234" and the combine is "AB".
QString concourseOfClubFile(const QString& fileName) { return fileName.mid(1, 4); }
QString combineOfClubFile(const QString& fileName) { return fileName.mid(5, 2); }

QString importCaption(const QString& fileName) {
    return QStringLiteral("Import Files from: ") + QStringLiteral("Concourse ") +
           concourseOfClubFile(fileName) + QStringLiteral(" ") + QStringLiteral("Combine ") +
           combineOfClubFile(fileName);
}

ClubFile readClubFile(const QString& path) {
    const QString crlf = QStringLiteral("\r\n");
    // Every failure returns no records together with a message, which is how the caller tells it
    // apart from success.
    if (!QFileInfo::exists(path))
        return {{},
                QStringLiteral("Error retrieving data.  No import files found.") + crlf +
                    QStringLiteral("Please go to the Options menu and change") + crlf +
                    QStringLiteral("the Concourse and Combine descriptions.")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Error retrieving import data. ") + file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("Error retrieving import data. ") + file.errorString()};
    return {flyerRecordsOf(readDosFields(bytes)), QString()};
}

// One count statement is prepared once and rerun for each flyer: 0 matches gives New, 1 gives
// Imported, more gives Ambiguous. The first database failure returns with marks only partly
// filled.
DbError markFlyers(AdminDatabase& db, const std::vector<DosFlyerRecord>& flyers,
                   std::vector<FlyerMark>& marks) {
    marks.clear();
    PreparedStatement named;
    const QString name = QStringLiteral("Name");
    if (DbError e = db.prepareCount(FlyersSlot, QStringLiteral("flyerlist"),
                                    Condition::nameEquals(name, QString()), named))
        return e;
    for (const DosFlyerRecord& flyer : flyers) {
        if (DbError e = named.run(Condition::nameEquals(name, flyer.name).values())) return e;
        marks.push_back(named.result() == 0   ? FlyerMark::New
                        : named.result() == 1 ? FlyerMark::Imported
                                              : FlyerMark::Ambiguous);
    }
    return {};
}

QString flyerImportLine(const DosFlyerRecord& flyer, FlyerMark mark) {
    // Any mark other than New, Ambiguous included, shows as [X].
    return flyer.name + (mark == FlyerMark::New ? QStringLiteral("[   ]") : QStringLiteral("[X]"));
}

QString noFlyerNameMessage() { return QStringLiteral("Illegal action...flyer file has no name."); }

QString noBirdFileMessage(const QString& flyerName) {
    return QStringLiteral("No pigeon inventory file for ") + flyerName;
}

QString duplicateBandMessage(const QString& key, const QString& flyerName) {
    return QStringLiteral("Duplicate band number ") + key + QStringLiteral("not allowed for ") +
           flyerName;
}

QString importSummary(const DosImportResult& result) {
    return QStringLiteral("%1 flyer(s) and %2 bird(s) imported.").arg(result.flyers).arg(result.birds);
}

DosImportResult importDosFlyers(AdminDatabase& db, const DosImportJob& job, Prompts& prompts,
                                Progress& progress) {
    DosImportResult result;
    std::vector<int> order;
    // Chosen indices outside the list are ignored and repeats collapse into one. The flyers are
    // always taken in ascending file order, whatever the order of chosen.
    if (job.chosen) {
        std::vector<bool> picked(job.flyers.size(), false);
        for (int i : *job.chosen)
            if (i >= 0 && i < int(job.flyers.size())) picked[size_t(i)] = true;
        for (int i = 0; i < int(job.flyers.size()); ++i)
            if (picked[size_t(i)]) order.push_back(i);
    } else {
        for (int i = 0; i < int(job.flyers.size()); ++i) order.push_back(i);
    }
    // With nothing chosen, no backup is made, no progress is shown, and every count stays zero.
    if (order.empty()) return result;
    // A backup step that answers false stops the import before anything is prepared or written.
    if (job.backupBeforeImport && !job.backupBeforeImport()) {
        result.stopped = true;
        return result;
    }

    const QString flyerlist = QStringLiteral("flyerlist"), birds = QStringLiteral("birds");
    const QString name = QStringLiteral("Name");
    PreparedStatement named, banded, addFlyer, addBird;
    // All four statements are prepared before the first flyer, so a failure here stops the import
    // with the database untouched.
    if (DbError e = [&]() -> DbError {
            if (DbError e = db.prepareCount(FlyersSlot, flyerlist,
                                            Condition::nameEquals(name, QString()), named))
                return e;
            if (DbError e = db.prepareCount(FlyersSlot, birds, Condition::bandKey(QString()), banded))
                return e;
            if (DbError e = db.prepareInsert(FlyersSlot, flyerlist, kFlyerColumns, addFlyer)) return e;
            return db.prepareInsert(FlyersSlot, birds, kBirdColumns, addBird);
        }()) {
        result.stopped = true;
        result.failure = e;
        return result;
    }

    progress.show();
    progress.setCaption(QStringLiteral("Import Files"));
    progress.setDataText(QStringLiteral("  Importing Files :"));
    int handled = 0;
    for (int index : order) {
        const DosFlyerRecord& flyer = job.flyers[size_t(index)];
        ++handled;
        // The count shows the running number among the chosen flyers, or the record's position in
        // the file when all are imported.
        progress.setCountText(QString::number(job.chosen ? handled : index + 1) +
                              QStringLiteral(" Files Transferred"));
        progress.repaint();
        // A blank name is reported and counted as failed without touching the database.
        if (flyer.name.trimmed().isEmpty()) {
            prompts.message(noFlyerNameMessage());
            ++result.failedFlyers;
            continue;
        }
        // The file is read before the transaction: no disk reads while the database is held.
        std::vector<DosBirdRecord> flyerBirds;
        const bool haveBirdFile = readBirdFile(job.folder, flyer, flyerBirds);

        bool known = false;
        int birdsIn = 0;
        // Shown once the flyer's transaction has ended, so that no message waits for the user
        // while the database is held.
        QStringList duplicates;
        const DbError error = db.inTransaction(FlyersSlot, [&]() -> DbError {
            if (DbError e = named.run(Condition::nameEquals(name, flyer.name).values())) return e;
            known = named.result() > 0;
            // For a known flyer, or one without a bird file, the transaction ends without writing
            // anything, and the outcome is decided after it.
            if (known || !haveBirdFile) return {};
            if (DbError e = addFlyer.run({job.clubId, flyer.name, kEmpty, kEmpty, kEmpty,
                                          flyer.longitude, flyer.latitude, kEmpty}))
                return e;
            // The new flyer's id is taken from its insert, and each of its birds is stored under
            // that id.
            const qint64 flyerId = addFlyer.result();
            for (const DosBirdRecord& bird : flyerBirds) {
                if (DbError e = banded.run(Condition::bandKey(bird.NatOrg + bird.HatchYr +
                                                              bird.clubletters + bird.bnumber)
                                               .values()))
                    return e;
                // A band already stored is skipped and reported, and this includes a bird added
                // earlier for the same flyer.
                if (banded.result() > 0) {
                    duplicates << duplicateBandMessage(dosBandKey(bird), flyer.name);
                    continue;
                }
                if (DbError e = addBird.run({flyerId, bird.NatOrg, bird.HatchYr, bird.clubletters,
                                             bird.bnumber, bird.sex, bird.elecnumber,
                                             QStringLiteral("NONE"), bird.type}))
                    return e;
                ++birdsIn;
            }
            return {};
        });
        // A database failure ends the whole import. Flyers whose transactions ended before it
        // remain counted.
        if (error) {
            result.stopped = true;
            result.failure = error;
            break;
        }
        if (known) continue;
        // A flyer that is not known and has no bird file is neither added nor counted as imported;
        // it counts as failed.
        if (!haveBirdFile) {
            prompts.message(noBirdFileMessage(flyer.name));
            ++result.failedFlyers;
            continue;
        }
        ++result.flyers;
        result.birds += birdsIn;
        for (const QString& message : duplicates) prompts.message(message);
    }
    progress.hide();
    return result;
}

}  // namespace tarvel
