// Reading a table in an index's order, against a literal oracle: the rows
// sorted by ICU's own comparison of their keys in the table's collation
// (blank keys first), ties in stored order. Walks,
// windows, skips past either end, row numbers, seeks, locate, and rows that
// change or go while a reader stands on them; row numbers through enough
// writes to split and join the blocks that keep them. Each on a plain table
// and on a protected one, whose engine runs on SQLCipher's older SQLite.
#include "platform/storage/common/storage.h"
#include "tests/support/icuorder.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace storage;
using ::testing::HasSubstr;

namespace {

TableSchema schema()
{
    TableSchema s;
    s.fields = {{"Titulo", FieldType::String, 20, false},
                {"Autor", FieldType::String, 20, false},
                {"Texto", FieldType::Memo, 240, false},
                {"Ano", FieldType::Integer, 0, false}};
    s.indexes = {{"Autor", {"Autor"}, true, false},
                 {"TituloExato", {"Titulo"}, false, false},
                 {"Ano", {"Ano"}, true, false},
                 {"Dois", {"Titulo", "Autor"}, true, false}};
    s.collation = "pt_BR";
    return s;
}

enum class Protection { Plain, Protected };

constexpr const char* kPassword = "ordem";

class IndexOrderTest : public ::testing::TestWithParam<Protection> {
protected:
    void SetUp() override { make("T.DB"); }
    void TearDown() override { Engine::instance().removeAllPasswords(); }
    void make(const std::string& name)
    {
        table.reset();
        Engine::instance().createTable(dir.path(), name, schema());
        if (GetParam() == Protection::Protected) {
            Engine::instance().protectTable(dir.path(), name, kPassword);
            Engine::instance().addPassword(kPassword);
        }
        table = Engine::instance().openTable(dir.path(), name, OpenMode::ReadWrite);
        ids.clear();
    }
    // The stored order again, after writes.
    void readStoredOrder()
    {
        const std::string order = table->order();
        table->setOrder("");
        ids.clear();
        for (std::optional<Row> r = table->first(Memos::Skip); r;) {
            ids.push_back(r->id);
            const auto next = table->after(r->id, 1);
            r = next.empty() ? std::nullopt : std::optional<Row>(next.front());
        }
        table->setOrder(order);
    }
    std::vector<RowId> walk() const
    {
        std::vector<RowId> out;
        for (std::optional<Row> r = table->first(Memos::Skip); r;) {
            out.push_back(r->id);
            const auto next = table->after(r->id, 1, Memos::Skip);
            r = next.empty() ? std::nullopt : std::optional<Row>(next.front());
        }
        return out;
    }
    // Rows in stored order: authors from a small pool, so keys repeat, with
    // blanks and letter-case variants among them, and a U+FFFD, whose
    // weights are above every letter's.
    void fill(int count, unsigned seed)
    {
        static const char* const authors[] = {"", "Bilac", "bilac", "BILAC", "\xC3\x81lvares", "\xC3\xA1lvares",
                                              "Camões", "Zé", "Anchieta", "anchieta", "Açucena", "ação",
                                              "Ângela", "agua", "Água viva", "aguardente", "Éramos", "Ícaro",
                                              "\xC3\x81gu\xEF\xBF\xBD"};
        std::mt19937 random(seed);
        for (int i = 0; i < count; ++i) {
            const std::string author = authors[random() % std::size(authors)];
            const std::string title = "t" + std::to_string(i);
            // Now and then a row goes in before another, not at the end.
            std::optional<RowId> before;
            if (!ids.empty() && random() % 4 == 0)
                before = ids[random() % ids.size()];
            ids.push_back(
                table->insert(before, {title, author.empty() ? Value() : Value(author), Value("m" + title), Value()}));
        }
        readStoredOrder();
    }
    // The oracle: stored order, stably sorted by ICU's comparison of the
    // authors (case aside, as the index on Autor), or of the titles (case
    // kept, as the index TituloExato).
    std::vector<RowId> expected(int field = 1) const
    {
        std::vector<std::pair<std::optional<std::string>, RowId>> keyed;
        for (RowId id : ids)
            keyed.emplace_back(table->read(id, Memos::Skip)->values[std::size_t(field)], id);
        return IcuOrder("pt_BR", field == 1).sorted(keyed);
    }
    static std::vector<RowId> idsOf(const std::vector<Row>& rows)
    {
        std::vector<RowId> out;
        for (const Row& r : rows)
            out.push_back(r.id);
        return out;
    }

    TempDir dir{TempDir::InMemory};
    std::unique_ptr<Table> table;
    std::vector<RowId> ids;  // stored order
};

}  // namespace

TEST_P(IndexOrderTest, EveryReadFollowsTheOracle)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        make("T" + std::to_string(seed) + ".DB");
        fill(120, seed);
        table->setOrder("autor");  // names compare without regard to case
        EXPECT_EQ(table->order(), "Autor");
        const std::vector<RowId> want = expected();
        const auto count = std::int64_t(want.size());
        ASSERT_EQ(table->first(Memos::Skip)->id, want.front());
        ASSERT_EQ(table->last(Memos::Skip)->id, want.back());
        for (std::int64_t i = 0; i < count; ++i) {
            const RowId id = want[std::size_t(i)];
            SCOPED_TRACE("seed " + std::to_string(seed) + " row " + std::to_string(i));
            const std::vector<RowId> next(want.begin() + i + 1, want.begin() + std::min(count, i + 6));
            EXPECT_EQ(idsOf(table->after(id, 5, Memos::Skip)), next);
            std::vector<RowId> prior(want.begin() + std::max<std::int64_t>(0, i - 5), want.begin() + i);
            std::reverse(prior.begin(), prior.end());
            EXPECT_EQ(idsOf(table->before(id, 5, Memos::Skip)), prior);
            EXPECT_EQ(table->rowNumber(id), i + 1);
            EXPECT_EQ(table->rowAt(i + 1, Memos::Skip)->id, id);
            for (std::int64_t n : {std::int64_t(1), std::int64_t(-1), std::int64_t(10), std::int64_t(-10),
                                   std::int64_t(500), std::int64_t(-500)}) {
                std::int64_t moved = 0;
                const std::int64_t target = std::clamp<std::int64_t>(i + n, 0, count - 1);
                const auto landed = table->skip(id, n, &moved, Memos::Skip);
                ASSERT_TRUE(landed);
                EXPECT_EQ(landed->id, want[std::size_t(target)]) << n;
                EXPECT_EQ(moved, target - i) << n;
            }
        }
        EXPECT_FALSE(table->rowAt(count + 1, Memos::Skip));
    }
}

TEST_P(IndexOrderTest, SeekAndLocateUseTheKeyByTheIndexsCaseRule)
{
    fill(60, 7);
    table->setOrder("Autor");
    const std::vector<RowId> want = expected();
    const auto authorOf = [&](const std::optional<Row>& r) { return r ? r->values[1].value_or("<blank>") : "<none>"; };
    // The first row at or after the key; its case does not matter here, its
    // accents do.
    const IcuOrder icu("pt_BR");
    EXPECT_EQ(table->seek("BIL", Memos::Skip)->id, table->seek("bil", Memos::Skip)->id);
    EXPECT_EQ(icu.compare(authorOf(table->seek("bil", Memos::Skip)), "bilac"), 0);
    EXPECT_EQ(icu.compare(authorOf(table->seek("c", Memos::Skip)), "cam\xC3\xB5" "es"), 0);
    EXPECT_EQ(icu.compare(authorOf(table->seek("\xC3\xA1gua", Memos::Skip)), "\xC3\x81gua viva"), 0);
    EXPECT_EQ(icu.compare(authorOf(table->seek("agua", Memos::Skip)), "agua"), 0);
    EXPECT_EQ(icu.compare(authorOf(table->seek("\xC3\x82NGELA", Memos::Skip)), "\xC3\x82ngela"), 0);
    // A letter alone sorts before every word it begins, accented or not.
    EXPECT_EQ(icu.compare(authorOf(table->seek("\xC3\xA2", Memos::Skip)), "a\xC3\xA7\xC3\xA3o"), 0);
    EXPECT_EQ(table->seek("", Memos::Skip)->id, want.front());
    EXPECT_FALSE(table->seek("\xEF\xBF\xBF", Memos::Skip));  // U+FFFF sorts after every key

    // Locate: the first match in this order, then the next after it.
    const auto bilac = table->locate({1}, {"bilac"}, {true, false});
    ASSERT_TRUE(bilac);
    EXPECT_EQ(*bilac, table->seek("bilac", Memos::Skip)->id);
    const auto second = table->locate({1}, {"bilac"}, {true, false}, bilac);
    ASSERT_TRUE(second);
    EXPECT_EQ(table->rowNumber(*second), table->rowNumber(*bilac) + 1);

    // A case-sensitive index orders by the collation with the letters' case,
    // and seeks the key as given.
    table->setOrder("TituloExato");
    EXPECT_EQ(table->seek("t5", Memos::Skip)->values[0], "t5");
    EXPECT_FALSE(table->seek("u", Memos::Skip));
    EXPECT_EQ(walk(), expected(0));
    table->setOrder("");
    EXPECT_EQ(table->first(Memos::Skip)->id, ids.front());
    EXPECT_THAT([&] { table->seek("x", Memos::Skip); }, ::testing::Throws<EngineError>());
}

TEST_P(IndexOrderTest, WrittenRowsTakeTheirKeysPlaceAndAGoneRowKeepsItsPlace)
{
    fill(30, 11);
    table->setOrder("Autor");
    const RowId moved = table->first(Memos::Skip)->id;
    table->update(moved, {"x", "\xEF\xBF\xBD", "m", Value()});  // sorts after every author
    EXPECT_EQ(table->last(Memos::Skip)->id, moved);
    const RowId blank = table->insert(std::nullopt, {"y", Value(), "m", Value()});
    table->update(table->last(Memos::Skip)->id, {"x", "anchieta", "m", Value()});
    readStoredOrder();
    EXPECT_EQ(walk(), expected());
    // Appended last in stored order, it is the last of the rows without a key.
    EXPECT_EQ(table->rowNumber(blank), table->rowNumber(table->seek("A", Memos::Skip)->id) - 1);

    // A reader standing on a row someone deletes goes on from its place.
    const RowId middle = table->rowAt(10, Memos::Skip)->id;
    const RowId after = table->after(middle, 1, Memos::Skip).front().id;
    const RowId before = table->before(middle, 1, Memos::Skip).front().id;
    table->remove(middle);
    EXPECT_EQ(table->after(middle, 1, Memos::Skip).front().id, after);
    EXPECT_EQ(table->before(middle, 1, Memos::Skip).front().id, before);
}

// Whether `text` begins with `prefix` by ICU's comparison: some leading part
// of it, ending where a character ends, equals the prefix.
bool beginsWith(const IcuOrder& icu, const std::string& text, const std::string& prefix)
{
    for (std::size_t k = 1; k <= text.size(); ++k)
        if ((k == text.size() || (static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) &&
            icu.compare(text.substr(0, k), prefix) == 0)
            return true;
    return false;
}

TEST_P(IndexOrderTest, LocateFindsTheValuesThatBeginWithAPrefixAtItsStrength)
{
    fill(150, 13);
    table->setOrder("Autor");
    // The rows that begin with the prefix, in the index's order, one after
    // the other; they need not stand together ("agua", "Água viva",
    // "aguardente": only the second begins with "águ").
    for (const bool caseInsensitive : {true, false}) {
        const IcuOrder icu("pt_BR", caseInsensitive);
        for (const char* prefix : {"\xC3\xA1gu", "\xC3\x81gu", "agu", "a", "\xC3\xA1", "A", "bil", "BIL", "\xC3\xA7",
                                   "Z\xC3\xA9", "ze", "x"}) {
            SCOPED_TRACE(std::string(prefix) + (caseInsensitive ? " ignoring case" : " with case"));
            std::vector<RowId> want;
            for (RowId id : expected()) {
                const Value author = table->read(id, Memos::Skip)->values[1];
                if (author && beginsWith(icu, *author, prefix))
                    want.push_back(id);
            }
            std::vector<RowId> found;
            for (std::optional<RowId> at; (at = table->locate({1}, {prefix}, {caseInsensitive, true}, at));)
                found.push_back(*at);
            EXPECT_EQ(found, want);
        }
    }
    // "Água viva" begins with "águ" without regard to case, never with "agu".
    const std::optional<RowId> agua = table->locate({1}, {"\xC3\xA1gu"}, {true, true});
    ASSERT_TRUE(agua);
    EXPECT_EQ(table->read(*agua, Memos::Skip)->values[1], "\xC3\x81gua viva");
}

TEST_P(IndexOrderTest, OnlyAnIndexOfOneStringFieldOrders)
{
    for (const char* name : {"Ano", "Dois"}) {
        try {
            table->setOrder(name);
            ADD_FAILURE() << name;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code::InvalidSchema);
            EXPECT_THAT(e.message(), HasSubstr(name));
        }
    }
    try {
        table->setOrder("Nenhum");
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::IndexNotFound);
        EXPECT_THAT(e.message(), HasSubstr("File: "));
    }
    EXPECT_EQ(table->order(), "");
}

TEST_P(IndexOrderTest, RowNumbersStayRightThroughWritesThatSplitAndJoinTheirBlocks)
{
    EXPECT_EQ(Engine::instance().tableProtected(dir.path(), "T.DB"), GetParam() == Protection::Protected);
    std::mt19937 random(5);
    const auto expectNumbersMatch = [&](const char* after) {
        SCOPED_TRACE(after);
        readStoredOrder();
        table->setOrder("Autor");
        const std::vector<RowId> want = expected();
        for (std::size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(table->rowNumber(want[i]), std::int64_t(i + 1)) << i;
            ASSERT_EQ(table->rowAt(std::int64_t(i + 1), Memos::Skip)->id, want[i]) << i;
        }
        EXPECT_FALSE(table->rowAt(std::int64_t(want.size() + 1), Memos::Skip));
        EXPECT_TRUE(Engine::instance().checkTable(dir.path(), "T.DB").empty());
    };
    // Many rows share a key, so blocks start and end inside a run of equal keys.
    fill(900, 5);
    expectNumbersMatch("inserts");
    // Rows crowding in before one row spread every place out again.
    table->setOrder("");
    const RowId crowded = ids[ids.size() / 2];
    for (int i = 0; i < 30; ++i)
        table->insert(crowded, {"c" + std::to_string(i), "Camões", Value(), Value()});
    expectNumbersMatch("places spread out");
    // Keys changed move rows across blocks; some lose their key, others get
    // one; first letters with and without accents and case, so that they
    // land among the plain ones.
    static const char* const firsts[] = {"a", "A", "\xC3\xA1", "\xC3\x81", "\xC3\xA2", "\xC3\xA3", "\xC3\xA7",
                                         "e", "\xC3\x89", "o", "\xC3\x94", "z", "Z"};
    for (int i = 0; i < 200; ++i) {
        const RowId id = ids[random() % ids.size()];
        const std::string first = firsts[random() % std::size(firsts)];
        const std::string author = i % 3 == 0 ? "" : first + std::string(1, char('a' + random() % 26)) + "utor";
        const std::string title = firsts[random() % std::size(firsts)] + std::to_string(i);
        table->update(id, {title, author.empty() ? Value() : Value(author), Value(), Value()});
    }
    expectNumbersMatch("updates");
    table->setOrder("TituloExato");
    EXPECT_EQ(walk(), expected(0));
    // Deleting most rows leaves blocks nearly empty, which join their neighbours.
    std::shuffle(ids.begin(), ids.end(), random);
    for (std::size_t i = 0; i < 800; ++i)
        table->remove(ids[i]);
    expectNumbersMatch("deletes");
}

INSTANTIATE_TEST_SUITE_P(Table, IndexOrderTest, ::testing::Values(Protection::Plain, Protection::Protected),
                         [](const auto& info) {
                             return std::string(info.param == Protection::Plain ? "Plain" : "Protected");
                         });
