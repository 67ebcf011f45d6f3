#pragma once
// How a learner last studied a text: how hidden words show, how many steps
// the hiding takes, the size of the letters (as a share of the text's own,
// in percent) and the part of the text studied; and from how many lines on
// the text is reviewed stanza by stanza as well as whole. They come back
// when the text is studied again.
//
// Stored as short text, "estilo=iniciais;passos=5;tamanho=150;trecho=12-40",
// with ";linhas=N" after it when the line threshold is not the default.
// Reading takes what it understands and keeps the default of the rest: a
// setting the program cannot read is not worth refusing a study for.

#include <QString>

class StudySettings {
public:
    enum class Style { Underscores, FirstLetters };

    static constexpr int kMinSteps = 1;
    static constexpr int kMaxSteps = 20;
    static constexpr int kDefaultSteps = 5;
    static constexpr int kMinSize = 50;
    static constexpr int kMaxSize = 400;
    static constexpr int kDefaultSize = 100;
    static constexpr int kMinCardLines = 1;
    static constexpr int kMaxCardLines = 999;
    static constexpr int kDefaultCardLines = 12;

    Style style = Style::Underscores;
    int steps = kDefaultSteps;
    int size = kDefaultSize;
    QString part;  // WordMemory::partName; empty for the whole text
    // A text of more lines than this is reviewed by its stanzas too.
    int cardLines = kDefaultCardLines;

    QString toText() const;
    static StudySettings fromText(const QString& text);

    bool operator==(const StudySettings&) const = default;
};
