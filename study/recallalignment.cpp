#include "study/recallalignment.h"

#include "platform/core/exception.h"
#include "study/wordkey.h"

#include <QList>

#include <algorithm>
#include <deque>
#include <limits>
#include <string>

namespace {

using Verdict = RecallAlignment::Verdict;

enum Match : std::uint8_t { kRight = 0, kNear = 1, kWrong = 2 };

std::uint64_t mix(std::uint64_t x)
{
    // The finaliser of splitmix64: every bit of the input reaches every bit
    // of the output.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

std::uint64_t hashOf(QStringView s)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ std::uint64_t(s.size());
    for (QChar c : s)
        h = (h ^ c.unicode()) * 0x100000001b3ULL;
    return mix(h);
}

// Distinct strings to small integers, in the order first met.
class Interner {
public:
    explicit Interner(std::size_t expected)
    {
        std::size_t size = 16;
        while (size < expected * 2)
            size *= 2;
        m_slots.assign(size, -1);
    }
    // The id of `s`, and whether it is new.
    std::pair<int, bool> intern(QStringView s)
    {
        const std::uint64_t h = hashOf(s);
        std::size_t at = std::size_t(h) & (m_slots.size() - 1);
        while (m_slots[at] >= 0) {
            const int id = m_slots[at];
            if (m_hashes[std::size_t(id)] == h && m_strings[std::size_t(id)] == s)
                return {id, false};
            at = (at + 1) & (m_slots.size() - 1);
        }
        const int id = int(m_strings.size());
        m_slots[at] = id;
        m_strings.push_back(s);
        m_hashes.push_back(h);
        if (m_strings.size() * 2 > m_slots.size())
            grow();
        return {id, true};
    }

private:
    void grow()
    {
        m_slots.assign(m_slots.size() * 2, -1);
        for (std::size_t id = 0; id < m_strings.size(); ++id) {
            std::size_t at = std::size_t(m_hashes[id]) & (m_slots.size() - 1);
            while (m_slots[at] >= 0)
                at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = int(id);
        }
    }

    std::vector<int> m_slots;
    std::vector<QStringView> m_strings;  // views of strings that outlive the interner
    std::vector<std::uint64_t> m_hashes;
};

// The two word lists as small integers, so that comparing a pair costs two
// or three loads: words equal but for case share a folded id, words equal
// but for marks a base id, and the base forms one letter apart from a text
// word's (of five letters or more) are listed beside it.
class WordMatcher {
public:
    WordMatcher(const std::vector<QStringView>& text, const std::vector<QStringView>& typed)
        : m_raw(text.size() + typed.size()), m_folds(64), m_bases(64)
    {
        m_textFold.reserve(text.size());
        m_textBase.reserve(text.size());
        m_typedFold.reserve(typed.size());
        m_typedBase.reserve(typed.size());
        for (QStringView w : text) {
            const int k = intern(w);
            m_textFold.push_back(m_keyFold[std::size_t(k)]);
            m_textBase.push_back(m_keyBase[std::size_t(k)]);
        }
        for (QStringView w : typed) {
            const int k = intern(w);
            m_typedFold.push_back(m_keyFold[std::size_t(k)]);
            m_typedBase.push_back(m_keyBase[std::size_t(k)]);
        }
        listNearPairs();
    }

    Match match(int i, int j) const
    {
        if (m_textFold[std::size_t(i)] == m_typedFold[std::size_t(j)])
            return kRight;
        const int textBase = m_textBase[std::size_t(i)];
        const int typedBase = m_typedBase[std::size_t(j)];
        if (textBase == typedBase)
            return kNear;
        const std::vector<int>& near = m_near[std::size_t(textBase)];
        if (!near.empty() && std::binary_search(near.begin(), near.end(), typedBase))
            return kNear;
        return kWrong;
    }

private:
    int intern(QStringView word)
    {
        const auto [id, isNew] = m_raw.intern(word);
        if (!isNew)
            return id;
        m_keys.emplace_back(word);
        const WordKey& key = m_keys.back();
        m_keyFold.push_back(m_folds.intern(key.folded()).first);
        const auto [base, newBase] = m_bases.intern(key.base());
        if (newBase) {
            m_baseText.push_back(&key.base());
            m_baseLetters.push_back(key.letters());
        }
        m_keyBase.push_back(base);
        return id;
    }

    // Two base forms are one letter apart when deleting one letter of each
    // at the same place makes them equal (one replaced), or deleting one
    // letter of the longer gives the shorter (one put in or left out). The
    // typed words' forms are indexed by a hash of each such deletion, each
    // text form looks its own up, and what it finds is confirmed letter by
    // letter: no pair of words is compared blindly.
    void listNearPairs()
    {
        m_near.assign(m_baseText.size(), {});
        std::vector<char> onText(m_baseText.size(), 0), onTyped(m_baseText.size(), 0);
        bool anyLong = false;
        for (int b : m_textBase) {
            onText[std::size_t(b)] = 1;
            anyLong |= m_baseLetters[std::size_t(b)] >= WordKey::kNearLetters;
        }
        if (!anyLong)
            return;
        for (int b : m_typedBase)
            onTyped[std::size_t(b)] = 1;

        enum Tag : std::uint64_t { kWhole = 1, kDeleted = 2, kDeletedAt = 3 };
        std::vector<std::pair<std::uint64_t, int>> index;
        for (std::size_t b = 0; b < m_baseText.size(); ++b) {
            if (!onTyped[b])
                continue;
            forEachForm(*m_baseText[b], [&](std::uint64_t whole, std::size_t k, std::uint64_t deleted) {
                if (k == 0)
                    index.emplace_back(mix(whole ^ kWhole), int(b));
                index.emplace_back(mix(deleted ^ kDeleted), int(b));
                index.emplace_back(mix(deleted ^ (kDeletedAt << 32 | k)), int(b));
            });
        }
        std::sort(index.begin(), index.end());
        const auto lookUp = [&](std::uint64_t h, std::vector<int>& found) {
            auto it = std::lower_bound(index.begin(), index.end(), std::pair(h, std::numeric_limits<int>::min()));
            for (; it != index.end() && it->first == h; ++it)
                found.push_back(it->second);
        };
        std::vector<int> found;
        for (std::size_t t = 0; t < m_baseText.size(); ++t) {
            if (!onText[t] || m_baseLetters[t] < WordKey::kNearLetters)
                continue;
            found.clear();
            forEachForm(*m_baseText[t], [&](std::uint64_t whole, std::size_t k, std::uint64_t deleted) {
                if (k == 0)
                    lookUp(mix(whole ^ kDeleted), found);  // typed put one in
                lookUp(mix(deleted ^ kWhole), found);        // typed left one out
                lookUp(mix(deleted ^ (kDeletedAt << 32 | k)), found);  // one replaced
            });
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
            std::vector<int>& near = m_near[t];
            for (int y : found)
                if (y != int(t) && WordKey::oneLetterApart(*m_baseText[t], *m_baseText[std::size_t(y)]))
                    near.push_back(y);
        }
    }

    // Calls each(whole, k, deleted) for every letter k of `s`: the hash of
    // `s` and of `s` without letter k, by one polynomial over its letters.
    template <class Each>
    static void forEachForm(const QString& s, Each each)
    {
        const QList<uint> letters = s.toUcs4();
        const std::size_t size = std::size_t(letters.size());
        constexpr std::uint64_t B = 0x100000001b3ULL;
        std::vector<std::uint64_t> power(size + 1, 1), suffix(size + 1, 0);
        for (std::size_t i = 1; i <= size; ++i)
            power[i] = power[i - 1] * B;
        // suffix[k]: the hash of letters k.. as a string of their own.
        for (std::size_t k = size; k-- > 0;)
            suffix[k] = std::uint64_t(letters[qsizetype(k)] + 1) * power[size - 1 - k] + suffix[k + 1];
        const std::uint64_t whole = suffix[0];
        std::uint64_t prefix = 0;  // letters before k, as a string of their own
        for (std::size_t k = 0; k < size; ++k) {
            const std::uint64_t deleted = prefix * power[size - 1 - k] + suffix[k + 1];
            each(whole, k, deleted);
            prefix = prefix * B + std::uint64_t(letters[qsizetype(k)] + 1);
        }
    }

    Interner m_raw;
    Interner m_folds;
    Interner m_bases;
    std::deque<WordKey> m_keys;  // stable: the interners and m_baseText point into it
    std::vector<int> m_keyFold;
    std::vector<int> m_keyBase;
    std::vector<const QString*> m_baseText;
    std::vector<int> m_baseLetters;
    std::vector<std::vector<int>> m_near;  // by base id
    std::vector<int> m_textFold, m_textBase, m_typedFold, m_typedBase;
};

constexpr int kUnreached = std::numeric_limits<int>::min() / 4;

// The furthest text word reached on each diagonal d = j - i of the edit
// graph with e errors, e from 0 up to the fewest errors that reach the end
// (Landau and Vishkin): from the ends of e - 1 errors, one more step (a
// wrong pair, a missing or an extra word), then a slide along the pairs that
// cost nothing. A text word i is reached on diagonal d with e errors or
// fewer exactly when i is at most the furthest one.
class DiagonalFront {
public:
    // `pairs(i, j)`: whether text word i and typed word j pair at no cost.
    // The levels are kept while the errors stay at or below keepUpTo.
    // `bound`: errors known to be enough to reach the end; a diagonal from
    // which the end lies further off than the errors left is not followed.
    template <class Pairs>
    DiagonalFront(int n, int m, const Pairs& pairs, int keepUpTo, int bound) : m_n(n), m_m(m)
    {
        // Diagonal k at index k + n + 1, one spare each side.
        std::vector<int> previous(std::size_t(n + m + 3), kUnreached);
        std::vector<int> current(previous.size(), kUnreached);
        const auto at = [n](int k) { return std::size_t(k + n + 1); };
        const auto slide = [&](int i, int k) {
            while (i < n && i + k < m && pairs(i, i + k))
                ++i;
            return i;
        };
        const int goal = m - n;
        m_kept = keepUpTo >= 0;
        for (int e = 0;; ++e) {
            if (e == 0) {
                current[at(0)] = slide(0, 0);
            } else {
                std::swap(previous, current);
                const int spare = std::max(0, bound - e);
                for (int k = low(e); k <= high(e); ++k) {
                    int i = std::max({previous[at(k)] + 1, previous[at(k + 1)] + 1, previous[at(k - 1)]});
                    if (i < 0 || i + k < 0 || std::abs(goal - k) > spare) {
                        current[at(k)] = kUnreached;
                        continue;
                    }
                    current[at(k)] = slide(std::min({i, n, m - k}), k);
                }
            }
            if (m_kept && e > keepUpTo) {
                m_kept = false;
                m_rows = {};
                m_start = {};
            }
            if (m_kept) {
                m_start.push_back(m_rows.size());
                m_rows.insert(m_rows.end(), current.begin() + std::ptrdiff_t(at(low(e))),
                              current.begin() + std::ptrdiff_t(at(high(e)) + 1));
            }
            if (goal >= low(e) && goal <= high(e) && current[at(goal)] >= n) {
                m_errors = e;
                return;
            }
        }
    }

    int errors() const { return m_errors; }
    bool kept() const { return m_kept; }
    // The furthest text word reached on diagonal d with e errors or fewer;
    // kUnreached when the diagonal is not reached. Only while kept().
    int furthest(int e, int d) const
    {
        if (d < low(e) || d > high(e))
            return kUnreached;
        return m_rows[m_start[std::size_t(e)] + std::size_t(d - low(e))];
    }

private:
    int low(int e) const { return std::max(-m_n, -e); }
    int high(int e) const { return std::min(m_m, e); }

    int m_n = 0;
    int m_m = 0;
    int m_errors = 0;
    bool m_kept = false;
    std::vector<int> m_rows;
    std::vector<std::size_t> m_start;
};

// The steps a cell can be reached by, two bits a cell.
enum Step : std::uint8_t { kDiagonal = 0, kUp = 1, kLeft = 2 };

class StepGrid {
public:
    explicit StepGrid(int rows) : m_rowStart(std::size_t(rows), 0), m_rowLow(std::size_t(rows), 0) {}
    void beginRow(int i, int low)
    {
        m_rowLow[std::size_t(i)] = low;
        m_rowStart[std::size_t(i)] = m_cells;
    }
    void push(Step step)
    {
        if ((m_cells & 3) == 0)
            m_bits.push_back(0);
        m_bits.back() |= std::uint8_t(step << ((m_cells & 3) * 2));
        ++m_cells;
    }
    Step at(int i, int j) const
    {
        const std::int64_t cell = m_rowStart[std::size_t(i)] + (j - m_rowLow[std::size_t(i)]);
        return Step((m_bits[std::size_t(cell >> 2)] >> ((cell & 3) * 2)) & 3);
    }
    void reserve(std::int64_t cells) { m_bits.reserve(std::size_t(cells / 4 + 1)); }

private:
    std::vector<std::int64_t> m_rowStart;
    std::vector<int> m_rowLow;
    std::vector<std::uint8_t> m_bits;
    std::int64_t m_cells = 0;
};

// Up to this many errors the two fronts are kept whole, (E + 1)² rows each,
// to find the cells that lie on a path of the fewest errors; past it the
// alignment takes the band of diagonals those errors allow.
constexpr int kCorridorErrors = 1024;

}  // namespace

RecallAlignment RecallAlignment::align(const std::vector<QStringView>& text, const std::vector<QStringView>& typed)
{
    if (text.size() > kMaxWords || typed.size() > kMaxWords)
        throw Exception("a text of more than " + std::to_string(kMaxWords) + " words cannot be checked");
    const int n = int(text.size());
    const int m = int(typed.size());
    const WordMatcher words(text, typed);
    const int goal = m - n;

    // Errors that surely suffice: the text set against the typed words in
    // order, word by word, with the longer one's last words left over.
    int bound = std::abs(goal);
    for (int i = 0; i < std::min(n, m); ++i)
        bound += words.match(i, i) == kWrong;
    const DiagonalFront forward(
        n, m, [&](int i, int j) { return words.match(i, j) != kWrong; }, kCorridorErrors, bound);
    const int errors = forward.errors();

    // The cells each row of the alignment looks at. With the fronts from
    // both ends, exactly those on a path of `errors` errors: a cell is
    // reached from the start with e errors when its row is at most the
    // forward front's on its diagonal, and reaches the end with E - e when
    // its row is at least where the backward front leaves it. Otherwise the
    // band of diagonals d with |d| + |goal - d| <= E.
    std::vector<int> rowLow(std::size_t(n) + 1, std::numeric_limits<int>::max());
    std::vector<int> rowHigh(std::size_t(n) + 1, -1);
    std::int64_t cells = 0;
    if (forward.kept()) {
        const DiagonalFront backward(
            n, m, [&](int i, int j) { return words.match(n - 1 - i, m - 1 - j) != kWrong; }, kCorridorErrors,
            errors);
        const int spread = errors - std::abs(goal);
        const int dLow = std::max(-n, std::min(0, goal) - spread / 2);
        const int dHigh = std::min(m, std::max(0, goal) + spread / 2);
        for (int d = dLow; d <= dHigh; ++d) {
            const int first = std::max(0, -d);
            const int last = std::min(n, m - d);
            int covered = first - 1;
            // A diagonal is reached with |d| errors at the fewest, and left
            // for the end with |goal - d|.
            for (int e = std::abs(d); e <= errors - std::abs(goal - d); ++e) {
                const int reached = forward.furthest(e, d);
                const int back = backward.furthest(errors - e, goal - d);
                if (reached == kUnreached || back == kUnreached)
                    continue;
                const int from = std::max({n - back, covered + 1, first});
                const int to = std::min(reached, last);
                for (int i = from; i <= to; ++i) {
                    rowLow[std::size_t(i)] = std::min(rowLow[std::size_t(i)], i + d);
                    rowHigh[std::size_t(i)] = std::max(rowHigh[std::size_t(i)], i + d);
                }
                covered = std::max(covered, to);
            }
        }
        for (int i = 0; i <= n; ++i)
            cells += rowHigh[std::size_t(i)] - rowLow[std::size_t(i)] + 1;
    } else {
        const int spread = errors - std::abs(goal);
        const int dLow = std::min(0, goal) - spread / 2;
        const int dHigh = std::max(0, goal) + spread / 2;
        for (int i = 0; i <= n; ++i) {
            rowLow[std::size_t(i)] = std::max(0, i + dLow);
            rowHigh[std::size_t(i)] = std::min(m, i + dHigh);
            cells += rowHigh[std::size_t(i)] - rowLow[std::size_t(i)] + 1;
        }
        if (cells > kMaxCells)
            throw Exception("the typed text differs from the text too much to be checked (" +
                            std::to_string(errors) + " errors over " + std::to_string(n) + " words)");
    }

    // One cost orders the alignments: errors first, then the score (twice
    // the right words and once the near ones), then the right words. An
    // error weighs more than all the rest can add up to; a text word adds
    // P (more than n) for each half point of score it does not earn, and 1
    // when it is not right.
    const std::int64_t P = std::int64_t(n) + 1;
    const std::int64_t K = 2 * std::int64_t(n) * P + n + 1;
    const std::int64_t costOf[3] = {0, P + 1, K + 2 * P + 1};  // right, near, wrong
    const std::int64_t missingCost = K + 2 * P + 1;
    const std::int64_t extraCost = K;
    constexpr std::int64_t kDead = std::numeric_limits<std::int64_t>::max() / 4;

    StepGrid steps(n + 1);
    steps.reserve(cells);
    std::vector<std::int64_t> previous(std::size_t(m) + 1, kDead), current(std::size_t(m) + 1, kDead);
    std::vector<Step> rowSteps(std::size_t(m) + 1, kLeft);
    int previousLow = 0;
    int previousHigh = -1;
    for (int i = 0; i <= n; ++i) {
        const int low = rowLow[std::size_t(i)];
        const int high = rowHigh[std::size_t(i)];
        if (low > high)
            throw Exception("the recall alignment lost its path");
        for (int j = low; j <= high; ++j) {
            std::int64_t best = i == 0 && j == 0 ? 0 : kDead;
            Step step = kLeft;
            if (i > 0 && j - 1 >= previousLow && j - 1 <= previousHigh) {
                const std::int64_t c = previous[std::size_t(j - 1 - previousLow)];
                if (c < kDead) {
                    best = c + costOf[words.match(i - 1, j - 1)];
                    step = kDiagonal;
                }
            }
            if (i > 0 && j >= previousLow && j <= previousHigh) {
                const std::int64_t c = previous[std::size_t(j - previousLow)];
                if (c < kDead && c + missingCost < best) {
                    best = c + missingCost;
                    step = kUp;
                }
            }
            if (j > low) {
                const std::int64_t c = current[std::size_t(j - 1 - low)];
                if (c < kDead && c + extraCost < best) {
                    best = c + extraCost;
                    step = kLeft;
                }
            }
            current[std::size_t(j - low)] = best;
            rowSteps[std::size_t(j - low)] = step;
        }
        steps.beginRow(i, low);
        for (int j = low; j <= high; ++j)
            steps.push(rowSteps[std::size_t(j - low)]);
        std::swap(previous, current);
        previousLow = low;
        previousHigh = high;
    }
    if (previousHigh != m || previous[std::size_t(m - previousLow)] >= kDead)
        throw Exception("the recall alignment did not reach its end");

    RecallAlignment result;
    result.m_textWords = n;
    result.m_typedWords = m;
    std::vector<Pair>& pairs = result.m_pairs;
    pairs.reserve(std::size_t(std::max(n, m)) + std::size_t(errors));
    for (int i = n, j = m; i > 0 || j > 0;) {
        const Step step = i == 0 ? kLeft : steps.at(i, j);
        if (step == kDiagonal) {
            const Match match = words.match(i - 1, j - 1);
            pairs.push_back({i - 1, j - 1,
                             match == kRight  ? Verdict::Right
                             : match == kNear ? Verdict::Near
                                              : Verdict::Wrong});
            --i;
            --j;
        } else if (step == kUp) {
            pairs.push_back({i - 1, -1, Verdict::Missing});
            --i;
        } else {
            pairs.push_back({-1, j - 1, Verdict::Extra});
            --j;
        }
    }
    std::reverse(pairs.begin(), pairs.end());
    for (const Pair& p : pairs) {
        switch (p.verdict) {
        case Verdict::Right: ++result.m_counts.right; break;
        case Verdict::Near: ++result.m_counts.near; break;
        case Verdict::Wrong: ++result.m_counts.wrong; break;
        case Verdict::Missing: ++result.m_counts.missing; break;
        case Verdict::Extra: ++result.m_counts.extra; break;
        }
    }
    if (result.m_counts.errors() != errors)
        throw Exception("the recall alignment did not keep to the fewest errors");
    return result;
}

double RecallAlignment::score() const
{
    if (m_textWords == 0)
        return 0.0;
    return (m_counts.right + 0.5 * m_counts.near) / m_textWords;
}

const char* RecallAlignment::verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Right: return "right";
    case Verdict::Near: return "near";
    case Verdict::Wrong: return "wrong";
    case Verdict::Missing: return "missing";
    case Verdict::Extra: return "extra";
    }
    return "";
}
