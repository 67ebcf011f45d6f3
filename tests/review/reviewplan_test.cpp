// The spreading of reviews over the days: the rules on small cases, and a
// library followed day by day, which checks the plan each day against what
// it promises.
#include "review/reviewplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace {

using Entry = ReviewPlan::Entry;

constexpr std::int64_t kDay = 86400;

Entry due(int day, std::int64_t second = 0, double recall = 0.9) { return {day, day * kDay + second, recall, false}; }

TEST(ReviewPlan, Rules)
{
    const struct {
        const char* what;
        std::vector<Entry> cards;
        int limit;
        int reviewedToday;
        std::vector<int> days;
    } cases[] = {
        {"nothing crowded: each on today or its own day", {due(0), due(-3), due(2), due(5)}, 5, 0, {0, 0, 2, 5}},
        {"today takes the oldest due",
         {due(0, 50), due(-1, 10), due(0, 10), due(-2, 0)}, 3, 0, {1, 0, 0, 0}},
        {"what was reviewed today takes today's room", {due(0, 10), due(0, 20), due(-1)}, 3, 2, {1, 1, 0}},
        {"the overdue carried over, most forgotten first",
         {due(-5, 0, 0.8), due(-4, 0, 0.5), due(-3, 0, 0.7), due(-2, 0, 0.6)}, 1, 0, {0, 1, 3, 2}},
        {"a crowded day's overflow goes to the day before",
         {due(3, 1), due(3, 2), due(3, 3), due(3, 4)}, 2, 0, {2, 2, 3, 3}},
        {"and as far back as today, the earliest due; past it, the day after",
         {due(1, 1), due(1, 2), due(1, 3)}, 1, 0, {0, 2, 1}},
        {"a day that is full keeps its own; the crowd moves before it",
         {due(2, 1), due(2, 2), due(1, 1), due(1, 2)}, 2, 0, {2, 2, 1, 1}},
        {"with no room left in time, the first day with room after",
         {due(-1, 1), due(-1, 2), due(-1, 3), due(1, 5)}, 1, 0, {0, 1, 2, 3}},
        {"nothing", {}, 20, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReviewPlan::plan(c.cards, c.limit, c.reviewedToday), c.days) << c.what;

    // A card reviewed today and due again later today (a short step) stays
    // today without taking more room.
    Entry again = due(0, 600);
    again.reviewedToday = true;
    EXPECT_EQ(ReviewPlan::plan({again, due(0, 10), due(0, 20)}, 2, 1), (std::vector<int>{0, 0, 1}));
}

// What the plan promises, checked on one day's plan.
void checkPlan(const std::vector<Entry>& cards, const std::vector<int>& days, int limit, const std::string& when)
{
    std::map<int, int> count;
    for (std::size_t c = 0; c < cards.size(); ++c) {
        ASSERT_GE(days[c], 0) << when;
        if (!(days[c] == 0 && cards[c].reviewedToday))
            ++count[days[c]];
    }
    for (const auto& [day, n] : count)
        ASSERT_LE(n, limit) << when << ", day " << day;
    for (std::size_t c = 0; c < cards.size(); ++c) {
        const Entry& e = cards[c];
        if (e.dueDay >= 1 && days[c] > e.dueDay) {
            // Late only when every day up to its due day is full.
            for (int d = 0; d <= e.dueDay; ++d)
                ASSERT_EQ(count[d], limit) << when << ": a card due on day " << e.dueDay << " planned on day "
                                           << days[c] << " while day " << d << " has room";
        }
        for (std::size_t o = 0; o < cards.size(); ++o) {
            const Entry& f = cards[o];
            if (e.dueDay > 0 || f.dueDay > 0)
                continue;
            // Today the oldest due; after today the most forgotten first.
            if (days[c] == 0 && days[o] > 0) {
                ASSERT_LE(e.due, f.due) << when;
            }
            if (days[c] > 0 && days[o] > 0 && e.recall < f.recall) {
                ASSERT_LE(days[c], days[o]) << when;
            }
        }
    }
}

// A library followed day by day: each day the learner reviews what the plan
// gives for today, and each card reviewed falls due again some days later.
struct Simulation {
    struct Card {
        std::int64_t due;
        int interval;  // days till it falls due again after a review
    };
    std::vector<Card> cards;
    int limit = 10;
    int lateReviews = 0;  // reviews on a day after the card's due day
    int mostInADay = 0;

    void run(int days, std::mt19937& random)
    {
        for (int today = 0; today < days; ++today) {
            std::vector<Entry> entries;
            for (const Card& c : cards) {
                const int dueDay = int(std::floor(double(c.due) / kDay)) - today;
                // The longer overdue, the more forgotten.
                entries.push_back({dueDay, c.due, std::exp(std::min(0, dueDay) / double(c.interval)), false});
            }
            const std::vector<int> plan = ReviewPlan::plan(entries, limit, 0);
            checkPlan(entries, plan, limit, "day " + std::to_string(today));
            if (::testing::Test::HasFatalFailure())
                return;
            int reviewed = 0;
            for (std::size_t c = 0; c < cards.size(); ++c) {
                if (plan[c] != 0)
                    continue;
                ++reviewed;
                if (entries[c].dueDay < 0)
                    ++lateReviews;
                Card& card = cards[c];
                card.interval = std::min(60, card.interval * 2 + int(random() % 3));
                card.due = (today + card.interval) * kDay + std::int64_t(random() % kDay);
            }
            mostInADay = std::max(mostInADay, reviewed);
        }
    }
};

TEST(ReviewPlan, ADayByDaySimulationNeverExceedsTheLimitNorReviewsLateWhenThereWasRoom)
{
    std::mt19937 random(28);
    for (int trial = 0; trial < 20; ++trial) {
        // Crowded days now and then, but fewer cards than the days can take:
        // a plan that brings the crowd forward reviews nothing late.
        Simulation s;
        s.limit = 8 + int(random() % 8);
        const int count = s.limit * 6;
        for (int c = 0; c < count; ++c) {
            const int day = c % 3 == 0 ? 20 : 1 + int(random() % 40);
            s.cards.push_back({day * kDay + std::int64_t(random() % kDay), 5 + int(random() % 6)});
        }
        s.run(120, random);
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "trial " << trial;
        EXPECT_LE(s.mostInADay, s.limit) << "trial " << trial;
        EXPECT_EQ(s.lateReviews, 0) << "trial " << trial;
    }
}

TEST(ReviewPlan, ABacklogIsWorkedOffAtTheLimitMostForgottenFirst)
{
    std::mt19937 random(7);
    Simulation s;
    s.limit = 10;
    // Fifty cards overdue by up to a month, on a learner back from a break.
    for (int c = 0; c < 50; ++c)
        s.cards.push_back({-std::int64_t(1 + random() % 30) * kDay, 1 + int(random() % 10)});
    s.run(30, random);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(s.mostInADay, 10);
    EXPECT_GT(s.lateReviews, 0);
}

}  // namespace
