/*
 * Reads a table in its stored order, by the pos column of tess_rows, using the owning
 * SqliteTable's connection, layout and row helpers. Each query builds its SELECT from the layout's
 * select list for the memos asked, so memo columns are fetched only on request. A row is found by
 * the place placeOf remembers for it, which also serves a row deleted since it was read, so that
 * row's neighbours are still reachable. Row numbers and long skips use the table's row blocks when
 * the file has them; otherwise they count rows in SQL.
 */
#include "platform/storage/sqlite/storedorder.h"

#include "platform/storage/common/skiptarget.h"
#include "platform/storage/sqlite/rowblocks.h"
#include "platform/storage/sqlite/sqlitedb.h"
#include "platform/storage/sqlite/sqlitetable.h"
#include "platform/storage/sqlite/statement.h"

namespace storage {

const std::string& StoredOrder::name() const
{
    // The stored order has no index, so its name is empty.
    static const std::string none;
    return none;
}

std::optional<Row> StoredOrder::first(Memos memos) const
{
    Statement st = m_table.m_db->prepare("SELECT " + m_table.m_layout->selectList(memos) +
                                         " FROM tess_rows ORDER BY pos LIMIT 1");
    return m_table.one(st, memos);
}

std::optional<Row> StoredOrder::last(Memos memos) const
{
    Statement st = m_table.m_db->prepare("SELECT " + m_table.m_layout->selectList(memos) +
                                         " FROM tess_rows ORDER BY pos DESC LIMIT 1");
    return m_table.one(st, memos);
}

std::optional<Row> StoredOrder::rowAtPlace(std::int64_t place, Memos memos) const
{
    Statement st =
        m_table.m_db->prepare("SELECT " + m_table.m_layout->selectList(memos) + " FROM tess_rows WHERE pos = ?");
    st.bind(1, place);
    return m_table.one(st, memos);
}

std::vector<Row> StoredOrder::after(RowId id, int count, Memos memos) const
{
    const auto place = m_table.placeOf(id);
    // A row never seen, or a count of zero or less, gives no rows. The place of a deleted row
    // still works, because pos > place needs no row at that place.
    if (!place || count <= 0)
        return {};
    Statement st = m_table.m_db->prepare("SELECT " + m_table.m_layout->selectList(memos) +
                                         " FROM tess_rows WHERE pos > ? ORDER BY pos LIMIT ?");
    st.bind(1, *place).bind(2, count);
    return m_table.rows(st, memos);
}

std::vector<Row> StoredOrder::before(RowId id, int count, Memos memos) const
{
    const auto place = m_table.placeOf(id);
    if (!place || count <= 0)
        return {};
    Statement st = m_table.m_db->prepare("SELECT " + m_table.m_layout->selectList(memos) +
                                         " FROM tess_rows WHERE pos < ? ORDER BY pos DESC LIMIT ?");
    st.bind(1, *place).bind(2, count);
    return m_table.rows(st, memos);
}

std::optional<Row> StoredOrder::skip(RowId id, std::int64_t n, std::int64_t* moved, Memos memos) const
{
    std::int64_t dummy = 0;
    std::int64_t& done = moved ? *moved : dummy;
    done = 0;
    const auto place = m_table.placeOf(id);
    if (!place)
        return std::nullopt;
    // A step of zero rereads the starting row: nullopt with moved 0 when it is gone.
    if (n == 0)
        return m_table.read(id, memos);
    // A step longer than one block's rows is found from the blocks' counts rather than by an
    // OFFSET scan over every row in between.
    if (m_table.m_blocks && (n > RowBlocks::kRows || n < -RowBlocks::kRows))
        return skipFar(id, *place, n, &done, memos);
    const bool forward = n > 0;
    const std::int64_t distance = SkipTarget::distance(n);
    {
        Statement st =
            m_table.m_db->prepare("SELECT " + m_table.m_layout->selectList(memos) + " FROM tess_rows WHERE pos " +
                                  (forward ? "> ? ORDER BY pos" : "< ? ORDER BY pos DESC") + " LIMIT 1 OFFSET ?");
        // The condition leaves out the row at the place, and OFFSET d-1 takes the d-th row beyond
        // it; for example, d = 3 passes two rows and returns the third.
        st.bind(1, *place).bind(2, distance - 1);
        if (auto row = m_table.one(st, memos)) {
            done = n;
            return row;
        }
    }
    // The table ends first: go to its end and say how far that was.
    std::int64_t remaining = 0;
    {
        Statement st = m_table.m_db->prepare(forward ? "SELECT count(*) FROM tess_rows WHERE pos > ?"
                                                     : "SELECT count(*) FROM tess_rows WHERE pos < ?");
        st.bind(1, *place);
        remaining = st.step() ? st.integer(0) : 0;
    }
    // No row lies that way, so it stays on the starting row with moved 0.
    if (remaining == 0)
        return m_table.read(id, memos);
    // Otherwise it stops at the end; for example, n = 10 with 4 rows after the place gives moved 4
    // and the last row.
    done = forward ? remaining : -remaining;
    return forward ? m_table.last(memos) : m_table.first(memos);
}

std::optional<Row> StoredOrder::skipFar(RowId id, std::int64_t place, std::int64_t n, std::int64_t* moved,
                                        Memos memos) const
{
    // By row numbers: the rows before the place, the target's index (from
    // 0), the row there. A row gone since it was read stands between its
    // neighbours: a step forward lands on the row after it, a step back on
    // the row before.
    const std::int64_t before = m_table.m_blocks->rowsBefore(place);
    // Only the row's presence is wanted here, so it is read with Memos::Skip.
    const auto target = SkipTarget::byNumbers(m_table.rowCount(), before, m_table.read(id, Memos::Skip).has_value(), n);
    const std::optional<std::int64_t> targetPlace = target ? m_table.m_blocks->placeAt(target->index) : std::nullopt;
    std::optional<Row> row = targetPlace ? rowAtPlace(*targetPlace, memos) : std::nullopt;
    // With no target, no place at the target, or no row at that place, it stays on the starting
    // row; moved keeps the 0 that skip() set.
    if (!row)
        return m_table.read(id, memos);
    *moved = target->moved;
    return row;
}

std::int64_t StoredOrder::rowNumber(RowId id) const
{
    const auto place = m_table.placeOf(id);
    if (!place)
        return 0;
    if (m_table.m_blocks)
        return m_table.m_blocks->rowsBefore(*place) + 1;
    Statement st = m_table.m_db->prepare("SELECT count(*) FROM tess_rows WHERE pos < ?");
    st.bind(1, *place);
    return st.step() ? st.integer(0) + 1 : 0;
}

std::optional<Row> StoredOrder::rowAt(std::int64_t number, Memos memos) const
{
    // Row numbers start at 1, so 0 and negatives give no row.
    if (number < 1)
        return std::nullopt;
    if (m_table.m_blocks) {
        // placeAt takes an index from 0, hence number - 1; a number past the last row gives
        // nullopt.
        const std::optional<std::int64_t> place = m_table.m_blocks->placeAt(number - 1);
        return place ? rowAtPlace(*place, memos) : std::nullopt;
    }
    Statement st = m_table.m_db->prepare("SELECT " + m_table.m_layout->selectList(memos) +
                                         " FROM tess_rows ORDER BY pos LIMIT 1 OFFSET ?");
    st.bind(1, number - 1);
    return m_table.one(st, memos);
}

std::string StoredOrder::orderBy() const
{
    return "pos";
}

std::optional<RowOrder::After> StoredOrder::afterCondition(RowId id) const
{
    const std::optional<std::int64_t> place = m_table.placeOf(id);
    if (!place)
        return std::nullopt;
    // Rows after this one are those with a greater pos, bound to its remembered place, so a
    // deleted row still has a successor.
    return After{"pos > ?", std::nullopt, *place};
}

}  // namespace storage
