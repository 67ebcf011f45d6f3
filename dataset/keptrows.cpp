/*
 * Serves a cursor's rows from a TFilterView's kept list and applies the optional record filter to
 * each row it reads. Each use calls update first, so the list follows the table's data version.
 * Without a record filter, count, numberOf and rowAt answer from list positions directly. With
 * one, they fall back to TRowChooser's walks, which come back here through collectRows.
 */
#include "dataset/keptrows.h"

#include <algorithm>

TFilterView& TKeptRows::kept() const
{
    m_view.update(m_table);
    return m_view;
}

bool TKeptRows::accepts(const storage::Row& row) const { return kept().indexOf(row.id) && passes(row); }

std::vector<storage::Row> TKeptRows::collectRows(Direction direction, storage::RowId from, std::size_t count) const
{
    TFilterView& view = kept();
    // Kept rows are read a batch at a time: the record filter may still
    // refuse some, and then more are read.
    constexpr std::size_t Batch = 32;
    std::vector<storage::Row> out;
    const bool forward = direction == Direction::Forward;
    // Going backward, lastBefore giving index 4 sets next to 5; the loop then reads --next, so
    // index 4 first, then 3, down to 0.
    std::size_t next = 0;  // forward: the next index; backward: one past it
    if (forward) {
        next = view.firstAfter(m_table, from);
    } else {
        const std::optional<std::size_t> last = view.lastBefore(m_table, from);
        next = last ? *last + 1 : 0;
    }
    while (out.size() < count && (forward ? next < view.size() : next > 0)) {
        // Each batch takes between 1 and 32 ids; for example, with count 100 and 90 already
        // collected it takes 10.
        const std::size_t take = std::min(Batch, std::max<std::size_t>(1, count - out.size()));
        std::vector<storage::RowId> ids;
        for (; ids.size() < take && (forward ? next < view.size() : next > 0);)
            ids.push_back(view.at(forward ? next++ : --next));
        for (storage::Row& row : m_table.readRows(ids, view.memos())) {
            if (out.size() < count && passes(row))
                out.push_back(std::move(row));
        }
    }
    return out;
}

std::optional<storage::Row> TKeptRows::shownAt(std::size_t index) const
{
    // shownAt reads m_view without calling kept(), so its caller must have brought the list up to
    // date.
    std::optional<storage::Row> row = readFull(m_view.at(index));
    if (row && !passes(*row))
        row.reset();
    return row;
}

std::optional<storage::Row> TKeptRows::first() const
{
    const TFilterView& view = kept();
    for (std::size_t i = 0; i < view.size(); ++i)
        if (std::optional<storage::Row> row = shownAt(i))
            return row;
    return std::nullopt;
}

std::optional<storage::Row> TKeptRows::last() const
{
    for (std::size_t i = kept().size(); i-- > 0;)
        if (std::optional<storage::Row> row = shownAt(i))
            return row;
    return std::nullopt;
}

std::int64_t TKeptRows::count() const
{
    if (m_recordFilter)
        return TRowChooser::count();
    return std::int64_t(kept().size());
}

std::int64_t TKeptRows::numberOf(storage::RowId id) const
{
    if (m_recordFilter)
        return TRowChooser::numberOf(id);
    TFilterView& view = kept();
    if (const std::optional<std::size_t> index = view.indexOf(id))
        return std::int64_t(*index) + 1;
    const std::optional<std::size_t> before = view.lastBefore(m_table, id);
    // A row not in the list numbers one past the kept row before it: lastBefore giving index 2
    // (number 3) yields 4, and no kept row before it yields 1.
    return before ? std::int64_t(*before) + 2 : 1;
}

std::optional<storage::Row> TKeptRows::rowAt(std::int64_t number) const
{
    if (m_recordFilter)
        return TRowChooser::rowAt(number);
    if (number < 1 || std::uint64_t(number) > kept().size())
        return std::nullopt;
    return readFull(m_view.at(std::size_t(number - 1)));
}
