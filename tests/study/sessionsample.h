#pragma once
// A study session as the study window records one: a recall of the poem,
// scored, with two words missed; a test changes what it looks at.
#include "study/practicerecord.h"

#include <cstdint>

inline PracticeRecord::Session aSession(std::int64_t text, std::int64_t start)
{
    PracticeRecord::Session s;
    s.text = text;
    s.title = QStringLiteral("Canção do exílio");
    s.start = start;
    s.seconds = 95;
    s.mode = PracticeRecord::Mode::Recall;
    s.steps = 5;
    s.score = 0.875;
    s.words = 24;
    s.missed = {QStringLiteral("palmeiras"), QStringLiteral("Sabiá")};
    return s;
}
