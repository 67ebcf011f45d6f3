/*
 * Serves reads in the order of one string index by building SQL over tess_rows that sorts on the
 * index's key column and then pos, with NULL keys first as SQLite sorts them ascending. Every
 * positional read starts from anchorOf, which fetches a row's key and pos and remembers them in
 * m_seen so a deleted row keeps a place. segments splits the rows on one side of an anchor into at
 * most two runs, unkeyed and keyed, and rowsFrom, countFrom and skip walk those runs in turn,
 * binding each run's placeholders through bind. Row numbers go through OrderBlocks when m_blocks
 * is set, and by counting otherwise.
 */
#include "platform/storage/sqlite/indexorder.h"

#include "platform/storage/common/collation.h"
#include "platform/storage/common/skiptarget.h"
#include "platform/storage/sqlite/orderblocks.h"
#include "platform/storage/sqlite/sqlitedb.h"
#include "platform/storage/sqlite/statement.h"
#include "platform/storage/sqlite/tablelayout.h"


namespace storage {

// Throws before any query when the layout gives no single key column for the index; m_key is then
// spliced as a column name into every statement below.
IndexOrder::IndexOrder(SqliteDb& db, const TableLayout& layout, const IndexDef& index, const Collation& collation,
                       RowReader reader, OrderBlocks* blocks)
    : m_db(db), m_layout(layout), m_name(index.name), m_collation(collation), m_reader(std::move(reader)),
      m_blocks(blocks)
{
    const std::optional<std::string> column = layout.orderColumn(index);
    if (!column)
        throw EngineError(code::InvalidSchema,
                          "Only an index of one string field can order the table: '" + index.name + "'");
    m_key = *column;
}

std::string IndexOrder::select(Memos memos) const { return "SELECT " + m_layout.selectList(memos) + " FROM tess_rows"; }

std::string IndexOrder::orderBy() const { return m_key + ", pos"; }

std::optional<IndexOrder::Anchor> IndexOrder::anchorOf(RowId id) const
{
    // A row still present is read afresh, so the anchor follows any change to its key, and the
    // result is remembered in case the row is deleted later.
    Statement st = m_db.prepare("SELECT " + m_key + ", pos FROM tess_rows WHERE id = ?");
    st.bind(1, id);
    if (st.step()) {
        Anchor anchor{st.isNull(0) ? std::nullopt : std::optional<std::string>(st.blob(0)), st.integer(1)};
        // The memo is emptied whole once it holds more than 100000 ids, which bounds its size; a
        // deleted row whose anchor was dropped this way then gives nullopt.
        if (m_seen.size() > 100000)
            m_seen.clear();
        m_seen[id] = anchor;
        return anchor;
    }
    // A row no longer in the table falls back to its last kept anchor, so reads go on from where
    // it stood.
    const auto it = m_seen.find(id);
    if (it == m_seen.end())
        return std::nullopt;
    return it->second;
}

// Keyed rows all sort after unkeyed ones, so forward from a keyed anchor one run is enough, while
// backward it is the keyed rows below it and then every unkeyed row; forward from an unkeyed
// anchor it is the unkeyed rows after its pos and then every keyed row, and backward only the
// unkeyed rows before it. The flags say which anchor values the run's placeholders take.
std::vector<IndexOrder::Segment> IndexOrder::segments(const Anchor& anchor, bool forward) const
{
    const std::string& k = m_key;
    if (forward) {
        if (anchor.key)
            return {{"(" + k + ", pos) > (?, ?)", k + ", pos", true, true}};
        return {{k + " IS NULL AND pos > ?", "pos", false, true}, {k + " >= ''", k + ", pos", false, false}};
    }
    if (anchor.key)
        return {{"(" + k + ", pos) < (?, ?)", k + " DESC, pos DESC", true, true}, {k + " IS NULL", "pos DESC", false, false}};
    return {{k + " IS NULL AND pos < ?", "pos DESC", false, true}};
}

// Binds key then pos starting at `first`, the order in which they appear in the run's where text;
// a run with neither binds nothing.
void IndexOrder::bind(Statement& st, const Segment& segment, const Anchor& anchor, int first) const
{
    if (segment.bindKey)
        st.bindBlob(first++, *anchor.key);
    if (segment.bindPos)
        st.bind(first, anchor.pos);
}

std::vector<Row> IndexOrder::rowsFrom(const Anchor& anchor, bool forward, std::int64_t count, Memos memos) const
{
    std::vector<Row> out;
    for (const Segment& segment : segments(anchor, forward)) {
        // Each run asks only for what earlier runs left: with count 10 and 4 unkeyed rows after
        // the anchor, the keyed run is asked for 6.
        const std::int64_t wanted = count - std::int64_t(out.size());
        if (wanted <= 0)
            break;
        Statement st = m_db.prepare(select(memos) + " WHERE " + segment.where + " ORDER BY " + segment.order +
                                    " LIMIT ?");
        bind(st, segment, anchor);
        // The LIMIT placeholder follows the run's own: after key and pos it is ?3, after pos alone
        // ?2, with none ?1.
        st.bind((segment.bindKey ? 1 : 0) + (segment.bindPos ? 1 : 0) + 1, wanted);
        std::vector<Row> rows = m_reader(st, memos);
        for (Row& row : rows)
            out.push_back(std::move(row));
    }
    return out;
}

// Counts every row strictly on one side of the anchor, so backward this is the number of rows
// before the anchor's row.
std::int64_t IndexOrder::countFrom(const Anchor& anchor, bool forward) const
{
    std::int64_t total = 0;
    for (const Segment& segment : segments(anchor, forward)) {
        Statement st = m_db.prepare("SELECT count(*) FROM tess_rows WHERE " + segment.where);
        bind(st, segment, anchor);
        total += st.step() ? st.integer(0) : 0;
    }
    return total;
}

std::optional<Row> IndexOrder::read(RowId id, Memos memos) const
{
    Statement st = m_db.prepare(select(memos) + " WHERE id = ?");
    st.bind(1, id);
    std::vector<Row> rows = m_reader(st, memos);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::optional<Row> IndexOrder::first(Memos memos) const
{
    Statement st = m_db.prepare(select(memos) + " ORDER BY " + m_key + ", pos LIMIT 1");
    std::vector<Row> rows = m_reader(st, memos);
    return rows.empty() ? std::nullopt : std::optional<Row>(std::move(rows.front()));
}

std::optional<Row> IndexOrder::last(Memos memos) const
{
    Statement st = m_db.prepare(select(memos) + " ORDER BY " + m_key + " DESC, pos DESC LIMIT 1");
    std::vector<Row> rows = m_reader(st, memos);
    return rows.empty() ? std::nullopt : std::optional<Row>(std::move(rows.front()));
}

std::vector<Row> IndexOrder::after(RowId id, int count, Memos memos) const
{
    const auto anchor = anchorOf(id);
    if (!anchor || count <= 0)
        return {};
    return rowsFrom(*anchor, true, count, memos);
}

std::vector<Row> IndexOrder::before(RowId id, int count, Memos memos) const
{
    const auto anchor = anchorOf(id);
    if (!anchor || count <= 0)
        return {};
    return rowsFrom(*anchor, false, count, memos);
}

std::optional<Row> IndexOrder::skip(RowId id, std::int64_t n, std::int64_t* moved, Memos memos) const
{
    // `done` refers to the caller's counter or a local one so every path can set it; it stays 0
    // unless a target or an end is reached.
    std::int64_t dummy = 0;
    std::int64_t& done = moved ? *moved : dummy;
    done = 0;
    const auto anchor = anchorOf(id);
    if (!anchor)
        return std::nullopt;
    // A skip of zero stays on the row itself, which reads as nullopt if the row has been deleted
    // since its anchor was kept.
    if (n == 0)
        return read(id, memos);
    const bool forward = n > 0;
    const std::int64_t distance = SkipTarget::distance(n);
    // The row `distance` places on, run by run; a run too short for the rest
    // of the way is counted, which costs no more than the rows it has.
    std::int64_t remaining = distance;
    for (const Segment& segment : segments(*anchor, forward)) {
        {
            Statement st = m_db.prepare("SELECT id FROM tess_rows WHERE " + segment.where + " ORDER BY " +
                                        segment.order + " LIMIT 1 OFFSET ?");
            bind(st, segment, *anchor);
            // OFFSET remaining - 1 picks the row `remaining` places on within this run; if the run
            // is shorter, its rows are counted off instead. With distance 5 and 3 unkeyed rows
            // ahead, the first run finds nothing, remaining drops to 2, and the keyed run gives
            // its second row. A target deleted between the two statements also falls through to
            // the count.
            st.bind((segment.bindKey ? 1 : 0) + (segment.bindPos ? 1 : 0) + 1, remaining - 1);
            if (st.step()) {
                const RowId target = st.integer(0);
                if (auto row = read(target, memos)) {
                    done = n;
                    return row;
                }
            }
        }
        Statement st = m_db.prepare("SELECT count(*) FROM tess_rows WHERE " + segment.where);
        bind(st, segment, *anchor);
        remaining -= st.step() ? st.integer(0) : 0;
    }
    // The table ends first: its end, and how far that was.
    const std::int64_t travelled = distance - remaining;
    if (travelled <= 0)
        return read(id, memos);
    done = forward ? travelled : -travelled;
    return forward ? last(memos) : first(memos);
}

// Numbers start at 1, and 0 means the row was never seen; OrderBlocks takes an unkeyed row as key
// '', hence value_or.
std::int64_t IndexOrder::rowNumber(RowId id) const
{
    const auto anchor = anchorOf(id);
    if (!anchor)
        return 0;
    if (m_blocks)
        return m_blocks->rowsBefore(anchor->key.value_or(std::string()), anchor->pos) + 1;
    return countFrom(*anchor, false) + 1;
}

// Order blocks turn the 1-based number into a pos, read directly by pos; without them the index is
// walked with OFFSET number - 1.
std::optional<Row> IndexOrder::rowAt(std::int64_t number, Memos memos) const
{
    if (number < 1)
        return std::nullopt;
    if (m_blocks) {
        const std::optional<std::int64_t> place = m_blocks->placeAt(number - 1);
        if (!place)
            return std::nullopt;
        Statement st = m_db.prepare(select(memos) + " WHERE pos = ?");
        st.bind(1, *place);
        std::vector<Row> rows = m_reader(st, memos);
        return rows.empty() ? std::nullopt : std::optional<Row>(std::move(rows.front()));
    }
    Statement st = m_db.prepare(select(memos) + " ORDER BY " + m_key + ", pos LIMIT 1 OFFSET ?");
    st.bind(1, number - 1);
    std::vector<Row> rows = m_reader(st, memos);
    return rows.empty() ? std::nullopt : std::optional<Row>(std::move(rows.front()));
}

std::optional<Row> IndexOrder::seek(const std::string& key, Memos memos) const
{
    // Every key sorts at or after the empty text, and so does no key.
    if (key.empty())
        return first(memos);
    // Rows without a key drop out of >= since a NULL comparison is not true, so only keyed rows
    // can match.
    Statement st = m_db.prepare(select(memos) + " WHERE " + m_key + " >= ? ORDER BY " + m_key + ", pos LIMIT 1");
    st.bindBlob(1, m_collation.sortKey(key));
    std::vector<Row> rows = m_reader(st, memos);
    return rows.empty() ? std::nullopt : std::optional<Row>(std::move(rows.front()));
}

// Unlike segments, this gives one condition for all rows after the anchor, for a caller to pair
// with orderBy(); the unkeyed form ORs the later unkeyed rows with every keyed row and binds pos
// alone.
std::optional<IndexOrder::After> IndexOrder::afterCondition(RowId id) const
{
    const auto anchor = anchorOf(id);
    if (!anchor)
        return std::nullopt;
    if (anchor->key)
        return After{"(" + m_key + ", pos) > (?, ?)", anchor->key, anchor->pos};
    return After{"((" + m_key + " IS NULL AND pos > ?) OR " + m_key + " >= '')", std::nullopt, anchor->pos};
}

}  // namespace storage
