#pragma once
// Reading a table in the order of one of its indexes: by the index's key, rows
// with equal keys in stored order, rows without a key (a blank field) first,
// as the index itself sorts them.
//
// The key is one field's key column of tess_rows: its sort key in the
// table's collation, at the index's strength (TableLayout::orderColumn),
// compared as bytes; the SQLite index over (key, pos) serves every read, so going to either end, the rows next to a
// row, a few rows further and seeking a key cost the same on any size of
// table. Row numbers come from the index's order blocks (OrderBlocks) where
// the file has them, and otherwise count the index entries before a row.
//
// Every read anchors on a row by its key and place, read afresh, so a row
// changed by anyone is found where its key now puts it; a row gone since it
// was read anchors where it was last seen.
#include "platform/storage/common/storage.h"
#include "platform/storage/sqlite/roworder.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace storage {

class Collation;
class OrderBlocks;
class SqliteDb;
class Statement;
class TableLayout;

class IndexOrder : public RowOrder {
public:
    // Reads the rows a statement selects (its columns: the table's select list).
    using RowReader = std::function<std::vector<Row>(Statement&, Memos)>;

    // `index` must have one field, a string (InvalidSchema otherwise), and
    // `layout` keys made by the collation; `collation` makes keys at the
    // index's strength. `blocks`: the index's order blocks, or null where
    // the file has none.
    IndexOrder(SqliteDb& db, const TableLayout& layout, const IndexDef& index, const Collation& collation,
               RowReader reader, OrderBlocks* blocks = nullptr);

    const std::string& name() const override { return m_name; }

    std::optional<Row> first(Memos memos) const override;
    std::optional<Row> last(Memos memos) const override;
    std::vector<Row> after(RowId id, int count, Memos memos) const override;
    std::vector<Row> before(RowId id, int count, Memos memos) const override;
    std::optional<Row> skip(RowId id, std::int64_t n, std::int64_t* moved, Memos memos) const override;
    std::int64_t rowNumber(RowId id) const override;
    std::optional<Row> rowAt(std::int64_t number, Memos memos) const override;
    // The first row whose key is at or after the sort key of `key`;
    // nullopt when every key sorts before it.
    std::optional<Row> seek(const std::string& key, Memos memos) const;

    std::string orderBy() const override;
    std::optional<After> afterCondition(RowId id) const override;

private:
    struct Anchor {
        std::optional<std::string> key;  // nullopt: no key
        std::int64_t pos = 0;
    };
    // The rows on one side of an anchor, nearest first, as at most two runs
    // of the index: the keyed rows, and the rows without a key (which come
    // before every keyed row).
    struct Segment {
        std::string where;
        std::string order;
        bool bindKey = false;
        bool bindPos = false;
    };
    std::optional<Anchor> anchorOf(RowId id) const;
    std::vector<Segment> segments(const Anchor& anchor, bool forward) const;
    void bind(Statement& st, const Segment& segment, const Anchor& anchor, int first = 1) const;
    std::vector<Row> rowsFrom(const Anchor& anchor, bool forward, std::int64_t count, Memos memos) const;
    std::int64_t countFrom(const Anchor& anchor, bool forward) const;
    std::optional<Row> read(RowId id, Memos memos) const;
    std::string select(Memos memos) const;

    SqliteDb& m_db;
    const TableLayout& m_layout;
    std::string m_name;
    std::string m_key;  // the key column
    const Collation& m_collation;
    RowReader m_reader;
    OrderBlocks* m_blocks;
    mutable std::map<RowId, Anchor> m_seen;
};

}  // namespace storage
