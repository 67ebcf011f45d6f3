// The recall's alignment: the cases a learner meets, each against the plain
// dynamic program of recalloracle.h, and random texts with random edits.
#include "study/recallalignment.h"
#include "study/textwords.h"
#include "tests/study/recalloracle.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>

namespace {

using Verdict = RecallAlignment::Verdict;

// Keeps each string together with the word views into it. The views are taken in the constructor
// body, after both strings have been stored in the members, so the views point into the struct's
// own strings.
struct Texts {
    QString text;
    QString typed;
    std::vector<QStringView> textWords;
    std::vector<QStringView> typedWords;
    Texts(QString a, QString b) : text(std::move(a)), typed(std::move(b))
    {
        textWords = TextWords::views(text, TextWords::find(text));
        typedWords = TextWords::views(typed, TextWords::find(typed));
    }
    RecallAlignment align() const { return RecallAlignment::align(textWords, typedWords); }
};

// The alignment is a walk through both lists in order, each word once, and
// its verdicts say what WordKey says of each pair.
void expectWellFormed(const RecallAlignment& a, const std::vector<QStringView>& text,
                      const std::vector<QStringView>& typed)
{
    // The index each side must show next. Each pair that carries an index must carry exactly this
    // one, so each side's indices rise by one with no gap and no repeat.
    int nextText = 0;
    int nextTyped = 0;
    for (const RecallAlignment::Pair& p : a.pairs()) {
        if (p.text >= 0) {
            ASSERT_EQ(p.text, nextText);
            ++nextText;
        }
        if (p.typed >= 0) {
            ASSERT_EQ(p.typed, nextTyped);
            ++nextTyped;
        }
        // Missing carries only a text word and Extra only a typed word. Any other verdict pairs
        // two words and must agree with WordKey::compare on them: Right gives right, Near gives
        // near, and anything else gives wrong.
        switch (p.verdict) {
        case Verdict::Missing: ASSERT_TRUE(p.text >= 0 && p.typed < 0); break;
        case Verdict::Extra: ASSERT_TRUE(p.text < 0 && p.typed >= 0); break;
        default: {
            ASSERT_TRUE(p.text >= 0 && p.typed >= 0);
            const WordKey::Match m = WordKey::compare(WordKey(text[std::size_t(p.text)]),
                                                      WordKey(typed[std::size_t(p.typed)]));
            const Verdict expected = m == WordKey::Match::Right  ? Verdict::Right
                                     : m == WordKey::Match::Near ? Verdict::Near
                                                                 : Verdict::Wrong;
            ASSERT_EQ(p.verdict, expected);
        }
        }
    }
    // At the end, every word of each side has appeared exactly once.
    EXPECT_EQ(nextText, int(text.size()));
    EXPECT_EQ(nextTyped, int(typed.size()));
}

// Compares the fast alignment with the oracle only on errors, right and near, the three values the
// oracle's ranking fixes. Where several alignments tie, the pairs themselves may differ.
void expectAsOracle(const Texts& t)
{
    const RecallAlignment a = t.align();
    expectWellFormed(a, t.textWords, t.typedWords);
    const OracleRecall o = oracleRecall(t.textWords, t.typedWords);
    // The oracle counts a wrong pair, a missing word and an extra word as one error each.
    // counts().errors() must give the same total.
    EXPECT_EQ(a.counts().errors(), o.errors) << t.text.toStdString() << " / " << t.typed.toStdString();
    EXPECT_EQ(a.counts().right, o.right) << t.text.toStdString() << " / " << t.typed.toStdString();
    EXPECT_EQ(a.counts().near, o.near) << t.text.toStdString() << " / " << t.typed.toStdString();
}

// The verdicts written as the administrator's tool prints them, one word a
// step: "text/typed:verdict", a side left empty where there is no word.
std::string mapOf(const Texts& t, const RecallAlignment& a)
{
    // For a word left out, the entry reads "Ora/:missing", with the typed side empty.
    std::string out;
    for (const RecallAlignment::Pair& p : a.pairs()) {
        if (!out.empty())
            out += ' ';
        if (p.text >= 0)
            out += t.textWords[std::size_t(p.text)].toString().toStdString();
        out += '/';
        if (p.typed >= 0)
            out += t.typedWords[std::size_t(p.typed)].toString().toStdString();
        out += ':';
        // verdictName gives the lower-case word used in the maps of kCases, such as "near".
        out += RecallAlignment::verdictName(p.verdict);
    }
    return out;
}

struct Case {
    const char* what;
    const char* text;
    const char* typed;
    // The map, where only one alignment has the fewest errors and the best
    // score; where several do (a word repeated), the counts say enough.
    const char* map;
    // Written in the order right, near, wrong, missing, extra, as the maps in kCases bear out. For
    // example, {2, 1, 1, 0, 0} is two right, one near and one wrong.
    RecallAlignment::Counts counts;
    // The score is (right + near / 2) divided by the number of text words, and extra words do not
    // lower it. For "d'água…" that is (4 + 0.5) / 5 = 0.9. A text without words scores 0.
    double score;
};

// A worked case is "a repeated line skipped". The text has 7 words and the typing has 4. The 4
// typed words are all right and the other 3 are missing, so the score is 4/7.
const Case kCases[] = {
    {"all right, case and punctuation aside", "O sol nasce, a lua dorme.", "o Sol nasce a lua DORME",
     "O/o:right sol/Sol:right nasce/nasce:right a/a:right lua/lua:right dorme/DORME:right", {6, 0, 0, 0, 0}, 1.0},
    {"a word missing", "Ora direis ouvir estrelas", "Ora ouvir estrelas",
     "Ora/Ora:right direis/:missing ouvir/ouvir:right estrelas/estrelas:right", {3, 0, 0, 1, 0}, 0.75},
    {"a word added", "Ora direis ouvir estrelas", "Ora pois direis ouvir estrelas",
     "Ora/Ora:right /pois:extra direis/direis:right ouvir/ouvir:right estrelas/estrelas:right", {4, 0, 0, 0, 1},
     1.0},
    // Two wrong words, or a missing and an extra one, cost the same; the
    // second way credits the word that was recalled.
    {"two words swapped", "minha terra tem palmeiras", "minha tem terra palmeiras", nullptr, {3, 0, 0, 1, 1}, 0.75},
    {"accents left out", "Coração não é tão só", "coracao nao e tao so",
     "Coração/coracao:near não/nao:near é/e:near tão/tao:near só/so:near", {0, 5, 0, 0, 0}, 0.5},
    {"a misspelling in a long word, and in a short one", "estrelas brilham no céu", "estrelas brilhan no ceo",
     "estrelas/estrelas:right brilham/brilhan:near no/no:right céu/ceo:wrong", {2, 1, 1, 0, 0}, 0.625},
    {"a letter left out and one put in", "palmeiras sabiá", "palmeras sabiáa",
     "palmeiras/palmeras:near sabiá/sabiáa:near", {0, 2, 0, 0, 0}, 0.5},
    {"a repeated line skipped", "la la ri\nla la ri\nfim", "la la ri fim", nullptr, {4, 0, 0, 3, 0}, 4.0 / 7.0},
    {"an empty answer", "Ora direis", "", "Ora/:missing direis/:missing", {0, 0, 0, 2, 0}, 0.0},
    {"only punctuation typed", "Ora direis", " ... , ;", "Ora/:missing direis/:missing", {0, 0, 0, 2, 0}, 0.0},
    {"a text of one word, right", "Saudade", "saudade.", "Saudade/saudade:right", {1, 0, 0, 0, 0}, 1.0},
    {"a text of one word, wrong", "Saudade", "tristeza", "Saudade/tristeza:wrong", {0, 0, 1, 0, 0}, 0.0},
    {"a text of one word, typed twice", "Saudade", "Saudade Saudade", nullptr, {1, 0, 0, 0, 1}, 1.0},
    {"a text without words", "", "qualquer", "/qualquer:extra", {0, 0, 0, 0, 1}, 0.0},
    {"nothing on either side", "", "", "", {0, 0, 0, 0, 0}, 0.0},
    {"words are letters and digits", "d'água guarda-chuva 1984", "d agua guarda chuva 1984",
     "d/d:right água/agua:near guarda/guarda:right chuva/chuva:right 1984/1984:right", {4, 1, 0, 0, 0}, 0.9},
};

// Each case checks its map only where one is given. It checks the counts and the score exactly,
// then checks the same input against the oracle.
TEST(RecallAlignment, TheCasesALearnerMeets)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Texts t(QString::fromUtf8(c.text), QString::fromUtf8(c.typed));
        const RecallAlignment a = t.align();
        if (c.map) {
            EXPECT_EQ(mapOf(t, a), c.map);
        }
        EXPECT_EQ(a.counts(), c.counts);
        EXPECT_DOUBLE_EQ(a.score(), c.score);
        expectAsOracle(t);
    }
}

// Words of many kinds, so that random edits meet right, near and wrong
// pairs, short and long words, accents and letter case.
const char* const kVocabulary[] = {
    "a",       "o",        "e",        "de",      "que",     "amor",     "Amor",     "amôr",    "coração",
    "coracao", "coraçao",  "estrelas", "estrela", "estrelas", "palmeira", "palmeiras", "sabiá",   "sabia",
    "terra",   "tem",      "onde",     "canta",   "cantam",  "saudade",  "Saudade",  "1984",    "mar",
    "céu",     "ceu",      "noite",    "noites",  "brilham", "brilhan",  "só",       "so",      "nao",
};

// Draws count words with replacement, uniformly over kVocabulary. It takes them from the caller's
// generator, so a fixed seed repeats the same texts.
std::vector<QString> randomWords(std::mt19937& random, int count)
{
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kVocabulary) - 1);
    std::vector<QString> words;
    for (int i = 0; i < count; ++i)
        words.push_back(QString::fromUtf8(kVocabulary[pick(random)]));
    return words;
}

// A learner's slips: words replaced, left out, put in, swapped, runs
// skipped or repeated.
std::vector<QString> edited(std::mt19937& random, std::vector<QString> words, int edits)
{
    // Each edit picks one of six kinds and a position. On an empty list the position is 0, and
    // kinds that need an existing word do nothing.
    for (int e = 0; e < edits; ++e) {
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        const std::size_t size = words.size();
        // With no words the distribution would span 0 to size - 1, which wraps around, so the
        // position is set to 0 instead.
        const std::size_t at = size ? std::uniform_int_distribution<std::size_t>(0, size - 1)(random) : 0;
        switch (kind) {
        case 0:
            if (size)
                words[at] = randomWords(random, 1)[0];
            break;
        case 1:
            if (size)
                words.erase(words.begin() + std::ptrdiff_t(at));
            break;
        // Insertion takes any position up to size, so it also works on an empty list.
        case 2: words.insert(words.begin() + std::ptrdiff_t(std::min(at, size)), randomWords(random, 1)[0]); break;
        // A swap needs a following word, so at the last position nothing happens.
        case 3:
            if (at + 1 < size)
                std::swap(words[at], words[at + 1]);
            break;
        case 4: {
            // Removes up to four words from the chosen position, and fewer near the end. At
            // position 8 of 10 words, it removes 2.
            const std::size_t len = std::min<std::size_t>(size - std::min(at, size), 4);
            words.erase(words.begin() + std::ptrdiff_t(std::min(at, size)),
                        words.begin() + std::ptrdiff_t(std::min(at, size) + len));
            break;
        }
        case 5: {
            // Copies up to three words and inserts the copy before them, so the run is said twice.
            // At position 1 of "a b c d", the list becomes "a b c d b c d".
            const std::size_t len = std::min<std::size_t>(size - std::min(at, size), 3);
            std::vector<QString> run(words.begin() + std::ptrdiff_t(std::min(at, size)),
                                     words.begin() + std::ptrdiff_t(std::min(at, size) + len));
            words.insert(words.begin() + std::ptrdiff_t(std::min(at, size)), run.begin(), run.end());
            break;
        }
        }
    }
    return words;
}

// Puts a space after every word, the last one included.
QString joined(const std::vector<QString>& words)
{
    QString out;
    for (const QString& w : words)
        out += w + u' ';
    return out;
}

TEST(RecallAlignment, RandomTextsWithRandomEditsAgreeWithTheOracle)
{
    // A fixed seed makes any failing round repeatable. The round number goes into the trace.
    std::mt19937 random(20260101);
    for (int round = 0; round < 3000; ++round) {
        const int length = std::uniform_int_distribution<int>(0, 40)(random);
        const std::vector<QString> text = randomWords(random, length);
        // Every third round allows up to 30 edits, so the typed text can stray far from the text.
        // The other rounds allow up to 6.
        const int edits = std::uniform_int_distribution<int>(0, round % 3 == 0 ? 30 : 6)(random);
        const Texts t(joined(text), joined(edited(random, text, edits)));
        SCOPED_TRACE("round " + std::to_string(round));
        expectAsOracle(t);
        // Stops at the first failing round, so one fault does not repeat through the remaining
        // rounds.
        if (HasFailure())
            break;
    }
}

// Long texts with few slips: the band around the diagonal is what the fast
// alignment visits, and its edges are where it could go wrong.
TEST(RecallAlignment, LongTextsWithFewEditsAgreeWithTheOracle)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // 300 words with at most 25 edits keep the two lists close, so the best path stays near
        // the diagonal.
        const std::vector<QString> text = randomWords(random, 300);
        const int edits = std::uniform_int_distribution<int>(0, 25)(random);
        const Texts t(joined(text), joined(edited(random, text, edits)));
        SCOPED_TRACE("round " + std::to_string(round));
        expectAsOracle(t);
        if (HasFailure())
            break;
    }
}

// A recall with more than a thousand errors takes the whole band of
// diagonals rather than the corridor between the two fronts.
TEST(RecallAlignment, AVeryPoorRecallOfALongTextAgreesWithTheOracle)
{
    // 1400 words with 30 edits. Then about 85 % of the typed words are replaced by numbered words,
    // each different from the others, which drives the error count past a thousand.
    std::mt19937 random(99);
    const std::vector<QString> text = randomWords(random, 1400);
    std::vector<QString> typed = edited(random, text, 30);
    std::uniform_int_distribution<int> hundred(0, 99);
    int other = 0;
    for (QString& w : typed)
        if (hundred(random) < 85)
            w = QStringLiteral("outra%1").arg(other++);
    const Texts t(joined(text), joined(typed));
    const RecallAlignment a = t.align();
    // Confirms that the input really is that poor, so the case covers the path described above.
    EXPECT_GT(a.counts().errors(), 1100);
    expectAsOracle(t);
}

TEST(RecallAlignment, AWhollyDifferentAnswerIsAllErrors)
{
    // Five text words and three typed ones. Pairing the three gives 3 wrong + 2 missing = 5
    // errors. Leaving all eight unpaired would cost 5 missing + 3 extra = 8.
    const Texts t(QStringLiteral("um dois tres quatro cinco"), QStringLiteral("seis sete oito"));
    const RecallAlignment a = t.align();
    EXPECT_EQ(a.counts(), (RecallAlignment::Counts{0, 0, 3, 2, 0}));
    EXPECT_EQ(a.score(), 0.0);
    expectAsOracle(t);
}

}  // namespace
