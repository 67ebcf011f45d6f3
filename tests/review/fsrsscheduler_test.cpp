// The scheduler: a card's first review of each grade, a lapse and its
// relearning, the count of days by UTC dates, the desired retention's bounds,
// the longest interval, the order of the intervals of Hard, Good and Easy,
// and the spread of fuzz. The expected stabilities and difficulties of the
// logs below are the reference FSRS implementation's, to eight decimals.
#include "review/fsrsscheduler.h"

#include "platform/core/exception.h"
#include "review/utctime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

std::int64_t at(const char* iso)
{
    const std::optional<std::int64_t> t = UtcTime::parse(iso);
    EXPECT_TRUE(t) << iso;
    return t.value_or(0);
}

constexpr std::int64_t minute = 60, day = 86400;

TEST(FsrsScheduler, AFirstReviewStartsFromTheGradesInitialMemory)
{
    struct Case {
        Grade grade;
        double stability, difficulty;
        CardState state;
        std::int64_t wait;
        int step;
    };
    const Case cases[] = {
        // Again and Hard stay on the first step (Hard between the first
        // two, 6 minutes), Good goes to the second, Easy to the schedule.
        {Grade::Again, 0.212, 6.4133, CardState::Learning, 1 * minute, 0},
        {Grade::Hard, 1.2931, 5.11217071, CardState::Learning, 6 * minute, 0},
        {Grade::Good, 2.3065, 2.11810397, CardState::Learning, 10 * minute, 1},
        {Grade::Easy, 8.2956, 1, CardState::Review, 8 * day, 0},
    };
    const FsrsScheduler scheduler;
    const std::int64_t now = at("2026-01-01T10:00:00Z");
    for (const Case& c : cases) {
        const CardMemory after = scheduler.review(CardMemory{}, now, c.grade);
        SCOPED_TRACE(int(c.grade));
        EXPECT_DOUBLE_EQ(after.stability, c.stability);
        EXPECT_DOUBLE_EQ(after.difficulty, c.difficulty);
        EXPECT_EQ(after.state, c.state);
        EXPECT_EQ(after.due, now + c.wait);
        EXPECT_EQ(after.learningStep, c.step);
        EXPECT_EQ(after.lastReview, now);
        EXPECT_EQ(after.reps, 1);
        EXPECT_EQ(after.lapses, 0);
    }
}

// One card's life: on schedule, forgotten, relearnt, reviewed twice the
// same UTC date (the second with no day elapsed) and again a second after
// midnight UTC (a day elapsed).
TEST(FsrsScheduler, ALapseRelearnsAndDaysAreCountedByUtcDates)
{
    struct Step {
        const char* time;
        Grade grade;
        double stability, difficulty;
        const char* due;
        CardState state;
    };
    const Step steps[] = {
        {"2026-01-01T10:00:00Z", Grade::Easy, 8.2956, 1, "2026-01-09T10:00:00Z", CardState::Review},
        {"2026-01-09T10:00:00Z", Grade::Good, 38.90515015, 1, "2026-02-17T10:00:00Z", CardState::Review},
        {"2026-03-01T10:00:00Z", Grade::Again, 2.95572765, 7.02698957, "2026-03-01T10:10:00Z", CardState::Relearning},
        {"2026-03-01T10:10:00Z", Grade::Good, 2.95572765, 7.01519095, "2026-03-04T10:10:00Z", CardState::Review},
        {"2026-03-02T10:10:00Z", Grade::Hard, 4.30119238, 8.00377303, "2026-03-06T10:10:00Z", CardState::Review},
        // The same date: stability kept, and Good still a day beyond Hard.
        {"2026-03-02T23:59:59Z", Grade::Good, 4.30119238, 7.99099763, "2026-03-07T23:59:59Z", CardState::Review},
        {"2026-03-03T00:00:01Z", Grade::Easy, 7.40601598, 7.30491103, "2026-03-10T00:00:01Z", CardState::Review},
    };
    const FsrsScheduler scheduler;
    CardMemory card;
    int reps = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        card = scheduler.review(card, at(s.time), s.grade);
        EXPECT_NEAR(card.stability, s.stability, 1e-9);
        EXPECT_NEAR(card.difficulty, s.difficulty, 1e-9);
        EXPECT_EQ(UtcTime::format(card.due), s.due);
        EXPECT_EQ(card.state, s.state);
        EXPECT_EQ(card.reps, ++reps);
    }
    EXPECT_EQ(card.lapses, 1);
}

// A card on its third learning step when the learner keeps only one: it
// counts as on the last step there is.
TEST(FsrsScheduler, ACardOnAStepNoLongerThereIsOnTheLastOne)
{
    SchedulerParameters three;
    three.learningSteps = {60, 600, 3600};
    const std::int64_t now = at("2026-01-01T10:00:00Z");
    CardMemory card = FsrsScheduler(three).review(CardMemory{}, now, Grade::Good);
    card = FsrsScheduler(three).review(card, now + 600, Grade::Good);
    ASSERT_EQ(card.learningStep, 2);

    SchedulerParameters one;
    one.learningSteps = {300};
    const FsrsScheduler scheduler(one);
    const std::int64_t later = now + 4200;
    const CardMemory again = scheduler.review(card, later, Grade::Again);
    EXPECT_EQ(again.state, CardState::Learning);
    EXPECT_EQ(again.due, later + 300);
    EXPECT_EQ(again.learningStep, 0);
    // Hard: half as long again as the one step, to the minute (7.5 up to 8).
    EXPECT_EQ(scheduler.review(card, later, Grade::Hard).due, later + 480);
    EXPECT_EQ(scheduler.review(card, later, Grade::Good).state, CardState::Review);
}

TEST(FsrsScheduler, AReviewBeforeTheLastOneIsRefused)
{
    const FsrsScheduler scheduler;
    const CardMemory card = scheduler.review(CardMemory{}, at("2026-01-02T10:00:00Z"), Grade::Good);
    EXPECT_THROW(scheduler.review(card, at("2026-01-02T09:59:59Z"), Grade::Good), Exception);
    EXPECT_NO_THROW(scheduler.review(card, at("2026-01-02T10:00:00Z"), Grade::Good));
}

TEST(FsrsScheduler, TheDesiredRetentionStaysWithinItsBounds)
{
    for (double refused : {0.0, 0.69, 0.6999, 0.9701, 0.98, 1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SchedulerParameters p;
        p.desiredRetention = refused;
        try {
            FsrsScheduler{p};
            ADD_FAILURE() << refused << " was taken";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("retention"), std::string::npos) << e.what();
        }
    }
    // Within them, a higher retention reviews sooner.
    std::int64_t previous = std::numeric_limits<std::int64_t>::max();
    for (double retention : {0.7, 0.8, 0.9, 0.95, 0.97}) {
        SchedulerParameters p;
        p.desiredRetention = retention;
        const CardMemory card = FsrsScheduler(p).review(CardMemory{}, day, Grade::Easy);
        EXPECT_LT(card.due, previous) << retention;
        previous = card.due;
    }
}

TEST(FsrsScheduler, OtherParametersOutOfBoundsAreRefused)
{
    auto refused = [](auto change) {
        SchedulerParameters p;
        change(p);
        EXPECT_THROW(FsrsScheduler{p}, Exception);
    };
    refused([](SchedulerParameters& p) { p.weights[20] = 0; });
    refused([](SchedulerParameters& p) { p.weights[3] = std::numeric_limits<double>::infinity(); });
    refused([](SchedulerParameters& p) { p.weights[8] = -1; });
    refused([](SchedulerParameters& p) { p.weights[4] = 0.5; });
    refused([](SchedulerParameters& p) { p.weights[17] = 2.01; });
    refused([](SchedulerParameters& p) { p.weights[0] = std::numeric_limits<double>::quiet_NaN(); });
    refused([](SchedulerParameters& p) { p.learningSteps = {0}; });
    refused([](SchedulerParameters& p) { p.learningSteps = {90}; });
    refused([](SchedulerParameters& p) { p.relearningSteps = {86400}; });
    refused([](SchedulerParameters& p) { p.maximumInterval = 0; });
}

TEST(SchedulerParameters, StepsAndWeightsReadAsALearnerWritesThem)
{
    EXPECT_EQ(SchedulerParameters::parseSteps("1m,10m"), (std::vector<int>{60, 600}));
    EXPECT_EQ(SchedulerParameters::parseSteps(" 30m , 2h "), (std::vector<int>{1800, 7200}));
    EXPECT_EQ(SchedulerParameters::parseSteps("none"), std::vector<int>{});
    EXPECT_EQ(SchedulerParameters::parseSteps(""), std::vector<int>{});
    for (const std::vector<int>& steps : {std::vector<int>{}, {60, 600}, {600, 3600, 5400}})
        EXPECT_EQ(SchedulerParameters::parseSteps(SchedulerParameters::stepsText(steps)), steps);
    for (const char* bad : {"10", "10s", "1d", "m", "1m,,10m", "-1m", "1.5h", "1m 10m"})
        EXPECT_THROW(SchedulerParameters::parseSteps(bad), Exception) << bad;
    // Read, but out of bounds: a day or more.
    SchedulerParameters p;
    p.learningSteps = SchedulerParameters::parseSteps("24h");
    EXPECT_THROW(p.validate(), Exception);

    const SchedulerParameters defaults;
    std::string text;
    for (const double w : defaults.weights)
        text += (text.empty() ? "" : ",") + std::to_string(w);
    EXPECT_EQ(SchedulerParameters::parseWeights(text), defaults.weights);
    for (const char* bad : {"", "1,2,3", "0.212,1.2931,2.3065,8.2956,6.4133,0.8334,3.0194,0.001,1.8722,0.1666,0.796,"
                                        "1.4835,0.0614,0.2629,1.6483,0.6014,1.8729,0.5425,0.0912,0.0658,x"})
        EXPECT_THROW(SchedulerParameters::parseWeights(bad), Exception) << bad;
}

// Several relearning steps hold the short-term weights down, and the
// parameters stay as given.
TEST(FsrsScheduler, SeveralRelearningStepsHoldTheShortTermWeightsDown)
{
    SchedulerParameters p;
    p.weights[17] = p.weights[18] = 1.5;
    p.relearningSteps = {600, 3600};
    const FsrsScheduler held(p);
    EXPECT_EQ(held.parameters(), p);
    p.relearningSteps = {600};
    const FsrsScheduler unheld(p);
    // A same-day Good while relearning: the lower weights raise stability
    // less.
    const CardMemory card{CardState::Relearning, 5, 5, 0, 10 * day, 0, 4, 1};
    EXPECT_LT(held.review(card, 10 * day + 3600, Grade::Good).stability,
              unheld.review(card, 10 * day + 3600, Grade::Good).stability);
}

TEST(FsrsScheduler, NoIntervalPassesTheMaximum)
{
    SchedulerParameters p;
    p.maximumInterval = 30;
    const FsrsScheduler scheduler(p);
    CardMemory card;
    std::int64_t now = at("2026-01-01T10:00:00Z");
    // Easy after each due time: the stability grows far past 30 days.
    for (int i = 0; i < 8; ++i) {
        card = scheduler.review(card, now, Grade::Easy);
        EXPECT_LE(card.due - now, 30 * day);
        now = card.due;
    }
    EXPECT_GT(card.stability, 300);
    EXPECT_EQ(card.due - card.lastReview, 30 * day);

    // The longest there is: stability stops at 100 years.
    const FsrsScheduler longest;
    CardMemory old{CardState::Review, 36000, 1, 0, day, 0, 10, 0};
    old = longest.review(old, day + 36000 * day, Grade::Easy);
    EXPECT_DOUBLE_EQ(old.stability, 36500);
    EXPECT_EQ(old.due - old.lastReview, 36500 * day);
}

// Whatever the card and the delay, Hard never waits longer than Good, and
// Easy always longer than Good.
TEST(FsrsScheduler, HardGoodAndEasyKeepTheirOrder)
{
    const FsrsScheduler scheduler;
    for (double stability : {0.1, 0.5, 1.0, 2.3, 7.0, 40.0, 400.0}) {
        for (double difficulty : {1.0, 5.0, 10.0}) {
            for (std::int64_t days : {0, 1, 3, 30, 1000}) {
                const CardMemory card{CardState::Review, stability, difficulty, 0, 10 * day, 0, 3, 0};
                const std::int64_t now = 10 * day + days * day + 3600;
                const std::int64_t hard = scheduler.review(card, now, Grade::Hard).due;
                const std::int64_t good = scheduler.review(card, now, Grade::Good).due;
                const std::int64_t easy = scheduler.review(card, now, Grade::Easy).due;
                EXPECT_LT(hard, good) << stability << " " << difficulty << " " << days;
                EXPECT_LT(good, easy) << stability << " " << difficulty << " " << days;
                EXPECT_GE(hard - now, day);
            }
        }
    }
}

TEST(FsrsScheduler, RecallFallsFromCertaintyToTheRetentionAtTheStability)
{
    const FsrsScheduler scheduler;
    const std::int64_t last = at("2026-01-01T10:00:00Z");
    const CardMemory card{CardState::Review, 10, 5, last + 10 * day, last, 0, 2, 0};
    EXPECT_DOUBLE_EQ(scheduler.retrievability(card, last), 1);
    EXPECT_NEAR(scheduler.retrievability(card, last + 10 * day), 0.9, 1e-6);
    EXPECT_LT(scheduler.retrievability(card, last + 100 * day), scheduler.retrievability(card, last + 99 * day));
    EXPECT_EQ(scheduler.retrievability(CardMemory{}, last), 0);

    // The time recall falls to a retention is where the curve meets it.
    for (double retention : {0.7, 0.85, 0.9, 0.97}) {
        const std::int64_t due = scheduler.dueAtRetention(card, retention);
        EXPECT_NEAR(scheduler.retrievability(card, due), retention, 1e-6) << retention;
    }
    EXPECT_EQ(scheduler.dueAtRetention(card, 0.9), last + 10 * day);
    EXPECT_THROW(scheduler.dueAtRetention(card, 1), Exception);
    EXPECT_THROW(scheduler.dueAtRetention(card, 0), Exception);
}

// With fuzz, an interval of a few days or more moves within a few percent,
// the same for the same seed; short ones do not move.
TEST(FsrsScheduler, FuzzSpreadsLongIntervalsAndRepeatsForASeed)
{
    const std::int64_t now = 500 * day + 7200;
    const CardMemory card{CardState::Review, 100, 5, 0, 400 * day, 0, 4, 0};
    const std::int64_t plain = FsrsScheduler().review(card, now, Grade::Good).due - now;
    std::set<std::int64_t> seen;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        SchedulerParameters p;
        p.fuzz = true;
        p.fuzzSeed = seed;
        const FsrsScheduler fuzzed(p);
        const std::int64_t days = (fuzzed.review(card, now, Grade::Good).due - now) / day;
        EXPECT_EQ(fuzzed.review(card, now, Grade::Good).due, now + days * day);
        EXPECT_LE(std::abs(double(days) - double(plain / day)), 0.05 * double(plain / day) + 2) << seed;
        seen.insert(days);

        // Reviewed an hour before: one or two days, fuzz or not.
        const CardMemory young{CardState::Review, 1, 5, 0, now - 3600, 0, 1, 0};
        EXPECT_EQ(fuzzed.review(young, now, Grade::Good).due, FsrsScheduler().review(young, now, Grade::Good).due);
    }
    EXPECT_GT(seen.size(), 5u);
}

}  // namespace
