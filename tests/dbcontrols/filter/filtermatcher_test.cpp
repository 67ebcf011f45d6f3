// The filter's record test: the value syntax, the case rule, the match types,
// ranges and memos, through the table the criteria are applied to.
#include "dbcontrols/filter/wwfiltermatcher.h"
#include "tests/dbcontrols/filter/filterfixture.h"

#include <gtest/gtest.h>

namespace {

using Join = TwwFilterMatcher::Join;

TEST(FilterValueSyntax, SplitsIntoPartsAtTheFirstOperatorWord)
{
    struct Case {
        const char* value;
        Join join;
        QStringList parts;
    } cases[] = {
        {"Bilac", Join::Single, {"Bilac"}},
        {"  Olavo   Bilac ", Join::Single, {"Olavo Bilac"}},
        {"Bilac or Dias", Join::Or, {"Bilac", "Dias"}},
        {"Bilac OR Dias", Join::Or, {"Bilac", "Dias"}},
        {"Bilac\tand\nDias", Join::And, {"Bilac", "Dias"}},
        {"Olavo Bilac or Gonçalves Dias", Join::Or, {"Olavo Bilac", "Gonçalves Dias"}},
        // The first operator word decides; the other stays a word.
        {"Bilac or Dias and Alves", Join::Or, {"Bilac", "Dias and Alves"}},
        // A quoted phrase is one word, even with an operator word inside.
        {"\"Bilac or Dias\"", Join::Single, {"Bilac or Dias"}},
        {"\"or\" Dias", Join::Single, {"or Dias"}},
        {"\"Olavo Bilac\" or Dias", Join::Or, {"Olavo Bilac", "Dias"}},
        // The first word is never the operator.
        {"or Dias", Join::Single, {"or Dias"}},
        {"Bilac or", Join::Or, {"Bilac"}},
        {"", Join::Single, {}},
    };
    const TwwFilterFieldOperators operators;
    for (const Case& c : cases) {
        const TwwFilterMatcher::SplitValue split = TwwFilterMatcher::splitValue(QString::fromUtf8(c.value), operators);
        EXPECT_EQ(split.join, c.join) << c.value;
        EXPECT_EQ(split.parts, c.parts) << c.value;
    }
}

class FilterMatcherTest : public FilterFixture {
protected:
    void SetUp() override
    {
        std::string longText = "{\\rtf1 " + std::string(70000, 'x') + " needle}";
        openTexts({{"Via Láctea", "Olavo Bilac", "Soneto", "Ora (direis)", "{\\rtf1 ouvir estrelas}"},
                   {"Canção do Exílio", "Gonçalves Dias", "Poema", "Minha terra", "{\\rtf1 palmeiras}"},
                   {"Lembrança de Morrer", "Álvares de Azevedo", "Poema", "Quando em meu peito", "{\\rtf1 morrer}"},
                   {"Sem autor", "", "Anônimo", "Primeira", "{\\rtf1 sem}"},
                   {"Outro soneto", "bilac", "Soneto", "Nel mezzo", longText}});
    }
};

TEST_F(FilterMatcherTest, KeepsTheRowsEveryCriterionHolds)
{
    struct Case {
        std::vector<TwwFieldInfo> criteria;
        QStringList titles;
    } cases[] = {
        {{criterion("Autor", fdMatchStart, "olavo")}, {"Via Láctea"}},
        {{criterion("Autor", fdMatchStart, "bil")}, {"Outro soneto"}},
        {{criterion("Autor", fdMatchStart, "bil", true)}, {"Outro soneto"}},
        {{criterion("Autor", fdMatchStart, "Bil", true)}, {}},
        {{criterion("Autor", fdMatchAny, "Bilac or Dias")}, {"Via Láctea", "Canção do Exílio", "Outro soneto"}},
        {{criterion("Autor", fdMatchAny, "Gonçalves and Dias")}, {"Canção do Exílio"}},
        {{criterion("Autor", fdMatchAny, "Olavo and Dias")}, {}},
        {{criterion("Autor", fdMatchAny, "\"Bilac or Dias\"")}, {}},
        {{criterion("Autor", fdMatchExact, "BILAC")}, {"Outro soneto"}},
        {{criterion("Autor", fdMatchExact, "olavo bilac")}, {"Via Láctea"}},
        // Accented letters are upper-cased too.
        {{criterion("Autor", fdMatchStart, "álvares")}, {"Lembrança de Morrer"}},
        {{criterion("Titulo", fdMatchAny, "EXÍLIO")}, {"Canção do Exílio"}},
        {{criterion("Autor", fdMatchExact, "null")}, {"Sem autor"}},
        {{criterion("Autor", fdMatchStart, "null or bilac")}, {"Sem autor", "Outro soneto"}},
        {{criterion("Autor", fdMatchAny, "Bilac"), criterion("Assunto", fdMatchExact, "soneto")},
         {"Via Láctea", "Outro soneto"}},
        {{criterion("Autor", fdMatchAny, "Bilac"), criterion("Titulo", fdMatchStart, "via")}, {"Via Láctea"}},
        // The upper end takes in every author that begins with it: B to B
        // keeps every author with B, A to A those with A and Á.
        {{range("Autor", "b", "b")}, {"Outro soneto"}},
        {{range("Autor", "A", "A")}, {"Lembrança de Morrer"}},
        {{range("Autor", "á", "a")}, {"Lembrança de Morrer"}},
        {{range("Autor", "G", "O")}, {"Via Láctea", "Canção do Exílio"}},
        // In dictionary order an accented capital sorts with its letter.
        {{range("Autor", "H", "")}, {"Via Láctea"}},
        {{range("Autor", "", "B")}, {"Lembrança de Morrer", "Sem autor", "Outro soneto"}},
        {{range("Autor", "Ab", "Am")}, {"Lembrança de Morrer"}},
        {{range("Autor", "Am", "Az")}, {}},
        // With case: "bilac" is not in B to B; Á is in A to A, accents aside.
        {{range("Autor", "B", "B", true)}, {}},
        {{range("Autor", "a", "a", true)}, {}},
        {{range("Autor", "A", "A", true)}, {"Lembrança de Morrer"}},
        // A range on a memo holds for every row.
        {{range("Texto", "x", "y")},
         {"Via Láctea", "Canção do Exílio", "Lembrança de Morrer", "Sem autor", "Outro soneto"}},
        // Memos are tested on their stored source, and on all of it.
        {{criterion("Texto", fdMatchAny, "rtf")},
         {"Via Láctea", "Canção do Exílio", "Lembrança de Morrer", "Sem autor", "Outro soneto"}},
        {{criterion("Texto", fdMatchStart, "{\\rtf1 palm")}, {"Canção do Exílio"}},
        {{criterion("Texto", fdMatchAny, "needle")}, {"Outro soneto"}},
        {{criterion("Texto", fdMatchExact, "{\\rtf1 morrer}")}, {"Lembrança de Morrer"}},
    };
    for (const Case& c : cases) {
        filter->setFieldInfo(c.criteria);
        EXPECT_EQ(visibleTitles(), c.titles) << c.criteria.front().FieldName.toStdString() << " "
                                             << c.criteria.front().FilterValue.toStdString();
    }
}

TEST_F(FilterMatcherTest, NonMatchingInvertsTheValueTest)
{
    TwwFieldInfo info = criterion("Autor", fdMatchAny, "bilac");
    info.NonMatching = true;
    filter->setFieldInfo({info});
    EXPECT_EQ(visibleTitles(), (QStringList{"Canção do Exílio", "Lembrança de Morrer", "Sem autor"}));
}

TEST_F(FilterMatcherTest, TheRecordFilterAndTheConditionAgreeOnEveryRow)
{
    const std::vector<TwwFieldInfoList> lists = {
        {criterion("Autor", fdMatchAny, "Bilac or Dias")},
        {criterion("Autor", fdMatchExact, "null or bilac")},
        {range("Autor", "a", "h"), criterion("Texto", fdMatchAny, "ER")},
    };
    std::unique_ptr<storage::Table> engineTable =
        storage::Engine::instance().openTable(dir.path(), "Memorizar.DB", storage::OpenMode::ReadOnly);
    for (const TwwFieldInfoList& criteria : lists) {
        const TwwFilterMatcher matcher(criteria, *table, TwwFilterFieldOperators());
        table->First();
        std::optional<storage::Row> row = engineTable->first(storage::Memos::Load);
        while (!table->Eof()) {
            ASSERT_TRUE(row);
            EXPECT_EQ(matcher.accepts(*table), matcher.acceptsValues(row->values)) << title().toStdString();
            table->Next();
            const std::vector<storage::Row> next = engineTable->after(row->id, 1, storage::Memos::Load);
            row = next.empty() ? std::nullopt : std::optional<storage::Row>(next.front());
        }
    }
}

}  // namespace
