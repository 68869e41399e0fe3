#pragma once
// Who has the database file open. SQLite locks the file only inside statements and
// transactions, so it cannot tell that a window keeps its connections open between user
// actions; yet replacing the file under such a window (compaction, repair, restore) would
// send the window's later writes to the old, unlinked file. Every Tarvel program that has
// the database open therefore holds a shared lock on a companion file beside it, and the
// maintenance that replaces the file takes that lock exclusively. The locks belong to open
// files, not to processes: two holders in one program see each other as two programs do,
// and the system drops them when a program dies.
#include <QString>

#include "DatabaseFile.h"

namespace tarvel {

class DatabaseHold {
  public:
    enum class Kind { Shared, Exclusive };
    enum class Result {
        Held,
        Busy,         // another holder has it in a way that excludes this one
        Unavailable,  // the companion file cannot be made or locked; reason() says why
    };

    DatabaseHold() = default;
    ~DatabaseHold() { release(); }
    DatabaseHold(const DatabaseHold&) = delete;
    DatabaseHold& operator=(const DatabaseHold&) = delete;

    // Waits up to waitMs for the lock; a hold already taken is given up first.
    // The lock is the database's companion file (DatabaseFile::lockPath), beside its real
    // file, so that a link and its file are held as one.
    Result acquire(const DatabaseFile& database, Kind kind, int waitMs = 0);
    void release();
    bool held() const { return held_; }
    QString reason() const { return reason_; }

  private:
    int fd_ = -1;
    bool held_ = false;
    QString reason_;
};

}  // namespace tarvel
