/*
 * Keeps the per-block row counts of tess_blocks in step with the stored places and answers row
 * numbers from them. rebuild() cuts the blocks from scratch, added() and removed() adjust one
 * block's count after a single write and split or merge it, and rowsBefore() and placeAt() combine
 * the sums of the earlier blocks with a bounded count inside one block. All of them go through
 * blockOf() and nextBlock(), which find a block's range from its `first` and the next block's
 * `first`.
 */
#include "platform/storage/sqlite/rowblocks.h"

#include "platform/storage/sqlite/sqlitedb.h"
#include "platform/storage/common/storage.h"

#include <limits>

namespace storage {

namespace {

// The lowest block's `first`, so that blockOf() finds a block for every place.
constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
// 2048 and 256: added() splits a block once its count passes 2048, and removed() merges one that
// drops below 256.
constexpr std::int64_t kSplitAbove = 2 * RowBlocks::kRows;
constexpr std::int64_t kJoinBelow = RowBlocks::kRows / 4;

}  // namespace

void RowBlocks::create(SqliteDb& db)
{
    db.exec("CREATE TABLE tess_blocks(first INTEGER PRIMARY KEY, rows INTEGER NOT NULL)");
    RowBlocks(db).rebuild();
}

void RowBlocks::rebuild()
{
    m_db.exec("DELETE FROM tess_blocks");
    // One pass over the places in order: a block starts at every kRows-th
    // row, the first one at the lowest place, so that every place has one.
    const auto insert = [this](std::int64_t first, std::int64_t rows) {
        Statement st = m_db.prepare("INSERT INTO tess_blocks(first, rows) VALUES (?, ?)");
        st.bind(1, first).bind(2, rows);
        st.step();
    };
    // Example: 2500 rows give blocks of 1024, 1024 and 452, the later two starting at the places
    // of rows 1024 and 2048 (from 0).
    std::int64_t first = kLowest, rows = 0;
    {
        Statement places = m_db.prepare("SELECT pos FROM tess_rows ORDER BY pos");
        while (places.step()) {
            if (rows == kRows) {
                insert(first, rows);
                first = places.integer(0);
                rows = 0;
            }
            ++rows;
        }
    }
    // Always inserted, so an empty table still gets the single block (kLowest, 0).
    insert(first, rows);
}

std::int64_t RowBlocks::blockOf(std::int64_t pos)
{
    Statement st = m_db.prepare("SELECT max(first) FROM tess_blocks WHERE first <= ?");
    st.bind(1, pos);
    // No block at or below pos only when tess_blocks is empty, since the lowest block starts at
    // kLowest.
    if (!st.step() || st.isNull(0))
        m_db.raise(code::BadFile, "The file is not a table or it is damaged", {"Detail: the row blocks are missing"});
    return st.integer(0);
}

std::int64_t RowBlocks::count(std::int64_t first, std::int64_t change)
{
    {
        Statement st = m_db.prepare("UPDATE tess_blocks SET rows = rows + ? WHERE first = ?");
        st.bind(1, change).bind(2, first);
        st.step();
    }
    Statement st = m_db.prepare("SELECT rows FROM tess_blocks WHERE first = ?");
    st.bind(1, first);
    // 0 when no block starts at `first`; the UPDATE then changed nothing.
    return st.step() ? st.integer(0) : 0;
}

void RowBlocks::added(std::int64_t pos)
{
    const std::int64_t first = blockOf(pos);
    const std::int64_t rows = count(first, 1);
    if (rows <= kSplitAbove)
        return;
    // The upper half becomes a block of its own, starting at its first row.
    std::int64_t middle = 0;
    {
        // The 1025th row at or after `first`; with 2049 rows in the block it still lies inside the
        // block.
        Statement st = m_db.prepare("SELECT pos FROM tess_rows WHERE pos >= ? ORDER BY pos LIMIT 1 OFFSET ?");
        st.bind(1, first).bind(2, kRows);
        if (!st.step())
            return;
        middle = st.integer(0);
    }
    {
        Statement st = m_db.prepare("INSERT INTO tess_blocks(first, rows) VALUES (?, ?)");
        // Example: 2049 rows leave 1024 in the old block and 1025 in the new one starting at
        // `middle`.
        st.bind(1, middle).bind(2, rows - kRows);
        st.step();
    }
    Statement st = m_db.prepare("UPDATE tess_blocks SET rows = ? WHERE first = ?");
    st.bind(1, kRows).bind(2, first);
    st.step();
}

void RowBlocks::removed(std::int64_t pos)
{
    const std::int64_t first = blockOf(pos);
    const std::int64_t rows = count(first, -1);
    // The lowest block is never merged away, because it is what gives the low places a block.
    if (first == kLowest || rows >= kJoinBelow)
        return;
    {
        // Adds the remaining rows to the block before, whose range then runs up to this block's
        // end once this block is deleted.
        Statement st = m_db.prepare(
            "UPDATE tess_blocks SET rows = rows + ? WHERE first = (SELECT max(first) FROM tess_blocks WHERE first < ?)");
        st.bind(1, rows).bind(2, first);
        st.step();
    }
    Statement st = m_db.prepare("DELETE FROM tess_blocks WHERE first = ?");
    st.bind(1, first);
    st.step();
}

std::optional<std::int64_t> RowBlocks::nextBlock(std::int64_t first)
{
    Statement st = m_db.prepare("SELECT min(first) FROM tess_blocks WHERE first > ?");
    st.bind(1, first);
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.integer(0);
}

std::int64_t RowBlocks::rowsBefore(std::int64_t pos)
{
    const std::int64_t first = blockOf(pos);
    const std::optional<std::int64_t> next = nextBlock(first);
    std::int64_t before = 0;
    {
        // Every row of an earlier block lies before pos, since blocks hold consecutive places.
        Statement st = m_db.prepare("SELECT coalesce(sum(rows), 0) FROM tess_blocks WHERE first < ?");
        st.bind(1, first);
        if (st.step())
            before = st.integer(0);
    }
    // Counted from the nearer end of the block, judged by the places of its
    // first and last rows (rows lie about evenly over the places between).
    std::int64_t low = pos, high = pos, rows = 0;
    {
        Statement st = m_db.prepare("SELECT pos FROM tess_rows WHERE pos >= ? ORDER BY pos LIMIT 1");
        st.bind(1, first);
        if (st.step())
            low = st.integer(0);
    }
    {
        Statement st = m_db.prepare("SELECT pos FROM tess_rows WHERE pos <= ? ORDER BY pos DESC LIMIT 1");
        // Without a next block, the block runs to the end of the table.
        st.bind(1, next ? *next - 1 : std::numeric_limits<std::int64_t>::max());
        if (st.step())
            high = st.integer(0);
    }
    // The casts keep pos - low and high - pos from overflowing when the places lie far apart.
    if ((long double)pos - low <= (long double)high - pos) {
        Statement st = m_db.prepare("SELECT count(*) FROM tess_rows WHERE pos >= ? AND pos < ?");
        st.bind(1, first).bind(2, pos);
        return before + (st.step() ? st.integer(0) : 0);
    }
    {
        Statement st = m_db.prepare("SELECT rows FROM tess_blocks WHERE first = ?");
        st.bind(1, first);
        rows = st.step() ? st.integer(0) : 0;
    }
    Statement st = m_db.prepare(next ? "SELECT count(*) FROM tess_rows WHERE pos >= ? AND pos < ?"
                                     : "SELECT count(*) FROM tess_rows WHERE pos >= ?");
    st.bind(1, pos);
    if (next)
        st.bind(2, *next);
    // Example: a block from 100 holding 100 rows at places 100..199, pos 180: 100 - 20 rows in
    // [180, 200) = 80 before it in the block.
    return before + rows - (st.step() ? st.integer(0) : 0);
}

std::optional<std::int64_t> RowBlocks::placeAt(std::int64_t index)
{
    if (index < 0)
        return std::nullopt;
    std::int64_t first = 0;
    std::int64_t rows = 0;
    std::int64_t before = 0;
    bool found = false;
    {
        // A linear walk over the blocks, one entry per block, until the running total passes
        // index.
        Statement st = m_db.prepare("SELECT first, rows FROM tess_blocks ORDER BY first");
        while (st.step()) {
            rows = st.integer(1);
            if (before + rows > index) {
                first = st.integer(0);
                found = true;
                break;
            }
            before += rows;
        }
    }
    if (!found)
        return std::nullopt;
    // Stepped to from the nearer end of the block; the last block ends with
    // the table.
    const std::int64_t within = index - before;
    const std::optional<std::int64_t> next = nextBlock(first);
    // Example: 1024 rows, within 900 is stepped to from the end with offset 1024 - 1 - 900 = 123.
    const bool fromStart = within < rows / 2;
    const std::int64_t lastPlace = next ? *next - 1 : std::numeric_limits<std::int64_t>::max();
    Statement st = m_db.prepare(fromStart ? "SELECT pos FROM tess_rows WHERE pos >= ? ORDER BY pos LIMIT 1 OFFSET ?"
                                          : "SELECT pos FROM tess_rows WHERE pos <= ? ORDER BY pos DESC LIMIT 1 OFFSET ?");
    st.bind(1, fromStart ? first : lastPlace).bind(2, fromStart ? within : rows - 1 - within);
    if (!st.step())
        return std::nullopt;
    return st.integer(0);
}

}  // namespace storage
