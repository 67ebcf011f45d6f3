#pragma once
// The first field of every row of a table, read from its first row to its
// last in its current order, a blank one as "<blank>".
#include "platform/storage/common/storage.h"

#include <string>
#include <vector>

inline std::vector<std::string> firstFieldsInOrder(storage::Table& table)
{
    std::vector<std::string> out;
    for (std::optional<storage::Row> r = table.first(storage::Memos::Skip); r;) {
        out.push_back(r->values[0].value_or("<blank>"));
        const std::vector<storage::Row> next = table.after(r->id, 1, storage::Memos::Skip);
        r = next.empty() ? std::nullopt : std::optional<storage::Row>(next.front());
    }
    return out;
}
