#pragma once
// Which words of a text each step of the study hides. Step 0 hides none;
// step k of s hides round(W × k / s) of the W words, so that each step
// hides the same share of the text, a share of the words still visible
// (1/s of them at the first step, 1/(s - 1) of those left at the second, and
// so on), and step s hides every word. Within a step the words are chosen
// at random among all the words still visible, wherever they stand, so every
// part of the text thins out alike.
//
// Words the learner missed lately come first: they are hidden from the first
// step on, in the order given, and the rest follow in random order.

#include <cstdint>
#include <vector>

class HidingSchedule {
public:
    // `first`: indices of words to hide before the others (duplicates and
    // indices outside 0..words-1 are ignored). Raises Exception for a number
    // of steps below 1.
    HidingSchedule(int words, int steps, std::uint64_t seed, const std::vector<int>& first = {});

    int words() const { return int(m_stepOf.size()); }
    int steps() const { return m_steps; }
    // The step (1..steps) from which word `word` is hidden.
    int stepOf(int word) const { return m_stepOf[std::size_t(word)]; }
    bool hiddenAt(int word, int step) const { return step >= stepOf(word); }
    // How many words step `step` (0..steps) hides in all.
    static int hiddenCount(int words, int steps, int step);
    // The words in the order they are hidden.
    const std::vector<int>& order() const { return m_order; }

private:
    int m_steps = 0;
    std::vector<int> m_stepOf;
    std::vector<int> m_order;
};
