#pragma once
// Database files for the maintenance tests: filled through SQL of the test's own, read back
// whole, and damaged as a failing disk would: pages overwritten, bytes changed at random.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <utility>

#include "FileDamage.h"

namespace tarvel::test {

// A connection of the test's own to a file, removed when it goes.
class RawFile {
  public:
    explicit RawFile(const QString& path) {
        static int count = 0;
        name_ = QStringLiteral("test-raw-file-%1").arg(++count);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        open_ = db.open();
    }
    ~RawFile() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool isOpen() const { return open_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(db());
        ASSERT_TRUE(q.prepare(sql))
            << sql.toStdString() << ": " << q.lastError().text().toStdString();
        for (const QVariant& v : values) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QVariant value(const QString& sql) {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next()) return {};
        return q.value(0);
    }
    // Every row of the query, its columns joined by "|".
    QStringList rows(const QString& sql) {
        QSqlQuery q(db());
        QStringList out;
        if (!q.exec(sql)) return {QStringLiteral("error: ") + q.lastError().text()};
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join(u'|');
        }
        return out;
    }

  private:
    QString name_;
    bool open_ = false;
};

// A club or two, flyers with Latin-1 names and their birds, liberation points: rowids run in
// insertion order, so each birds page holds one run of them.
inline void fillDatabase(const QString& path, int flyers, int birdsPerFlyer) {
    RawFile f(path);
    ASSERT_TRUE(f.isOpen());
    f.exec(QStringLiteral("BEGIN"));
    f.exec(QStringLiteral("INSERT INTO clubs (ClubName) VALUES ('Hawks'), ('Øster Doves')"));
    for (int i = 1; i <= flyers; ++i) {
        f.exec(QStringLiteral("INSERT INTO flyerlist (ClubID, Name, Address, CityStateZip, email, "
                              "Phone, Longitude, Latitude) VALUES (?, ?, '1 Loft Lane', 'Town', "
                              "'a@b.c', '555', '1234567', '7654321')"),
               {1 + i % 2, QStringLiteral("Müller %1").arg(i)});
        for (int b = 0; b < birdsPerFlyer; ++b)
            f.exec(QStringLiteral("INSERT INTO birds VALUES (?, 'AU', '24', 'ABCD', ?, 'C', ?, "
                                  "'[', '1')"),
                   {i, QStringLiteral("%1").arg(i * 1000 + b, 6, 10, QLatin1Char('0')),
                    QStringLiteral("%1").arg(i * 1000 + b, 10, 10, QLatin1Char('0'))});
    }
    f.exec(
        QStringLiteral("INSERT INTO orte VALUES ('01', '0412', 'Orléans', '1'), "
                       "('02', '0419', 'O''Hare', '2')"));
    f.exec(QStringLiteral("COMMIT"));
}

// What a file holds and says about itself: rows of every table by rowid (all columns, the
// generated keys too), its schema entries, user_version and application id.
struct FileContents {
    QMap<QString, QStringList> rows;
    QStringList schema;
    QString userVersion;
    QString applicationId;
    bool operator==(const FileContents&) const = default;
};

inline FileContents contentsOf(const QString& path) {
    RawFile f(path);
    FileContents c;
    for (const char* table :
         {"clubs", "flyerlist", "birds", "orte", "loft_positions", "site_positions"})
        c.rows[QLatin1String(table)] = f.rows(
            QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
    c.schema =
        f.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                              "ORDER BY type, name"));
    c.userVersion = f.value(QStringLiteral("PRAGMA user_version")).toString();
    c.applicationId = f.value(QStringLiteral("PRAGMA application_id")).toString();
    return c;
}

inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct Page {
    int number;
    int cells;
};

// The b-tree pages of a table or index as the file's own page statistics list them.
inline QList<Page> pagesOf(const QString& path, const QString& name, const QString& type) {
    RawFile f(path);
    QSqlQuery q(f.db());
    q.prepare(
        QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = ? "
                       "ORDER BY pageno"));
    q.addBindValue(name);
    q.addBindValue(type);
    QList<Page> pages;
    if (q.exec())
        while (q.next()) pages.append({q.value(0).toInt(), q.value(1).toInt()});
    return pages;
}

// The page filled with a pattern no page has: unreadable from its first byte.
inline void overwritePage(const QString& path, int pageNumber, int pageSize = 4096) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(pageNumber - 1) * pageSize));
    ASSERT_EQ(f.write(QByteArray(pageSize, char(0xA5))), pageSize);
}

// The rows of the intact file that a damaged copy still gives back whole, each looked up by
// its rowid. The reading goes past a header that counts more pages than the file still has
// and past schema entries that no longer parse.
inline QMap<QString, QStringList> rowsStillWhole(const QString& damaged,
                                                 const FileContents& intact) {
    RawFile f(damaged);
    f.exec(QStringLiteral("PRAGMA writable_schema = ON"));
    QMap<QString, QStringList> whole;
    for (auto it = intact.rows.cbegin(); it != intact.rows.cend(); ++it)
        for (const QString& row : it.value())
            if (f.rows(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = %2")
                           .arg(it.key(), row.section(u'|', 0, 0))) == QStringList{row})
                whole[it.key()] << row;
    return whole;
}

}  // namespace tarvel::test
