// The contract of a table, as every driver keeps it: stored order and
// moves, bookmarks kept by deleted rows, memos and value sizes, locate,
// the values refused, other openings' changes, read-only openings, the
// schema recorded, grouped writes. Each test runs on a table in a
// directory (the local engine) and on one on the tests' PostgreSQL server.
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/errorof.h"
#include "tests/support/postgresserver.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace storage;
using ::testing::ElementsAre;

namespace {

enum class Driver { Local, Postgres };

// No field is required: whether a blank required field is refused is the
// cursor's business on every driver (a server refuses it too, which its
// own tests show), and these tests write blank fields.
TableSchema textsLikeSchema()
{
    TableSchema s;
    s.fields = {{"Titulo", FieldType::String, 10, false},
                {"Autor", FieldType::String, 8, false},
                {"Texto", FieldType::Memo, 240, false},
                {"Ano", FieldType::Integer, 0, false}};
    s.indexes = {{"ByTitulo", {"Titulo"}, true, false}, {"ByAutor", {"Autor"}, true, false}};
    return s;
}

std::vector<Value> row(const std::string& title, const std::string& author = "a", const Value& text = "t",
                       const Value& year = std::nullopt)
{
    return {title, author, text, year};
}

class TableContract : public ::testing::TestWithParam<Driver> {
protected:
    void SetUp() override
    {
        if (GetParam() == Driver::Postgres) {
            m_server = std::make_unique<pgtest::Database>();
            m_database = m_server->uri();
        } else {
            m_database = dir.path();
        }
        engine().createTable(database(), "T.DB", textsLikeSchema());
        table = engine().openTable(database(), "T.DB", OpenMode::ReadWrite);
    }
    void TearDown() override { table.reset(); }
    static Engine& engine() { return Engine::instance(); }
    // The database the table is in: a directory, or a server's URI.
    const std::string& database() const { return m_database; }
    std::vector<std::string> titles(Memos memos = Memos::Skip)
    {
        std::vector<std::string> out;
        std::optional<Row> r = table->first(memos);
        while (r) {
            out.push_back(r->values[0].value_or("<blank>"));
            std::vector<Row> next = table->after(r->id, 1, memos);
            r = next.empty() ? std::nullopt : std::optional<Row>(next.front());
        }
        return out;
    }
    std::string title(const std::optional<Row>& r) { return r ? r->values[0].value_or("<blank>") : "<none>"; }

    TempDir dir;
    std::unique_ptr<Table> table;

private:
    std::unique_ptr<pgtest::Database> m_server;
    std::string m_database;
};

TEST_P(TableContract, RowsKeepStoredOrderWithInsertsBeforeAndAppendsAtTheEnd)
{
    const RowId b = table->insert(std::nullopt, row("B"));
    table->insert(std::nullopt, row("D"));
    table->insert(b, row("A"));
    const RowId d = table->last()->id;
    table->insert(d, row("C"));
    EXPECT_THAT(titles(), ElementsAre("A", "B", "C", "D"));
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->rowNumber(d), 4);
    EXPECT_EQ(title(table->rowAt(3)), "C");
    EXPECT_EQ(title(table->rowAt(5)), "<none>");
    EXPECT_EQ(title(table->rowAt(0)), "<none>");
}

TEST_P(TableContract, ManyInsertsAtOneSpotSpreadThePlacesAndKeepTheOrder)
{
    const RowId end = table->insert(std::nullopt, row("end"));
    table->insert(std::nullopt, row("after"));
    // Each new row goes right before "end", so it lands after the one before:
    // far more than the room between two places allows without spreading.
    std::vector<std::string> expected;
    for (int i = 0; i < 70; ++i) {
        const std::string t = "r" + std::to_string(i);
        table->insert(end, row(t));
        expected.push_back(t);
    }
    expected.push_back("end");
    expected.push_back("after");
    EXPECT_EQ(titles(), expected);
    // And at the very front, before the first row, again and again.
    for (int i = 0; i < 30; ++i)
        table->insert(table->first()->id, row("f" + std::to_string(i)));
    EXPECT_EQ(title(table->first()), "f29");
    EXPECT_EQ(table->rowNumber(end), 30 + 71);
    EXPECT_TRUE(engine().checkTable(database(), "T.DB").empty());
}

TEST_P(TableContract, SkipMovesUpToTheEndAndSaysHowFar)
{
    for (const char* t : {"A", "B", "C", "D", "E"})
        table->insert(std::nullopt, row(t));
    const RowId b = table->rowAt(2)->id;
    struct Case {
        std::int64_t n;
        const char* expected;
        std::int64_t moved;
    };
    for (const Case c : {Case{0, "B", 0}, Case{1, "C", 1}, Case{3, "E", 3}, Case{10, "E", 3}, Case{-1, "A", -1},
                         Case{-10, "A", -1}, Case{std::numeric_limits<std::int64_t>::min(), "A", -1},
                         Case{std::numeric_limits<std::int64_t>::max(), "E", 3}}) {
        std::int64_t moved = 99;
        EXPECT_EQ(title(table->skip(b, c.n, &moved)), c.expected) << c.n;
        EXPECT_EQ(moved, c.moved) << c.n;
    }
    std::int64_t moved = 99;
    const RowId e = table->last()->id;
    EXPECT_EQ(title(table->skip(e, 1, &moved)), "E");
    EXPECT_EQ(moved, 0);
}

TEST_P(TableContract, ADeletedRowKeepsItsPlaceForMovesFromIt)
{
    for (const char* t : {"A", "B", "C"})
        table->insert(std::nullopt, row(t));
    const RowId b = table->rowAt(2)->id;
    table->remove(b);
    EXPECT_FALSE(table->read(b).has_value());
    ASSERT_EQ(table->after(b, 5).size(), 1u);
    EXPECT_EQ(title(table->after(b, 5).front()), "C");
    EXPECT_EQ(title(table->before(b, 5).front()), "A");
    EXPECT_EQ(table->rowCount(), 2);
}

TEST_P(TableContract, MemosAreBytesAsTheyAreAndSkippedWhenAsked)
{
    const std::string rtf("{\\rtf1 \xe9\x00\xff}", 10);
    const RowId id = table->insert(std::nullopt, row("A", "a", rtf, "1999"));
    EXPECT_EQ(table->read(id, Memos::Load)->values[2], rtf);
    EXPECT_EQ(table->read(id, Memos::Skip)->values[2], std::nullopt);
    EXPECT_EQ(table->read(id)->values[3], "1999");
}

TEST_P(TableContract, ValueSizesAreBytesAndComeWithoutTheValue)
{
    const std::string rtf("{\\rtf1 \xe9\x00\xff}", 10);
    const RowId id = table->insert(std::nullopt, row("T\xC3\xADtulo", "a", rtf, "1999"));
    const RowId blank = table->insert(std::nullopt, row("B", "a", std::nullopt));
    struct Case {
        RowId id;
        int field;
        std::optional<std::int64_t> size;
    };
    for (const Case& c : {Case{id, 0, 7}, Case{id, 2, 10}, Case{id, 3, 4}, Case{blank, 2, 0}, Case{blank, 3, 0}})
        EXPECT_EQ(table->valueSize(c.id, c.field), c.size) << c.id << " " << c.field;
    table->remove(blank);
    EXPECT_EQ(table->valueSize(blank, 2), std::nullopt) << "a row that is gone";
    // Many at once, more than one read's batch, in the order asked (a row
    // asked twice, one gone among them).
    std::vector<RowId> ids;
    std::vector<std::optional<std::int64_t>> sizes;
    for (int n = 1; n <= 70; ++n) {
        ids.insert(ids.begin(), table->insert(std::nullopt, row("R", "a", std::string(std::size_t(n), 'm'))));
        sizes.insert(sizes.begin(), n);
    }
    ids.insert(ids.begin() + 40, {blank, id, ids.front()});
    sizes.insert(sizes.begin() + 40, {std::nullopt, 10, sizes.front()});
    EXPECT_EQ(table->valueSizes(ids, 2), sizes);
    EXPECT_EQ(table->valueSizes({}, 2), (std::vector<std::optional<std::int64_t>>{}));
    try {
        table->valueSize(id, 4);
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::FieldNotFound);
    }
}

TEST_P(TableContract, EmptyStringsAreBlankFields)
{
    const RowId id = table->insert(std::nullopt, row("", "", "", std::nullopt));
    EXPECT_THAT(table->read(id)->values, ElementsAre(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
}

TEST_P(TableContract, LocateFindsTheFirstMatchInTableOrder)
{
    table->insert(std::nullopt, row("Água", "Bilac"));
    table->insert(std::nullopt, row("Sonho", "Camões"));
    table->insert(std::nullopt, row("ÁGUA viva", "bilac"));
    table->insert(std::nullopt, row("Mar", "CAMÕES"));
    const auto at = [&](std::optional<RowId> id) { return id ? table->rowNumber(*id) : 0; };
    struct Case {
        int field;
        const char* value;
        bool ci, partial;
        std::int64_t expected;
    };
    for (const Case c : {Case{1, "Bilac", false, false, 1}, Case{1, "bilac", false, false, 3},
                         Case{1, "BILAC", false, false, 0}, Case{1, "BILAC", true, false, 1},
                         Case{1, "camões", true, false, 2}, Case{1, "CAM", true, true, 2},
                         Case{1, "Cam", false, true, 2}, Case{1, "CAM", false, true, 4},
                         Case{0, "água", true, true, 1}, Case{0, "água v", true, true, 3},
                         Case{0, "Água", false, false, 1}, Case{0, "agua", true, false, 0},
                         Case{2, "t", false, false, 1}, Case{2, "T", true, true, 1}, Case{0, "", false, true, 1},
                         Case{0, "", false, false, 0}}) {
        EXPECT_EQ(at(table->locate({c.field}, {c.value}, {c.ci, c.partial})), c.expected)
            << c.field << " " << c.value << " ci=" << c.ci << " partial=" << c.partial;
    }
    const RowId first = table->first()->id;
    EXPECT_EQ(at(table->locate({1}, {"bilac"}, {true, false}, first)), 3);
    EXPECT_EQ(at(table->locate({0, 1}, {"mar", "camões"}, {true, false})), 4);
    EXPECT_EQ(at(table->locate({0, 1}, {"mar", "bilac"}, {true, false})), 0);
}

TEST_P(TableContract, WritesRefuseWhatTheFieldsCannotHoldAndStoreNothing)
{
    const RowId id = table->insert(std::nullopt, row("A"));
    struct Case {
        std::vector<Value> values;
        std::uint16_t code;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {row("12345678901"), code::ValueTooLong, "Value too long for field 'Titulo': 11 characters, the field holds 10"},
             {row("A", "ãããããããããã"), code::ValueTooLong, "Value too long for field 'Autor': 10 characters, the field holds 8"},
             {row("\xff"), code::InvalidValue, "Field 'Titulo' is given bytes that are not UTF-8 text"},
             {row("A\nB"), code::InvalidValue, "Field 'Titulo' cannot hold line breaks or control characters"},
             {row("A", "a", "t", "12x"), code::InvalidValue, "Field 'Ano' holds whole numbers only, not '12x'"},
             {{"A"}, code::InvalidValue, "A row of 1 values for a table of 4 fields"}}) {
        for (int write = 0; write < 2; ++write) {
            try {
                if (write == 0)
                    table->insert(std::nullopt, c.values);
                else
                    table->update(id, c.values);
                ADD_FAILURE() << "accepted: " << c.text;
            } catch (const EngineError& e) {
                EXPECT_EQ(e.code(), c.code);
                EXPECT_EQ(e.text(), c.text);
            }
        }
    }
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_THAT(titles(), ElementsAre("A"));
    // Exactly the size, counted in characters, is fine.
    table->update(id, row("ãããããããããã", "12345678"));
    EXPECT_EQ(title(table->read(id)), "ãããããããããã");
}

TEST_P(TableContract, ChangesOfAnotherConnectionAreSeenAtTheNextRead)
{
    const RowId id = table->insert(std::nullopt, row("A"));
    auto other = engine().openTable(database(), "T.DB", OpenMode::ReadWrite);
    other->update(id, row("B"));
    other->insert(std::nullopt, row("C"));
    EXPECT_EQ(title(table->read(id)), "B");
    EXPECT_EQ(table->rowCount(), 2);
    other->remove(id);
    try {
        table->update(id, row("X"));
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::RowDeleted);
    }
    EXPECT_THAT(titles(), ElementsAre("C"));
}

TEST_P(TableContract, AReadOnlyOpeningReadsButRefusesEveryWrite)
{
    const RowId id = table->insert(std::nullopt, row("A"));
    auto reader = engine().openTable(database(), "T.DB", OpenMode::ReadOnly);
    EXPECT_TRUE(reader->readOnly());
    EXPECT_EQ(title(reader->first()), "A");
    const std::vector<std::function<void()>> writes{[&] { reader->insert(std::nullopt, row("B")); },
                                                    [&] { reader->update(id, row("B")); },
                                                    [&] { reader->remove(id); }, [&] { reader->lock(id); }};
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE();
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code::TableReadOnly);
        }
    }
    EXPECT_EQ(table->rowCount(), 1);
}

TEST_P(TableContract, SchemaIsRecordedInTheFile)
{
    table.reset();
    auto reopened = engine().openTable(database(), "T.DB", OpenMode::ReadWrite);
    const TableSchema& s = reopened->schema();
    ASSERT_EQ(s.fields.size(), 4u);
    EXPECT_EQ(s.fields[1].name, "Autor");
    EXPECT_EQ(s.fields[1].size, 8);
    EXPECT_FALSE(s.fields[1].required);
    EXPECT_EQ(s.fields[2].type, FieldType::Memo);
    EXPECT_FALSE(s.fields[3].required);
    ASSERT_EQ(s.indexes.size(), 2u);
    EXPECT_EQ(s.indexes[1].name, "ByAutor");
    EXPECT_THAT(s.indexes[1].fields, ElementsAre("Autor"));
    EXPECT_TRUE(s.indexes[1].caseInsensitive);
    EXPECT_TRUE(s.pictures.empty());
    engine().setPicture(database(), "T.DB", "ano", "####");
    auto again = engine().openTable(database(), "T.DB", OpenMode::ReadOnly);
    ASSERT_EQ(again->schema().pictures.size(), 1u);
    EXPECT_EQ(again->schema().pictures[0].field, "Ano");
    EXPECT_EQ(again->schema().pictures[0].picture, "####");
    engine().setPicture(database(), "T.DB", "Ano", "");
    EXPECT_TRUE(engine().openTable(database(), "T.DB", OpenMode::ReadOnly)->schema().pictures.empty());
    TableSchema required = textsLikeSchema();
    required.fields[1].required = true;
    required.indexes[1].caseInsensitive = false;
    engine().createTable(database(), "R.DB", required);
    const TableSchema read = engine().openTable(database(), "R.DB", OpenMode::ReadOnly)->schema();
    EXPECT_TRUE(read.fields[1].required);
    EXPECT_FALSE(read.fields[0].required);
    EXPECT_FALSE(read.indexes[1].caseInsensitive);
}

TEST_P(TableContract, GroupedWritesLandTogetherOrNotAtAll)
{
    table->insert(std::nullopt, row("antes"));
    const auto other = engine().openTable(database(), "T.DB", OpenMode::ReadOnly);
    table->setOrder("ByTitulo");
    table->beginWrites();
    table->insert(std::nullopt, row("B"));
    // A write the engine refuses inside the group leaves nothing of itself.
    EXPECT_THROW(table->insert(std::nullopt, row("longer than ten")), EngineError);
    table->insert(std::nullopt, row("C"));
    EXPECT_THAT(titles(), ElementsAre("antes", "B", "C"));
    EXPECT_EQ(other->rowCount(), 1) << "another opening sees nothing before the commit";
    EXPECT_EQ(errorOf([&] { table->beginWrites(); }).code(), code::InvalidValue);
    table->rollbackWrites();
    EXPECT_THAT(titles(), ElementsAre("antes"));
    EXPECT_EQ(table->rowCount(), 1);
    // The numbers of the dropped rows are given again; the order knows them
    // as the new rows they are.
    table->beginWrites();
    table->insert(std::nullopt, row("Z"));
    const RowId a = table->insert(std::nullopt, row("A"));
    table->commitWrites();
    EXPECT_THAT(titles(), ElementsAre("A", "antes", "Z"));
    EXPECT_EQ(table->rowNumber(a), 1);
    EXPECT_EQ(other->rowCount(), 3);
    EXPECT_EQ(errorOf([&] { table->commitWrites(); }).code(), code::InvalidValue);
    EXPECT_EQ(errorOf([&] { other->beginWrites(); }).code(), code::TableReadOnly);
}

TEST_P(TableContract, GroupedWritesLeftOpenGoWithTheTable)
{
    table->beginWrites();
    table->insert(std::nullopt, row("perdido"));
    table.reset();
    EXPECT_EQ(engine().openTable(database(), "T.DB", OpenMode::ReadOnly)->rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TableContract, ::testing::Values(Driver::Local, Driver::Postgres),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                             return info.param == Driver::Local ? "local" : "postgresql";
                         });

}  // namespace
