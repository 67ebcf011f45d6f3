#include "study/recallalignment.h"

#include "study/wordkey.h"

#include "platform/exception.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

using Verdict = RecallAlignment::Verdict;

enum Match : std::uint8_t { kRight = 0, kNear = 1, kWrong = 2 };

std::u32string codePoints(const QString& s)
{
    const QList<uint> ucs4 = s.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// The two word lists as small integers, so that comparing a pair costs two
// or three loads: words equal but for case share a folded id, words equal
// but for marks a base id, and the base forms one letter apart from a text
// word's (of five letters or more) are listed beside it.
class WordMatcher {
public:
    WordMatcher(const std::vector<QStringView>& text, const std::vector<QStringView>& typed)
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
        const auto found = m_raw.constFind(word);
        if (found != m_raw.constEnd())
            return *found;
        const WordKey key(word);
        const int id = int(m_keyFold.size());
        m_raw.insert(word, id);
        m_keyFold.push_back(idOf(m_folds, key.folded()));
        const auto base = m_bases.constFind(key.base());
        if (base != m_bases.constEnd()) {
            m_keyBase.push_back(*base);
        } else {
            const int b = int(m_baseText.size());
            m_bases.insert(key.base(), b);
            m_baseText.push_back(key.base());
            m_baseLetters.push_back(key.letters());
            m_keyBase.push_back(b);
        }
        return id;
    }

    static int idOf(QHash<QString, int>& ids, const QString& s)
    {
        const auto found = ids.constFind(s);
        if (found != ids.constEnd())
            return *found;
        const int id = int(ids.size());
        ids.insert(s, id);
        return id;
    }

    // Two base forms are one letter apart when deleting one letter of each
    // at the same place makes them equal (one replaced), or deleting one
    // letter of the longer gives the shorter (one put in or left out). The
    // typed words' forms are indexed by those deletions, and each text form
    // looks its own up: no pair of words is compared one by one.
    void listNearPairs()
    {
        m_near.assign(m_baseText.size(), {});
        std::unordered_set<int> textBases(m_textBase.begin(), m_textBase.end());
        std::unordered_set<int> typedBases(m_typedBase.begin(), m_typedBase.end());
        bool anyLong = false;
        for (int b : textBases)
            anyLong |= m_baseLetters[std::size_t(b)] >= WordKey::kNearLetters;
        if (!anyLong)
            return;

        // A deletion at place k carries k past the end of Unicode, so that
        // only deletions at the same place meet.
        const auto placeTag = [](std::size_t k) { return char32_t(0x110000u + k); };
        std::unordered_map<std::u32string, int> whole;
        std::unordered_map<std::u32string, std::vector<int>> deletedAt;
        std::unordered_map<std::u32string, std::vector<int>> deleted;
        for (int b : typedBases) {
            const std::u32string s = codePoints(m_baseText[std::size_t(b)]);
            whole.emplace(s, b);
            for (std::size_t k = 0; k < s.size(); ++k) {
                std::u32string d = s;
                d.erase(k, 1);
                deleted[d].push_back(b);
                d.push_back(placeTag(k));
                deletedAt[std::move(d)].push_back(b);
            }
        }
        for (int t : textBases) {
            if (m_baseLetters[std::size_t(t)] < WordKey::kNearLetters)
                continue;
            const std::u32string s = codePoints(m_baseText[std::size_t(t)]);
            std::vector<int>& near = m_near[std::size_t(t)];
            if (const auto it = deleted.find(s); it != deleted.end())
                near.insert(near.end(), it->second.begin(), it->second.end());
            for (std::size_t k = 0; k < s.size(); ++k) {
                std::u32string d = s;
                d.erase(k, 1);
                if (const auto it = whole.find(d); it != whole.end())
                    near.push_back(it->second);
                d.push_back(placeTag(k));
                if (const auto it = deletedAt.find(d); it != deletedAt.end())
                    near.insert(near.end(), it->second.begin(), it->second.end());
            }
            std::sort(near.begin(), near.end());
            near.erase(std::unique(near.begin(), near.end()), near.end());
            near.erase(std::remove(near.begin(), near.end(), t), near.end());
        }
    }

    QHash<QStringView, int> m_raw;
    QHash<QString, int> m_folds;
    QHash<QString, int> m_bases;
    std::vector<int> m_keyFold;
    std::vector<int> m_keyBase;
    std::vector<QString> m_baseText;
    std::vector<int> m_baseLetters;
    std::vector<std::vector<int>> m_near;  // by base id
    std::vector<int> m_textFold, m_textBase, m_typedFold, m_typedBase;
};

// The fewest errors, following the diagonals of the edit graph: on each
// diagonal, the furthest text word reached with e errors, slid along the
// pairs that cost nothing.
int fewestErrors(int n, int m, const WordMatcher& words)
{
    if (n == 0 || m == 0)
        return std::max(n, m);
    constexpr int kUnreached = std::numeric_limits<int>::min() / 4;
    const int goal = m - n;
    // Diagonal k = j - i, from -n to m, at index k + n + 1; one spare each side.
    std::vector<int> previous(std::size_t(n + m + 3), kUnreached);
    std::vector<int> current(previous.size(), kUnreached);
    const auto at = [n](int k) { return std::size_t(k + n + 1); };
    const auto slide = [&](int i, int k) {
        while (i < n && i + k < m && words.match(i, i + k) != kWrong)
            ++i;
        return i;
    };
    current[at(0)] = slide(0, 0);
    if (goal == 0 && current[at(0)] == n)
        return 0;
    for (int e = 1;; ++e) {
        std::swap(previous, current);
        const int low = std::max(-n, -e);
        const int high = std::min(m, e);
        for (int k = low; k <= high; ++k) {
            int i = std::max({previous[at(k)] + 1, previous[at(k + 1)] + 1, previous[at(k - 1)]});
            if (i < 0 || i + k < 0) {
                current[at(k)] = kUnreached;
                continue;
            }
            i = std::min({i, n, m - k});
            current[at(k)] = slide(i, k);
            if (k == goal && current[at(k)] >= n)
                return e;
        }
    }
}

// The steps a cell can be reached by, two bits a cell.
enum Step : std::uint8_t { kDiagonal = 0, kUp = 1, kLeft = 2 };

class StepGrid {
public:
    explicit StepGrid(int rows) : m_rowStart(std::size_t(rows) + 1, 0), m_rowLow(std::size_t(rows), 0) {}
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

private:
    std::vector<std::int64_t> m_rowStart;
    std::vector<int> m_rowLow;
    std::vector<std::uint8_t> m_bits;
    std::int64_t m_cells = 0;
};

}  // namespace

RecallAlignment RecallAlignment::align(const std::vector<QStringView>& text, const std::vector<QStringView>& typed)
{
    if (text.size() > kMaxWords || typed.size() > kMaxWords)
        throw Exception("a text of more than " + std::to_string(kMaxWords) + " words cannot be checked");
    const int n = int(text.size());
    const int m = int(typed.size());
    const WordMatcher words(text, typed);
    const int errors = fewestErrors(n, m, words);
    // The band of cells the alignment goes through: each row holds at most
    // the cells of 2E + 1 diagonals.
    const double cells = double(n + 1) * double(std::min(m + 1, 2 * errors + 1));
    if (cells > double(kMaxCells))
        throw Exception("the typed text differs from the text too much to be checked (" + std::to_string(errors) +
                        " errors over " + std::to_string(n) + " words)");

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
    const int goal = m - n;
    // A cell can lie on a path of `errors` errors only when the errors that
    // reach it, with those it still needs to reach the goal's diagonal,
    // come to no more.
    const auto limit = [&](int i, int j) {
        const int left = errors - std::abs(goal - (j - i));
        return left < 0 ? std::int64_t(-1) : (std::int64_t(left) + 1) * K;
    };

    StepGrid steps(n + 1);
    std::vector<std::int64_t> previous, current;
    int previousLow = 0;
    int previousHigh = -1;
    for (int i = 0; i <= n; ++i) {
        const int start = i == 0 ? 0 : previousLow;
        current.clear();
        std::vector<Step> rowSteps;
        int firstAlive = -1;
        int lastAlive = -1;
        for (int j = start; j <= m; ++j) {
            std::int64_t best = kDead;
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
            if (j > start) {
                const std::int64_t c = current.back();
                if (c < kDead && c + extraCost < best) {
                    best = c + extraCost;
                    step = kLeft;
                }
            }
            if (i == 0 && j == 0)
                best = 0;
            const bool alive = best < limit(i, j);
            if (!alive) {
                best = kDead;
                // Past the row above only extra words lead on, each an
                // error: once a cell there is dead, so are all after it.
                if (i == 0 || j > previousHigh + 1)
                    break;
            } else {
                if (firstAlive < 0)
                    firstAlive = j;
                lastAlive = j;
            }
            current.push_back(best);
            rowSteps.push_back(step);
        }
        if (firstAlive < 0)
            throw Exception("the recall alignment lost its path");
        steps.beginRow(i, firstAlive);
        for (int j = firstAlive; j <= lastAlive; ++j)
            steps.push(rowSteps[std::size_t(j - start)]);
        previous.assign(current.begin() + (firstAlive - start), current.begin() + (lastAlive - start + 1));
        previousLow = firstAlive;
        previousHigh = lastAlive;
    }
    if (previousHigh < m || previousLow > m)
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
