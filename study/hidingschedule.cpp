/*
 * Fixes the order in which the words are hidden, and the step at which each one disappears. The
 * words in first come first, in their order, and the rest follow shuffled from the seed. Each rank
 * then gets the smallest step whose hiddenCount exceeds it.
 */
#include "study/hidingschedule.h"

#include "memorize/seededdraws.h"
#include "platform/core/exception.h"

#include <string>

HidingSchedule::HidingSchedule(int words, int steps, std::uint64_t seed, const std::vector<int>& first)
    : m_steps(steps)
{
    if (steps < 1)
        throw Exception("a study needs at least one step, not " + std::to_string(steps));
    if (words < 0)
        words = 0;
    m_stepOf.assign(std::size_t(words), 0);
    m_order.reserve(std::size_t(words));
    // placed drops duplicates and also keeps the given words out of the rest.
    std::vector<char> placed(std::size_t(words), 0);
    for (int w : first) {
        if (w < 0 || w >= words || placed[std::size_t(w)])
            continue;
        placed[std::size_t(w)] = 1;
        m_order.push_back(w);
    }
    const std::size_t given = m_order.size();
    for (int w = 0; w < words; ++w)
        if (!placed[std::size_t(w)])
            m_order.push_back(w);
    // The rest in an order drawn uniformly (Fisher and Yates), with the
    // drill's generator, whose draws are the same on every machine.
    SeededDraws draws(seed);
    // Only the positions after the given words are shuffled, taking each draw of n as 1..n. The
    // loop stops at given + 1 because one remaining element needs no swap.
    for (std::size_t i = m_order.size(); i > given + 1; --i) {
        const std::size_t j = given + std::size_t(draws(std::int64_t(i - given)) - 1);
        std::swap(m_order[i - 1], m_order[j]);
    }
    // With 10 words in 3 steps the counts are 3, 7 and 10. Ranks 0-2 get step 1, ranks 3-6 step 2,
    // and ranks 7-9 step 3.
    int step = 1;
    for (std::size_t rank = 0; rank < m_order.size(); ++rank) {
        while (int(rank) >= hiddenCount(words, steps, step))
            ++step;
        m_stepOf[std::size_t(m_order[rank])] = step;
    }
}

// Step 1 of 3 over 10 words gives (20 + 3) / 6 = 3 for 3.33. Step 1 of 2 over 5 words gives (10 +
// 2) / 4 = 3 for 2.5.
int HidingSchedule::hiddenCount(int words, int steps, int step)
{
    if (step <= 0 || words <= 0)
        return 0;
    if (step >= steps)
        return words;
    // Rounded to the nearest, halves up, in whole numbers.
    return int((2 * std::int64_t(words) * step + steps) / (2 * std::int64_t(steps)));
}
