/*
 * Imports flyers and their birds from DOS club and bird files into the administration database.
 * DosFieldReader cuts a device into comma- or line-separated fields, and the take methods of the
 * flyer and bird lists slice those fields into fixed-width records, keeping records up to a limit
 * and counting the rest. readClubFile gives a club file's flyers, markFlyers asks the database how
 * many flyers carry each name, and importDosFlyers walks the chosen flyers. For each flyer it
 * reads the bird file named by his record and stores him with his birds through one FlyerImport,
 * which must succeed in begin before any other call.
 */
#include "DosImport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "BandRules.h"
#include "FlyerImport.h"
#include "LocalFiles.h"
#include "Progress.h"
#include "Prompts.h"
#include "RecordSet.h"  // latin1Capitals

namespace tarvel {

namespace {

const QString kEmpty = QStringLiteral("Empty");
constexpr qint64 kReadChunk = 64 * 1024;

// A field ends at a comma or at either line-end byte; next treats a CR LF pair as a single ending.
bool endsField(int c) { return c == ',' || c == '\r' || c == '\n'; }

QString rtrimmed(QString text) {
    while (text.endsWith(u' ')) text.chop(1);
    return text;
}

// The file of that name in folder in any letter case, as DOS names have none (the name
// itself first); empty when there is none. A name that would reach outside the folder names
// no file of it.
QString fileInFolder(const QString& folder, const QString& name) {
    // A separator, "." or ".." could name the folder itself or its parent, so such names are
    // refused before anything is listed.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return {};
    QString found;
    for (const LocalEntry& entry : localEntries(folder)) {
        if (entry.directory || entry.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        // An exact spelling wins at once. Otherwise the smallest matching name wins, so the result
        // does not depend on listing order: asked for "Zab.001" with "zab.001" and "ZAB.001"
        // present, it returns "ZAB.001", since 'Z' sorts before 'z'.
        if (entry.name == name) return QDir(folder).filePath(name);
        if (found.isEmpty() || entry.name < found) found = entry.name;
    }
    return found.isEmpty() ? QString() : QDir(folder).filePath(found);
}

// Reads the file's fields into list; the message that says why it could not be read, empty
// when it was. noFile is the message for a file that is not there.
template <class List>
QString readRecords(const QString& path, List& list, const QString& noFile, const QString& failed) {
    QFile file;
    QString reason;
    const OpenedFile opened = openRegularFile(file, path, &reason);
    // A missing file gives noFile alone, while any other failure puts failed before the reason.
    if (opened == OpenedFile::Missing) return noFile;
    if (opened != OpenedFile::Open) return failed + reason;
    DosFieldReader reader(file);
    QString field;
    while (reader.next(field)) list.take(field);
    // Fields read before the error stay in list; the caller decides what to do with them once the
    // message is non-empty.
    if (file.error() != QFileDevice::NoError) return failed + file.errorString();
    return {};
}

// The birds of the flyer's bird file, or the message that says why they could not be read.
QString readBirdFile(const QString& folder, const DosFlyerRecord& flyer, DosBirdList& birds) {
    const QString path = fileInFolder(folder, birdFileName(flyer));
    const QString missing = noBirdFileMessage(flyer.name);
    // No match gives the plain missing message; a file that is there but unreadable gives that
    // message, a line break, then the reason.
    if (path.isEmpty()) return missing;
    return readRecords(path, birds, missing, missing + QStringLiteral("\r\n"));
}

// The flyer as he is stored: the fields the club file has no room for say "Empty".
Flyer flyerOf(const DosFlyerRecord& record, qint64 clubId) {
    Flyer f;
    f.ClubID = clubId;
    f.Name = record.name;
    // The club file has no room for these four fields, so all of them get the same "Empty" text.
    f.Address = f.CityStateZip = f.email = f.Phone = kEmpty;
    f.Longitude = record.longitude;
    f.Latitude = record.latitude;
    return f;
}

// The birds as they are stored: the bird file has no colour.
std::vector<Bird> birdsOf(const DosBirdList& list) {
    std::vector<Bird> birds;
    birds.reserve(list.birds.size());
    for (const DosBirdRecord& r : list.birds)
        birds.push_back({0, 0, r.NatOrg, r.HatchYr, r.clubletters, r.bnumber, r.sex, r.elecnumber,
                         QStringLiteral("NONE"), r.type});
    return birds;
}

}  // namespace

int DosFieldReader::peek() {
    // The buffer is refilled only when it is used up. ended_ stops a second read after the device
    // has returned nothing.
    if (at_ >= buffer_.size()) {
        if (ended_) return -1;
        buffer_ = device_.read(kReadChunk);
        at_ = 0;
        if (buffer_.isEmpty()) {
            ended_ = true;
            return -1;
        }
    }
    // The 0x1A byte ends the data even in mid-chunk. Clearing the buffer sends every later peek
    // through the ended_ check.
    if (buffer_[at_] == '\x1a') {
        ended_ = true;
        buffer_.clear();
        return -1;
    }
    // uchar keeps bytes above 127 positive, so they are never taken for the -1 end mark.
    return uchar(buffer_[at_]);
}

bool DosFieldReader::next(QString& field) {
    int c = peek();
    if (c < 0) return false;
    QByteArray kept;
    // At most kDosFieldWidth bytes are kept, but the reader always moves on, so an overlong field
    // is cut rather than split into two.
    const auto keep = [&] {
        if (kept.size() < kDosFieldWidth) kept += char(c);
        ++at_;
    };
    // Blanks belong to an unquoted field; before a quote they are dropped.
    while (c == ' ' || c == '\t') keep(), c = peek();
    if (c == '"') {
        // The blanks gathered before a quote are discarded, because a quoted field starts after
        // it.
        kept.clear();
        ++at_;
        while ((c = peek()) >= 0 && c != '"' && c != '\r' && c != '\n') keep();
        if (c == '"') {
            ++at_;
            while ((c = peek()) >= 0 && !endsField(c)) ++at_;
        }
    } else {
        while (c >= 0 && !endsField(c)) keep(), c = peek();
    }
    // The ending byte is consumed. A line that ends in a comma therefore yields one more, empty
    // field when the line break is read.
    if (c >= 0) {
        ++at_;
        if (c == '\r' && peek() == '\n') ++at_;
    }
    // Latin-1 maps each byte to one character, so fixed positions in the record stay byte
    // positions.
    field = QString::fromLatin1(kept);
    return true;
}

QStringList readDosFields(const QByteArray& bytes) {
    // QBuffer needs a modifiable byte array, so it reads from a local copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    DosFieldReader reader(buffer);
    QStringList fields;
    QString field;
    while (reader.next(field)) fields << field;
    return fields;
}

DosFlyerRecord flyerRecordOf(const QString& field) {
    // The record is sliced at fixed places; mid gives a shorter or empty string when the field
    // ends early, so a 20-character field yields empty last two parts.
    return {field,           field.mid(5, 2),  field.mid(7, 2), field.mid(9, 3),
            field.mid(12, 20), field.mid(32, 7), field.mid(39, 7)};
}

void DosFlyerList::take(const QString& field) {
    // Only fields starting with "S3" are flyer records; other fields are skipped and not counted
    // as left out.
    if (!field.startsWith(QLatin1String("S3"))) return;
    if (int(flyers.size()) < kMaxFlyerRecords) {
        flyers.push_back(flyerRecordOf(field));
        return;
    }
    // The post-increment records the name of the first flyer over the limit only.
    if (leftOut++ == 0) firstLeftOut = flyerRecordOf(field).name;
}

DosFlyerList flyerRecordsOf(const QStringList& fields) {
    DosFlyerList list;
    for (const QString& field : fields) list.take(field);
    return list;
}

QString birdFileName(const DosFlyerRecord& flyer) {
    // Parts "AB", "CD" and "001" give "ZABCD.001".
    return QStringLiteral("Z") + flyer.fileFirst + flyer.fileSecond + QStringLiteral(".") +
           flyer.fileExtension;
}

DosBirdRecord birdRecordOf(const QString& field) {
    // The bird record's columns are bytes 0-1, 2-3, 4-7, 8-13, 14, 15-24 and 25.
    return {field.mid(0, 2),  field.mid(2, 2),   field.mid(4, 4), field.mid(8, 6),
            field.mid(14, 1), field.mid(15, 10), field.mid(25, 1)};
}

void DosBirdList::take(const QString& field) {
    // An empty line would otherwise be stored as a bird without a band.
    if (field.trimmed().isEmpty()) return;
    if (int(birds.size()) < kMaxBirdRecords)
        birds.push_back(birdRecordOf(field));
    else
        ++leftOut;
}

DosBirdList birdRecordsOf(const QStringList& fields) {
    DosBirdList list;
    for (const QString& field : fields) list.take(field);
    return list;
}

QString dosBandKey(const DosBirdRecord& bird) {
    // The key is capitalised over Latin-1, so the duplicate-band message shows it the same way for
    // any letter case in the file.
    return latin1Capitals(bandKeyOf(bird.NatOrg, bird.HatchYr, bird.clubletters, bird.bnumber));
}

QStringList clubFilesIn(const QString& folder) {
    // In any letter case, as on DOS. Whatever is not a folder is listed: a club file that
    // cannot be read says so when it is chosen.
    static const QRegularExpression pattern =
        QRegularExpression::fromWildcard(kClubFilePattern, Qt::CaseInsensitive);
    QStringList names;
    for (const LocalEntry& entry : localEntries(folder))
        if (!entry.directory && pattern.match(entry.name).hasMatch()) names << entry.name;
    // The case-insensitive order is broken by exact comparison, so names differing only in case
    // always come out in the same order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// The concourse is characters 1 to 4 of the club file's name, and the combine is characters 5 and
// 6.
QString concourseOfClubFile(const QString& fileName) { return fileName.mid(1, 4); }
QString combineOfClubFile(const QString& fileName) { return fileName.mid(5, 2); }

QString importCaption(const QString& fileName) {
    return QStringLiteral("Import Files from: ") + QStringLiteral("Concourse ") +
           concourseOfClubFile(fileName) + QStringLiteral(" ") + QStringLiteral("Combine ") +
           combineOfClubFile(fileName);
}

ClubFile readClubFile(const QString& path) {
    const QString crlf = QStringLiteral("\r\n");
    DosFlyerList list;
    const QString error = readRecords(
        path, list,
        QStringLiteral("Error retrieving data.  No import files found.") + crlf +
            QStringLiteral("Please go to the Options menu and change") + crlf +
            QStringLiteral("the Concourse and Combine descriptions."),
        QStringLiteral("Error retrieving import data. "));
    // On a read error there are no flyers and no left-out message.
    if (!error.isEmpty()) return {{}, error, {}};
    return {std::move(list.flyers), QString(),
            list.leftOut > 0 ? flyersLeftOutMessage(QFileInfo(path).fileName(), list) : QString()};
}

DbError markFlyers(AdminDatabase& db, const std::vector<DosFlyerRecord>& flyers,
                   std::vector<FlyerMark>& marks) {
    // On a database error, marks holds the flyers before the one that failed.
    marks.clear();
    FlyerImport import(db);
    if (DbError e = import.begin()) return e;
    for (const DosFlyerRecord& flyer : flyers) {
        qint64 named = 0;
        if (DbError e = import.flyersNamed(flyer.name, named)) return e;
        // No flyer of the name means New, one means Imported, and more than one means Ambiguous.
        marks.push_back(named == 0   ? FlyerMark::New
                        : named == 1 ? FlyerMark::Imported
                                     : FlyerMark::Ambiguous);
    }
    return {};
}

QString flyerImportLine(const DosFlyerRecord& flyer, FlyerMark mark) {
    // Imported and Ambiguous flyers both show "[X]".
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

QString flyersLeftOutMessage(const QString& clubFile, const DosFlyerList& list) {
    return QStringLiteral("%1: %2 flyer(s) were left out, from %3 on; at most %4 flyers are read "
                          "per file.")
        .arg(clubFile)
        .arg(list.leftOut)
        .arg(rtrimmed(list.firstLeftOut))
        .arg(kMaxFlyerRecords);
}

QString birdsLeftOutMessage(const QString& flyerName, const QString& birdFile, int leftOut) {
    return QStringLiteral("%1: %2 bird(s) of %3 were left out; at most %4 birds are imported per "
                          "flyer.")
        .arg(rtrimmed(flyerName))
        .arg(leftOut)
        .arg(birdFile)
        .arg(kMaxBirdRecords);
}

QString importSummary(const DosImportResult& result) {
    return QStringLiteral("%1 flyer(s) and %2 bird(s) imported.").arg(result.flyers).arg(result.birds);
}

DosImportResult importDosFlyers(AdminDatabase& db, const DosImportJob& job, Prompts& prompts,
                                Progress& progress) {
    DosImportResult result;
    std::vector<int> order;
    if (job.chosen) {
        // The flags drop out-of-range indices and repeats and restore file order: chosen {3, 1, 3,
        // 9} over five flyers gives the order 1, 3.
        std::vector<bool> picked(job.flyers.size(), false);
        for (int i : *job.chosen)
            if (i >= 0 && i < int(job.flyers.size())) picked[size_t(i)] = true;
        for (int i = 0; i < int(job.flyers.size()); ++i)
            if (picked[size_t(i)]) order.push_back(i);
    } else {
        for (int i = 0; i < int(job.flyers.size()); ++i) order.push_back(i);
    }
    // With nothing to do, no backup is asked for.
    if (order.empty()) return result;
    // A declined or failed backup stops the import without a database failure.
    if (job.backupBeforeImport && !job.backupBeforeImport()) {
        result.stopped = true;
        return result;
    }

    FlyerImport import(db);
    if (DbError e = import.begin()) {
        result.stopped = true;
        result.failure = e;
        return result;
    }

    progress.show();
    progress.setCaption(QStringLiteral("Import Files"));
    progress.setDataText(QStringLiteral("  Importing Files :"));
    progress.setProgress(0, int(order.size()));
    int handled = 0;
    for (int index : order) {
        const DosFlyerRecord& flyer = job.flyers[size_t(index)];
        ++handled;
        // With a choice, the count is the place in the chosen list; without one, it is the flyer's
        // place in the file.
        progress.setCountText(QString::number(job.chosen ? handled : index + 1) +
                              QStringLiteral(" Files Transferred"));
        progress.setProgress(handled, int(order.size()));
        progress.repaint();
        // A blank name is reported and counted as failed without touching the database.
        if (flyer.name.trimmed().isEmpty()) {
            prompts.message(noFlyerNameMessage());
            ++result.failedFlyers;
            continue;
        }
        // The file is read before the transaction: no disk reads while the database is held.
        DosBirdList flyerBirds;
        const QString birdFileProblem = readBirdFile(job.folder, flyer, flyerBirds);
        const bool haveBirdFile = birdFileProblem.isEmpty();

        // The messages wait until the flyer's transaction has ended, so that none waits for the
        // user while the database is held.
        FlyerImported imported;
        DbError error;
        if (haveBirdFile) {
            Flyer stored = flyerOf(flyer, job.clubId);
            error = import.importFlyer(stored, birdsOf(flyerBirds), imported);
        } else {
            // Without his birds nothing is written: whether he is known is all to find out.
            qint64 named = 0;
            error = import.flyersNamed(flyer.name, named);
            imported.known = named > 0;
        }
        if (error) {
            result.stopped = true;
            result.failure = error;
            break;
        }
        // A flyer already known is skipped silently and not counted, whether or not his bird file
        // was read.
        if (imported.known) continue;
        // An unknown flyer whose birds could not be read is reported and counted as failed.
        if (!haveBirdFile) {
            prompts.message(birdFileProblem);
            ++result.failedFlyers;
            continue;
        }
        ++result.flyers;
        result.birds += imported.birdsStored;
        // The duplicate indices refer to flyerBirds.birds, because birdsOf keeps the file's order.
        for (int i : imported.duplicates)
            prompts.message(
                duplicateBandMessage(dosBandKey(flyerBirds.birds[size_t(i)]), flyer.name));
        if (flyerBirds.leftOut > 0) {
            prompts.message(
                birdsLeftOutMessage(flyer.name, birdFileName(flyer), flyerBirds.leftOut));
            result.birdsLeftOut += flyerBirds.leftOut;
        }
    }
    // The loop's break on a database error also passes here, so the progress window is hidden on
    // that path too.
    progress.hide();
    return result;
}

}  // namespace tarvel
