#pragma once
// The day's review: the cards the learner reviews today, oldest due first,
// within the daily limit (ReviewPlan spreads the rest over the coming days),
// each with its predicted recall now; and how many go on each of the coming
// days. Days are the learner's local calendar days.

#include "review/reviewrecord.h"

#include <QDate>

#include <cstdint>
#include <vector>

class DayReview {
public:
    // How far the plan looks ahead, in days.
    static constexpr int kDaysAhead = 56;

    struct Item {
        ReviewRecord::Card card;
        double recall = 0;  // predicted now, 0 to 1
        int dueDay = 0;     // the day it falls due from today: 0 or less due, more brought forward
    };
    struct Day {
        QDate date;
        int count = 0;
    };

    std::vector<Item> today;  // oldest due first
    int overdue = 0;          // due by today's end, planned on a later day
    int reviewedToday = 0;    // cards reviewed today so far
    std::vector<Day> coming;  // the cards planned for each day from tomorrow, kDaysAhead of them

    // The plan at `now` (seconds since 1970) from what `record` keeps.
    static DayReview at(ReviewRecord& record, std::int64_t now);
    // The start of the local day of `date`, in seconds since 1970.
    static std::int64_t startOf(const QDate& date);
};
