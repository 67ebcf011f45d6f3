// The word memory: what it keeps of each word, how it follows an edited
// text, and its stored form.
#include "study/studysettings.h"
#include "study/textwords.h"
#include "study/wordmemory.h"
#include "study/wordmemoryformat.h"

#include "platform/core/exception.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <set>

namespace {

// The views point into this object's own text, so they hold only while that text lives on
// unchanged; each test builds one Words and keeps it for as long as the memory it feeds is used.
struct Words {
    QString text;
    std::vector<QStringView> views;
    explicit Words(const char* utf8) : text(QString::fromUtf8(utf8)) { views = TextWords::views(text, TextWords::find(text)); }
};

// Lists the memory's words in their current order, so a test can set them against a plain split of
// the expected text.
QStringList spelled(const WordMemory& memory)
{
    QStringList out;
    for (const WordMemory::Word& w : memory.words())
        out << w.word;
    return out;
}

// A miss at index 2 makes the word pending; one right recall is not enough, a second miss starts
// the count again, and only two rights in a row after the last miss clear it, while the miss count
// and latest time stay.
TEST(WordMemory, AMissedWordIsPendingUntilRecalledRightTwice)
{
    const Words poem("Minha terra tem palmeiras");
    WordMemory memory(poem.views);
    EXPECT_EQ(memory.pendingCount(), 0);
    memory.missed(2, 1000);
    EXPECT_TRUE(memory.words()[2].pending());
    memory.recalledRight(2);
    EXPECT_TRUE(memory.words()[2].pending());
    memory.missed(2, 2000);  // missed again: the count starts over
    memory.recalledRight(2);
    EXPECT_TRUE(memory.words()[2].pending());
    memory.recalledRight(2);
    EXPECT_FALSE(memory.words()[2].pending());
    EXPECT_EQ(memory.words()[2].misses, 2u);
    EXPECT_EQ(memory.words()[2].lastMissed, 2000);
}

TEST(WordMemory, PendingWordsComeLatestMissedFirstThenMostMissed)
{
    const Words poem("a b c d e f");
    WordMemory memory(poem.views);
    memory.missed(0, 100);
    memory.missed(3, 300);
    memory.missed(5, 200);
    memory.missed(1, 200);
    memory.missed(1, 150);
    // Word 1 is missed at 200 and then at 150, and still comes before word 5 (also 200): it keeps
    // the later time, and the tie goes to the word with more misses, two against one.
    EXPECT_EQ(memory.pendingOrder(), (std::vector<int>{3, 1, 5, 0}));
}

// Following an edited text carries each word's id and history over to the word that takes its
// place, even when it is respelled a letter off or loses an accent; a word put in, or one replaced
// outright, starts with a fresh id and no misses.
TEST(WordMemory, AnEditedTextKeepsTheHistoryOfTheWordsThatStay)
{
    const Words before("Minha terra tem palmeiras onde canta o sabiá");
    WordMemory memory(before.views);
    memory.missed(3, 500);  // palmeiras
    memory.missed(7, 600);  // sabiá
    const std::uint32_t palmeiras = memory.words()[3].id;
    const std::uint32_t terra = memory.words()[1].id;

    // A word put in, one taken out, one respelled (near), one replaced.
    const Words after("Minha bela terra tem palmeras onde canta o sabia");
    memory.follow(after.views);
    EXPECT_EQ(spelled(memory), QString::fromUtf8("Minha bela terra tem palmeras onde canta o sabia").split(u' '));
    EXPECT_EQ(memory.words()[2].id, terra);
    EXPECT_EQ(memory.words()[4].id, palmeiras);
    EXPECT_EQ(memory.words()[4].misses, 1u);
    EXPECT_EQ(memory.words()[8].misses, 1u);  // sabiá, now without its accent
    EXPECT_EQ(memory.words()[1].misses, 0u);  // "bela" is new
    std::set<std::uint32_t> ids;
    for (const auto& w : memory.words())
        ids.insert(w.id);
    EXPECT_EQ(ids.size(), memory.words().size());
    // A fresh id is taken above every id already handed out, so the inserted word outranks words
    // from the first text.
    EXPECT_GT(memory.words()[1].id, memory.words()[8].id);

    const Words replaced("Minha bela terra tem coqueiros onde canta o sabia");
    memory.follow(replaced.views);
    EXPECT_NE(memory.words()[4].id, palmeiras);
    EXPECT_EQ(memory.words()[4].misses, 0u);
}

// A part is named by its first and last words, so it follows them through insertions before and
// inside it.
TEST(WordMemory, PartsAreNamedByTheirEndsAndSurviveEdits)
{
    const Words first("um dois tres quatro cinco seis");
    WordMemory memory(first.views);
    const QString part = memory.partName(2, 4);
    // A range covering every word is the whole text and gets no name.
    EXPECT_EQ(memory.partName(0, 5), QString());
    EXPECT_EQ(memory.partOf(part), std::optional(std::pair(2, 4)));
    const Words edited("zero um dois tres e quatro cinco seis");
    memory.follow(edited.views);
    EXPECT_EQ(memory.partOf(part), std::optional(std::pair(3, 6)));
    const Words cut("um dois quatro cinco seis");
    memory.follow(cut.views);
    EXPECT_EQ(memory.partOf(part), std::nullopt);  // "tres" is gone
    EXPECT_EQ(memory.partOf(QStringLiteral("x")), std::nullopt);
}

// The stored form is a header, the next id to hand out (one past the highest, 5 for ids 1 to 4),
// then one tab-separated line per word ending in the word itself.
TEST(WordMemoryFormat, WritesAndReadsBack)
{
    const Words poem("Coração 1984 d'água");
    WordMemory memory(poem.views);
    memory.missed(0, 1767225600);
    memory.recalledRight(0);
    const std::string bytes = WordMemoryFormat::write(memory);
    EXPECT_EQ(bytes, "tessalind word memory 1\nnext 5\n1\t1\t1\t1767225600\tCoração\n2\t0\t0\t0\t1984\n"
                     "3\t0\t0\t0\td\n4\t0\t0\t0\tágua\n");
    EXPECT_EQ(WordMemoryFormat::read(bytes), memory);
    // An empty memory writes no word lines, and reading it back gives a memory with no words and
    // the given next id.
    EXPECT_EQ(WordMemoryFormat::read("tessalind word memory 1\nnext 1\n"), WordMemory({}, 1));
}

TEST(WordMemoryFormat, RefusesWhatItDidNotWrite)
{
    // Each entry breaks one rule of the format: the version, the final newline, a next that is not
    // a plain positive number, the count of fields, an id that is not below next or comes twice, a
    // word that is empty or holds a space, a stray tab, a sign, a number past 32 bits or bytes
    // that are not UTF-8.
    const char* const bad[] = {
        "",
        "tessalind word memory 2\nnext 1\n",
        "tessalind word memory 1\nnext 1",
        "tessalind word memory 1\nnext 0\n",
        "tessalind word memory 1\nnext -1\n",
        "tessalind word memory 1\nnext 01\n",
        "tessalind word memory 1\nnext 5\n1\t0\t0\t0\n",                  // four fields
        "tessalind word memory 1\nnext 5\n5\t0\t0\t0\tsol\n",             // not below next
        "tessalind word memory 1\nnext 5\n1\t0\t0\t0\tsol\n1\t0\t0\t0\tlua\n",  // twice
        "tessalind word memory 1\nnext 5\n1\t0\t0\t0\tsol lua\n",         // two words
        "tessalind word memory 1\nnext 5\n1\t0\t0\t0\t\n",                // no word
        "tessalind word memory 1\nnext 5\n1\t0\t0\t0\tsol\t\n",
        "tessalind word memory 1\nnext 5\n1\t+1\t0\t0\tsol\n",
        "tessalind word memory 1\nnext 5\n1\t99999999999\t0\t0\tsol\n",  // past 32 bits
        "tessalind word memory 1\nnext 5\n1\t0\t0\t0\t\xff\xfe\n",        // not UTF-8
    };
    for (const char* bytes : bad)
        EXPECT_THROW(WordMemoryFormat::read(bytes), Exception) << bytes;
}

TEST(StudySettings, ReadsWhatItWritesAndKeepsDefaultsForTheRest)
{
    StudySettings s;
    s.style = StudySettings::Style::FirstLetters;
    s.steps = 7;
    s.size = 150;
    s.part = QStringLiteral("12-40");
    // Settings are written as key=value pairs joined by semicolons, in a fixed key order.
    EXPECT_EQ(s.toText(), QStringLiteral("estilo=iniciais;passos=7;tamanho=150;trecho=12-40"));
    EXPECT_EQ(StudySettings::fromText(s.toText()), s);
    const StudySettings defaults;
    EXPECT_EQ(StudySettings::fromText(QString()), defaults);
    // Every value here is out of range or unreadable, and the stray "x" has no value, so nothing
    // replaces a default; size is given twice and both values are refused.
    EXPECT_EQ(StudySettings::fromText(QStringLiteral("passos=0;tamanho=500;estilo=?;trecho=a;x;tamanho=49")), defaults);
    // Keys left out keep their defaults, so one pair alone sets only its own field.
    EXPECT_EQ(StudySettings::fromText(QStringLiteral("passos=3")).steps, 3);

    // The review's line threshold is written only when it is not the default.
    s.cardLines = 20;
    EXPECT_EQ(s.toText(), QStringLiteral("estilo=iniciais;passos=7;tamanho=150;trecho=12-40;linhas=20"));
    EXPECT_EQ(StudySettings::fromText(s.toText()), s);
    // A line count of zero, one too large, not a number or empty falls back to the default.
    for (const char* bad : {"linhas=0", "linhas=1000", "linhas=x", "linhas="})
        EXPECT_EQ(StudySettings::fromText(QString::fromLatin1(bad)).cardLines, StudySettings::kDefaultCardLines) << bad;
}

}  // namespace
