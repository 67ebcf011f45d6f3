#pragma once
// What the program remembers of how a learner knows each word of a text:
// how often it was missed (peeked at while hidden, or not recalled when the
// learner typed the text), how many right recalls came since, and when it
// was last missed. A word missed stays pending, to be hidden first and at
// every step, until it has been recalled right twice since.
//
// Each word has an identity that stays with it while the text is edited:
// the memory follows a new version of the text by aligning its words with
// the old ones (the recall's own alignment), so a word that stays keeps its
// identity and history, and a word put in starts afresh. Parts of a text
// (its stanzas) are named by the identities of their first and last words,
// so a record of them survives edits too.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class WordMemory {
public:
    struct Word {
        std::uint32_t id = 0;
        QString word;                 // as it stands in the text
        std::uint32_t misses = 0;
        std::uint32_t rightSince = 0;  // right recalls since the last miss
        std::int64_t lastMissed = 0;   // seconds since 1970 (UTC); 0: never
        bool pending() const { return misses > 0 && rightSince < kRightToClear; }
        bool operator==(const Word&) const = default;
    };
    static constexpr std::uint32_t kRightToClear = 2;

    WordMemory() = default;
    // A text's words, none missed yet.
    explicit WordMemory(const std::vector<QStringView>& words);
    // As stored: the words in the text's order and the next identity to give.
    WordMemory(std::vector<Word> words, std::uint32_t nextId);

    const std::vector<Word>& words() const { return m_words; }
    std::uint32_t nextId() const { return m_nextId; }
    bool operator==(const WordMemory&) const = default;

    // Whether the memory's words are the text's, word for word.
    bool matches(const std::vector<QStringView>& words) const;
    // Takes the text's words as they are now: words aligned right or near
    // with a word of the memory keep that word's identity and history (and
    // take the new spelling); the others start afresh with new identities.
    void follow(const std::vector<QStringView>& words);

    // The pending words' indices, latest missed first, then the most missed,
    // then in the text's order.
    std::vector<int> pendingOrder() const;
    // Those of words first..last, in the same order, counted from `first`:
    // the words a hiding of that part hides first.
    std::vector<int> pendingOrderIn(int first, int last) const;
    int pendingCount() const;

    // A session's outcome for word `index`.
    void missed(int index, std::int64_t when);
    void recalledRight(int index);

    // The name of the part of the text from word `first` to word `last`
    // (indices), "ID-ID" by the identities of its ends; empty for the whole
    // text. partOf() gives the indices of a named part back, nullopt when
    // one of its ends is no longer in the text.
    QString partName(int first, int last) const;
    std::optional<std::pair<int, int>> partOf(const QString& name) const;

private:
    int indexOf(std::uint32_t id) const;

    std::vector<Word> m_words;
    std::uint32_t m_nextId = 1;
};
