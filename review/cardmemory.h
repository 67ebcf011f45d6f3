#pragma once
// What the scheduler knows of one card (the whole of a text, or one of its
// stanzas) after the reviews it has had, and the grades a review gives.

#include <cstdint>

// How well the learner recalled the card: Again (forgot it), Hard, Good, Easy.
enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// New: never reviewed. Learning: in its first short steps. Review: on a
// schedule of days. Relearning: forgotten while on that schedule, back in
// short steps.
enum class CardState { New = 0, Learning = 1, Review = 2, Relearning = 3 };

struct CardMemory {
    CardState state = CardState::New;
    // Stability: the days after which recall falls to 90 %. Difficulty: 1
    // (easiest) to 10. Both 0 while the card is new.
    double stability = 0, difficulty = 0;
    std::int64_t due = 0;         // seconds since 1970, UTC
    std::int64_t lastReview = 0;  // seconds since 1970, UTC; 0 = never
    // The short step the card is on while learning or relearning; how many
    // reviews it had, and how many times it was forgotten once on schedule.
    int learningStep = 0, reps = 0, lapses = 0;

    friend bool operator==(const CardMemory&, const CardMemory&) = default;
};
