#include "platform/storage/common/skiptarget.h"

#include <algorithm>
#include <limits>

namespace storage {

std::int64_t SkipTarget::distance(std::int64_t n)
{
    if (n >= 0)
        return n;
    return n == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -n;
}

std::optional<SkipTarget::Target> SkipTarget::byNumbers(std::int64_t count, std::int64_t before, bool present,
                                                         std::int64_t n)
{
    Target t;
    if (n > 0) {
        // From the row, or from the one before the place of a row gone.
        const std::int64_t from = present ? before : before - 1;
        t.index = std::min(from + std::min(n, count + 1), count - 1);
        t.moved = t.index - from;
    } else {
        t.index = std::max(before + std::max(n, -(count + 1)), std::int64_t(0));
        t.moved = t.index - before;
    }
    if (n > 0 ? t.moved <= 0 : t.moved >= 0)
        return std::nullopt;
    return t;
}

}  // namespace storage
