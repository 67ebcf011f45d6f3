#pragma once
#include "platform/storage/sqlite/sqlitedb.h"

namespace storage {

// One read transaction around a read that takes several statements (a row's
// number from the kept counts, a skip, the row at a number), so that all of
// them see the table as one moment: without it each statement sees the
// latest commit of another program, and a row appended between two of them
// makes the answer off by one. Inside a transaction already open on the
// connection it does nothing: that one holds the moment already.
class ReadSnapshot {
public:
    explicit ReadSnapshot(SqliteDb& db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    SqliteDb& m_db;
    bool m_began = false;
};

}  // namespace storage
