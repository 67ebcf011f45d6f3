/*
 * Turns a document's raw characters into the control's plain text and back. `of` walks the raw
 * text once, writing CR LF for each paragraph or line separator and dropping object characters.
 * `paragraphs` folds every kind of line break to LF, and `normalizeLineBreaks` builds on it to
 * expand each LF to CR LF.
 */
#include "platform/richedit/plaintext.h"

#include <QTextDocument>

#include <algorithm>

namespace {

// One pass over the document's raw characters; U+2029 separates paragraphs,
// U+2028 is a line break and U+FFFC stands for a picture or object.
QString convert(const QString& raw, qsizetype start, qsizetype end)
{
    QString out;
    // Sized for the worst case, in which every character is a separator that turns into two; for
    // example, 3 raw characters reserve 6.
    out.resize((end - start) * 2);
    QChar* dst = out.data();
    const QChar* src = raw.constData();
    for (qsizetype i = start; i < end; ++i) {
        const char16_t c = src[i].unicode();
        if (c == 0x2029 || c == 0x2028) {
            *dst++ = QChar('\r');
            *dst++ = QChar('\n');
        } else if (c != 0xFFFC) {
            *dst++ = src[i];
        }
    }
    // Cuts the buffer back to what the loop actually wrote.
    out.truncate(dst - out.constData());
    return out;
}

}  // namespace

QString PlainText::of(const QTextDocument& document)
{
    const QString raw = document.toRawText();
    return convert(raw, 0, raw.size());
}

QString PlainText::of(const QTextDocument& document, int start, int end)
{
    const QString raw = document.toRawText();
    // Both ends are kept inside the text, and `end` is never before `start`, so a reversed range
    // gives an empty string.
    const qsizetype s = std::clamp<qsizetype>(start, 0, raw.size());
    const qsizetype e = std::clamp<qsizetype>(end, s, raw.size());
    return convert(raw, s, e);
}

QString PlainText::paragraphs(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QChar('\r')) {
            out += QChar('\n');
            // A CR followed by LF yields one LF, not two.
            if (i + 1 < text.size() && text.at(i + 1) == QChar('\n'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString PlainText::normalizeLineBreaks(const QString& text)
{
    QString out = paragraphs(text);
    out.replace(QChar('\n'), QStringLiteral("\r\n"));
    return out;
}
