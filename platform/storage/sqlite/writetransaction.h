#pragma once
#include "platform/storage/sqlite/sqlitedb.h"

namespace storage {

// One write transaction: BEGIN IMMEDIATE at construction, COMMIT by commit(),
// ROLLBACK when it goes without a commit (an error on the way). Inside a
// transaction already open on the connection (writes grouped by the
// caller) it is a savepoint: commit() keeps its changes for that
// transaction, and an error takes back its own changes alone.
class WriteTransaction {
public:
    explicit WriteTransaction(SqliteDb& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    SqliteDb& m_db;
    bool m_done = false;
    bool m_nested = false;
};

}  // namespace storage
