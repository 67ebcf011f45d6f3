#include "platform/richedit/rtfbackground.h"

#include <algorithm>
#include <string_view>

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBackgroundWord(std::string_view name)
{
    return name == "chcbpat" || name == "highlight" || name == "cb";
}

}  // namespace

QByteArray RtfBackground::removed(const QByteArray& rtf)
{
    const qsizetype n = rtf.size();
    const char* data = rtf.constData();
    QByteArray out;
    out.reserve(n);
    // The last thing written is a control word with no space after it, which
    // a letter, a digit or a minus sign written next would become part of.
    bool openWord = false;
    qsizetype i = 0;
    while (i < n) {
        if (data[i] != '\\' || i + 1 >= n) {
            out += data[i++];
            openWord = false;
            continue;
        }
        if (!isLetter(data[i + 1])) {
            // A control symbol (\\, \{, \', ...); what follows it is copied as it comes.
            out.append(data + i, 2);
            i += 2;
            openWord = false;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && isLetter(data[end]))
            ++end;
        const std::string_view name(data + i + 1, std::size_t(end - i - 1));
        qsizetype digits = end;
        if (digits + 1 < n && data[digits] == '-' && isDigit(data[digits + 1]))
            ++digits;
        while (digits < n && isDigit(data[digits]))
            ++digits;
        const bool spaced = digits < n && data[digits] == ' ';
        const qsizetype next = digits + (spaced ? 1 : 0);
        if (isBackgroundWord(name)) {
            const bool followerWouldJoin = next < n && data[next] != '\\' && data[next] != '{' && data[next] != '}';
            if (openWord && (spaced || followerWouldJoin)) {
                out += ' ';
                openWord = false;
            }
            i = next;
            continue;
        }
        out.append(data + i, next - i);
        i = next;
        openWord = !spaced;
        if (name == "bin") {
            // Binary data: its bytes are no RTF.
            long long value = 0;  // as the reader takes it: at most ten digits
            for (qsizetype d = end; d < digits && d < end + 10; ++d)
                value = value * 10 + (data[d] - '0');
            const qsizetype count = data[end] == '-' ? 0 : qsizetype(std::min<long long>(value, n - i));
            out.append(data + i, count);
            i += count;
            openWord = false;
        }
    }
    return out;
}
