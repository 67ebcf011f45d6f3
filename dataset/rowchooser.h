#pragma once
// Which rows of a table a cursor shows, and how it finds them among the
// table's: every row (TAllRows), the rows a record filter accepts
// (TRecordFilterRows), or the rows a filter condition kept, with the record
// filter deciding on top of it when one is set (TKeptRows). The cursor asks
// the one in force for the rows it moves over, counts and numbers, so that
// each way of choosing is written once and the cursor keeps only the order
// of its notifications.
//
// A chooser only reads the table it was made on; the cursor makes a new one
// whenever the table, the filters or Filtered change. Rows come in the
// table's current order (an index's, or stored order).

#include "platform/storage/common/storage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TRowChooser {
public:
    enum class Direction { Forward, Backward };
    // The record filter's verdict on a row.
    using RowTest = std::function<bool(const storage::Row& row)>;

    // Rows read at a time when each one is tested: enough to spare the
    // engine a call per row, few enough that a walk stopping at the first
    // shown row reads little past it.
    static constexpr int TestedChunk = 64;

    explicit TRowChooser(const storage::Table& table) : m_table(table) {}
    virtual ~TRowChooser() = default;
    TRowChooser(const TRowChooser&) = delete;
    TRowChooser& operator=(const TRowChooser&) = delete;

    // How rows are read to be tested: with their memos whenever a filter
    // may look at them.
    virtual storage::Memos testMemos() const = 0;
    // Whether the cursor shows `row`, read with testMemos().
    virtual bool accepts(const storage::Row& row) const = 0;

    // Up to `count` shown rows after (Forward) or before `from`, nearest
    // first, read without their memos unless a filter needs them. `from`
    // need not be shown, nor exist any more.
    std::vector<storage::Row> collect(Direction direction, storage::RowId from, std::size_t count) const;

    // The first and last shown rows, with their memos.
    virtual std::optional<storage::Row> first() const;
    virtual std::optional<storage::Row> last() const;
    // `row` (read with its memos) when shown, else the nearest shown row
    // past it in `direction`; nullopt for no row or none past it.
    std::optional<storage::Row> shownFrom(std::optional<storage::Row> row, Direction direction) const;
    // The shown row `distance` rows from `from` (forward when positive),
    // or the last one on the way at an end of the table, with its memos;
    // `moved` says how far it is. `from` itself when no row lies that way.
    virtual std::optional<storage::Row> skip(const storage::Row& from, int distance, std::int64_t& moved) const;

    // The number of shown rows.
    virtual std::int64_t count() const;
    // The number from 1 of a shown row among the shown ones; a row not
    // shown (or gone) numbers as the next shown row would.
    virtual std::int64_t numberOf(storage::RowId id) const;
    // The shown row numbered `number` (from 1), with its memos; nullopt
    // past the last.
    virtual std::optional<storage::Row> rowAt(std::int64_t number) const;

protected:
    virtual std::vector<storage::Row> collectRows(Direction direction, storage::RowId from,
                                                  std::size_t count) const = 0;
    // The walk over the table's rows `chunk` at a time (0: as many as are
    // still wanted), keeping the accepted ones.
    std::vector<storage::Row> walk(Direction direction, storage::RowId from, std::size_t count, int chunk) const;
    std::optional<storage::Row> readFull(storage::RowId id) const;

    const storage::Table& m_table;
};
