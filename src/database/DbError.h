#pragma once
// Database failures carry the engine error numbers that messages show.
#include <QString>

class QSqlError;

namespace tarvel {

constexpr int kNoCurrentRow = 3021, kFileNotFound = 3024, kWrongPassword = 3031,
              kCannotWrite = 3051, kOpenElsewhere = 3356;
// Not shown by any message text, but kept in the same numbering.
constexpr int kTableNotFound = 3078, kItemNotFound = 3265, kNotOpen = 3420, kInTransaction = 3034,
              kAlreadyExists = 3204, kDiskError = 3043;
// The server's answers: a write that a unique key refuses, a transaction that lost to another
// one and may simply run again, and a server that cannot be reached or went away.
constexpr int kDuplicateKey = 3022, kWriteConflict = 3260, kServerUnreachable = 3151;

struct DbError {
    int number = 0;
    QString description;
    explicit operator bool() const { return number != 0; }
};

// The engine's error for a row that is not there (gone, or never stored).
inline DbError noCurrentRecord() { return {kNoCurrentRow, QStringLiteral("No current record.")}; }

// Maps a driver error to our numbers: busy or locked 3356, not a database 3031,
// read-only 3051, anything else the driver's own number and text. A server's SQLSTATE: a
// unique key's refusal 3022, a serialization failure or deadlock 3260, a lost connection 3151.
DbError dbErrorFrom(const QSqlError& error);

}  // namespace tarvel
