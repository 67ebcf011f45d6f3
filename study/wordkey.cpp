#include "study/wordkey.h"

#include <QChar>

#include <algorithm>
#include <vector>

namespace {

// The letters of the Latin alphabets (up to U+024F) that fold to one letter
// and decompose to one base letter and marks, with that letter and base:
// most words of most texts, whose keys are then taken a letter at a time.
// Others (ß folds to two letters) take the general way.
struct LatinLetter {
    char16_t folded = 0;  // 0: not one of them
    char16_t base = 0;
};
constexpr char16_t kLatinEnd = 0x250;

const LatinLetter* latinLetters()
{
    static const std::vector<LatinLetter> table = [] {
        std::vector<LatinLetter> t(kLatinEnd);
        for (char16_t c = 0; c < kLatinEnd; ++c) {
            const QString folded = QString(QChar(c)).toCaseFolded();
            if (folded.size() != 1)
                continue;
            const QString decomposed = folded.normalized(QString::NormalizationForm_D);
            if (decomposed.isEmpty() || decomposed[0].unicode() >= kLatinEnd)
                continue;
            t[c] = {folded[0].unicode(), decomposed[0].unicode()};
        }
        return t;
    }();
    return table.data();
}

// The code points of a string, for comparing letter by letter.
std::u32string codePoints(QStringView s)
{
    std::u32string out;
    out.reserve(std::size_t(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(s[i], s[i + 1]));
            ++i;
        } else {
            out.push_back(s[i].unicode());
        }
    }
    return out;
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

}  // namespace

WordKey::WordKey(QStringView word)
{
    const LatinLetter* latin = latinLetters();
    const bool simple = std::all_of(word.begin(), word.end(), [latin](QChar c) {
        return c.unicode() < kLatinEnd && latin[c.unicode()].folded != 0;
    });
    if (simple) {
        m_folded.resize(word.size());
        m_base.resize(word.size());
        for (qsizetype i = 0; i < word.size(); ++i) {
            const LatinLetter& l = latin[word[i].unicode()];
            m_folded[i] = QChar(l.folded);
            m_base[i] = QChar(l.base);
        }
        m_letters = int(m_base.size());
        return;
    }
    m_folded = word.toString().toCaseFolded().normalized(QString::NormalizationForm_C);
    const QString decomposed = m_folded.normalized(QString::NormalizationForm_D);
    m_base.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed[i].unicode();
        qsizetype width = 1;
        if (decomposed[i].isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            width = 2;
        }
        if (!isMark(c)) {
            m_base.append(decomposed.mid(i, width));
            ++m_letters;
        }
        i += width - 1;
    }
}

bool WordKey::oneLetterApart(QStringView a, QStringView b)
{
    const std::u32string x = codePoints(a);
    const std::u32string y = codePoints(b);
    const std::u32string& longer = x.size() >= y.size() ? x : y;
    const std::u32string& shorter = x.size() >= y.size() ? y : x;
    if (longer.size() - shorter.size() > 1)
        return false;
    std::size_t front = 0;
    while (front < shorter.size() && longer[front] == shorter[front])
        ++front;
    if (longer.size() == shorter.size()) {
        // One replaced: everything after the first difference agrees.
        return front < longer.size() &&
               std::equal(longer.begin() + std::ptrdiff_t(front) + 1, longer.end(),
                          shorter.begin() + std::ptrdiff_t(front) + 1);
    }
    // One put in: the longer one less its first differing letter.
    return std::equal(longer.begin() + std::ptrdiff_t(front) + 1, longer.end(),
                      shorter.begin() + std::ptrdiff_t(front));
}

WordKey::Match WordKey::compare(const WordKey& text, const WordKey& typed)
{
    if (text.m_folded == typed.m_folded)
        return Match::Right;
    if (text.m_base == typed.m_base)
        return Match::Near;
    if (text.m_letters >= kNearLetters && oneLetterApart(text.m_base, typed.m_base))
        return Match::Near;
    return Match::Wrong;
}
