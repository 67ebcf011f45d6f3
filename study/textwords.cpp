/*
 * Splits UTF-16 text into words by scanning it code point by code point. A run opens on a letter
 * or digit and goes on through letters, digits and combining marks, closing on anything else. find
 * gives each word's offset and length in UTF-16 units, and views turns these into slices of the
 * same text. letters, firstLetter and hidden work on a single word to draw its blanked form.
 */
#include "study/textwords.h"

#include <QChar>

#include <algorithm>

bool TextWords::isWordStart(char32_t c)
{
    // ASCII is tested by range, so only its letters and digits qualify. Other code points go to
    // Qt's Unicode properties.
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    return QChar::isLetterOrNumber(c);
}

bool TextWords::isWordPart(char32_t c)
{
    if (c < 0x80)
        return isWordStart(c);
    if (QChar::isLetterOrNumber(c))
        return true;
    // A mark continues a word, so "e" followed by a separately typed acute accent stays one word
    // of two units.
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

std::vector<TextWord> TextWords::find(QStringView text)
{
    std::vector<TextWord> words;
    const qsizetype size = text.size();
    qsizetype start = -1;
    for (qsizetype i = 0; i < size;) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        // An unpaired surrogate is taken alone with width 1. It is not a letter, so it ends a word
        // or is skipped.
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        // The test depends on whether a word is open, so a mark at the start of a run does not
        // start a word.
        const bool part = start >= 0 ? isWordPart(c) : isWordStart(c);
        if (part && start < 0)
            start = i;
        else if (!part && start >= 0) {
            words.push_back({start, i - start});
            start = -1;
        }
        i += width;
    }
    // A word that runs to the end of the text is closed here, with the text's size as its end.
    if (start >= 0)
        words.push_back({start, size - start});
    return words;
}

std::vector<QStringView> TextWords::views(QStringView text, const std::vector<TextWord>& words)
{
    std::vector<QStringView> out;
    out.reserve(words.size());
    for (const TextWord& w : words)
        out.push_back(text.mid(w.start, w.length));
    return out;
}

namespace {

// The code point at `i` and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(text[i], text[i + 1]), 2};
    return {text[i].unicode(), 1};
}

}  // namespace

int TextWords::letters(QStringView word)
{
    int count = 0;
    for (qsizetype i = 0; i < word.size();) {
        const auto [c, width] = codePointAt(word, i);
        // Marks add 0, so "é" typed as "e" plus an accent counts as 1 letter.
        count += isWordStart(c);
        i += width;
    }
    return count;
}

QString TextWords::firstLetter(QStringView word)
{
    if (word.isEmpty())
        return {};
    // The first code point is taken whatever it is. The marks after it are then gathered up to the
    // next letter, so a cedilla typed apart stays with its "c".
    qsizetype end = codePointAt(word, 0).second;
    while (end < word.size()) {
        const auto [c, width] = codePointAt(word, end);
        if (isWordStart(c))
            break;
        end += width;
    }
    return word.left(end).toString();
}

QString TextWords::hidden(QStringView word, bool firstLetter)
{
    const int count = letters(word);
    if (!firstLetter)
        return QString(count, u'_');
    // For "casa" with firstLetter this gives "c___". std::max keeps a word with no letters from
    // asking for a negative count.
    return TextWords::firstLetter(word) + QString(std::max(0, count - 1), u'_');
}
