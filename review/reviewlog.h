#pragma once
// A log of reviews as text, one review a line: `card,time,grade`, the time
// in ISO 8601 UTC to the second (2026-01-01T10:00:00Z), the grade 1 to 4
// (Again, Hard, Good, Easy). A card's first line is its first review. The
// log comes from outside the program, so it is read strictly: every line
// is checked before any is scheduled.

#include "review/cardmemory.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FsrsScheduler;

struct ReviewLogEntry {
    std::string card;
    std::int64_t time = 0;  // seconds since 1970, UTC
    Grade grade = Grade::Good;
    std::size_t line = 0;  // from 1, in the text read

    friend bool operator==(const ReviewLogEntry&, const ReviewLogEntry&) = default;
};

class ReviewLog {
public:
    // The reviews of `text` in its order; empty lines are skipped, a line
    // may end in CR LF, and spaces around a field are dropped. Raises
    // Exception "line N: ..." for the first line that is not a review: a
    // missing or extra field, an empty card or one with control characters
    // or bytes that are not UTF-8, a time not in the form above, a grade
    // other than 1 to 4.
    static std::vector<ReviewLogEntry> parse(std::string_view text);

    // Each review's card memory after it, in the log's order: each card
    // starts new and goes through its reviews in turn. Raises Exception
    // "line N: ..." where a card's review comes before its previous one.
    static std::vector<CardMemory> schedule(const std::vector<ReviewLogEntry>& reviews, const FsrsScheduler& scheduler);

    // `card,time,grade,stability,difficulty,due`: stability and difficulty
    // with `decimals` decimals, the times as read.
    static std::string formatLine(const ReviewLogEntry& review, const CardMemory& after, int decimals = 6);
};
