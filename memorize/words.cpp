#include "memorize/words.h"

#include <algorithm>

std::int64_t TotPalavras(const std::u32string& text)
{
    if (text.size() < 2)
        return 0;
    return std::count_if(text.begin(), text.end() - 1, isSeparator);
}

std::u32string AchaPalavra(const std::u32string& text, std::int64_t n)
{
    const std::size_t length = text.size();
    // The start position s, 1-based; 0 only for the empty text, which then
    // collects nothing.
    std::size_t s = length;
    if (length >= 2) {
        if (n <= 0) {
            s = 1;
        } else {
            std::int64_t count = 0;
            for (std::size_t p = 1; p <= length - 1; ++p) {
                if (isSeparator(text[p - 1]) && ++count >= n) {
                    s = p;
                    break;
                }
            }
        }
    }
    // Walk back from s to the separator before it, leaving out every CR. The
    // character at s itself is always taken, separator or not.
    std::size_t begin = s;
    while (begin > 1 && !isSeparator(text[begin - 2]))
        --begin;
    if (begin > 1)
        --begin;  // the bounding separator
    std::u32string stretch;
    for (std::size_t p = begin; p <= s && p >= 1; ++p)
        if (text[p - 1] != U'\r')
            stretch.push_back(text[p - 1]);
    return stretch;
}

std::u32string TrocaPalavra(const std::u32string& text, const std::u32string& stretch)
{
    // AchaPalavra leaves every CR out of a stretch, so the text is searched
    // as if it had none: the stretch of a word at the end of a line, which
    // ends in the LF alone, then finds the word before its CR LF.
    std::u32string key;
    for (char32_t c : stretch)
        if (c != U'\r')
            key.push_back(c);
    if (key.empty())
        return text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r')
            continue;  // an occurrence starts on a character of the stretch
        // Match the key from i on, stepping over the text's CRs.
        std::size_t p = i, matched = 0;
        while (matched < key.size() && p < text.size()) {
            if (text[p] == U'\r') {
                ++p;
            } else if (text[p] == key[matched]) {
                ++p;
                ++matched;
            } else {
                break;
            }
        }
        if (matched < key.size())
            continue;
        // The occurrence is [i, p); a CR inside it stays in place.
        std::u32string result = text;
        for (std::size_t q = i; q < p; ++q)
            if (result[q] != U'\r' && !isSeparator(result[q]))
                result.replace(q, 1, RepeteCaractere(kBlank, 1));
        return result;
    }
    return text;
}

std::u32string TiraEspaco(const std::u32string& text)
{
    std::u32string result = text;
    collapseSpaces(result);
    return result;
}

void collapseSpaces(std::u32string& text)
{
    // A press collapses a text that is already collapsed: look for two
    // spaces together first, a block of characters at a time without a
    // branch inside the block, which the compiler turns into vector code.
    const char32_t* t = text.data();
    const std::size_t size = text.size();
    constexpr std::size_t kBlock = 16;
    std::size_t p = 1;
    for (; p + kBlock <= size; p += kBlock) {
        unsigned pair = 0;
        for (std::size_t k = 0; k < kBlock; ++k)
            pair |= unsigned(t[p + k - 1] == U' ') & unsigned(t[p + k] == U' ');
        if (pair)
            break;
    }
    while (p < size && !(t[p - 1] == U' ' && t[p] == U' '))
        ++p;
    if (p >= size)
        return;
    // The second space of the first pair is the first character dropped.
    std::size_t out = p;
    for (; p < size; ++p)
        if (text[p] != U' ' || text[out - 1] != U' ')
            text[out++] = text[p];
    text.resize(out);
}

std::u32string RepeteCaractere(char32_t c, std::int64_t count)
{
    if (count <= 0)
        return {};
    return std::u32string(std::size_t(count), c);
}
