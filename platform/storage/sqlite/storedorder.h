#pragma once
// Reading a table in the order its rows were stored: by their place (the
// pos column). Row numbers and long skips come from the table's row blocks
// (RowBlocks) where the file has them, and otherwise count the rows before
// a place.
//
// It reads through the table it belongs to, which remembers the place of
// every row it has read, so that a row gone since is found where it was.
#include "platform/storage/sqlite/roworder.h"

namespace storage {

class SqliteTable;

class StoredOrder : public RowOrder {
public:
    explicit StoredOrder(const SqliteTable& table) : m_table(table) {}

    const std::string& name() const override;

    std::optional<Row> first(Memos memos) const override;
    std::optional<Row> last(Memos memos) const override;
    std::vector<Row> after(RowId id, int count, Memos memos) const override;
    std::vector<Row> before(RowId id, int count, Memos memos) const override;
    std::optional<Row> skip(RowId id, std::int64_t n, std::int64_t* moved, Memos memos) const override;
    std::int64_t rowNumber(RowId id) const override;
    std::optional<Row> rowAt(std::int64_t number, Memos memos) const override;

    std::string orderBy() const override;
    std::optional<After> afterCondition(RowId id) const override;

private:
    std::optional<Row> rowAtPlace(std::int64_t place, Memos memos) const;
    std::optional<Row> skipFar(RowId id, std::int64_t place, std::int64_t n, std::int64_t* moved,
                               Memos memos) const;

    const SqliteTable& m_table;
};

}  // namespace storage
