// The hiding: each step hides its share, spread over the whole text, and the
// last step hides every word.
#include "study/hidingschedule.h"

#include "platform/core/exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

TEST(HidingSchedule, EachStepHidesItsShareAndTheLastHidesAll)
{
    for (int words : {0, 1, 2, 3, 7, 10, 101, 1000}) {
        for (int steps : {1, 2, 3, 5, 7, 20}) {
            const HidingSchedule s(words, steps, std::uint64_t(words * 31 + steps));
            for (int step = 0; step <= steps; ++step) {
                int hidden = 0;
                for (int w = 0; w < words; ++w)
                    hidden += s.hiddenAt(w, step);
                const int expected = int(std::lround(double(words) * step / steps));
                EXPECT_EQ(hidden, step == steps ? words : expected) << words << " words, step " << step << "/" << steps;
                EXPECT_EQ(hidden, HidingSchedule::hiddenCount(words, steps, step));
            }
        }
    }
}

TEST(HidingSchedule, AWordOnceHiddenStaysHidden)
{
    const HidingSchedule s(200, 5, 99);
    for (int w = 0; w < 200; ++w) {
        EXPECT_GE(s.stepOf(w), 1);
        EXPECT_LE(s.stepOf(w), 5);
        for (int step = s.stepOf(w); step <= 5; ++step)
            EXPECT_TRUE(s.hiddenAt(w, step));
    }
}

// Over many seeds each quarter of the text receives its share at every
// step: the hidden words are drawn from all positions alike, not piled at
// the start. A quarter of 100 words at step 1 of 5 gets 20 on average, with a
// spread of about 3.5 in one study; the mean of 4,000 studies is 20 within
// a few hundredths, so a tolerance of a quarter of a word fails no fair
// schedule and every biased one.
TEST(HidingSchedule, EveryQuarterOfTheTextThinsOutAlike)
{
    constexpr int kWords = 400;
    constexpr int kSteps = 5;
    constexpr int kSeeds = 4000;
    double sum[kSteps + 1][4] = {};
    std::vector<int> firstStepHits(kWords, 0);
    for (int seed = 0; seed < kSeeds; ++seed) {
        const HidingSchedule s(kWords, kSteps, std::uint64_t(seed));
        for (int w = 0; w < kWords; ++w) {
            for (int step = 1; step <= kSteps; ++step)
                sum[step][w * 4 / kWords] += s.hiddenAt(w, step);
            firstStepHits[std::size_t(w)] += s.hiddenAt(w, 1);
        }
    }
    for (int step = 1; step <= kSteps; ++step) {
        const double share = HidingSchedule::hiddenCount(kWords, kSteps, step) / 4.0;
        for (int q = 0; q < 4; ++q)
            EXPECT_NEAR(sum[step][q] / kSeeds, share, 0.25) << "step " << step << ", quarter " << q + 1;
    }
    // And word by word: each is hidden at the first step in a fifth of the
    // studies (800 of 4,000, a spread of about 25); six spreads either way.
    for (int w = 0; w < kWords; ++w)
        EXPECT_NEAR(firstStepHits[std::size_t(w)], kSeeds / 5.0, 6 * std::sqrt(kSeeds * 0.2 * 0.8)) << "word " << w;
}

TEST(HidingSchedule, WordsGivenFirstAreHiddenFromTheFirstStep)
{
    const HidingSchedule s(50, 5, 3, {40, 7, 7, -1, 99, 12});
    EXPECT_EQ(s.stepOf(40), 1);
    EXPECT_EQ(s.stepOf(7), 1);
    EXPECT_EQ(s.stepOf(12), 1);
    EXPECT_EQ(std::vector<int>(s.order().begin(), s.order().begin() + 3), (std::vector<int>{40, 7, 12}));
    // More of them than the first step hides: the first ones go first.
    const HidingSchedule many(10, 5, 3, {9, 8, 7, 6});
    EXPECT_EQ(many.stepOf(9), 1);
    EXPECT_EQ(many.stepOf(8), 1);
    EXPECT_EQ(many.stepOf(7), 2);
    EXPECT_EQ(many.stepOf(6), 2);
}

TEST(HidingSchedule, OneSeedGivesOneSchedule)
{
    EXPECT_EQ(HidingSchedule(300, 5, 42).order(), HidingSchedule(300, 5, 42).order());
    EXPECT_NE(HidingSchedule(300, 5, 42).order(), HidingSchedule(300, 5, 43).order());
}

TEST(HidingSchedule, AStudyNeedsAStep)
{
    EXPECT_THROW(HidingSchedule(10, 0, 1), Exception);
}

}  // namespace
