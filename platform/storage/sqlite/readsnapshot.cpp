#include "platform/storage/sqlite/readsnapshot.h"

#include <sqlite3.h>

namespace storage {

ReadSnapshot::ReadSnapshot(SqliteDb& db) : m_db(db)
{
    if (sqlite3_get_autocommit(db.handle()) != 0) {
        m_db.exec("BEGIN");
        m_began = true;
    }
}

ReadSnapshot::~ReadSnapshot()
{
    if (m_began) {
        try {
            m_db.exec("COMMIT");
        } catch (...) {
            // Ending a transaction that only read cannot lose anything; the
            // connection ends it on its own at its next statement.
        }
    }
}

}  // namespace storage
