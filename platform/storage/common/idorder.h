#pragma once
// Rows, or sizes of values, read by their ids in one statement come back in
// whatever order the engine finds them: put back in the order the ids were
// asked in. Every driver reads by ids this way.
#include "platform/storage/common/storage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace storage {

class IdOrder {
public:
    // The rows of `ids` that were found, in the order of `ids`.
    static std::vector<Row> rows(const std::vector<RowId>& ids, std::vector<Row> found);
    // A value for each of `ids`, nullopt for an id not found.
    static std::vector<std::optional<std::int64_t>> values(const std::vector<RowId>& ids,
                                                          const std::map<RowId, std::int64_t>& found);
};

}  // namespace storage
