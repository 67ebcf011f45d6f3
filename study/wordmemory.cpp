/*
 * Keeps a record of misses and right recalls for each word of a text, across edits of that text.
 * Each word takes an identity from a rising counter. follow aligns the stored words with the new
 * text through RecallAlignment; words judged right or near carry their records over, and the other
 * words get fresh identities. Pending words are ordered for hiding. Parts are named by the
 * identities of their end words, so partOf can find them again after edits.
 */
#include "study/wordmemory.h"

#include "platform/core/exception.h"
#include "study/recallalignment.h"

#include <algorithm>
#include <limits>

namespace {

std::uint32_t nextOf(std::uint32_t id)
{
    // Identities are never reused. When the counter reaches the largest uint32 it throws instead
    // of wrapping to 0 or to identities already given.
    if (id == std::numeric_limits<std::uint32_t>::max())
        throw Exception("the text has been edited too often for its word memory to follow it");
    return id + 1;
}

}  // namespace

WordMemory::WordMemory(const std::vector<QStringView>& words)
{
    m_words.reserve(words.size());
    for (QStringView w : words) {
        m_words.push_back(Word{m_nextId, w.toString()});
        m_nextId = nextOf(m_nextId);
    }
}

WordMemory::WordMemory(std::vector<Word> words, std::uint32_t nextId) : m_words(std::move(words)), m_nextId(nextId)
{
}

bool WordMemory::matches(const std::vector<QStringView>& words) const
{
    return words.size() == m_words.size() &&
           std::equal(words.begin(), words.end(), m_words.begin(),
                      [](QStringView a, const Word& b) { return a == QStringView(b.word); });
}

void WordMemory::follow(const std::vector<QStringView>& words)
{
    // An unchanged text keeps its identities and counter as they are, with no alignment run.
    if (matches(words))
        return;
    std::vector<QStringView> old;
    old.reserve(m_words.size());
    for (const Word& w : m_words)
        old.push_back(w.word);
    // The old words stand as the text side and the new words as the typed side. So p.text indexes
    // m_words, and p.typed indexes words.
    const RecallAlignment alignment = RecallAlignment::align(old, words);
    std::vector<Word> next;
    next.reserve(words.size());
    for (const RecallAlignment::Pair& p : alignment.pairs()) {
        if (p.typed < 0)
            continue;  // a word taken out of the text
        const QStringView now = words[std::size_t(p.typed)];
        // A respelling judged near keeps the old identity and history but takes the new spelling.
        if (p.verdict == RecallAlignment::Verdict::Right || p.verdict == RecallAlignment::Verdict::Near) {
            Word kept = m_words[std::size_t(p.text)];
            kept.word = now.toString();
            next.push_back(std::move(kept));
        } else {
            next.push_back(Word{m_nextId, now.toString()});
            m_nextId = nextOf(m_nextId);
        }
    }
    m_words = std::move(next);
}

std::vector<int> WordMemory::pendingOrderIn(int first, int last) const
{
    std::vector<int> part;
    for (int w : pendingOrder())
        if (w >= first && w <= last)
            part.push_back(w - first);
    return part;
}

std::vector<int> WordMemory::pendingOrder() const
{
    std::vector<int> order;
    for (int i = 0; i < int(m_words.size()); ++i)
        if (m_words[std::size_t(i)].pending())
            order.push_back(i);
    // stable_sort keeps text order among ties, which supplies the third key. Two words missed at
    // the same second, with 3 and 1 misses, come 3 first.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const Word& x = m_words[std::size_t(a)];
        const Word& y = m_words[std::size_t(b)];
        if (x.lastMissed != y.lastMissed)
            return x.lastMissed > y.lastMissed;
        return x.misses > y.misses;
    });
    return order;
}

int WordMemory::pendingCount() const
{
    return int(std::count_if(m_words.begin(), m_words.end(), [](const Word& w) { return w.pending(); }));
}

void WordMemory::missed(int index, std::int64_t when)
{
    Word& w = m_words.at(std::size_t(index));
    // The counters saturate instead of wrapping, so a word cannot fall back to 0 misses and stop
    // being pending.
    if (w.misses < std::numeric_limits<std::uint32_t>::max())
        ++w.misses;
    // A miss resets the run of right recalls, so the word stays pending until kRightToClear new
    // right recalls. std::max keeps an older time, passed in late, from moving lastMissed back.
    w.rightSince = 0;
    w.lastMissed = std::max(w.lastMissed, when);
}

void WordMemory::recalledRight(int index)
{
    Word& w = m_words.at(std::size_t(index));
    if (w.rightSince < std::numeric_limits<std::uint32_t>::max())
        ++w.rightSince;
}

QString WordMemory::partName(int first, int last) const
{
    // A range that covers every word gets the empty name, and partOf maps that name back to the
    // whole text.
    if (first <= 0 && last >= int(m_words.size()) - 1)
        return {};
    return QString::number(m_words.at(std::size_t(first)).id) + u'-' + QString::number(m_words.at(std::size_t(last)).id);
}

std::optional<std::pair<int, int>> WordMemory::partOf(const QString& name) const
{
    if (name.isEmpty())
        return m_words.empty() ? std::nullopt : std::optional(std::pair(0, int(m_words.size()) - 1));
    const qsizetype dash = name.indexOf(u'-');
    // A name with no dash, or a dash first, is rejected. Names have the form "7-12".
    if (dash <= 0)
        return std::nullopt;
    bool okFirst = false;
    bool okLast = false;
    const std::uint32_t firstId = name.left(dash).toUInt(&okFirst);
    const std::uint32_t lastId = name.mid(dash + 1).toUInt(&okLast);
    if (!okFirst || !okLast)
        return std::nullopt;
    const int first = indexOf(firstId);
    const int last = indexOf(lastId);
    // The name is unusable if an end's word has left the text, or if the ends now come in the
    // wrong order.
    if (first < 0 || last < first)
        return std::nullopt;
    return std::pair(first, last);
}

int WordMemory::indexOf(std::uint32_t id) const
{
    for (int i = 0; i < int(m_words.size()); ++i)
        if (m_words[std::size_t(i)].id == id)
            return i;
    return -1;
}
