/*
 * While a FakeClock lives, the factory makes every TwwRepeatTimer as one of its Timers, listed in
 * m_timers until it is destroyed; the destructor puts back the factory that was there before.
 * start and setInterval only set a due time from m_now, and advance() fires the due timers in time
 * order. A Timer's destructor reaches back through m_clock, so the clock must outlive its timers.
 */
#pragma once
// A clock the test moves on by hand, standing in for the program's timers
// (TwwRepeatTimer) while it exists: a timer ticks only inside advance().
#include "dbcontrols/common/wwrepeattimer.h"

#include <memory>
#include <vector>

class FakeClock {
public:
    class Timer : public TwwRepeatTimer {
    public:
        explicit Timer(FakeClock* clock) : m_clock(clock) { clock->m_timers.push_back(this); }
        ~Timer() override { std::erase(m_clock->m_timers, this); }
        void start(int ms) override
        {
            m_running = true;
            m_interval = ms;
            m_due = m_clock->m_now + ms;
        }
        void setInterval(int ms) override
        {
            // A stopped timer keeps its old due time; the new interval counts only from its next
            // start.
            m_interval = ms;
            if (m_running)
                m_due = m_clock->m_now + ms;
        }
        void stop() override { m_running = false; }

    private:
        friend class FakeClock;
        FakeClock* m_clock;
        bool m_running = false;
        int m_interval = 0;
        long m_due = 0;
    };

    FakeClock()
        : m_previous(TwwRepeatTimer::setFactory([this] { return std::make_unique<Timer>(this); }))
    {
    }
    ~FakeClock() { TwwRepeatTimer::setFactory(std::move(m_previous)); }

    long now() const { return m_now; }

    // Fires the earliest running timer due by end, ties going to the one listed first, and
    // repeats. A 100 ms timer started at 0 fires at 100 and 200 during advance(250), and now()
    // ends at 250.
    void advance(long ms)
    {
        const long end = m_now + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : m_timers)
                if (t->m_running && t->m_due <= end && (!next || t->m_due < next->m_due))
                    next = t;
            if (!next)
                break;
            m_now = next->m_due;
            // The next due time is set before onTick, so a stop() or start() made inside the tick
            // is the one that stays.
            next->m_due = m_now + next->m_interval;
            if (next->onTick)
                next->onTick();
        }
        m_now = end;
    }

private:
    long m_now = 0;
    std::vector<Timer*> m_timers;
    TwwRepeatTimer::Factory m_previous;
};
