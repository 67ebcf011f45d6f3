#pragma once
// An open table of the engine: a SQLite file laid out as TableLayout says.
//
// Reads run outside transactions, each on SQLite's latest committed state, so
// another process's changes are seen at the next call. Writes are one
// IMMEDIATE transaction each, committed with full sync in WAL mode. Row locks
// are fcntl locks on a file beside the table (RowLocks).
//
// Side files: SQLite keeps a -wal and a -shm file beside a table in WAL mode;
// a read-write opening leaves them there when it closes, so that a reader who
// may not write the directory finds them and reads the last committed state
// through them, in step with writers. Such a reader fails with a clear error
// when they are missing, except on a read-only file system, where nothing can
// change under it. A read-write opening needs the table, its directory and
// every side file writable; a side file of its own user that an earlier
// read-only opening left without write permission is given the table's
// permissions back.
//
// Keys: every key column is made by the table's collation (Collation) at
// the strength of the indexes it serves. An opening whose collator has
// another version than the one the file records, or that finds a file of an
// older version, makes the keys again: a read-write opening in the file, in
// one transaction (a file of an older version only when it has the file to
// itself; otherwise it is refused as read only, and opened again so, the
// program reads it); a read-only one in a copy of the rows, keys made
// afresh, that it keeps in the connection's temporary schema, where it
// stands in for tess_rows, and makes again whenever another program has
// written the file. So no opening orders by keys of another collator.
#include "platform/storage/common/collation.h"
#include "platform/storage/common/storage.h"
#include "platform/storage/sqlite/tablelayout.h"

#include <map>
#include <memory>
#include <set>

namespace storage {

class OrderBlocks;
class RowBlocks;
class RowLocks;
class RowOrder;
class SqliteDb;
class Statement;

class SqliteTable : public Table {
public:
    // `context` names the table in errors (the alias or directory, the file).
    SqliteTable(std::string name, std::string path, OpenMode mode, std::vector<std::string> context);
    ~SqliteTable() override;

    const std::string& name() const override { return m_name; }
    const std::string& path() const { return m_path; }  // the file
    std::vector<std::string> place() const override { return {"File: " + m_path}; }
    bool readOnly() const override { return m_readOnly; }
    const TableSchema& schema() const override { return m_layout->schema(); }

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
    const std::string& order() const override;
    std::optional<Row> seek(const std::string& key, Memos memos) const override;

    RowId insert(std::optional<RowId> before, const std::vector<Value>& values) override;
    void update(RowId id, const std::vector<Value>& values) override;
    void remove(RowId id) override;
    void lock(RowId id) override;
    void unlock(RowId id) override;
    void beginWrites() override;
    void commitWrites() override;
    void rollbackWrites() override;
    // Other programs' writes are seen at the next read of the file; no
    // notice tells them.
    int watchChanges() override { return -1; }
    bool takeChanges() override { return false; }

    // The file's lock file: the table's path with this suffix.
    static constexpr const char* kLockSuffix = "-rowlocks";

    // Refuses (TableReadOnly) a table that cannot be written here: the
    // file, its directory and its side files must be writable. Whatever
    // writes a table checks this first, so that a table one command may not
    // change no other command changes either.
    static void checkWritable(const std::string& path, const std::vector<std::string>& context);

    // The collators of the table's keys, by case rule; what the SQL
    // functions of its connections use.
    struct Collations {
        std::unique_ptr<Collation> caseInsensitive;
        std::unique_ptr<Collation> caseSensitive;
        const Collation& of(bool ci) const { return ci ? *caseInsensitive : *caseSensitive; }
    };

private:
    class WriteLock;
    // Reads the stored order through the helpers below and the places they
    // remember.
    friend class StoredOrder;

    void open();
    // Binds `batch` ids of `ids` from `start` to parameters 1..batch, NULL
    // (which no id equals) past their end.
    static void bindBatch(Statement& st, const std::vector<RowId>& ids, std::size_t start, std::size_t batch);
    // tess_key, tess_begins and tess_match on a connection to this table.
    void addFunctions(SqliteDb& db) const;
    // The keys made again where the file's were made by another collator
    // (or none): in the file, or in this opening's copy of the rows.
    void keepKeysCurrent();
    // Inside a write transaction: keys another program made with another
    // collator are made again before this one writes its own.
    void remakeStaleKeys();
    // The copy of the rows a read-only opening orders: made again when
    // another program has written the file since. Before every read.
    void refreshCopy() const;
    void makeCopy() const;
    // A table of an older layout brought up to date, when no other
    // connection has it open; otherwise it stays as it is.
    void upgradeWhenAlone();
    // The order blocks of each index that can order the table, made where
    // the file has none when this opening may write (and can: otherwise
    // row numbers in that order are counted).
    void keepOrderBlocks();
    // After every write, inside its transaction.
    void balanceOrderBlocks();
    std::vector<Row> rows(Statement& st, Memos memos) const;
    std::optional<Row> one(Statement& st, Memos memos) const;
    // A row's place in the order; for a row gone since it was read, the place
    // it had (nullopt when it was never seen).
    std::optional<std::int64_t> placeOf(RowId id) const;
    std::int64_t requirePlace(RowId id) const;
    void checkValues(const std::vector<Value>& values) const;
    // Binds the row's columns (rowColumns order) from `firstParameter`;
    // gives the next parameter.
    int bindValues(Statement& st, const std::vector<Value>& values, int firstParameter) const;
    // Stores the memos kept apart from the row.
    void writeMemos(RowId id, const std::vector<Value>& values);
    void refuseWhenReadOnly() const;
    bool tryLock(RowId id) const;
    void renumber();
    [[noreturn]] void fail(std::uint16_t code, const std::string& text,
                           const std::vector<std::string>& more = {}) const;

    std::string m_name;
    std::string m_path;
    bool m_readOnly;
    std::vector<std::string> m_context;
    std::unique_ptr<SqliteDb> m_db;
    std::unique_ptr<TableLayout> m_layout;
    Collations m_collations;
    // Reading a copy of the rows with keys of this opening's own; the
    // file's data_version when it was made.
    bool m_copied = false;
    mutable std::int64_t m_copiedVersion = -1;
    std::unique_ptr<RowBlocks> m_blocks;  // null for a table of the older layout
    std::shared_ptr<RowLocks> m_locks;    // null when read-only
    std::unique_ptr<RowOrder> m_order;  // the stored order or an index's; never null once open
    std::map<std::size_t, std::unique_ptr<OrderBlocks>> m_orderBlocks;  // by the index's place in the schema
    std::set<RowId> m_held;
    bool m_grouped = false;  // between beginWrites() and its end
    mutable std::map<RowId, std::int64_t> m_places;
    // dataVersion(): SQLite's counts of other connections' commits and of
    // this connection's changes when last asked, and the number given.
    mutable std::int64_t m_othersSeen = -1;
    mutable std::int64_t m_ownSeen = -1;
    mutable std::uint64_t m_version = 0;
};

}  // namespace storage
