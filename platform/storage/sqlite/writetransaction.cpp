#include "platform/storage/sqlite/writetransaction.h"

#include <sqlite3.h>

namespace storage {

WriteTransaction::WriteTransaction(SqliteDb& db) : m_db(db), m_nested(sqlite3_get_autocommit(db.handle()) == 0)
{
    m_db.exec(m_nested ? "SAVEPOINT tess_write" : "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction()
{
    if (!m_done) {
        try {
            if (m_nested) {
                m_db.exec("ROLLBACK TO tess_write");
                m_db.exec("RELEASE tess_write");
            } else {
                m_db.exec("ROLLBACK");
            }
        } catch (...) {
            // The connection rolls back on its own when the statement failed.
        }
    }
}

void WriteTransaction::commit()
{
    m_db.exec(m_nested ? "RELEASE tess_write" : "COMMIT");
    m_done = true;
}

}  // namespace storage
