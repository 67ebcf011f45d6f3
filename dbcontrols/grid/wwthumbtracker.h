#pragma once
// The grid's scroll thumb stands at the current row's number in the table.
// Counting that number walks every row before the current one, so on a long
// table it would cost more than the move itself; the tracker carries the
// number along from one position of the cursor to the next instead:
//
// - after a move of the grid's own, which knows how many rows it went, the
//   number moves by as many, provided the table holds as many rows as before;
// - after any other change, the current row is looked for among the rows the
//   window showed last time (or the row current then among the rows shown
//   now), and the number follows the difference of places;
// - only when neither tells (a jump, rows added or deleted, nothing known)
//   is the number counted again.

#include "platform/storage/common/storage.h"

#include <QtGlobal>

#include <functional>
#include <vector>

class TwwThumbTracker {
public:
    // The current row's number (from 1) with the cursor showing `rows`,
    // `active` among them current, in a table of `count` rows. `countRowNumber`
    // counts it when it cannot be carried. The answer is remembered for the
    // next call.
    qint64 rowNumber(const std::vector<storage::Row>& rows, int active, qint64 count,
                     const std::function<qint64()>& countRowNumber);

    // A move of the grid's own went `moved` rows from the row last numbered,
    // and the table now holds `count` rows. The next rowNumber() takes the
    // number as moved, without looking, when the count is unchanged.
    void movedBy(qint64 moved, qint64 count);

    // Nothing is known any more: the next number is counted.
    void forget();
    // A number is known to carry from.
    bool known() const { return m_number > 0; }

private:
    qint64 carried(const std::vector<storage::Row>& rows, int active, qint64 count) const;

    qint64 m_number = -1;   // the row number last given
    qint64 m_count = -1;    // the table's rows then
    int m_active = -1;      // the current row's place in the window then
    std::vector<storage::RowId> m_ids;  // the window's rows then
    bool m_moved = false;   // m_number was moved by movedBy and holds as it is
};
