#pragma once
// The words of a text as the study counts them: runs of letters and digits,
// with the marks that combine with them (an accent typed apart from its
// letter stays in its word). Everything else separates words: spaces,
// punctuation, apostrophes and hyphens ("d'água" and "guarda-chuva" are two
// words each), line breaks.
//
// Positions are UTF-16 offsets into the text given, so that a caller holding
// a document's raw text (one character per position) can find each word in
// the document.

#include <QString>
#include <QStringView>

#include <vector>

struct TextWord {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
};

class TextWords {
public:
    static std::vector<TextWord> find(QStringView text);
    // The words themselves, as views into `text`.
    static std::vector<QStringView> views(QStringView text, const std::vector<TextWord>& words);
    // The letters (and digits) of a word, its marks aside: as many as a
    // hidden word shows underscores.
    static int letters(QStringView word);
    // The word's first letter with the marks that go with it.
    static QString firstLetter(QStringView word);
    // A hidden word as the learner sees it: an underscore a letter, or its
    // first letter and an underscore for each letter after it.
    static QString hidden(QStringView word, bool firstLetter);
    // Whether a code point begins or continues a word; a combining mark only
    // continues one.
    static bool isWordStart(char32_t c);
    static bool isWordPart(char32_t c);
};
