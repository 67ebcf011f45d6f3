/*
 * Carries the current row's number across cursor moves: rowNumber asks carried for a number from a
 * movedBy shift or from the last window, counts only when none comes back, and stores the new
 * window, count and place for the next call.
 */
#include "dbcontrols/grid/wwthumbtracker.h"

qint64 TwwThumbTracker::carried(const std::vector<storage::Row>& rows, int active, qint64 count) const
{
    if (m_moved)
        return m_number;
    // Carrying from the window also needs an unchanged row count and both current places inside
    // their windows; otherwise -1 asks for a count.
    if (!known() || count != m_count || active < 0 || active >= int(rows.size()) || m_active < 0 ||
        m_active >= int(m_ids.size()))
        return -1;
    // The current row among the rows shown last time...
    for (int i = 0; i < int(m_ids.size()); ++i)
        if (m_ids[std::size_t(i)] == rows[std::size_t(active)].id)
            return m_number + (i - m_active);
    // ... or the row current then among the rows shown now.
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[std::size_t(i)].id == m_ids[std::size_t(m_active)])
            return m_number + (active - i);
    return -1;
}

qint64 TwwThumbTracker::rowNumber(const std::vector<storage::Row>& rows, int active, qint64 count,
                                  const std::function<qint64()>& countRowNumber)
{
    qint64 number = carried(rows, active, count);
    m_moved = false;
    // A carried value of 0 or less is counted instead. Example: 50 stored with place 2 current,
    // and the current row found at old place 4, gives 50 + (4 - 2) = 52.
    if (number <= 0)
        number = countRowNumber();
    m_number = number;
    m_count = count;
    m_active = active;
    m_ids.clear();
    for (const storage::Row& row : rows)
        m_ids.push_back(row.id);
    return number;
}

void TwwThumbTracker::movedBy(qint64 moved, qint64 count)
{
    if (!known() || count != m_count)
        return;
    m_number += moved;
    m_moved = true;
}

void TwwThumbTracker::forget()
{
    m_number = -1;
    m_moved = false;
}
