#include "review/reviewplan.h"

#include <algorithm>

namespace {

// The room of each day from today, growing as far as cards are placed.
class Days {
public:
    Days(int limit, int roomToday) : m_limit(limit), m_room{std::max(0, roomToday)}, m_back{-1} {}

    int room(int day)
    {
        grow(day);
        return m_room[std::size_t(day)];
    }
    void take(int day)
    {
        grow(day);
        --m_room[std::size_t(day)];
    }
    // The latest day from `day` back to today with room; -1 when none.
    // Days found full are skipped for good (each is looked at once).
    int latestWithRoom(int day)
    {
        grow(day);
        int d = day;
        while (d >= 0 && m_room[std::size_t(d)] == 0)
            d = m_back[std::size_t(d)];
        // Whatever was passed over is full: later searches jump to d.
        for (int e = day; e >= 0 && e != d;) {
            const int next = m_back[std::size_t(e)];
            m_back[std::size_t(e)] = d;
            e = next;
        }
        return d;
    }
    // The earliest day from `day` on with room.
    int earliestWithRoom(int day)
    {
        while (room(day) == 0)
            ++day;
        return day;
    }

private:
    void grow(int day)
    {
        while (int(m_room.size()) <= day) {
            m_back.push_back(int(m_room.size()) - 1);
            m_room.push_back(m_limit);
        }
    }

    int m_limit;
    std::vector<int> m_room;
    std::vector<int> m_back;  // where to look next when a day is full
};

}  // namespace

std::vector<int> ReviewPlan::plan(const std::vector<Entry>& cards, int limit, int reviewedToday)
{
    limit = std::max(1, limit);
    std::vector<int> day(cards.size(), 0);
    Days days(limit, limit - reviewedToday);

    std::vector<std::size_t> dueNow;
    std::vector<std::size_t> later;
    for (std::size_t c = 0; c < cards.size(); ++c) {
        if (cards[c].dueDay > 0)
            later.push_back(c);
        else if (!cards[c].reviewedToday)
            dueNow.push_back(c);
        // A card reviewed today and due again stays today, in the room it
        // already took.
    }

    // 1 and 2: today's room to the oldest; the rest from tomorrow on, the
    // most forgotten first.
    std::stable_sort(dueNow.begin(), dueNow.end(), [&](std::size_t a, std::size_t b) { return cards[a].due < cards[b].due; });
    std::size_t today = 0;
    while (today < dueNow.size() && days.room(0) > 0) {
        days.take(0);
        ++today;
    }
    std::stable_sort(dueNow.begin() + std::ptrdiff_t(today), dueNow.end(), [&](std::size_t a, std::size_t b) {
        return cards[a].recall != cards[b].recall ? cards[a].recall < cards[b].recall : cards[a].due < cards[b].due;
    });
    int next = 1;
    for (std::size_t i = today; i < dueNow.size(); ++i) {
        next = days.earliestWithRoom(next);
        day[dueNow[i]] = next;
        days.take(next);
    }

    // 3: the latest due first, each on the latest day with room up to its
    // due day, from tomorrow. What finds none spills over: the earliest due
    // of it into today's room left, being nearest to falling below the
    // retention.
    std::stable_sort(later.begin(), later.end(), [&](std::size_t a, std::size_t b) { return cards[a].due > cards[b].due; });
    std::vector<std::size_t> spilled;
    for (std::size_t c : later) {
        const int d = days.latestWithRoom(cards[c].dueDay);
        if (d <= 0) {
            spilled.push_back(c);
            continue;
        }
        day[c] = d;
        days.take(d);
    }
    std::reverse(spilled.begin(), spilled.end());
    std::vector<std::size_t> late;
    for (std::size_t c : spilled) {
        if (days.room(0) > 0) {
            day[c] = 0;
            days.take(0);
        } else {
            late.push_back(c);
        }
    }

    // 4: what found no room in time, as soon as there is room, earliest due
    // first. The days before `next` were filled by rule 2 and stay full.
    for (std::size_t c : late) {
        next = days.earliestWithRoom(next);
        day[c] = next;
        days.take(next);
    }
    return day;
}
