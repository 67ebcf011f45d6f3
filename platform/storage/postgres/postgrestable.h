#pragma once
// An open table on a PostgreSQL server (PgLayout says how it lies there).
//
// Every read is one statement on the server's latest committed state, so
// another program's changes are seen at the next call; a read (or the
// lock that begins an edit) that finds the connection lost (the server
// restarted) connects again and runs once more, unseen, where a write
// tells the loss. Moves, row numbers
// and seeks are keyset queries on the current order's server index (its
// key, the row's place in stored order, its id): none reads the rows
// before or after the ones it gives. A row number, the row at a number and
// a long skip sum the counts of the order's blocks (PgOrderBlocks) and
// count the index entries inside one; a table made before the blocks gets
// them at its first opening for writing, and until then (or read only)
// they count the index entries before the row. Every write is one transaction (or a savepoint inside grouped
// writes).
//
// Row locks are the session's advisory locks on the server: held by this
// opening's connection, not by a transaction, so that nothing stays open on
// the server while a person types; they go with unlock, with the opening,
// and with the connection (a program that dies, a connection lost). After
// a connection is made again, the locks held are taken again where no
// other program took them meanwhile. Each row's lock is its own up to the
// id PgLayout::kLastLockable; a row past it is refused a lock and any
// write, and no insert stores one.
//
// Other programs' writes are told as they come by a listener of the
// table's own (PgListener), once given the way to connect: the server's
// notices name the writer's process, so this opening's own writes are not
// told.
//
// An opening for writing needs the rights to insert, update and delete on
// the table; a person with only the right to read gets TableReadOnly and
// opens it read-only.
#include "platform/storage/common/storage.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace storage {

class Collation;
class PgConnection;
class PgListener;
class PgOrderBlocks;
class PgResult;

class PostgresTable : public Table {
public:
    // `server`: the server as errors and listings name it (no password).
    PostgresTable(std::string name, std::unique_ptr<PgConnection> db, std::string server, OpenMode mode);
    ~PostgresTable() override;

    const std::string& name() const override { return m_name; }
    std::vector<std::string> place() const override;
    bool readOnly() const override { return m_readOnly; }
    const TableSchema& schema() const override { return m_schema; }

    std::int64_t rowCount() const override;
    std::uint64_t dataVersion() const override;
    std::optional<Row> first(Memos memos) const override;
    std::optional<Row> last(Memos memos) const override;
    std::optional<Row> read(RowId id, Memos memos) const override;
    std::vector<Row> readRows(const std::vector<RowId>& ids, Memos memos) const override;
    Row require(RowId id, Memos memos) const override;
    std::vector<Row> after(RowId id, int count, Memos memos) const override;
    std::vector<Row> before(RowId id, int count, Memos memos) const override;
    std::optional<Row> skip(RowId id, std::int64_t n, std::int64_t* moved, Memos memos) const override;
    std::optional<std::int64_t> valueSize(RowId id, int field) const override;
    std::vector<std::optional<std::int64_t>> valueSizes(const std::vector<RowId>& ids, int field) const override;
    std::int64_t rowNumber(RowId id) const override;
    std::optional<Row> rowAt(std::int64_t number, Memos memos) const override;
    std::optional<RowId> locate(const std::vector<int>& fields, const std::vector<std::string>& values,
                                LocateOptions options, std::optional<RowId> after) const override;
    void setOrder(const std::string& indexName) override;
    const std::string& order() const override { return m_orderName; }
    std::optional<Row> seek(const std::string& key, Memos memos) const override;

    RowId insert(std::optional<RowId> before, const std::vector<Value>& values) override;
    void update(RowId id, const std::vector<Value>& values) override;
    void remove(RowId id) override;
    void lock(RowId id) override;
    void unlock(RowId id) override;
    void beginWrites() override;
    void commitWrites() override;
    void rollbackWrites() override;
    int watchChanges() override;
    bool takeChanges() override;

    // How to make another connection to the table's server, for listening;
    // without it the table tells no changes.
    void listenWith(std::function<std::unique_ptr<PgConnection>()> connect);

private:
    // Where a row stands: its key in the current order ('' for none), its
    // place in stored order (numeric, as text) and its id.
    struct Place {
        std::string key;
        std::string pos;
        RowId id = 0;
    };
    // What is remembered of a row read: its place in stored order and its
    // string values, from which its key in any order follows.
    struct Seen {
        std::string pos;
        std::vector<Value> strings;
    };

    std::string selectList(Memos memos) const;
    // ORDER BY of the current order, backwards with `descending`.
    std::string orderBy(bool descending) const;
    // The condition for the rows on one side of `place` ("<" or ">"), its
    // values appended to `params`.
    std::string beyond(const Place& place, const char* side, std::vector<std::string>& params) const;
    // The rows of a SELECT of selectList(); each remembered.
    std::vector<Row> rows(const PgResult& result, Memos memos) const;
    std::vector<Row> query(const std::string& tail, const std::vector<std::string>& params, Memos memos) const;
    std::optional<Row> one(const std::string& tail, const std::vector<std::string>& params, Memos memos) const;
    // A row's place; for a row gone since it was read, the place it had
    // (nullopt when it was never seen).
    // `present`, when given, says whether the row is still there.
    std::optional<Place> placeOf(RowId id, bool* present = nullptr) const;
    Place placeFrom(RowId id, const Seen& seen) const;
    std::int64_t countBeyond(const Place& place, const char* side) const;
    // How many rows lie before `place` in the current order.
    std::int64_t rowsBefore(const Place& place) const;
    // The row with `index` rows before it in the current order, through the
    // blocks (nullopt past the end).
    std::optional<Row> rowAtIndex(std::int64_t index, Memos memos) const;
    // Gives a table made before the blocks its blocks, when this person
    // may make them.
    void addBlocks();
    void readBlocks();
    void refuseWhenReadOnly() const;
    // Refuses to lock (or write) a row whose id no row lock tells apart.
    void refuseUnlockable(RowId id) const;
    // SELECT function(keys) on the advisory lock of `row` (PgLayout::lockKey);
    // with `again`, run as PgConnection::read runs a statement.
    PgResult lockCall(const char* function, std::int64_t row, bool again = false) const;
    void checkValues(const std::vector<Value>& values) const;
    // The row's lock for the length of the caller's transaction, unless
    // this opening holds it (RowLocked when another program does).
    void lockForWrite(RowId id);
    bool tryLock(RowId id);
    // Inside grouped writes: refuses to go on once the connection they
    // began on is lost, so that nothing after it lands on its own.
    void checkGroup() const;
    // After the connection was made again: the marks of this opening.
    void retake();
    [[noreturn]] void fail(std::uint16_t code, const std::string& text,
                           const std::vector<std::string>& more = {}) const;

    std::string m_name;
    std::unique_ptr<PgConnection> m_db;
    std::string m_server;
    std::string m_qualified;
    TableSchema m_schema;
    bool m_readOnly = false;
    std::uint32_t m_oid = 0;
    // The current order: the index's place in the schema, or -1 for stored order.
    int m_order = -1;
    std::string m_orderName;
    std::string m_orderKey;        // the key expression of the index order
    std::string m_orderCollation;  // and its collation
    std::unique_ptr<Collation> m_caseInsensitive, m_caseSensitive;  // for locate
    std::unique_ptr<PgOrderBlocks> m_blocks;                          // of the current order
    std::set<RowId> m_held;
    bool m_grouped = false;
    std::uint64_t m_groupConnection = 0;
    mutable std::map<RowId, Seen> m_seen;
    std::unique_ptr<PgListener> m_listener;
};

}  // namespace storage
