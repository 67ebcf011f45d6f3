#include "platform/richedit/rtfplaintext.h"

#include "platform/richedit/codepage.h"
#include "platform/richedit/rtfreader.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// What a group's text is.
enum class Dest { Text, Skip, FontTable, Font };

struct Group {
    Dest dest = Dest::Text;
    int font = -1;
    int uc = 1;  // fallback characters after \u
};

// Destinations whose text is not the document's text.
bool skippedDestination(std::string_view word)
{
    static const std::unordered_set<std::string_view> words = {
        "colortbl", "stylesheet", "info", "pict", "objdata", "objclass", "objname", "header", "headerl",
        "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid",
        "atnauthor", "listtable", "listoverridetable", "listtext", "pntext", "pntxta", "pntxtb", "fldinst",
        "themedata", "colorschememapping", "latentstyles", "datastore", "generator", "bkmkstart", "bkmkend",
        "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "template", "filetbl", "revtbl", "userprops", "mmathPr",
        "pnseclvl", "txe", "xe", "tc", "docvar", "objalias", "objsect", "objtime", "picprop", "blipuid",
        "leveltext", "levelnumbers", "listname", "nonshppict", "shpinst", "nonesttables", "falt", "panose",
        "fname", "author", "operator", "title", "subject", "keywords", "comment", "doccomm", "company",
        "category", "manager", "hlinkbase", "formfield", "datafield", "sv", "sn", "pgdsctbl", "rsidtbl",
        "xmlnstbl", "result", "pn"};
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

class Scanner {
public:
    explicit Scanner(const QByteArray& bytes) : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size()) {}

    QString run()
    {
        m_groups.push_back({});
        while (m_p < m_end) {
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
        flushBytes();
        // A final paragraph end adds nothing.
        if (m_out.endsWith(QLatin1String("\r\n")))
            m_out.chop(2);
        return m_out;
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
        const int cp = codePage();
        if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = cp;
        m_bytes.append(char(c));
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
        const char* q = m_p;
        while (q < m_end) {
            const unsigned char d = static_cast<unsigned char>(*q);
            if (d == '{' || d == '}' || d == '\\' || d < 0x20)
                break;
            ++q;
        }
        const int cp = codePage();
        if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = cp;
        m_bytes.append(from, q - from);
        m_p = q;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        CodePage::decode(m_bytesCodePage, m_bytes.constData(), int(m_bytes.size()), m_out);
        m_bytes.clear();
    }

    void put(char16_t c)
    {
        if (top().dest != Dest::Text)
            return;
        flushBytes();
        m_out.append(QChar(c));
    }

    void paragraph()
    {
        if (top().dest != Dest::Text)
            return;
        flushBytes();
        m_out.append(QLatin1String("\r\n"));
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
            if (g.dest == Dest::Text && m_out.endsWith(QLatin1Char('\t')))
                m_out.chop(1);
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
    std::vector<Group> m_groups;
    bool m_groupStart = false;
    QString m_out;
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
    return Scanner(bytes).run();
}
