#pragma once
// The word memory as the practice record stores it: UTF-8 text, a line per
// word, so that it can be read by eye and checked line by line.
//
//     tessalind word memory 1
//     next 58
//     ID<TAB>MISSES<TAB>RIGHT-SINCE<TAB>LAST-MISSED<TAB>WORD
//     ...
//
// Numbers are decimal without sign or leading zeros; an identity is from 1
// and below `next`, each used once; LAST-MISSED is seconds since 1970 (0:
// never); a word is one word as TextWords finds it (letters, digits and
// their marks). Every line ends in LF. Reading is strict: anything else
// raises Exception naming the line, and nothing half read is returned.

#include "study/wordmemory.h"

#include <string>
#include <string_view>

class WordMemoryFormat {
public:
    static std::string write(const WordMemory& memory);
    static WordMemory read(std::string_view bytes);

    // The most words a stored memory may hold: far more than any text has.
    static constexpr std::size_t kMaxWords = 1'000'000;
};
