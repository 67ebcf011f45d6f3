/*
 * Puts rows, and per-id values, read in one statement back into the order their ids were asked in.
 * Each function looks up what was found by id while walking the requested ids.
 */
#include "platform/storage/common/idorder.h"

namespace storage {

std::vector<Row> IdOrder::rows(const std::vector<RowId>& ids, std::vector<Row> found)
{
    // emplace keeps the first row of a duplicated id. Rows whose ids were not asked for are
    // dropped, and an id asked twice yields its row twice.
    std::map<RowId, Row> byId;
    for (Row& row : found)
        byId.emplace(row.id, std::move(row));
    std::vector<Row> out;
    out.reserve(byId.size());
    for (RowId id : ids)
        if (const auto it = byId.find(id); it != byId.end())
            out.push_back(it->second);
    return out;
}

std::vector<std::optional<std::int64_t>> IdOrder::values(const std::vector<RowId>& ids,
                                                         const std::map<RowId, std::int64_t>& found)
{
    // Unlike rows(), every id gets a slot, so the result has exactly ids.size() entries.
    std::vector<std::optional<std::int64_t>> out;
    out.reserve(ids.size());
    for (RowId id : ids) {
        const auto it = found.find(id);
        out.push_back(it == found.end() ? std::nullopt : std::optional<std::int64_t>(it->second));
    }
    return out;
}

}  // namespace storage
