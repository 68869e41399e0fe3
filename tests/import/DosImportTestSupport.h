#pragma once
// The DOS fixture folders (tests/data/dos), copied for each test so that a test may take
// files away, and the database as the import fixtures expect it.
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "AdminDatabase.h"

namespace tarvel::test {

// A copy of tests/data/dos/<name> in its own temporary folder.
class DosFixture {
  public:
    explicit DosFixture(const QString& name) {
        const QDir from(QStringLiteral(TARVEL_TEST_DATA "/dos/") + name);
        for (const QString& file : from.entryList(QDir::Files))
            QFile::copy(from.filePath(file), dir_.filePath(file));
    }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};

// Runs statements on the database file through a connection of its own, as another program
// (or a user with the engine's shell) would.
inline QString runSql(const QString& databasePath, const QStringList& statements) {
    static int count = 0;
    const QString name = QStringLiteral("dos-test-sql-%1").arg(++count);
    QString error;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(databasePath);
        if (!other.open()) error = other.lastError().text();
        QSqlQuery q(other);
        for (const QString& s : statements)
            if (error.isEmpty() && !q.exec(s)) error = q.lastError().text();
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

const QStringList kFlyerRowColumns{"FlyerID", "ClubID", "Name",  "Address",  "CityStateZip",
                                   "email",   "Phone",  "Longitude", "Latitude"};
const QStringList kBirdRowColumns{"BirdFlyerID", "NatOrg", "HatchYr", "clubletters", "bnumber",
                                  "sex",         "elecnumber", "color", "type"};

// What importing every flyer of club/S1234AB.DAT into club 12 stores, worked out by hand from
// the record layouts: flyer 1 is the flyer who was there before, with his one bird.
const QStringList kImportedFlyers{
    "1|7|Existing Flyer||||||",
    "2|12|SMITH, JOHN         |Empty|Empty|Empty|Empty|1234567|7654321",
    "3|12|DE VRIES|Empty|Empty|Empty|Empty||",
    "4|12|o'brien pat         |Empty|Empty|Empty|Empty|0123456|",
    "5|12|DUPLICATE BANDS     |Empty|Empty|Empty|Empty|5555555|6666666",
};
const QStringList kImportedBirds{
    "1|us|19|prex|000001|C|0000000000|[|1",
    "2|AU|21|ABCD|000123|C|0012345678|NONE|1",
    "2|AU|21| XYZ|000124|H|0012345679|NONE|0",
    "2|AU|21|ABCD|000125|C|0012345680|NONE|2",
    "2|AU|21|ABCD|000126|H|0012345681|NONE|3",
    "3|NP|18|QRST|000042|C|0000000042|NONE|2",
    "4|au|20|wxyz|000200|h|0000000200|NONE|",
    "4|IF|19|||||NONE|",
    "5|US|19|PREX|000002|H|0000000002|NONE|1",
    "5|US|19|PREX|000003|C|0000000003|NONE|1",
};
// The messages of that import, in order.
const QStringList kImportMessages{
    "No pigeon inventory file for NO BIRDS            ",
    "Duplicate band number AU21ABCD000123not allowed for DUPLICATE BANDS     ",
    "Duplicate band number US19PREX000001not allowed for DUPLICATE BANDS     ",
    "Duplicate band number US19PREX000003not allowed for DUPLICATE BANDS     ",
    "Illegal action...flyer file has no name.",
};

}  // namespace tarvel::test
