#pragma once
// The points the progress pictures draw, as the review's records give them.

#include <QDate>

#include <cstdint>

// A study's score: `time` in seconds since 1970 (UTC), `score` from 0 to 1.
struct ScorePoint {
    std::int64_t time = 0;
    double score = 0;
};

// The predicted chance of recalling a text at `time` (seconds since 1970,
// UTC), from 0 to 1.
struct RecallPoint {
    std::int64_t time = 0;
    double recall = 0;
};

// How many cards fall due on `day`.
struct DueCount {
    QDate day;
    int count = 0;
};
