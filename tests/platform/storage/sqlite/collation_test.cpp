// Text keys in a locale's dictionary order: the collation itself (strengths,
// prefixes, locale names), and tables of several languages read in the order
// of their indexes, against the order each language's readers expect and
// against ICU's own comparison of the same words.
#include "platform/storage/common/collation.h"
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/firstfields.h"
#include "tests/support/icuorder.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace storage;
using ::testing::HasSubstr;
using Strength = Collation::Strength;

namespace {

struct LanguageOrder {
    const char* locale;
    std::vector<std::string> words;  // in the language's dictionary order, case aside
};

// Each list as a reader of that language looks words up: accented letters
// among the plain ones where the language does so, after "z" where it has
// letters of its own there.
const LanguageOrder kOrders[] = {
    {"pt_BR",
     {"Abelha", "a\xC3\xA7\xC3\xA3o", "A\xC3\xA7ucena", "\xC3\x81gua viva", "Anarquistas", "\xC3\x81rvore",
      "\xC3\x89ramos seis", "\xC3\x8D" "caro", "\xC3\x94nibus", "Zebra"}},
    {"de", {"Apfel", "\xC3\x84pfel", "Apfelsine", "Ofen", "\xC3\x96l", "Otto", "\xC3\x9C" "ber", "Zucker"}},
    {"es", {"cama", "cu\xC3\xA1ndo", "llama", "luz", "nube", "nunca", "\xC3\xB1" "and\xC3\xBA", "oso"}},
    {"sv", {"Apa", "Orm", "Zebra", "\xC3\x85sa", "\xC3\x84rlig", "\xC3\x96ster"}},
    {"fr", {"cote", "cot\xC3\xA9", "c\xC3\xB4te", "c\xC3\xB4t\xC3\xA9", "\xC3\xA9l\xC3\xA8ve", "\xC3\xA9lever"}},
    {"ru",
     {"\xD0\x90\xD1\x80\xD0\xB1\xD1\x83\xD0\xB7",                   // Арбуз
      "\xD0\xB1\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBD",                   // банан
      "\xD0\x81\xD0\xB6",                                           // Ёж
      "\xD0\xB5\xD0\xBB\xD1\x8C",                                   // ель
      "\xD0\x96\xD1\x83\xD0\xBA",                                   // Жук
      "\xD1\x8F\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE"}},         // яблоко
    {"el",
     {"\xCE\xB1\xCE\xB2\xCE\xB3\xCF\x8C",                           // αβγό
      "\xCE\x86\xCF\x81\xCE\xB7\xCF\x82",                           // Άρης
      "\xCE\x92\xCE\xAE\xCF\x84\xCE\xB1",                           // Βήτα
      "\xCE\xB3\xCE\xAC\xCE\xBB\xCE\xB1",                           // γάλα
      "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"}},                 // Ωμέγα
};

TableSchema wordsSchema(const std::string& locale)
{
    TableSchema s;
    s.fields = {{"Palavra", FieldType::String, 40, false}};
    s.indexes = {{"Palavra", {"Palavra"}, true, false}, {"Exata", {"Palavra"}, false, false}};
    s.collation = locale;
    return s;
}

}  // namespace

TEST(Collation, StrengthsTellCaseAndAccentsApartOrNot)
{
    const std::string agua = "\xC3\x81gua", aguaLower = "\xC3\xA1gua";
    struct Case {
        Strength strength;
        bool accentsEqual;  // "agua" = "água"
        bool caseEqual;     // "água" = "Água"
    } const cases[] = {{Strength::Primary, true, true},
                       {Strength::PrimaryAndCase, true, false},
                       {Strength::Secondary, false, true},
                       {Strength::Tertiary, false, false}};
    for (const Case& c : cases) {
        const Collation collation("pt_BR", c.strength);
        EXPECT_EQ(collation.equal("agua", aguaLower), c.accentsEqual) << int(c.strength);
        EXPECT_EQ(collation.equal(aguaLower, agua), c.caseEqual) << int(c.strength);
        // The keys compare as the texts do.
        EXPECT_EQ(collation.sortKey(aguaLower) == collation.sortKey(agua), c.caseEqual) << int(c.strength);
        EXPECT_LT(collation.sortKey("Abelha"), collation.sortKey(agua));
        EXPECT_LT(collation.sortKey(agua), collation.sortKey("Anarquistas"));
    }
}

TEST(Collation, APrefixIsAPrefixAtTheStrength)
{
    struct Case {
        Strength strength;
        const char* text;
        const char* prefix;
        bool begins;
    } const cases[] = {
        {Strength::Secondary, "\xC3\x81gua viva", "\xC3\xA1gu", true},
        {Strength::Secondary, "\xC3\x81gua viva", "agu", false},
        {Strength::Secondary, "aguardente", "\xC3\xA1gu", false},
        {Strength::Secondary, "Abelha", "", true},
        {Strength::Secondary, "Ab", "Abelha", false},
        {Strength::Tertiary, "\xC3\x81gua viva", "\xC3\xA1gu", false},
        {Strength::Tertiary, "\xC3\x81gua viva", "\xC3\x81gu", true},
        {Strength::Primary, "\xC3\x82ngela", "a", true},
        {Strength::Primary, "A\xC3\xA7ucena", "ac", true},
        {Strength::PrimaryAndCase, "\xC3\x81lvares", "A", true},
        {Strength::PrimaryAndCase, "\xC3\xA1lvares", "A", false},
        // A combining accent belongs to its letter: "a" does not begin "á".
        {Strength::Secondary, "a\xCC\x81gua", "a", false},
        {Strength::Secondary, "a\xCC\x81gua", "\xC3\xA1", true},
    };
    for (const Case& c : cases) {
        const Collation collation("pt_BR", c.strength);
        EXPECT_EQ(collation.startsWith(c.text, c.prefix), c.begins) << c.text << " / " << c.prefix;
    }
}

TEST(Collation, TheRunOfAPrefixHoldsEveryTextThatBeginsWithIt)
{
    const Collation collation("pt_BR", Strength::Secondary);
    EXPECT_LT(collation.comparePrimaryRun("Abelha", "\xC3\xA1gu"), 0);
    EXPECT_EQ(collation.comparePrimaryRun("aguardente", "\xC3\xA1gu"), 0);
    EXPECT_EQ(collation.comparePrimaryRun("\xC3\x81guas", "\xC3\xA1gu"), 0);
    EXPECT_GT(collation.comparePrimaryRun("Anarquistas", "\xC3\xA1gu"), 0);
    const auto [from, to] = collation.primaryRange("\xC3\xA1gu");
    ASSERT_TRUE(to);
    // U+FFFD (what bytes that are not UTF-8 read as) and U+FFFF weigh more
    // than any letter: still inside.
    for (const char* inside : {"agua", "\xC3\x81gua viva", "aguardente", "\xC3\x81GUAS", "agu\xEF\xBF\xBD",
                               "agu\xEF\xBF\xBF\xEF\xBF\xBF", "agu\xFF"}) {
        const std::string key = collation.sortKey(inside);
        EXPECT_TRUE(key >= from && key < *to) << inside;
    }
    for (const char* outside : {"Abelha", "Anarquistas", "ag", "ah"}) {
        const std::string key = collation.sortKey(outside);
        EXPECT_FALSE(key >= from && key < *to) << outside;
    }
    // A prefix without primary weights (a control character) begins every
    // text: its run has no end.
    EXPECT_FALSE(collation.primaryRange("\x7F").second);
}

TEST(Collation, ALocaleIsNamedAsICUNamesItOrRefused)
{
    EXPECT_EQ(Collation::canonical("pt_BR"), "pt_BR");
    EXPECT_EQ(Collation::canonical("pt-BR"), "pt_BR");
    EXPECT_EQ(Collation::canonical("root"), "root");
    for (const char* bad : {"", "xx_YY", "pt BR", "../pt", "pt_BR\n"}) {
        try {
            Collation::canonical(bad);
            ADD_FAILURE() << bad;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code::InvalidSchema) << bad;
        }
    }
}

TEST(CollatedTables, ReadInTheDictionaryOrderOfTheirLanguage)
{
    TempDir dir(TempDir::InMemory);
    std::mt19937 random(3);
    for (const LanguageOrder& language : kOrders) {
        SCOPED_TRACE(language.locale);
        const std::string name = std::string(language.locale) + ".DB";
        Engine::instance().createTable(dir.path(), name, wordsSchema(language.locale));
        auto table = Engine::instance().openTable(dir.path(), name, OpenMode::ReadWrite);
        EXPECT_EQ(table->schema().collation, language.locale);
        std::vector<std::string> shuffled = language.words;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (const std::string& word : shuffled)
            table->insert(std::nullopt, {word});
        table->setOrder("Palavra");
        const std::vector<std::string> read = firstFieldsInOrder(*table);
        EXPECT_EQ(read, language.words);
        // And as ICU itself compares them, case aside and with case.
        for (const bool caseInsensitive : {true, false}) {
            table->setOrder(caseInsensitive ? "Palavra" : "Exata");
            const IcuOrder icu(language.locale, caseInsensitive);
            std::vector<std::string> sorted = shuffled;
            std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) { return icu.less(a, b); });
            EXPECT_EQ(firstFieldsInOrder(*table), sorted) << (caseInsensitive ? "ignoring case" : "with case");
        }
    }
}

TEST(CollatedTables, ALocaleICUDoesNotKnowIsRefusedAtCreation)
{
    TempDir dir(TempDir::InMemory);
    try {
        Engine::instance().createTable(dir.path(), "T.DB", wordsSchema("xx_YY"));
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::InvalidSchema);
        EXPECT_THAT(e.text(), HasSubstr("xx_YY"));
    }
    EXPECT_FALSE(Engine::instance().tableExists(dir.path(), "T.DB"));
    // No locale named: the root order, recorded as such.
    Engine::instance().createTable(dir.path(), "R.DB", wordsSchema(""));
    EXPECT_EQ(Engine::instance().openTable(dir.path(), "R.DB", OpenMode::ReadOnly)->schema().collation, "root");
}
