#pragma once
// The cards of a text, what the review on schedule asks the learner to
// recall: the whole text; and, when the text has more lines than the
// learner's threshold for it (StudySettings::cardLines), each of its stanzas
// as well, so that the stanza being lost is reviewed rather than the whole.
//
// A card is named by its text's row id in the library and its part's name
// (WordMemory::partName, empty for the whole text), which stays with its
// words while the text is edited: a card keeps its history through edits
// that leave its first and last words in place.

#include "study/textwords.h"
#include "study/wordmemory.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

struct Card {
    QString part;       // WordMemory::partName; empty for the whole text
    int stanza = -1;    // the stanza's index; -1 for the whole text
    int firstWord = 0;  // the words the card covers
    int lastWord = 0;
};

class Cards {
public:
    // The cards of a text (its raw or plain text and its words) whose word
    // memory follows those words: the whole text first, then its stanzas in
    // their order. A text without words has none.
    static std::vector<Card> of(QStringView text, const std::vector<TextWord>& words, const WordMemory& memory,
                                int lineThreshold);
    // Whether `part` names one of the text's cards.
    static bool isCard(QStringView text, const WordMemory& memory, int lineThreshold, const QString& part);
};
