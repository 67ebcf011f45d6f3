/*
 * Tests one record's text at a time against a sought value by feeding it unit by unit through a
 * small state machine. The constructor normalizes the value and builds its failure table, reset
 * clears the state, units or bytes (directly or through RtfPlainText) feed text, and finish gives
 * the answer. Case-insensitive units are folded through locale uppercasing once each and cached,
 * and byte texts are folded through per-code-page tables. For Greek and Lithuanian,
 * case-insensitive input is instead gathered whole and compared after uppercasing it all at once.
 */
#include "dbcontrols/locate/locatematcher.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;  // a character not met yet

// A fold packs its unit count in the top 8 bits; the low 24 hold the unit itself when the count is
// 1, else an offset into m_expansions.
constexpr std::uint32_t sizeOf(std::uint32_t fold) { return fold >> 24; }

}  // namespace

// normal() reads m_caseSensitive and m_locale while m_sought is built, so both must be declared
// before m_sought; m_whole likewise reads m_locale.
LocateMatcher::LocateMatcher(const QString& value, TwwLocateMatchType type, bool caseSensitive)
    : m_type(type),
      m_caseSensitive(caseSensitive),
      m_whole(!caseSensitive &&
              (m_locale.language() == QLocale::Greek || m_locale.language() == QLocale::Lithuanian)),
      m_sought(normal(value))
{
    // The failure function of the value, so a search anywhere reads each
    // character once.
    m_fallback.assign(std::size_t(m_sought.size()), 0);
    // Each entry is the length of the longest proper prefix that also ends there; example: "ABAB"
    // gives 0, 0, 1, 2.
    for (qsizetype i = 1, k = 0; i < m_sought.size(); ++i) {
        while (k > 0 && m_sought[i] != m_sought[k])
            k = m_fallback[std::size_t(k - 1)];
        if (m_sought[i] == m_sought[k])
            ++k;
        m_fallback[std::size_t(i)] = int(k);
    }
}

QString LocateMatcher::normal(const QString& text) const { return m_caseSensitive ? text : m_locale.toUpper(text); }

// An empty value matches only an empty text, and only for an exact match.
bool LocateMatcher::wholeMatches(const QString& normalText) const
{
    switch (m_type) {
    case mtExactMatch: return normalText == m_sought;
    case mtPartialMatchStart: return !m_sought.isEmpty() && normalText.startsWith(m_sought);
    case mtPartialMatchAny: return !m_sought.isEmpty() && normalText.contains(m_sought);
    }
    return false;
}

bool LocateMatcher::matches(const QString& text)
{
    if (m_whole)
        return wholeMatches(normal(text));
    // With an empty value, partial matches fail at once; an exact one goes on and succeeds only if
    // no unit arrives.
    if (m_type != mtExactMatch && m_sought.isEmpty())
        return false;
    reset();
    units(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    return finish();
}

bool LocateMatcher::matchesRichText(const QByteArray& bytes)
{
    if (m_type != mtExactMatch && m_sought.isEmpty())
        return false;
    reset();
    // The matcher is handed to the reader as the receiver of the plain text.
    RtfPlainText::read(bytes, *this);
    return finish();
}

void LocateMatcher::reset()
{
    restart();
    m_matched = 0;
    m_found = false;
    m_differs = false;
    m_pendingHigh = 0;
    m_gathered.clear();
}

// Exact example: "AB" against "A" ends with 1 of 2 matched, false; against "ABC" the C sets
// m_differs, false. A pending high surrogate is flushed first, so a trailing one counts.
bool LocateMatcher::finish()
{
    if (m_whole)
        return wholeMatches(normal(m_gathered));
    takePendingHigh();
    if (m_type == mtExactMatch)
        return !m_differs && m_matched == m_sought.size();
    return m_found;
}

void LocateMatcher::bytes(const std::array<char16_t, 256>& codePage, const char* data, qsizetype size)
{
    // Gathered mode only translates bytes through the code page; comparison waits for finish().
    if (m_whole) {
        const qsizetype start = m_gathered.size();
        m_gathered.resize(start + size);
        QChar* out = m_gathered.data() + start;
        for (qsizetype i = 0; i < size; ++i)
            out[i] = QChar(codePage[static_cast<unsigned char>(data[i])]);
        return;
    }
    if (stopped())
        return;
    takePendingHigh();
    const ByteFolds& f = byteFolds(codePage);
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    if (m_type == mtPartialMatchAny) {
        while (p < end && !stopped()) {
            // Between partial matches only a byte holding the value's first
            // character can begin one: the others are passed over at once.
            if (m_matched == 0) {
                p = nextBegin(f, p, end);
                if (p == end)
                    return;
            }
            step(f.folds[*p++]);
        }
        return;
    }
    while (p < end && !stopped())
        step(f.folds[*p++]);
}

void LocateMatcher::units(const char16_t* data, qsizetype size)
{
    if (m_whole) {
        m_gathered.append(reinterpret_cast<const QChar*>(data), size);
        return;
    }
    for (qsizetype i = 0; i < size && !stopped(); ++i) {
        const char16_t u = data[i];
        // A surrogate pair is uppercased as one character, which may yield several units, each
        // stepped.
        if (m_pendingHigh) {
            if (QChar::isLowSurrogate(u)) {
                const char16_t pair[] = {m_pendingHigh, u};
                m_pendingHigh = 0;
                const QString text = QString::fromUtf16(pair, 2);
                const QString upper = m_caseSensitive ? text : m_locale.toUpper(text);
                for (const QChar c : upper)
                    if (!stopped())
                        step(c.unicode());
                continue;
            }
            // A high surrogate followed by anything else is stepped alone before u is handled.
            takePendingHigh();
            if (stopped())
                return;
        }
        if (QChar::isHighSurrogate(u))
            m_pendingHigh = u;
        else
            step(foldOf(u));
    }
}

// A high surrogate with no low one after it stands for itself.
void LocateMatcher::takePendingHigh()
{
    if (!m_pendingHigh || stopped())
        return;
    const char16_t high = m_pendingHigh;
    m_pendingHigh = 0;
    step(foldOf(high));
}

// Example: ß uppercases to "SS", so its fold is 2 << 24 plus the offset where the two S units were
// appended; m_expansions only grows.
LocateMatcher::Fold LocateMatcher::packed(const QString& upper)
{
    if (upper.size() == 1)
        return Fold(1u << 24) | upper.at(0).unicode();
    const auto offset = std::uint32_t(m_expansions.size());
    for (const QChar c : upper)
        m_expansions.push_back(c.unicode());
    return (std::uint32_t(upper.size()) << 24) | offset;
}

LocateMatcher::Fold LocateMatcher::foldOf(char16_t unit)
{
    if (m_caseSensitive)
        return Fold(1u << 24) | unit;
    // The 65536-entry table is built on first case-insensitive use and filled lazily, one locale
    // call per distinct unit.
    if (m_unitFolds.empty())
        m_unitFolds.assign(0x10000, kUnknown);
    Fold& fold = m_unitFolds[unit];
    if (fold == kUnknown)
        fold = packed(m_locale.toUpper(QString(QChar(unit))));
    return fold;
}

const LocateMatcher::ByteFolds& LocateMatcher::byteFolds(const std::array<char16_t, 256>& codePage)
{
    // Tables are keyed by the code page's address, not its contents, so each distinct array gets
    // its own table.
    if (m_lastByteFolds && m_lastByteFolds->codePage == &codePage)
        return *m_lastByteFolds;
    for (const auto& f : m_byteFolds)
        if (f->codePage == &codePage)
            return *(m_lastByteFolds = f.get());
    auto f = std::make_unique<ByteFolds>();
    f->codePage = &codePage;
    for (std::size_t b = 0; b < 256; ++b) {
        const Fold fold = foldOf(codePage[b]);
        f->folds[b] = fold;
        if (m_sought.isEmpty())
            continue;
        const char16_t first = m_sought.at(0).unicode();
        // A byte may begin a match when its fold is, or contains, the value's first unit; for an
        // expansion any position counts, which only lets extra bytes through.
        if (sizeOf(fold) == 1) {
            f->mayBegin[b] = char16_t(fold) == first;
        } else {
            const std::uint32_t offset = fold & 0xFFFFFFu;
            for (std::uint32_t i = 0; i < sizeOf(fold); ++i)
                f->mayBegin[b] = f->mayBegin[b] || m_expansions[offset + i] == first;
        }
    }
    // Bytes that may begin are listed while they fit in beginBytes; one more sets beginCount to
    // -1, leaving only the mayBegin table.
    for (std::size_t b = 0; b < 256 && f->beginCount >= 0; ++b)
        if (f->mayBegin[b]) {
            if (f->beginCount == int(f->beginBytes.size()))
                f->beginCount = -1;
            else
                f->beginBytes[std::size_t(f->beginCount++)] = static_cast<unsigned char>(b);
        }
    m_byteFolds.push_back(std::move(f));
    return *(m_lastByteFolds = m_byteFolds.back().get());
}

// The first byte from `p` on that may begin a match. Most bytes of a text
// cannot, so when the bytes that can are few they are looked for sixteen at
// a time where the processor can.
const unsigned char* LocateMatcher::nextBegin(const ByteFolds& f, const unsigned char* p, const unsigned char* end)
{
    if (f.beginCount == 0)
        return end;
#if defined(__SSE2__)
    if (f.beginCount > 0) {
        // Four bytes to compare with, the last repeated where there are fewer.
        const auto byte = [&](int i) { return char(f.beginBytes[std::size_t(std::min(i, f.beginCount - 1))]); };
        const __m128i b0 = _mm_set1_epi8(byte(0));
        const __m128i b1 = _mm_set1_epi8(byte(1));
        const __m128i b2 = _mm_set1_epi8(byte(2));
        const __m128i b3 = _mm_set1_epi8(byte(3));
        for (; end - p >= 16; p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, b0), _mm_cmpeq_epi8(x, b1)),
                                              _mm_or_si128(_mm_cmpeq_epi8(x, b2), _mm_cmpeq_epi8(x, b3)));
            // Bit i of the mask is set when lane i hit, so its lowest set bit marks the first hit.
            if (const int mask = _mm_movemask_epi8(hits))
                return p + std::countr_zero(unsigned(mask));
        }
    }
#endif
    // The last bytes short of sixteen, and every byte when no short list exists, go through the
    // mayBegin table.
    while (p < end && !f.mayBegin[*p])
        ++p;
    return p;
}

void LocateMatcher::step(Fold fold)
{
    if (sizeOf(fold) == 1) {
        step(char16_t(fold));
        return;
    }
    const std::uint32_t offset = fold & 0xFFFFFFu;
    for (std::uint32_t i = 0; i < sizeOf(fold) && !stopped(); ++i)
        step(m_expansions[offset + i]);
}

void LocateMatcher::step(char16_t unit)
{
    const auto* sought = reinterpret_cast<const char16_t*>(m_sought.utf16());
    const int size = int(m_sought.size());
    switch (m_type) {
    case mtPartialMatchAny:
        // Example: value AAB has fallback 0, 1, 0; text AAAB reaches 2, the third A falls back to
        // 1 and matches to 2, then B completes 3.
        while (m_matched > 0 && unit != sought[m_matched])
            m_matched = m_fallback[std::size_t(m_matched - 1)];
        if (unit == sought[m_matched] && ++m_matched == size) {
            m_found = true;
            stop();
        }
        return;
    case mtPartialMatchStart:
        // At the beginning, the first unit that differs ends the test.
        if (m_matched < size && unit == sought[m_matched]) {
            if (++m_matched == size) {
                m_found = true;
                stop();
            }
        } else {
            stop();
        }
        return;
    case mtExactMatch:
        // Exact: a differing unit, or any unit after the whole value, sets m_differs.
        if (m_matched < size && unit == sought[m_matched]) {
            ++m_matched;
        } else {
            m_differs = true;
            stop();
        }
        return;
    }
}
