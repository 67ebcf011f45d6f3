#pragma once
// The rows a record filter accepts. The filter may look at any field, so
// each row it is asked about is read with its memos, and rows are read a
// chunk at a time until enough pass; counting and numbering walk the rows.

#include "dataset/rowchooser.h"

class TRecordFilterRows : public TRowChooser {
public:
    TRecordFilterRows(const storage::Table& table, RowTest recordFilter)
        : TRowChooser(table), m_recordFilter(std::move(recordFilter))
    {
    }

    storage::Memos testMemos() const override { return storage::Memos::Load; }
    bool accepts(const storage::Row& row) const override { return m_recordFilter(row); }

protected:
    std::vector<storage::Row> collectRows(Direction direction, storage::RowId from, std::size_t count) const override;

private:
    RowTest m_recordFilter;
};
