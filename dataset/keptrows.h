#pragma once
// The rows a filter condition kept (a TFilterView, brought up to date with
// the table before each use), with the record filter deciding on top of it
// when one is set. The cursor then moves over the kept rows instead of the
// table's. Without a record filter the kept list counts and numbers the
// rows by itself; with one, only a walk knows which kept rows are shown.

#include "dataset/filterview.h"
#include "dataset/rowchooser.h"

class TKeptRows : public TRowChooser {
public:
    // `recordFilter` may be empty: every kept row is shown.
    TKeptRows(const storage::Table& table, TFilterView& view, RowTest recordFilter)
        : TRowChooser(table), m_view(view), m_recordFilter(std::move(recordFilter))
    {
    }

    // The condition was tested when the list was made; a row is read with
    // its memos for a test against the list, as for a record filter.
    storage::Memos testMemos() const override { return storage::Memos::Load; }
    bool accepts(const storage::Row& row) const override;

    std::optional<storage::Row> first() const override;
    std::optional<storage::Row> last() const override;
    std::int64_t count() const override;
    std::int64_t numberOf(storage::RowId id) const override;
    std::optional<storage::Row> rowAt(std::int64_t number) const override;

protected:
    std::vector<storage::Row> collectRows(Direction direction, storage::RowId from, std::size_t count) const override;

private:
    // The kept rows, up to date.
    TFilterView& kept() const;
    bool passes(const storage::Row& row) const { return !m_recordFilter || m_recordFilter(row); }
    // The kept row at `index` of the list, with its memos, when it is still
    // there and the record filter passes it.
    std::optional<storage::Row> shownAt(std::size_t index) const;

    TFilterView& m_view;
    RowTest m_recordFilter;
};
