#pragma once
// The stanzas of a text, the parts a learner studies one at a time: groups
// of lines set apart by lines without words (blank lines, or a row of
// asterisks), or, in a text without such a line, its paragraphs.
//
// The text is a document's raw text (a paragraph end U+2029, a line break
// U+2028) or plain text (CR LF, LF or CR, each taken as a paragraph end).

#include "study/textwords.h"

#include <QStringView>

#include <vector>

struct Stanza {
    int firstWord = 0;  // indices into the text's words
    int lastWord = 0;
    qsizetype start = 0;  // the stanza's first and past its last character
    qsizetype end = 0;
    int words() const { return lastWord - firstWord + 1; }
};

class Stanzas {
public:
    // Every word belongs to one stanza; a text without words has none.
    static std::vector<Stanza> of(QStringView text, const std::vector<TextWord>& words);
    // How many lines of the text have words: a line ends at a line break or
    // a paragraph end, so a paragraph of prose counts as one line.
    static int lines(QStringView text, const std::vector<TextWord>& words);
};
