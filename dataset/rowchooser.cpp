/*
 * Default row choosing for a cursor: shown rows are found by walking the table from a given row
 * and testing each one with accepts. first, last, skip, count, numberOf and rowAt are all built on
 * collect. Subclasses supply collectRows, testMemos and accepts, and may override the derived
 * queries where they can answer more directly.
 */
#include "dataset/rowchooser.h"

#include <algorithm>

// What a chooser that cannot place a row by the engine's own numbers does:
// it walks the rows it shows. The ways that can do better say so.

std::vector<storage::Row> TRowChooser::collect(Direction direction, storage::RowId from, std::size_t count) const
{
    // A zero count returns here, so collectRows is never asked for no rows.
    if (count == 0)
        return {};
    return collectRows(direction, from, count);
}

std::vector<storage::Row> TRowChooser::walk(Direction direction, storage::RowId from, std::size_t count,
                                            int chunk) const
{
    std::vector<storage::Row> out;
    const storage::Memos memos = testMemos();
    storage::RowId cursor = from;
    while (out.size() < count) {
        // A chunk of 0 asks for all the rows still wanted, capped at 1 << 20 per read so the
        // request fits an int; the unlimited walks from count() and numberOf() read 1048576 rows
        // at a time.
        const int wanted = chunk > 0 ? chunk : int(std::min<std::size_t>(count - out.size(), 1 << 20));
        const std::vector<storage::Row> rows = direction == Direction::Forward
                                                   ? m_table.after(cursor, wanted, memos)
                                                   : m_table.before(cursor, wanted, memos);
        for (const storage::Row& row : rows) {
            if (accepts(row)) {
                out.push_back(row);
                if (out.size() == count)
                    break;
            }
        }
        // A short read means the table ended in that direction.
        if (int(rows.size()) < wanted)
            break;
        cursor = rows.back().id;
    }
    return out;
}

std::optional<storage::Row> TRowChooser::readFull(storage::RowId id) const
{
    return m_table.read(id, storage::Memos::Load);
}

std::optional<storage::Row> TRowChooser::shownFrom(std::optional<storage::Row> row, Direction direction) const
{
    if (!row || accepts(*row))
        return row;
    const std::vector<storage::Row> next = collect(direction, row->id, 1);
    // collect reads rows as testMemos says, so the chosen row is read again with its memos.
    return next.empty() ? std::nullopt : readFull(next.front().id);
}

std::optional<storage::Row> TRowChooser::first() const
{
    return shownFrom(m_table.first(storage::Memos::Load), Direction::Forward);
}

std::optional<storage::Row> TRowChooser::last() const
{
    return shownFrom(m_table.last(storage::Memos::Load), Direction::Backward);
}

std::optional<storage::Row> TRowChooser::skip(const storage::Row& from, int distance, std::int64_t& moved) const
{
    const std::size_t wanted = std::size_t(distance < 0 ? -std::int64_t(distance) : distance);
    const std::vector<storage::Row> rows =
        collect(distance > 0 ? Direction::Forward : Direction::Backward, from.id, wanted);
    moved = std::int64_t(rows.size()) * (distance > 0 ? 1 : -1);
    // A distance of 0, or no shown row that way, returns from with moved set to 0.
    return rows.empty() ? std::optional<storage::Row>(from) : readFull(rows.back().id);
}

std::int64_t TRowChooser::count() const
{
    const std::optional<storage::Row> row = first();
    if (!row)
        return 0;
    // The walk starts after the first shown row, so that row is added as 1.
    return 1 + std::int64_t(collect(Direction::Forward, row->id, std::size_t(-1)).size());
}

std::int64_t TRowChooser::numberOf(storage::RowId id) const
{
    // A row's number is one more than the shown rows before it, so a row that is not shown numbers
    // as the next shown row would.
    return 1 + std::int64_t(collect(Direction::Backward, id, std::size_t(-1)).size());
}

std::optional<storage::Row> TRowChooser::rowAt(std::int64_t number) const
{
    if (number < 1)
        return std::nullopt;
    std::optional<storage::Row> row = first();
    if (!row || number == 1)
        return row;
    const std::vector<storage::Row> rows = collect(Direction::Forward, row->id, std::size_t(number - 1));
    if (std::int64_t(rows.size()) != number - 1)
        return std::nullopt;
    return readFull(rows.back().id);
}
