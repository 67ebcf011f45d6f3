#pragma once
// Row numbers on a server table without counting the rows before: an order
// statistic kept on the server beside the rows, one for the stored order
// and one for each index that can order the table.
//
//   tessalind.tess_orders(table_name, position, blocks, field, key_collation)
//     names, for each order of a table (position 0 the stored order, n the
//     n-th index), its blocks' table, the index's field and the collation
//     of its keys (NULL for the stored order);
//   tessalind."tess_blocks_<oid>_<position>"(key, pos, id, rows)
//     cuts the order into blocks of consecutive order keys (key, tess_pos,
//     tess_id): a block holds the rows from its start up to the next
//     block's, and `rows` counts them. The key column has the collation of
//     the index's keys, so that the starts compare as the index orders;
//     the stored order's key is always ''. The lowest block starts at
//     ('', -Infinity, the lowest id), so every row has its block.
//
// The counts are kept by statement triggers on the table (with the rows
// written as transition tables), in the writer's own transaction, so that
// every writer, this program or a person's psql, keeps them right. A
// trigger before each statement takes the table's placing lock
// (PgLayout::kPlacing) for the transaction, the lock this program's inserts
// take first: writers of a table are serialised, and two never count from
// what the other has not committed. After a write, blocks grown past twice
// kRows are cut again from the rows, and those fallen below a quarter of it
// join the block before.
//
// So the rows before a row cost a sum over the blocks before it and a count
// of the index entries inside one block, whatever the size of the table;
// the row at a number, a search in the blocks as an opening last read them
// (good while the table's version stays) and a walk inside one block.
#include "platform/storage/common/storage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace storage {

class PgConnection;

class PgOrderBlocks {
public:
    static constexpr std::int64_t kRows = 256;

    // Where a row stands in an order: its key ('' in stored order), its
    // place in stored order (numeric, as text) and its id.
    struct Key {
        std::string key;
        std::string pos;
        RowId id = 0;
    };

    // Makes the blocks of every order of `table` and their triggers, and
    // counts them from the rows (the shared table and functions too, when
    // missing). Inside the caller's transaction; the table exists.
    static void create(PgConnection& db, const std::string& table, const TableSchema& schema);
    // Whether the table has its blocks.
    static bool present(PgConnection& db, const std::string& table);
    // Drops the blocks' tables of `table` (its triggers go with it).
    static void drop(PgConnection& db, const std::string& table);
    // What does not fit between the blocks and the rows, one line each.
    static std::vector<std::string> problems(PgConnection& db, const std::string& table, const TableSchema& schema);

    // The blocks of one order of an open table, read: `position` 0 for the
    // stored order, n for the n-th index. `keyExpression` and `collation`
    // are the index's key as its server index has it (empty in stored
    // order). Without blocks (a table made before them) nothing is kept
    // and available() is false.
    PgOrderBlocks(PgConnection& db, const std::string& table, int position, std::string keyExpression,
                  std::string collation);

    bool available() const { return !m_blocks.empty(); }
    // How many rows lie before `key` in the order; nullopt when the
    // blocks have no block for it (gone under the reader).
    std::optional<std::int64_t> rowsBefore(const Key& key) const;
    // Where the row with `index` rows before it lies: the start of its
    // block, how many rows of the block lie before it, and the table's
    // version (tess_tables.version) the blocks were read at; nullopt past
    // the end. The blocks are read once and kept while the version stays:
    // a caller that finds the version moved asks again with `reread`.
    struct Spot {
        Key start;
        std::int64_t offset = 0;
        std::string version;
    };
    std::optional<Spot> blockAt(std::int64_t index, bool reread) const;

private:
    void readAll() const;

    PgConnection& m_db;
    std::string m_table;
    std::string m_qualified;
    std::string m_blocks;  // qualified, empty without blocks
    std::string m_keyExpression;
    std::string m_collation;
    // The blocks as last read: their starts, the rows before each, their
    // rows, and the version they were read at.
    mutable std::vector<Key> m_starts;
    mutable std::vector<std::int64_t> m_before, m_rows;
    mutable std::string m_version;
};

}  // namespace storage
