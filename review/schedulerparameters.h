#pragma once
// The scheduler's settings: the model's weights, the recall the learner aims
// at, the short steps of learning and relearning, the longest interval, and
// whether intervals are spread a little at random.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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
    // retention outside [0.7, 0.97], a weight outside its range (see
    // weightRange), a step that is not a whole number of minutes from one
    // minute to less than a day, a maximum interval outside 1 to 36,500 days.
    void validate() const;

    // The range a weight of the model keeps to, those a fitted set of
    // weights is held to.
    struct Range {
        double low, high;
    };
    static Range weightRange(std::size_t index);

    // Steps as a learner writes them: "1m,10m", "30m,2h", minutes (m) or
    // hours (h), whole; "" or "none" for no step. Raises Exception saying
    // what is wrong; the steps are checked by validate().
    static std::vector<int> parseSteps(std::string_view text);
    static std::string stepsText(const std::vector<int>& steps);
    // The 21 weights, separated by commas. Raises Exception for another
    // count or what is not a number; the ranges are checked by validate().
    static std::array<double, 21> parseWeights(std::string_view text);

    friend bool operator==(const SchedulerParameters&, const SchedulerParameters&) = default;
};
