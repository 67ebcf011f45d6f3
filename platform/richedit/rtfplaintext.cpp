#include "platform/richedit/rtfplaintext.h"

#include "platform/richedit/codepage.h"
#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfskippeddestinations.h"

#include <bit>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What a group's text is.
enum class Dest { Text, Skip, FontTable, Font };

struct Group {
    Dest dest = Dest::Text;
    int font = -1;
    int uc = 1;  // fallback characters after \u
};

// Destinations whose text is not the document's text: those the document
// reader drops, and those it reads for what they hold besides text (fonts
// are read here too, for their code pages).
bool skippedDestination(std::string_view word)
{
    static const std::unordered_set<std::string_view> words = [] {
        std::unordered_set<std::string_view> w(RtfSkippedDestinations::names.begin(),
                                              RtfSkippedDestinations::names.end());
        w.insert({"colortbl", "stylesheet", "listtable", "listoverridetable", "pict", "objdata", "objclass",
                  "objname", "result", "pn"});
        return w;
    }();
    return words.contains(word);
}

// Words that stand for one character.
const std::unordered_map<std::string_view, char16_t>& characters()
{
    static const std::unordered_map<std::string_view, char16_t> table = {
        {"bullet", 0x2022}, {"emdash", 0x2014}, {"endash", 0x2013}, {"lquote", 0x2018},
        {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005}, {"zwj", 0x200D}, {"zwnj", 0x200C},
        {"zwbo", 0x200B}, {"zwnbo", 0x2060}, {"ltrmark", 0x200E}, {"rtlmark", 0x200F}, {"tab", u'\t'},
        {"cell", u'\t'}, {"nestcell", u'\t'}};
    return table;
}

// The character that stands for a picture or an object in the control's
// text, which its plain text leaves out: so is it here, wherever it comes
// from.
constexpr char16_t kObject = 0xFFFC;

bool endsRun(unsigned char c) { return c == '{' || c == '}' || c == '\\' || c < 0x20; }

// The first byte from `p` on that ends a run of text: a brace, a backslash or
// a control character. Most of a stored text is such runs, so they are
// scanned sixteen bytes at a time where the processor can.
const char* runEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    for (; end - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i braces = _mm_or_si128(_mm_cmpeq_epi8(x, open), _mm_cmpeq_epi8(x, close));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(x, lastControl), x);  // x <= 0x1F
        const __m128i ends = _mm_or_si128(_mm_or_si128(braces, control), _mm_cmpeq_epi8(x, backslash));
        if (const int mask = _mm_movemask_epi8(ends))
            return p + std::countr_zero(unsigned(mask));
    }
#endif
    while (p < end && !endsRun(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// The whole text, for of().
class TextSink final : public RtfPlainText::Sink {
public:
    explicit TextSink(qsizetype capacity) { m_text.reserve(capacity); }

    void bytes(const std::array<char16_t, 256>& codePage, const char* data, qsizetype size) override
    {
        const qsizetype start = m_text.size();
        m_text.resize(start + size);
        QChar* out = m_text.data() + start;
        for (qsizetype i = 0; i < size; ++i)
            out[i] = QChar(codePage[static_cast<unsigned char>(data[i])]);
    }
    void units(const char16_t* data, qsizetype size) override
    {
        m_text.append(reinterpret_cast<const QChar*>(data), size);
    }

    QString m_text;
};

class Scanner {
public:
    Scanner(const QByteArray& bytes, RtfPlainText::Sink& sink)
        : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size()), m_sink(sink)
    {
    }

    void run()
    {
        m_groups.push_back({});
        while (m_p < m_end && !m_sink.stopped()) {
            const unsigned char c = static_cast<unsigned char>(*m_p++);
            if (c == '{') {
                flushBytes();
                Group inner = m_groups.back();
                if (inner.dest == Dest::FontTable)
                    inner.dest = Dest::Font;
                m_groups.push_back(inner);
                m_groupStart = true;
            } else if (c == '}') {
                flushBytes();
                if (m_groups.back().dest == Dest::Font)
                    endFont();
                if (m_groups.size() > 1)
                    m_groups.pop_back();
                m_groupStart = false;
            } else if (c == '\\') {
                control();
            } else if (c == '\r' || c == '\n') {
                continue;
            } else {
                m_groupStart = false;
                if (plainRun())
                    textRun(m_p - 1);
                else
                    textByte(c);
            }
        }
        if (m_sink.stopped())
            return;
        flushBytes();
        // A final paragraph end adds nothing.
        if (m_heldCount == 2 && m_held[0] == u'\r' && m_held[1] == u'\n')
            m_heldCount = 0;
        release();
    }

private:
    Group& top() { return m_groups.back(); }

    int codePage() const
    {
        const auto it = m_fontCodePages.find(m_groups.back().font);
        return it != m_fontCodePages.end() ? it->second : m_ansiCodePage;
    }

    void textByte(unsigned char c)
    {
        if (top().dest != Dest::Text)
            return;
        if (m_skipTrail) {
            m_skipTrail = false;
            return;
        }
        if (m_fallback > 0) {
            --m_fallback;
            m_skipTrail = CodePage::isLeadByte(codePage(), c);
            return;
        }
        if (c == '\t') {
            put(u'\t');
            return;
        }
        if (c < 0x20)
            return;
        const char byte = char(c);
        appendBytes(codePage(), &byte, 1);
    }

    // Whether the byte just read starts text that is taken as it stands: in
    // the document's text, with no \u fallback or lead byte pending.
    bool plainRun()
    {
        return top().dest == Dest::Text && !m_skipTrail && m_fallback == 0 &&
               static_cast<unsigned char>(m_p[-1]) >= 0x20;
    }

    // Text bytes up to the next brace, control word or control character,
    // taken at once (the same bytes textByte would take one by one, with
    // the code page looked up once rather than per byte).
    void textRun(const char* from)
    {
        const char* q = runEnd(m_p, m_end);
        appendBytes(codePage(), from, q - from);
        m_p = q;
    }

    // The table of a single-byte code page whose text bytes (0x20 and up)
    // decode to no tab, line end or object character, whose bytes go to the
    // sink as they stand; nullptr for the others, whose bytes are gathered and decoded
    // together (a double-byte character may come as two \'hh).
    const std::array<char16_t, 256>* directTable(int codePage)
    {
        if (codePage == m_directCodePage)
            return m_direct;
        m_directCodePage = codePage;
        m_direct = CodePage::singleByteTable(codePage);
        if (m_direct)
            for (int b = 0x20; b < 0x100; ++b) {
                const char16_t u = (*m_direct)[std::size_t(b)];
                if (u == u'\t' || u == u'\r' || u == u'\n' || u == kObject) {
                    m_direct = nullptr;
                    break;
                }
            }
        return m_direct;
    }

    void appendBytes(int codePage, const char* from, qsizetype size)
    {
        if (const auto* table = directTable(codePage)) {
            flushBytes();
            release();
            m_sink.bytes(*table, from, size);
            return;
        }
        if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
            flushBytes();
        release();
        m_bytesCodePage = codePage;
        m_bytes.append(from, size);
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        QString text;
        CodePage::decode(m_bytesCodePage, m_bytes.constData(), int(m_bytes.size()), text);
        m_bytes.clear();
        text.remove(QChar(kObject));
        const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
        const qsizetype size = text.size();
        if (size < 2) {
            for (qsizetype i = 0; i < size; ++i)
                hold(units[i]);
            return;
        }
        release();
        m_sink.units(units, size - 2);
        m_held = {units[size - 2], units[size - 1]};
        m_heldCount = 2;
    }

    // The last two units of the text are held back from the sink until more
    // text comes: a row takes back a cell's tab and the end a paragraph end.
    void hold(char16_t c)
    {
        if (m_heldCount == 2) {
            m_sink.units(m_held.data(), 1);
            m_held[0] = m_held[1];
            m_heldCount = 1;
        }
        m_held[std::size_t(m_heldCount++)] = c;
    }

    void release()
    {
        if (m_heldCount > 0)
            m_sink.units(m_held.data(), m_heldCount);
        m_heldCount = 0;
    }

    void put(char16_t c)
    {
        if (top().dest != Dest::Text || c == kObject)
            return;
        flushBytes();
        hold(c);
    }

    void paragraph()
    {
        if (top().dest != Dest::Text)
            return;
        flushBytes();
        hold(u'\r');
        hold(u'\n');
    }

    void endFont()
    {
        if (m_draftFont >= 0) {
            if (m_draftCpg)
                m_fontCodePages[m_draftFont] = m_draftCpg;
            else if (const std::optional<int> cp = m_draftCharset ? CodePage::forCharset(*m_draftCharset) : std::nullopt)
                m_fontCodePages[m_draftFont] = *cp;
        }
        m_draftFont = -1;
        m_draftCpg = 0;
        m_draftCharset.reset();
    }

    void control()
    {
        if (m_p >= m_end)
            return;
        const char c = *m_p;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
            ++m_p;
            symbol(c);
            return;
        }
        const char* start = m_p;
        while (m_p < m_end && ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z')))
            ++m_p;
        const std::string_view word(start, std::size_t(m_p - start));
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (m_p < m_end && *m_p == '-') {
            negative = true;
            ++m_p;
        }
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
            hasParam = true;
            if (param < 100000000000LL)
                param = param * 10 + (*m_p - '0');
            ++m_p;
        }
        if (negative)
            param = -param;
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        this->word(word, hasParam, param, groupStart);
    }

    void symbol(char c)
    {
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        switch (c) {
        case '*':
            if (groupStart)
                top().dest = Dest::Skip;  // an optional destination this reader does not know
            return;
        case '\'': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && m_p < m_end) {
                const char h = *m_p;
                int v = -1;
                if (h >= '0' && h <= '9') v = h - '0';
                else if (h >= 'a' && h <= 'f') v = h - 'a' + 10;
                else if (h >= 'A' && h <= 'F') v = h - 'A' + 10;
                if (v < 0)
                    break;
                value = value * 16 + v;
                ++digits;
                ++m_p;
            }
            if (digits > 0)
                textByte(static_cast<unsigned char>(value));
            return;
        }
        case '~': put(0x00A0); return;
        case '_': put(0x2011); return;
        case '\\': case '{': case '}': textByte(static_cast<unsigned char>(c)); return;
        case '\r': case '\n': paragraph(); return;
        case '-': put(0x00AD); return;  // an optional hyphen
        default: return;  // \| and others: no text
        }
    }

    void word(std::string_view w, bool hasParam, long long param, bool groupStart)
    {
        Group& g = top();
        if (g.dest == Dest::Skip)
            return;
        if (w == "bin") {
            flushBytes();
            const long long n = hasParam && param > 0 ? param : 0;
            m_p += std::min<long long>(n, m_end - m_p);
            return;
        }
        if (g.dest == Dest::Font) {
            if (w == "f" && hasParam)
                m_draftFont = int(param);
            else if (w == "fcharset" && hasParam)
                m_draftCharset = int(param);
            else if (w == "cpg" && hasParam)
                m_draftCpg = int(param);
            else if (groupStart && skippedDestination(w))
                g.dest = Dest::Skip;
            return;
        }
        if (g.dest == Dest::FontTable)
            return;
        if (w == "fonttbl") {
            g.dest = Dest::FontTable;
            return;
        }
        if (skippedDestination(w)) {
            flushBytes();
            g.dest = Dest::Skip;
            return;
        }
        if (w == "row" || w == "nestrow") {
            // The row's last cell ends with the row, not with a tab.
            flushBytes();
            if (g.dest == Dest::Text && m_heldCount > 0 && m_held[std::size_t(m_heldCount - 1)] == u'\t')
                --m_heldCount;
            paragraph();
        } else if (w == "par" || w == "line" || w == "sect" || w == "page") {
            paragraph();
        } else if (w == "f" && hasParam) {
            flushBytes();
            g.font = int(param);
        } else if (w == "ansicpg" && hasParam) {
            m_ansiCodePage = int(param);
        } else if (w == "mac") {
            m_ansiCodePage = 10000;
        } else if (w == "pc") {
            m_ansiCodePage = 437;
        } else if (w == "pca") {
            m_ansiCodePage = 850;
        } else if (w == "uc" && hasParam) {
            g.uc = int(std::clamp<long long>(param, 0, 16));
        } else if (w == "u" && hasParam) {
            long long v = param;
            if (v < 0)
                v += 65536;
            if (v >= 0 && v <= 0xFFFF)
                put(char16_t(v));
            m_fallback = g.uc;
        } else if (const auto it = characters().find(w); it != characters().end()) {
            put(it->second);
        }
    }

    const char* m_p;
    const char* m_end;
    RtfPlainText::Sink& m_sink;
    std::vector<Group> m_groups;
    bool m_groupStart = false;
    std::array<char16_t, 2> m_held{};
    int m_heldCount = 0;
    int m_directCodePage = -1;
    const std::array<char16_t, 256>* m_direct = nullptr;
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    int m_ansiCodePage = 1252;
    int m_fallback = 0;
    bool m_skipTrail = false;
    std::unordered_map<int, int> m_fontCodePages;
    int m_draftFont = -1;
    int m_draftCpg = 0;
    std::optional<int> m_draftCharset;
};

}  // namespace

QString RtfPlainText::of(const QByteArray& bytes)
{
    if (!RtfReader::looksLikeRtf(bytes))
        return QString::fromUtf8(bytes);
    TextSink sink(bytes.size());
    Scanner(bytes, sink).run();
    return std::move(sink.m_text);
}

void RtfPlainText::read(const QByteArray& bytes, Sink& sink)
{
    if (!RtfReader::looksLikeRtf(bytes)) {
        const QString text = QString::fromUtf8(bytes);
        sink.units(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
        return;
    }
    Scanner(bytes, sink).run();
}
