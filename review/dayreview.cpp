#include "review/dayreview.h"

#include "review/reviewplan.h"

#include <QDateTime>

#include <algorithm>

std::int64_t DayReview::startOf(const QDate& date) { return date.startOfDay().toSecsSinceEpoch(); }

DayReview DayReview::at(ReviewRecord& record, std::int64_t now)
{
    DayReview day;
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    const ReviewSettings settings = record.settings();
    const FsrsScheduler scheduler = record.scheduler();
    std::vector<ReviewRecord::Card> cards = record.dueBy(startOf(today.addDays(kDaysAhead + 1)) - 1);
    const std::set<QString> reviewed = record.reviewedSince(startOf(today));
    day.reviewedToday = int(reviewed.size());

    std::vector<ReviewPlan::Entry> entries;
    entries.reserve(cards.size());
    for (const ReviewRecord::Card& c : cards) {
        ReviewPlan::Entry e;
        e.dueDay = int(today.daysTo(QDateTime::fromSecsSinceEpoch(c.memory.due).date()));
        e.due = c.memory.due;
        e.recall = scheduler.retrievability(c.memory, now);
        e.reviewedToday = reviewed.count(c.key()) > 0;
        entries.push_back(e);
    }
    const std::vector<int> planned = ReviewPlan::plan(entries, settings.dailyLimit, day.reviewedToday);

    day.coming.resize(std::size_t(kDaysAhead));
    for (int d = 0; d < kDaysAhead; ++d)
        day.coming[std::size_t(d)].date = today.addDays(d + 1);
    for (std::size_t c = 0; c < cards.size(); ++c) {
        const int d = planned[c];
        if (d == 0)
            day.today.push_back({std::move(cards[c]), entries[c].recall, entries[c].dueDay});
        else if (d <= kDaysAhead)
            ++day.coming[std::size_t(d - 1)].count;
        if (d > 0 && entries[c].dueDay <= 0)
            ++day.overdue;
    }
    // The cards came by due time, and stay so.
    std::stable_sort(day.today.begin(), day.today.end(),
                     [](const Item& a, const Item& b) { return a.card.memory.due < b.card.memory.due; });
    return day;
}
