#include "dataset/allrows.h"

std::vector<storage::Row> TAllRows::collectRows(Direction direction, storage::RowId from, std::size_t count) const
{
    return walk(direction, from, count, 0);
}

std::optional<storage::Row> TAllRows::skip(const storage::Row& from, int distance, std::int64_t& moved) const
{
    return m_table.skip(from.id, distance, &moved, storage::Memos::Load);
}

std::int64_t TAllRows::count() const { return m_table.rowCount(); }

std::int64_t TAllRows::numberOf(storage::RowId id) const { return m_table.rowNumber(id); }

std::optional<storage::Row> TAllRows::rowAt(std::int64_t number) const
{
    if (number < 1)
        return std::nullopt;
    return m_table.rowAt(number, storage::Memos::Load);
}
