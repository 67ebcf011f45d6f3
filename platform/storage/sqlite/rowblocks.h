#pragma once
// Row numbers without counting the rows before: an order statistic kept in
// the table file beside the rows.
//
//   tess_blocks(first INTEGER PRIMARY KEY, rows INTEGER NOT NULL)
//
// The table order (`pos`) is cut into blocks of consecutive places: a block
// holds the rows whose place is at least its `first` and below the next
// block's `first`, and `rows` counts them. The lowest block starts at the
// lowest possible place, so every place has its block. A block grows to
// twice kRows and is then split; one that shrinks below a quarter of kRows
// joins the block before it. So the rows before a place cost a sum over the
// blocks before (a small table: one entry per kRows rows) and a count inside
// one block from its nearer end (about kRows at most), whatever the size of
// the table; the row at a number, the same.
//
// Every write of the rows calls added() or removed() inside its own
// transaction, so the counts are as durable and as shared between processes
// as the rows.
#include <cstdint>
#include <optional>

namespace storage {

class SqliteDb;

class RowBlocks {
public:
    static constexpr std::int64_t kRows = 1024;

    explicit RowBlocks(SqliteDb& db) : m_db(db) {}

    // The blocks' table of a new file, or of one that had none.
    static void create(SqliteDb& db);
    // Counts the blocks again from the rows (after the places were renumbered).
    void rebuild();

    // A row was stored at (removed from) place `pos`.
    void added(std::int64_t pos);
    void removed(std::int64_t pos);

    // How many rows lie before place `pos`.
    std::int64_t rowsBefore(std::int64_t pos);
    // The place of the row with `index` rows before it; nullopt past the end.
    std::optional<std::int64_t> placeAt(std::int64_t index);

private:
    std::int64_t blockOf(std::int64_t pos);  // the `first` of the block holding pos
    std::optional<std::int64_t> nextBlock(std::int64_t first);  // nullopt after the last
    // Adds `change` to a block's count; gives the new count.
    std::int64_t count(std::int64_t first, std::int64_t change);

    SqliteDb& m_db;
};

}  // namespace storage
