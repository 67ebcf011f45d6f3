/*
 * Cuts the text into lines and records the first and last word of each, then groups those lines
 * into stanzas. If a wordless line lies between lines with words anywhere in the text, wordless
 * lines are what separate stanzas. Otherwise each paragraph end closes a stanza. linesOf walks the
 * lines and words forward together in one pass, so it relies on the words being sorted by start.
 */
#include "study/stanzas.h"

namespace {

struct Line {
    qsizetype start = 0;
    qsizetype end = 0;  // past its last character, before its line end
    bool endsParagraph = true;
    int firstWord = -1;
    int lastWord = -1;
    bool hasWords() const { return firstWord >= 0; }
};

std::vector<Line> linesOf(QStringView text, const std::vector<TextWord>& words)
{
    std::vector<Line> lines;
    Line line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\n' && c != u'\r' && c != u'\u2028' && c != u'\u2029')
            continue;
        line.end = i;
        // Only a line break U+2028 keeps the paragraph open; LF, CR and U+2029 each end one.
        line.endsParagraph = c != u'\u2028';
        lines.push_back(line);
        // CR LF is taken as one line end, so no empty line appears between the two characters.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        line = Line{};
        line.start = i + 1;
    }
    line.end = text.size();
    lines.push_back(line);
    std::size_t l = 0;
    for (int w = 0; w < int(words.size()); ++w) {
        // A word goes to the first line whose end lies past its start; a word past every line end
        // goes to the last line.
        while (l + 1 < lines.size() && words[std::size_t(w)].start >= lines[l].end)
            ++l;
        Line& at = lines[l];
        if (at.firstWord < 0)
            at.firstWord = w;
        at.lastWord = w;
    }
    return lines;
}

}  // namespace

std::vector<Stanza> Stanzas::of(QStringView text, const std::vector<TextWord>& words)
{
    std::vector<Stanza> stanzas;
    if (words.empty())
        return stanzas;
    const std::vector<Line> lines = linesOf(text, words);
    // A line without words between lines with words sets stanzas apart.
    bool seenWords = false;
    bool gap = false;
    bool apart = false;
    for (const Line& line : lines) {
        if (line.hasWords()) {
            // A gap counts only between two lines with words, so blank lines at the start or end
            // of the text set nothing apart.
            apart |= seenWords && gap;
            seenWords = true;
            gap = false;
        } else {
            gap = true;
        }
    }
    Stanza current;
    bool open = false;
    const auto close = [&] {
        if (open)
            stanzas.push_back(current);
        open = false;
    };
    for (const Line& line : lines) {
        if (!line.hasWords()) {
            if (apart)
                close();
            else if (open && line.endsParagraph)
                close();
            continue;
        }
        if (!open) {
            current = Stanza{line.firstWord, line.lastWord, line.start, line.end};
            open = true;
        } else {
            current.lastWord = line.lastWord;
            current.end = line.end;
        }
        if (!apart && line.endsParagraph)
            close();
    }
    close();
    return stanzas;
}

int Stanzas::lines(QStringView text, const std::vector<TextWord>& words)
{
    if (words.empty())
        return 0;
    int count = 0;
    for (const Line& line : linesOf(text, words))
        count += line.hasWords() ? 1 : 0;
    return count;
}
