#pragma once
// What the practice record says of a text, in the words the study's windows
// show it: how many times it was studied, when last, and the last score.

#include "study/practicerecord.h"

#include <QString>

#include <vector>

class PracticeSummary {
public:
    // "Estudado 2 vezes; o último estudo em 14/03/2026, nota 62,5 %." for
    // the sessions of one text, in the order recorded (the date in local
    // time); empty for none.
    static QString of(const std::vector<PracticeRecord::Session>& sessions);
    // A share from 0 to 1 as a percentage with one decimal, the sign kept
    // with its number on one line: "62,5 %".
    static QString percent(double share);
};
