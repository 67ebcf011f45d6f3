#pragma once
// Where a skip of n rows lands, told by row numbers: every driver that
// keeps row numbers skips far this way, and every skip measures its way
// alike.
#include <cstdint>
#include <optional>

namespace storage {

class SkipTarget {
public:
    // |n|, without overflow for the most negative n.
    static std::int64_t distance(std::int64_t n);

    struct Target {
        std::int64_t index = 0;  // of the row landed on, from 0
        std::int64_t moved = 0;  // rows moved, negative backwards
    };
    // A skip of `n` from a row with `before` rows before it in a table of
    // `count` rows; `present` says whether that row is still there (a row
    // gone stands between its neighbours: a step forward lands on the row
    // after it, a step back on the row before). It stops at the table's
    // ends; nullopt when it does not move at all.
    static std::optional<Target> byNumbers(std::int64_t count, std::int64_t before, bool present, std::int64_t n);
};

}  // namespace storage
