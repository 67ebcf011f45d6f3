/*
 * Keeps, beside tess_rows, a table of blocks that cuts one index's order into runs of about
 * blockRows rows with each run's row count, so a row's number, or the row at a number, is found by
 * summing block counts and then counting inside one block. A block is named by the (key, pos) of
 * its first row; unkeyed rows are taken as key '' so they come first, and the first block starts
 * at ('', kLowestPlace) so every row falls in a block. Triggers made by create keep the counts as
 * rows come, go and move, but block bounds change only in rebuild, split and join, driven by
 * balance. segments, bind, count, cuts and nth share the walk over the rows between two block
 * starts: the unkeyed run, then the keyed run.
 */
#include "platform/storage/sqlite/orderblocks.h"

#include "platform/storage/sqlite/sqlitedb.h"
#include "platform/storage/common/storage.h"

#include <algorithm>
#include <limits>

namespace storage {

namespace {

// Lower than any pos, so ('', kLowestPlace) is at or below every row's order key and can start the
// first block.
constexpr std::int64_t kLowestPlace = std::numeric_limits<std::int64_t>::min();

// The block holding an order key: the last one starting at or before it.
std::string blockHolding(const std::string& table, const std::string& key, const std::string& pos)
{
    return "(SELECT key, pos FROM " + table + " WHERE (key, pos) <= (coalesce(" + key + ", ''), " + pos +
           ") ORDER BY key DESC, pos DESC LIMIT 1)";
}

// A key in messages: its bytes in hexadecimal, '' for no key.
std::string hex(const std::string& key)
{
    if (key.empty())
        return "''";
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "X'";
    for (const unsigned char c : key) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + "'";
}

}  // namespace

// blockRows below 1 becomes 1, which keeps the modulo in cuts and the divisions in split and
// balance away from zero.
OrderBlocks::OrderBlocks(SqliteDb& db, int number, std::string keyColumn, std::int64_t blockRows)
    : m_db(db), m_table(tableName(number)), m_key(std::move(keyColumn)), m_trigger(m_table),
      m_blockRows(blockRows < 1 ? 1 : blockRows)
{
}

bool OrderBlocks::exists()
{
    Statement st = m_db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    st.bindText(1, m_table);
    // Only the table is checked here; present also requires its three triggers.
    return st.step() && st.integer(0) == 1;
}

bool OrderBlocks::present()
{
    Statement st = m_db.prepare("SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND name = ?) OR "
                                "(type = 'trigger' AND tbl_name = 'tess_rows' AND name IN (?, ?, ?))");
    st.bindText(1, m_table).bindText(2, m_trigger + "_insert").bindText(3, m_trigger + "_update");
    st.bindText(4, m_trigger + "_delete");
    // The table and the three trigger names must all be found for a count of 4; a missing trigger
    // gives fewer.
    return st.step() && st.integer(0) == 4;
}

void OrderBlocks::dropTriggers()
{
    for (const char* suffix : {"_insert", "_update", "_delete"})
        m_db.exec("DROP TRIGGER IF EXISTS " + m_trigger + suffix);
}

// Old triggers and table are dropped so the new ones can be created without conflict; rebuild then
// fills the blocks from the rows as they are now.
void OrderBlocks::create()
{
    dropTriggers();
    m_db.exec("DROP TABLE IF EXISTS " + m_table);
    m_db.exec("CREATE TABLE " + m_table +
              "(key BLOB NOT NULL, pos INTEGER NOT NULL, rows INTEGER NOT NULL, PRIMARY KEY(key, pos)) WITHOUT ROWID");
    const std::string add = "UPDATE " + m_table + " SET rows = rows + 1 WHERE (key, pos) = ";
    const std::string take = "UPDATE " + m_table + " SET rows = rows - 1 WHERE (key, pos) = ";
    const std::string ofNew = blockHolding(m_table, "new." + m_key, "new.pos");
    const std::string ofOld = blockHolding(m_table, "old." + m_key, "old.pos");
    m_db.exec("CREATE TRIGGER " + m_trigger + "_insert AFTER INSERT ON tess_rows BEGIN " + add + ofNew + "; END");
    m_db.exec("CREATE TRIGGER " + m_trigger + "_delete AFTER DELETE ON tess_rows BEGIN " + take + ofOld + "; END");
    // Fires only when the key column or pos changes, with IS NOT so a key turning to or from NULL
    // counts; it moves one row's count from the old block to the new one, which may be the same
    // block.
    m_db.exec("CREATE TRIGGER " + m_trigger + "_update AFTER UPDATE OF " + m_key + ", pos ON tess_rows WHEN old." +
              m_key + " IS NOT new." + m_key + " OR old.pos <> new.pos BEGIN " + take + ofOld + "; " + add + ofNew +
              "; END");
    rebuild();
}

// Rows from `from` inclusive to `to` exclusive, or to the end with no `to`, in index order, an
// empty key standing for the unkeyed rows. A keyed `from` leaves out the unkeyed run, which sorts
// wholly before it, and an unkeyed `to` leaves out the keyed run, which sorts wholly after it.
std::vector<OrderBlocks::Segment> OrderBlocks::segments(const Key& from, const std::optional<Key>& to) const
{
    const std::string& k = m_key;
    std::vector<Segment> out;
    const bool toUnkeyed = to && to->key.empty();
    if (from.key.empty()) {
        Segment unkeyed{k + " IS NULL AND pos >= ?", "pos", true, false, false, false};
        if (toUnkeyed) {
            unkeyed.where += " AND pos < ?";
            unkeyed.bindTo = true;
        }
        out.push_back(unkeyed);
    }
    if (!toUnkeyed) {
        // `k >= ''` is every keyed row, as a range of the index; IS NOT NULL
        // would walk the rows without a key first.
        Segment keyed{from.key.empty() ? k + " >= ''" : "(" + k + ", pos) >= (?, ?)", k + ", pos", false,
                      !from.key.empty(), false, false};
        if (to) {
            keyed.where += " AND (" + k + ", pos) < (?, ?)";
            keyed.bindToKey = true;
        }
        out.push_back(keyed);
    }
    return out;
}

// Binds in the order the placeholders appear in the segment's where text and returns the next free
// index, which nth uses for its OFFSET.
int OrderBlocks::bind(Statement& st, const Segment& segment, const Key& from, const std::optional<Key>& to) const
{
    int n = 1;
    if (segment.bindFrom)
        st.bind(n++, from.pos);
    if (segment.bindFromKey) {
        st.bindKey(n++, from.key);
        st.bind(n++, from.pos);
    }
    if (segment.bindTo)
        st.bind(n++, to->pos);
    if (segment.bindToKey) {
        st.bindKey(n++, to->key);
        st.bind(n++, to->pos);
    }
    return n;
}

std::int64_t OrderBlocks::count(const Key& from, const std::optional<Key>& to)
{
    std::int64_t total = 0;
    for (const Segment& segment : segments(from, to)) {
        Statement st = m_db.prepare("SELECT count(*) FROM tess_rows WHERE " + segment.where);
        bind(st, segment, from, to);
        total += st.step() ? st.integer(0) : 0;
    }
    return total;
}

// Walks every row of the range and records each row whose 0-based index is a nonzero multiple of
// `every`, putting the row count in *total: with every 3 and 8 rows it gives rows 3 and 6 and
// total 8. Unkeyed rows come back with key ''.
std::vector<OrderBlocks::Key> OrderBlocks::cuts(const Key& from, const std::optional<Key>& to, std::int64_t every,
                                                std::int64_t* total)
{
    std::vector<Key> out;
    std::int64_t n = 0;
    for (const Segment& segment : segments(from, to)) {
        Statement st =
            m_db.prepare("SELECT " + m_key + ", pos FROM tess_rows WHERE " + segment.where + " ORDER BY " + segment.order);
        bind(st, segment, from, to);
        while (st.step()) {
            if (n > 0 && n % every == 0)
                out.push_back(Key{st.isNull(0) ? std::string() : st.blob(0), st.integer(1)});
            ++n;
        }
    }
    *total = n;
    return out;
}

// The 0-based nth row of the range, crossing from the unkeyed run to the keyed one by subtracting
// the first run's count when its OFFSET finds nothing; nullopt when the range has n rows or fewer.
std::optional<OrderBlocks::Key> OrderBlocks::nth(const Key& from, const std::optional<Key>& to, std::int64_t n)
{
    for (const Segment& segment : segments(from, to)) {
        {
            Statement st = m_db.prepare("SELECT " + m_key + ", pos FROM tess_rows WHERE " + segment.where +
                                        " ORDER BY " + segment.order + " LIMIT 1 OFFSET ?");
            st.bind(bind(st, segment, from, to), n);
            if (st.step())
                return Key{st.isNull(0) ? std::string() : st.blob(0), st.integer(1)};
        }
        Statement st = m_db.prepare("SELECT count(*) FROM tess_rows WHERE " + segment.where);
        bind(st, segment, from, to);
        n -= st.step() ? st.integer(0) : 0;
    }
    return std::nullopt;
}

// Every key is at or after the first block's start, so finding no block means that block is gone
// and the file is reported as damaged.
OrderBlocks::Block OrderBlocks::blockOf(const Key& key)
{
    Statement st = m_db.prepare("SELECT key, pos, rows FROM " + m_table +
                                " WHERE (key, pos) <= (?, ?) ORDER BY key DESC, pos DESC LIMIT 1");
    st.bindKey(1, key.key).bind(2, key.pos);
    if (!st.step())
        m_db.raise(code::BadFile, "The file is not a table or it is damaged",
                   {"Detail: the order blocks " + m_table + " do not start at the lowest place"});
    return Block{Key{st.blob(0), st.integer(1)}, st.integer(2)};
}

// nullopt for the last block, whose range then runs to the end of the rows.
std::optional<OrderBlocks::Key> OrderBlocks::nextBlock(const Key& start)
{
    Statement st =
        m_db.prepare("SELECT key, pos FROM " + m_table + " WHERE (key, pos) > (?, ?) ORDER BY key, pos LIMIT 1");
    st.bindKey(1, start.key).bind(2, start.pos);
    if (!st.step())
        return std::nullopt;
    return Key{st.blob(0), st.integer(1)};
}

void OrderBlocks::insertBlock(const Key& start, std::int64_t rows)
{
    Statement st = m_db.prepare("INSERT INTO " + m_table + "(key, pos, rows) VALUES (?, ?, ?)");
    st.bindKey(1, start.key).bind(2, start.pos).bind(3, rows);
    st.step();
}

void OrderBlocks::rebuild()
{
    m_db.exec("DELETE FROM " + m_table);
    // A block starts at every blockRows-th row, the first one at the lowest
    // order key, so that every row has one.
    std::int64_t total = 0;
    const std::vector<Key> starts = cuts(Key{"", kLowestPlace}, std::nullopt, m_blockRows, &total);
    // With blockRows 100 and 250 rows, cuts gives rows 100 and 200, so blocks of 100, 100 and 250
    // - 200 = 50; with no cuts, the first block holds every row, even zero.
    insertBlock(Key{"", kLowestPlace}, starts.empty() ? total : m_blockRows);
    for (std::size_t i = 0; i < starts.size(); ++i)
        insertBlock(starts[i], i + 1 == starts.size() ? total - std::int64_t(starts.size()) * m_blockRows : m_blockRows);
    balance();  // the last block may be short
}

void OrderBlocks::split(const Block& block)
{
    // Cut into pieces of blockRows, the last one taking the rest (at least
    // blockRows, below twice that), counted from the rows themselves.
    std::int64_t total = 0;
    std::vector<Key> starts = cuts(block.start, nextBlock(block.start), m_blockRows, &total);
    // Counted rows, not the stored count, decide the pieces: with blockRows 100 and 350 rows, cuts
    // are rows 100, 200 and 300, pieces is 3, the third cut is dropped, and the blocks get 100,
    // 100 and 150.
    const std::int64_t pieces = std::max<std::int64_t>(1, total / m_blockRows);
    starts.resize(std::size_t(pieces - 1));
    {
        // The block's own start stays and takes the first piece, or every row when there is one
        // piece.
        Statement st = m_db.prepare("UPDATE " + m_table + " SET rows = ? WHERE key = ? AND pos = ?");
        st.bind(1, pieces == 1 ? total : m_blockRows).bindKey(2, block.start.key).bind(3, block.start.pos);
        st.step();
    }
    for (std::size_t i = 0; i < starts.size(); ++i)
        insertBlock(starts[i], i + 1 == starts.size() ? total - (pieces - 1) * m_blockRows : m_blockRows);
}

// The block's rows go to the block just before it, then the block is deleted; balance never passes
// the first block here, so a previous block exists.
void OrderBlocks::join(const Block& block)
{
    {
        Statement st = m_db.prepare("UPDATE " + m_table + " SET rows = rows + ? WHERE (key, pos) = (SELECT key, pos FROM " +
                                    m_table + " WHERE (key, pos) < (?, ?) ORDER BY key DESC, pos DESC LIMIT 1)");
        st.bind(1, block.rows).bindKey(2, block.start.key).bind(3, block.start.pos);
        st.step();
    }
    Statement st = m_db.prepare("DELETE FROM " + m_table + " WHERE key = ? AND pos = ?");
    st.bindKey(1, block.start.key).bind(2, block.start.pos);
    st.step();
}

void OrderBlocks::balance()
{
    // Each split leaves blocks of at least blockRows and each join one block
    // fewer, so this ends.
    for (;;) {
        std::optional<Block> outside;
        {
            // Out of bounds is above twice blockRows or, except for the first block, below a
            // quarter of it: with blockRows 100, over 200 or under 25; below 4 the quarter is 0,
            // so no block is ever joined.
            Statement st = m_db.prepare("SELECT key, pos, rows FROM " + m_table +
                                        " WHERE rows > ? OR (rows < ? AND (key <> '' OR pos <> ?)) LIMIT 1");
            st.bind(1, 2 * m_blockRows).bind(2, m_blockRows / 4).bind(3, kLowestPlace);
            if (st.step())
                outside = Block{Key{st.blob(0), st.integer(1)}, st.integer(2)};
        }
        if (!outside)
            return;
        if (outside->rows > 2 * m_blockRows)
            split(*outside);
        else
            join(*outside);
    }
}

// Rows before (key, pos): the stored counts of all earlier blocks plus the rows from its own
// block's start up to, not including, it; key '' stands for an unkeyed row.
std::int64_t OrderBlocks::rowsBefore(const std::string& key, std::int64_t pos)
{
    const Key at{key, pos};
    const Block block = blockOf(at);
    std::int64_t before = 0;
    {
        Statement st = m_db.prepare("SELECT coalesce(sum(rows), 0) FROM " + m_table + " WHERE (key, pos) < (?, ?)");
        st.bindKey(1, block.start.key).bind(2, block.start.pos);
        if (st.step())
            before = st.integer(0);
    }
    return before + count(block.start, at);
}

// Walks the blocks in order, adding their counts until one holds the 0-based index, then takes row
// index - before of that block: with blocks of 100 and 100, index 150 is row 50 of the second.
// nullopt when the index is past every counted row or the block has fewer rows than counted.
std::optional<std::int64_t> OrderBlocks::placeAt(std::int64_t index)
{
    if (index < 0)
        return std::nullopt;
    std::optional<Block> found;
    std::int64_t before = 0;
    {
        Statement st = m_db.prepare("SELECT key, pos, rows FROM " + m_table + " ORDER BY key, pos");
        while (st.step()) {
            const std::int64_t rows = st.integer(2);
            if (before + rows > index) {
                found = Block{Key{st.blob(0), st.integer(1)}, rows};
                break;
            }
            before += rows;
        }
    }
    if (!found)
        return std::nullopt;
    const std::optional<Key> row = nth(found->start, nextBlock(found->start), index - before);
    if (!row)
        return std::nullopt;
    return row->pos;
}

// One message per fault found, empty when none: missing triggers, a wrong first block, and each
// block whose stored count differs from the rows counted in its range, its key shown by hex.
std::vector<std::string> OrderBlocks::problems(const std::string& indexName)
{
    std::vector<std::string> out;
    const std::string blocks = "The order blocks of index '" + indexName + "'";
    if (!present())
        out.push_back(blocks + " are not kept by the rows' triggers");
    std::vector<Block> all;
    {
        Statement st = m_db.prepare("SELECT key, pos, rows FROM " + m_table + " ORDER BY key, pos");
        while (st.step())
            all.push_back(Block{Key{st.blob(0), st.integer(1)}, st.integer(2)});
    }
    if (all.empty() || !all.front().start.key.empty() || all.front().start.pos != kLowestPlace)
        out.push_back(blocks + " do not start at the lowest place");
    for (std::size_t b = 0; b < all.size(); ++b) {
        const std::optional<Key> next = b + 1 < all.size() ? std::optional<Key>(all[b + 1].start) : std::nullopt;
        const std::int64_t stored = count(all[b].start, next);
        if (stored != all[b].rows)
            out.push_back("The order block of index '" + indexName + "' at key " + hex(all[b].start.key) + ", place " +
                          std::to_string(all[b].start.pos) + " counts " + std::to_string(all[b].rows) + " rows for " +
                          std::to_string(stored));
    }
    return out;
}

}  // namespace storage
