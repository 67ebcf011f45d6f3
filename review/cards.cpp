#include "review/cards.h"

#include "study/stanzas.h"

std::vector<Card> Cards::of(QStringView text, const std::vector<TextWord>& words, const WordMemory& memory,
                            int lineThreshold)
{
    std::vector<Card> cards;
    if (words.empty())
        return cards;
    cards.push_back({QString(), -1, 0, int(words.size()) - 1});
    if (Stanzas::lines(text, words) <= lineThreshold)
        return cards;
    const std::vector<Stanza> stanzas = Stanzas::of(text, words);
    // A text of one stanza is its own only card.
    if (stanzas.size() < 2)
        return cards;
    for (std::size_t s = 0; s < stanzas.size(); ++s)
        cards.push_back({memory.partName(stanzas[s].firstWord, stanzas[s].lastWord), int(s), stanzas[s].firstWord,
                         stanzas[s].lastWord});
    return cards;
}

bool Cards::isCard(QStringView text, const WordMemory& memory, int lineThreshold, const QString& part)
{
    for (const Card& card : of(text, TextWords::find(text), memory, lineThreshold))
        if (card.part == part)
            return true;
    return false;
}
