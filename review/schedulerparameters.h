#pragma once
// The scheduler's settings: the model's weights, the recall the learner aims
// at, the short steps of learning and relearning, the longest interval, and
// whether intervals are spread a little at random.

#include <array>
#include <cstdint>
#include <vector>

struct SchedulerParameters {
    // The model's published default weights, which fit learners at large.
    std::array<double, 21> weights = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                      0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                      1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
    // The recall at which a card falls due; the learner chooses it within
    // [minimumRetention, maximumRetention].
    double desiredRetention = 0.9;
    std::vector<int> learningSteps = {60, 600};  // seconds (1 and 10 minutes)
    std::vector<int> relearningSteps = {600};    // seconds (10 minutes)
    int maximumInterval = 36500;                 // days
    // Off, every run of the same log gives the same dates; on, intervals of
    // a few days or more move by up to a few percent, drawn from fuzzSeed,
    // so that cards learnt together do not stay together.
    bool fuzz = false;
    std::uint64_t fuzzSeed = 0;

    static constexpr double minimumRetention = 0.7;
    static constexpr double maximumRetention = 0.97;

    // Raises Exception naming the first setting out of its bounds: a
    // retention outside [0.7, 0.97], a weight that is not finite or would
    // break the model, a step that is not positive, an interval below a day.
    void validate() const;

    friend bool operator==(const SchedulerParameters&, const SchedulerParameters&) = default;
};
