#include "dataset/filterview.h"

#include <algorithm>

namespace {

// Rows read at a time while building.
constexpr int BuildChunk = 4096;

}  // namespace

void TFilterView::update(const storage::Table& table)
{
    const std::uint64_t version = table.dataVersion();
    if (m_version == version)
        return;
    std::vector<storage::RowId> ids;
    std::vector<std::int64_t> numbers;
    std::int64_t number = 0;
    std::optional<storage::Row> first = table.first(m_memos);
    if (first) {
        number = 1;
        if (m_condition(first->values)) {
            ids.push_back(first->id);
            numbers.push_back(number);
        }
        storage::RowId cursor = first->id;
        for (;;) {
            const std::vector<storage::Row> rows = table.after(cursor, BuildChunk, m_memos);
            for (const storage::Row& row : rows) {
                ++number;
                if (m_condition(row.values)) {
                    ids.push_back(row.id);
                    numbers.push_back(number);
                }
            }
            if (int(rows.size()) < BuildChunk)
                break;
            cursor = rows.back().id;
        }
    }
    std::unordered_map<storage::RowId, std::size_t> index;
    index.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        index.emplace(ids[i], i);
    m_ids = std::move(ids);
    m_numbers = std::move(numbers);
    m_index = std::move(index);
    // The version is asked again: a write between the first question and
    // the end of the pass must not be taken as seen.
    m_version = version == table.dataVersion() ? std::optional<std::uint64_t>(version) : std::nullopt;
}

std::optional<std::size_t> TFilterView::indexOf(storage::RowId id) const
{
    const auto it = m_index.find(id);
    return it == m_index.end() ? std::nullopt : std::optional<std::size_t>(it->second);
}

std::size_t TFilterView::countBelow(std::int64_t number) const
{
    return std::size_t(std::lower_bound(m_numbers.begin(), m_numbers.end(), number) - m_numbers.begin());
}

std::size_t TFilterView::firstAfter(const storage::Table& table, storage::RowId id) const
{
    if (const std::optional<std::size_t> index = indexOf(id))
        return *index + 1;
    // A row that is not kept: its number places it among the kept ones. A
    // row gone since has the number of the row that took its place.
    const std::int64_t number = table.rowNumber(id);
    const bool present = table.read(id, storage::Memos::Skip).has_value();
    return countBelow(present ? number + 1 : number);
}

std::optional<std::size_t> TFilterView::lastBefore(const storage::Table& table, storage::RowId id) const
{
    std::size_t below = 0;
    if (const std::optional<std::size_t> index = indexOf(id))
        below = *index;
    else
        below = countBelow(table.rowNumber(id));
    return below == 0 ? std::nullopt : std::optional<std::size_t>(below - 1);
}
