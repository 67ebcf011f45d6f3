#pragma once
// The rows of a table that meet a filter condition, in table order, found by
// one pass over the table and kept while the table's data version stays the
// same. A filtered cursor then moves, pages and counts through this list
// instead of reading every row it passes over: a filter that keeps one row in
// a hundred costs about what an unfiltered table of the kept rows costs.
//
// The condition must be a function of the row's values alone, so that a row
// that met it still meets it until the table changes.

#include "platform/storage/common/storage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class TFilterView {
public:
    using Condition = std::function<bool(const std::vector<storage::Value>& values)>;

    TFilterView(Condition condition, storage::Memos memos) : m_condition(std::move(condition)), m_memos(memos) {}

    // Builds the list again when the table changed since it was built.
    void update(const storage::Table& table);

    // Whether rows are read with their memos for the condition.
    storage::Memos memos() const { return m_memos; }

    std::size_t size() const { return m_ids.size(); }
    // The row at `index` (from 0) of the kept rows.
    storage::RowId at(std::size_t index) const { return m_ids[index]; }
    // The index of a kept row, or nullopt.
    std::optional<std::size_t> indexOf(storage::RowId id) const;
    // The index of the first kept row after `id` in table order (size() when
    // none), and of the last one before it (nullopt when none). `id` need not
    // be kept, nor exist any more.
    std::size_t firstAfter(const storage::Table& table, storage::RowId id) const;
    std::optional<std::size_t> lastBefore(const storage::Table& table, storage::RowId id) const;

private:
    // Kept rows whose row number is below `number`.
    std::size_t countBelow(std::int64_t number) const;

    Condition m_condition;
    storage::Memos m_memos;
    std::optional<std::uint64_t> m_version;
    std::vector<storage::RowId> m_ids;
    std::vector<std::int64_t> m_numbers;  // each kept row's row number in the table
    std::unordered_map<storage::RowId, std::size_t> m_index;
};
