#pragma once
// Every row of the table, placed, counted and numbered by the engine itself:
// the cursor without a filter.

#include "dataset/rowchooser.h"

class TAllRows : public TRowChooser {
public:
    using TRowChooser::TRowChooser;

    // Nothing is tested, so nothing needs the memos.
    storage::Memos testMemos() const override { return storage::Memos::Skip; }
    bool accepts(const storage::Row&) const override { return true; }

    std::optional<storage::Row> skip(const storage::Row& from, int distance, std::int64_t& moved) const override;
    std::int64_t count() const override;
    std::int64_t numberOf(storage::RowId id) const override;
    std::optional<storage::Row> rowAt(std::int64_t number) const override;

protected:
    std::vector<storage::Row> collectRows(Direction direction, storage::RowId from, std::size_t count) const override;
};
