// Words, their keys, and the stanzas they fall into.
#include "study/stanzas.h"
#include "study/textwords.h"
#include "study/wordkey.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList wordsOf(const QString& text)
{
    QStringList out;
    for (QStringView w : TextWords::views(text, TextWords::find(text)))
        out << w.toString();
    return out;
}

TEST(TextWords, WordsAreRunsOfLettersAndDigits)
{
    const struct {
        const char* text;
        QStringList words;
    } cases[] = {
        {"O sol nasce, a lua dorme.", {"O", "sol", "nasce", "a", "lua", "dorme"}},
        {"d'água guarda-chuva", {"d", "água", "guarda", "chuva"}},
        {"1984: o ano", {"1984", "o", "ano"}},
        {"", {}},
        {" ... ; — ", {}},
        {"fim\r\ncomeço\u2028meio\u2029último", {"fim", "começo", "meio", "último"}},
        // An accent typed apart from its letter stays in its word.
        {"cora\u0303o e\u0301", {"cora\u0303o", "e\u0301"}},
        // A letter outside the basic plane is one letter.
        {"𝒜𝒷 c", {"𝒜𝒷", "c"}},
        {"a_b", {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wordsOf(QString::fromUtf8(c.text)), c.words) << c.text;
}

TEST(TextWords, PositionsAreOffsetsIntoTheText)
{
    const QString text = QStringLiteral("  Ora (direis)\u2029ouvir");
    const std::vector<TextWord> words = TextWords::find(text);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].start, 2);
    EXPECT_EQ(words[1].start, 7);
    EXPECT_EQ(words[1].length, 6);
    EXPECT_EQ(words[2].end(), text.size());
}

TEST(WordKey, RightNearAndWrong)
{
    using M = WordKey::Match;
    const struct {
        const char* text;
        const char* typed;
        M match;
    } cases[] = {
        {"Amor", "amor", M::Right},
        {"ÁGUA", "água", M::Right},
        {"coração", "corac\u0327a\u0303o", M::Right},  // the same letters, accents typed apart
        {"coração", "coracao", M::Near},
        {"é", "e", M::Near},
        {"estrelas", "estrela", M::Near},   // a letter left out
        {"estrela", "estrelas", M::Near},   // one put in
        {"estrelas", "estrelos", M::Near},  // one replaced
        {"estrelas", "estrelass", M::Near},
        {"estrelas", "estrel", M::Wrong},    // two left out
        {"estrelas", "esterlas", M::Wrong},  // two swapped are two letters
        {"amor", "amar", M::Wrong},          // four letters: one slip is a wrong word
        {"sabiá", "sabio", M::Near},         // five letters, accents aside
        {"1984", "1985", M::Wrong},
        {"12345", "12346", M::Near},
        {"sol", "lua", M::Wrong},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordKey::compare(WordKey(QString::fromUtf8(c.text)), WordKey(QString::fromUtf8(c.typed))), c.match)
            << c.text << " / " << c.typed;
}

TEST(WordKey, BaseDropsMarksAndFoldsCase)
{
    const WordKey key(QStringLiteral("CORAÇÃO"));
    EXPECT_EQ(key.folded(), QStringLiteral("coração"));
    EXPECT_EQ(key.base(), QStringLiteral("coracao"));
    EXPECT_EQ(key.letters(), 7);
}

// Latin letters take a quicker way to their keys than other words; a word
// with a Greek letter in it takes the general way, and its Latin letter
// must come out the same.
TEST(WordKey, LatinLettersFoldAsTheGeneralWayDoes)
{
    const QString greek = QStringLiteral("ω");
    const WordKey greekKey(greek);
    for (char16_t c = 0; c < 0x250; ++c) {
        if (!QChar::isLetterOrNumber(c))
            continue;
        const QString letter(QChar{c});
        const WordKey quick(letter);
        const WordKey general(letter + greek);
        EXPECT_EQ(quick.folded() + greekKey.folded(), general.folded()) << int(c);
        EXPECT_EQ(quick.base() + greekKey.base(), general.base()) << int(c);
        EXPECT_EQ(quick.letters() + 1, general.letters()) << int(c);
    }
}

QStringList stanzaTexts(const QString& text)
{
    const std::vector<TextWord> words = TextWords::find(text);
    QStringList out;
    for (const Stanza& s : Stanzas::of(text, words)) {
        QStringList w;
        for (int i = s.firstWord; i <= s.lastWord; ++i)
            w << text.mid(words[std::size_t(i)].start, words[std::size_t(i)].length);
        out << w.join(u' ');
        EXPECT_EQ(s.start, words[std::size_t(s.firstWord)].start);
    }
    return out;
}

TEST(Stanzas, LinesWithoutWordsSetStanzasApart)
{
    // With each text, how many of its lines have words.
    const struct {
        const char* text;
        QStringList stanzas;
        int lines;
    } cases[] = {
        // A poem of one paragraph a line, a blank paragraph between stanzas.
        {"um dois\u2029tres\u2029\u2029quatro\u2029cinco", {"um dois tres", "quatro cinco"}, 4},
        // Line breaks inside paragraphs, and a row of asterisks between.
        {"um\u2028dois\u2029* * *\u2029tres\u2028quatro", {"um dois", "tres quatro"}, 4},
        // Plain text with blank lines, CR LF.
        {"um\r\ndois\r\n\r\n\r\ntres\r\n", {"um dois", "tres"}, 3},
        // No blank line: each paragraph is a stanza.
        {"um\u2028dois\u2029tres\u2029quatro", {"um dois", "tres", "quatro"}, 4},
        {"só uma", {"só uma"}, 1},
        {"\u2029\u2029", {}, 0},
        {"", {}, 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(stanzaTexts(text), c.stanzas) << c.text;
        EXPECT_EQ(Stanzas::lines(text, TextWords::find(text)), c.lines) << c.text;
    }
}

}  // namespace
