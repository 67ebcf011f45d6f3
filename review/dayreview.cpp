#include "review/dayreview.h"

#include "review/reviewplan.h"

#include <QDateTime>

#include <algorithm>

std::int64_t DayReview::startOf(const QDate& date) { return date.startOfDay().toSecsSinceEpoch(); }

// Only today's cards are read. How many fall due on each day is counted by
// the index on due time, and the plan runs on those counts: today's list
// takes the oldest due within today's room, the cards reviewed today and due
// again, and, when room is left, the earliest due of the cards to come that
// the plan brings forward (rule 3 of ReviewPlan: they are always the first in
// due order). So the list costs the same on a library of ten texts as on one
// of a hundred thousand.
DayReview DayReview::at(ReviewRecord& record, std::int64_t now)
{
    DayReview day;
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    const ReviewSettings settings = record.settings();
    const FsrsScheduler scheduler = record.scheduler();
    const int limit = std::max(1, settings.dailyLimit);

    // The start of each day from today to the day after the last planned.
    std::vector<std::int64_t> starts;
    for (int d = 0; d <= kDaysAhead + 1; ++d)
        starts.push_back(startOf(today.addDays(d)));
    const auto dayOf = [&](std::int64_t due) {
        return int(std::upper_bound(starts.begin(), starts.end(), due) - starts.begin()) - 1;
    };
    const auto item = [&](ReviewRecord::Card card) {
        const double recall = scheduler.retrievability(card.memory, now);
        const int dueDay = card.memory.due < starts[0] ? int(today.daysTo(QDateTime::fromSecsSinceEpoch(card.memory.due).date()))
                                                       : dayOf(card.memory.due);
        return Item{std::move(card), recall, dueDay};
    };

    // Cards reviewed today and due again today stay in the room they took.
    const std::set<QString> reviewed = record.reviewedSince(starts[0]);
    day.reviewedToday = int(reviewed.size());
    const int room = std::max(0, limit - day.reviewedToday);
    int again = 0;
    for (const QString& key : reviewed) {
        const qsizetype colon = key.indexOf(u':');
        const std::optional<ReviewRecord::Card> card =
            record.card(key.left(colon).toLongLong(), colon < 0 ? QString() : key.mid(colon + 1));
        if (card && card->memory.due < starts[1]) {
            day.today.push_back(item(*card));
            ++again;
        }
    }

    // Due by today's end: the oldest within the room.
    const std::int64_t dueNow = record.dueBefore(starts[1]) - again;
    const int takenNow = int(std::min<std::int64_t>(room, std::max<std::int64_t>(0, dueNow)));
    for (ReviewRecord::Card& c : record.dueFrom(0, std::size_t(takenNow + again))) {
        if (int(day.today.size()) - again >= takenNow)
            break;
        if (!reviewed.count(c.key()))
            day.today.push_back(item(std::move(c)));
    }

    // The plan on counts: each card due now, and each card to come on its
    // due day, in due order.
    std::vector<ReviewPlan::Entry> entries;
    for (std::int64_t c = 0; c < dueNow; ++c)
        entries.push_back({0, c, 0, false});
    std::int64_t before = record.dueBefore(starts[1]);
    for (int d = 1; d <= kDaysAhead; ++d) {
        const std::int64_t upTo = record.dueBefore(starts[std::size_t(d) + 1]);
        for (std::int64_t c = before; c < upTo; ++c)
            entries.push_back({d, starts[std::size_t(d)] + (c - before), 1, false});
        before = upTo;
    }
    const std::vector<int> planned = ReviewPlan::plan(entries, limit, day.reviewedToday);
    day.coming.resize(std::size_t(kDaysAhead));
    for (int d = 0; d < kDaysAhead; ++d)
        day.coming[std::size_t(d)].date = today.addDays(d + 1);
    int forward = 0;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const int d = planned[e];
        if (d == 0 && entries[e].dueDay > 0)
            ++forward;
        else if (d > 0 && d <= kDaysAhead)
            ++day.coming[std::size_t(d - 1)].count;
        if (d > 0 && entries[e].dueDay <= 0)
            ++day.overdue;
    }
    for (ReviewRecord::Card& c : record.dueFrom(starts[1], std::size_t(forward)))
        day.today.push_back(item(std::move(c)));

    std::stable_sort(day.today.begin(), day.today.end(),
                     [](const Item& a, const Item& b) { return a.card.memory.due < b.card.memory.due; });
    return day;
}
