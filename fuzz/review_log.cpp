// Feeds arbitrary bytes to the reader of a review log, which a person or
// another program writes, and schedules what it takes.
//
// A log is refused with Exception, or every review in it is scheduled (or
// refused as going back in time) to a card memory within the model's
// bounds, and each line written reads back as the review it came from.
#include "platform/core/exception.h"
#include "review/fsrsscheduler.h"
#include "review/reviewlog.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, const std::string& line)
{
    std::fprintf(stderr, "%s: %s\n", what, line.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ReviewLogEntry> reviews;
    try {
        reviews = ReviewLog::parse(bytes);
    } catch (const Exception&) {
        return 0;
    }
    static const FsrsScheduler scheduler;
    std::vector<CardMemory> after;
    try {
        after = ReviewLog::schedule(reviews, scheduler);
    } catch (const Exception&) {
        return 0;
    }
    if (after.size() != reviews.size())
        std::abort();
    for (std::size_t i = 0; i < reviews.size(); ++i) {
        const CardMemory& m = after[i];
        const std::string line = ReviewLog::formatLine(reviews[i], m);
        if (!(m.stability >= 0.001 && m.stability <= 36500 && m.difficulty >= 1 && m.difficulty <= 10))
            fail("a memory out of the model's bounds", line);
        if (m.due <= reviews[i].time || m.due - reviews[i].time > 36500LL * 86400 || m.lastReview != reviews[i].time)
            fail("a due time out of bounds", line);
        // The first three fields of a written line are the review itself.
        const std::string head = line.substr(0, line.find(',', line.find(',', line.find(',') + 1) + 1));
        const std::vector<ReviewLogEntry> again = ReviewLog::parse(head);
        if (again.size() != 1 || again[0].card != reviews[i].card || again[0].time != reviews[i].time ||
            again[0].grade != reviews[i].grade)
            fail("a written review does not read back", line);
    }
    return 0;
}
