#pragma once
// An order in which a table is read: the order rows were stored in
// (StoredOrder) or the order of one of the table's indexes (IndexOrder).
// The table reads through whichever is current, so each read is written
// once for each order rather than chosen row by row.
//
// A row gone since it was read is anchored where it was last seen; a row
// never seen anchors nothing.
#include "platform/storage/common/storage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace storage {

class RowOrder {
public:
    virtual ~RowOrder() = default;

    // The index's name; empty for the stored order.
    virtual const std::string& name() const = 0;

    virtual std::optional<Row> first(Memos memos) const = 0;
    virtual std::optional<Row> last(Memos memos) const = 0;
    virtual std::vector<Row> after(RowId id, int count, Memos memos) const = 0;
    virtual std::vector<Row> before(RowId id, int count, Memos memos) const = 0;
    virtual std::optional<Row> skip(RowId id, std::int64_t n, std::int64_t* moved, Memos memos) const = 0;
    // From 1; 0 for a row never seen.
    virtual std::int64_t rowNumber(RowId id) const = 0;
    virtual std::optional<Row> rowAt(std::int64_t number, Memos memos) const = 0;

    // For a search in this order: what sorts the rows, and the condition
    // (with its bindings) for the rows after a row; nullopt when the row was
    // never seen.
    virtual std::string orderBy() const = 0;
    struct After {
        std::string condition;
        std::optional<std::string> key;  // bound first (a BLOB) when set
        std::int64_t pos = 0;            // bound next
    };
    virtual std::optional<After> afterCondition(RowId id) const = 0;
};

}  // namespace storage
