#pragma once
// Moving a club's database between its file and a server, either way: every row of every
// table, with its id and in its stored order, into a database that holds none of our rows,
// in one transaction on the target that stands only when each table there ends with as many
// rows as the source has. The ids given out stay given: the target's next club, flyer or
// bird gets a number after every number the source ever gave.
#include <QString>
#include <vector>

#include "DatabaseAddress.h"
#include "DbError.h"

namespace tarvel {

class Progress;

struct CopiedTable {
    QString table;
    qint64 rows = 0;
};

struct CopyResult {
    std::vector<CopiedTable> tables;  // in the order they were copied
};

// Copies from into to; one of them must be a server. A server target exists (its
// administrator made it) and gets our tables at its first open, as for any PC; one that
// holds a row is refused and nothing is written. A file target must not exist yet: it is
// made here, and removed again when the copy fails. Progress shows the rows as "n of m".
DbError copyDatabase(const DatabaseAddress& from, const DatabaseAddress& to, Progress& progress,
                     CopyResult& result);

}  // namespace tarvel
