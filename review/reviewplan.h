#pragma once
// Which day each card is reviewed on, when more fall due than the learner's
// daily limit allows. The scheduler puts each card's due time where its
// predicted recall falls to the desired retention; a review on or before
// that day keeps the recall above it, a review after it does not. So:
//
//  1. Today takes the cards due by its end, oldest due first, as many as
//     today's room: the limit less the cards already reviewed today. A card
//     already reviewed today and due again (a short learning step) takes no
//     more room.
//  2. Those beyond today's room are overdue: they go first on the following
//     days, `limit` a day, the most forgotten (lowest recall) first.
//  3. A card due on a later day goes on that day when it has room; when it
//     has none, on the latest earlier day with room from tomorrow: reviewed
//     early rather than late. Cards are placed latest due first, so that
//     each day keeps what falls due on it and only the overflow of a crowded
//     day moves forward. What finds no day from tomorrow to its due day
//     spills over: always the earliest due of the cards to come, of which
//     today's room left takes the first, earliest due first.
//  4. A card left without room on or before its due day (today full, and the
//     overdue cards of rule 2 or a crowd took the rest) goes on the first day
//     with room, earliest due first.
//
// No day takes more than the limit, and no card goes after its due day
// while a day from today to its due day has room. The plan is as good as
// the cards it is given: the caller gives those due within the days it
// looks ahead, and a crowd farther off is met when it comes closer.

#include <cstdint>
#include <vector>

class ReviewPlan {
public:
    struct Entry {
        int dueDay = 0;              // the day it falls due, from today (0); earlier days negative
        std::int64_t due = 0;        // its due time, to order cards due the same day
        double recall = 1;           // its predicted recall now, to order overdue cards
        bool reviewedToday = false;  // already counted against today's limit
    };

    // The day of each card, 0 for today, in the order given. `limit` at
    // least 1; `reviewedToday` the distinct cards reviewed today so far.
    static std::vector<int> plan(const std::vector<Entry>& cards, int limit, int reviewedToday);
};
