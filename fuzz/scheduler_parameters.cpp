// Feeds arbitrary bytes to the readers of a learner's scheduler parameters
// as typed (steps such as "1m,10m", the 21 weights); the first byte chooses
// which. What they read is refused with Exception or, once within bounds,
// schedules a card through its steps to a memory within the model's bounds;
// steps read back as they are written.
#include "platform/core/exception.h"
#include "review/fsrsscheduler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

void scheduleWith(const SchedulerParameters& parameters)
{
    std::optional<FsrsScheduler> scheduler;
    try {
        scheduler.emplace(parameters);
    } catch (const Exception&) {
        return;
    }
    CardMemory card;
    std::int64_t now = 1767261600;
    for (const Grade grade : {Grade::Good, Grade::Again, Grade::Hard, Grade::Good, Grade::Easy, Grade::Again,
                              Grade::Good, Grade::Good}) {
        card = scheduler->review(card, now, grade);
        if (!(card.stability >= 0.001 && card.stability <= 36500 && card.difficulty >= 1 && card.difficulty <= 10) ||
            card.due <= now || card.due - now > std::int64_t(parameters.maximumInterval) * 86400) {
            std::fprintf(stderr, "a memory out of bounds: stability %g, difficulty %g, due in %lld s\n",
                         card.stability, card.difficulty, static_cast<long long>(card.due - now));
            std::abort();
        }
        now = card.due;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    SchedulerParameters parameters;
    try {
        if (data[0] & 1) {
            parameters.weights = SchedulerParameters::parseWeights(text);
        } else {
            const std::vector<int> steps = SchedulerParameters::parseSteps(text);
            if (SchedulerParameters::parseSteps(SchedulerParameters::stepsText(steps)) != steps) {
                std::fprintf(stderr, "steps do not read back as written\n");
                std::abort();
            }
            (data[0] & 2 ? parameters.relearningSteps : parameters.learningSteps) = steps;
        }
    } catch (const Exception&) {
        return 0;
    }
    scheduleWith(parameters);
    return 0;
}
