// The PostgreSQL engine through the program's interface: the table the
// server checks, its orders read without reading every row, row locks
// between programs, read rights, a lost connection, and errors that name
// the alias, the server and the table but never a password.
#include "platform/storage/common/collation.h"
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/errorof.h"
#include "tests/support/postgresserver.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace storage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Four fields: a required 10-character title, an optional 8-character author, a required memo and
// an optional integer. It also has two indexes, one on the title and one on the author, and the
// pt_BR collation. ByTitulo's first flag is set and ByAutor's is not.
TableSchema textsLikeSchema()
{
    TableSchema s;
    s.fields = {{"Titulo", FieldType::String, 10, true},
                {"Autor", FieldType::String, 8, false},
                {"Texto", FieldType::Memo, 240, true},
                {"Ano", FieldType::Integer, 0, false}};
    s.indexes = {{"ByTitulo", {"Titulo"}, true, false}, {"ByAutor", {"Autor"}, false, false}};
    s.collation = "pt_BR";
    return s;
}

// Values in the schema's field order. The text defaults to "t" because the memo is required, and
// nullopt leaves the author and year blank.
std::vector<Value> row(const std::string& title, const Value& author = std::nullopt, const Value& text = "t",
                       const Value& year = std::nullopt)
{
    return {title, author, text, year};
}

// An alias "Turma" over a database of the test's own.
class ServerTableTest : public ::testing::Test {
protected:
    // Points the engine at an engine.ini in the test's own directory, with "Turma" over the test
    // database and "Local" over the directory. It then creates the table and opens it read-write.
    void SetUp() override
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTurma=" << db.uri() << "\nLocal=" << dir.path() << "\n";
        engine().createTable("Turma", "T.DB", textsLikeSchema());
        table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    }
    // The table is released first, while its database and directory still exist.
    void TearDown() override
    {
        table.reset();
        ::unsetenv("TESSALIND_ENGINE_CONFIG");
    }
    static Engine& engine() { return Engine::instance(); }

    // Walks the current order one row at a time with after(), skipping memos and showing blank
    // titles as "<blank>". The walk ends when after() returns nothing.
    std::vector<std::string> titles()
    {
        std::vector<std::string> out;
        for (std::optional<Row> r = table->first(Memos::Skip); r;) {
            out.push_back(r->values[0].value_or("<blank>"));
            const std::vector<Row> next = table->after(r->id, 1, Memos::Skip);
            r = next.empty() ? std::nullopt : std::optional<Row>(next.front());
        }
        return out;
    }
    // Walks from the last row with before(), inserting at the front so the result reads forward
    // and compares equal to titles().
    std::vector<std::string> titlesBackwards()
    {
        std::vector<std::string> out;
        for (std::optional<Row> r = table->last(Memos::Skip); r;) {
            out.insert(out.begin(), r->values[0].value_or("<blank>"));
            const std::vector<Row> next = table->before(r->id, 1, Memos::Skip);
            r = next.empty() ? std::nullopt : std::optional<Row>(next.front());
        }
        return out;
    }
    static std::string title(const std::optional<Row>& r) { return r ? r->values[0].value_or("<blank>") : "<none>"; }

    TempDir dir;
    pgtest::Database db;
    std::unique_ptr<Table> table;
};

// Checks the schema read back, the columns the server lists (an id and a numeric place ahead of
// the fields), and that direct SQL breaking a field's rules is refused.
TEST_F(ServerTableTest, TheTableIsATableOfTheSchemaWhoseColumnsTheServerChecks)
{
    // A name never created does not exist.
    EXPECT_TRUE(engine().tableExists("Turma", "T.DB"));
    EXPECT_FALSE(engine().tableExists("Turma", "Outra.DB"));
    // place() gives the server URI and the schema-qualified, quoted table name.
    EXPECT_EQ(table->place(), (std::vector<std::string>{"Server: " + db.uri(), "Table: tessalind.\"T.DB\""}));
    EXPECT_EQ(table->schema().collation, "pt_BR");
    ASSERT_EQ(table->schema().fields.size(), 4u);
    EXPECT_EQ(table->schema().fields[0].name, "Titulo");
    EXPECT_EQ(table->schema().fields[0].size, 10);
    EXPECT_TRUE(table->schema().fields[0].required);
    EXPECT_EQ(table->schema().indexes[1].name, "ByAutor");
    EXPECT_FALSE(table->schema().indexes[1].caseInsensitive);
    EXPECT_EQ(db.sql("SELECT column_name || ' ' || data_type || ' ' || coalesce(character_maximum_length, 0) || ' ' ||"
                     " is_nullable FROM information_schema.columns WHERE table_schema = 'tessalind' AND"
                     " table_name = 'T.DB' ORDER BY ordinal_position"),
              "tess_id bigint 0 NO\ntess_pos numeric 0 NO\nTitulo character varying 10 NO\n"
              "Autor character varying 8 YES\nTexto bytea 0 NO\nAno bigint 0 YES\n");
    // Whoever writes to the table, through the program or not, meets the
    // server's checks of size and required fields.
    EXPECT_THROW(db.sql("INSERT INTO tessalind.\"T.DB\"(tess_pos, \"Titulo\", \"Texto\") VALUES (1, 'Onze letras', 'x')"),
                 std::runtime_error);
    // An empty title counts as blank, and the server refuses it for a required field.
    EXPECT_THROW(db.sql("INSERT INTO tessalind.\"T.DB\"(tess_pos, \"Titulo\", \"Texto\") VALUES (1, '', 'x')"),
                 std::runtime_error);
    // Leaving out the required memo column is refused as well.
    EXPECT_THROW(db.sql("INSERT INTO tessalind.\"T.DB\"(tess_pos, \"Titulo\") VALUES (1, 'A')"), std::runtime_error);
    // The program's own check comes first, with its own words.
    const EngineError tooLong = errorOf([&] { table->insert(std::nullopt, row("Onze letras")); });
    EXPECT_EQ(tooLong.code(), code::ValueTooLong);
    EXPECT_EQ(tooLong.text(), "Value too long for field 'Titulo': 11 characters, the field holds 10");
    // The insert refused by the program's own check stored nothing.
    EXPECT_EQ(table->rowCount(), 0);
    // Creating a table that already exists fails with TableExists.
    EXPECT_EQ(errorOf([&] { engine().createTable("Turma", "T.DB", textsLikeSchema()); }).code(), code::TableExists);
}

TEST_F(ServerTableTest, ValuesComeBackAsTheyWereWritten)
{
    // The memo carries a NUL byte and high bytes, which the bytea column must keep as they are.
    std::string memo = "{\\rtf1 \\'e1gua}";
    memo += std::string("\0\x01\xff\x80", 4);
    const RowId id = table->insert(std::nullopt, row("Água", "Ana", memo, "-42"));
    const Row r = table->require(id);
    EXPECT_EQ(r.values, (std::vector<Value>{"Água", "Ana", memo, "-42"}));
    // With Memos::Skip the memo reads as nullopt, while valueSize still gives its byte length;
    // "Ana" gives 3.
    EXPECT_EQ(table->read(id, Memos::Skip)->values[2], std::nullopt);
    EXPECT_EQ(table->valueSize(id, 2), std::int64_t(memo.size()));
    EXPECT_EQ(table->valueSize(id, 1), 3);
    // An empty author is stored as blank: it reads back as nullopt with size 0.
    table->update(id, row("Água", "", "x"));
    EXPECT_EQ(table->require(id).values, (std::vector<Value>{"Água", std::nullopt, "x", std::nullopt}));
    EXPECT_EQ(table->valueSize(id, 1), 0);
    // A non-numeric year and, below, a newline in a title are both refused with InvalidValue.
    EXPECT_EQ(errorOf([&] { table->insert(std::nullopt, row("A", "b", "t", "doze")); }).code(), code::InvalidValue);
    EXPECT_EQ(errorOf([&] { table->insert(std::nullopt, row("A\nB")); }).code(), code::InvalidValue);
    // A required field left blank is refused by the server, and nothing is stored.
    EXPECT_EQ(errorOf([&] { table->insert(std::nullopt, row("A", "b", std::nullopt)); }).code(), code::InvalidValue);
    // Only the first insert was stored.
    EXPECT_EQ(table->rowCount(), 1);
}

// insert(before, …) puts the new row just ahead of the given row, and nullopt appends.
TEST_F(ServerTableTest, StoredOrderKeepsInsertsBeforeARowAndAppendsAtTheEnd)
{
    const RowId c = table->insert(std::nullopt, row("C"));
    const RowId e = table->insert(std::nullopt, row("E"));
    table->insert(c, row("A"));
    table->insert(c, row("B"));
    const RowId d = table->insert(e, row("D"));
    // Many rows before one spot: numeric places never run out.
    for (int i = 0; i < 60; ++i)
        table->insert(d, row("C" + std::to_string(i)));
    // Each insert before D lands just ahead of D, so C0..C59 follow C in insertion order: 3 + 60 +
    // 2 = 65 rows.
    std::vector<std::string> expected{"A", "B", "C"};
    for (int i = 0; i < 60; ++i)
        expected.push_back("C" + std::to_string(i));
    expected.insert(expected.end(), {"D", "E"});
    EXPECT_EQ(titles(), expected);
    EXPECT_EQ(titlesBackwards(), expected);
    EXPECT_EQ(table->rowCount(), 65);
    // rowAt is 1-based and rowNumber is its inverse; 0 and 66 are out of range for 65 rows.
    for (std::int64_t n : {1, 2, 3, 30, 64, 65}) {
        const std::optional<Row> r = table->rowAt(n);
        ASSERT_TRUE(r) << n;
        EXPECT_EQ(title(r), expected[std::size_t(n - 1)]);
        EXPECT_EQ(table->rowNumber(r->id), n);
    }
    EXPECT_FALSE(table->rowAt(66));
    EXPECT_FALSE(table->rowAt(0));
}

// skip moves n rows from a row, stops at the first or last row and reports through its pointer how
// far it moved.
TEST_F(ServerTableTest, SkipStopsAtTheEndsAndSaysHowFarItWent)
{
    std::vector<RowId> ids;
    for (const char* t : {"A", "B", "C", "D", "E"})
        ids.push_back(table->insert(std::nullopt, row(t)));
    struct Case {
        int from;
        std::int64_t n;
        const char* lands;
        std::int64_t moved;
    };
    // For example, from E by -9 it stops at A having moved -4. From E by 1 it stays at E with 0.
    // From C by the lowest int64 it stops at A with -2, so n is bounded without overflow.
    for (const Case& c : {Case{0, 2, "C", 2}, Case{0, 4, "E", 4}, Case{0, 9, "E", 4}, Case{4, -3, "B", -3},
                          Case{4, -9, "A", -4}, Case{2, 0, "C", 0}, Case{4, 1, "E", 0}, Case{0, -1, "A", 0},
                          Case{2, std::numeric_limits<std::int64_t>::min(), "A", -2}}) {
        // Preset to 99 so a skip that left moved unwritten fails.
        std::int64_t moved = 99;
        EXPECT_EQ(title(table->skip(ids[std::size_t(c.from)], c.n, &moved)), c.lands) << c.from << " " << c.n;
        EXPECT_EQ(moved, c.moved) << c.from << " " << c.n;
    }
    // A row gone keeps its place: the rows around it are found from it.
    table->remove(ids[2]);
    // after and before still take the removed C's id and return D and B.
    EXPECT_EQ(title(table->after(ids[2], 1).front()), "D");
    EXPECT_EQ(title(table->before(ids[2], 1).front()), "B");
    EXPECT_EQ(table->read(ids[2]), std::nullopt);
    EXPECT_EQ(errorOf([&] { table->require(ids[2]); }).code(), code::RowDeleted);
    EXPECT_EQ(errorOf([&] { table->update(ids[2], row("X")); }).code(), code::RowDeleted);
    EXPECT_EQ(errorOf([&] { table->remove(ids[2]); }).code(), code::RowDeleted);
    EXPECT_EQ(table->rowCount(), 4);
    // readRows leaves out the removed id and keeps the order given, so E comes first.
    EXPECT_EQ(table->readRows({ids[4], ids[2], ids[0]}).size(), 2u);
    EXPECT_EQ(title(table->readRows({ids[4], ids[2], ids[0]}).front()), "E");
}

TEST_F(ServerTableTest, AnIndexOrdersByTheTablesCollationWithEqualKeysInStoredOrder)
{
    // Authors mirror the titles' case and accents, giving ByAutor a key for every row but
    // "ninguém".
    for (const auto& [t, author] : std::vector<std::pair<std::string, std::string>>{
             {"avião", "a"}, {"Zebra", "Z"}, {"água", "á"}, {"Abelha", "A"}, {"agua", "a"}, {"Água", "Á"},
             {"bola", "b"}})
        table->insert(std::nullopt, row(t, author));
    table->insert(std::nullopt, row("ninguém"));
    // Index names match regardless of case, and order() reports the index's own spelling.
    table->setOrder("bytitulo");
    EXPECT_EQ(table->order(), "ByTitulo");
    // Case aside, accents kept: "água" and "Água" are one key, in stored order.
    const std::vector<std::string> expected{"Abelha", "agua", "água", "Água", "avião", "bola", "ninguém", "Zebra"};
    EXPECT_EQ(titles(), expected);
    EXPECT_EQ(titlesBackwards(), expected);
    for (std::size_t n = 0; n < expected.size(); ++n) {
        const std::optional<Row> r = table->rowAt(std::int64_t(n + 1));
        EXPECT_EQ(title(r), expected[n]);
        EXPECT_EQ(table->rowNumber(r->id), std::int64_t(n + 1));
    }
    // seek lands on the first row whose key is at or after the value. "ÁGUA" finds the first of
    // the equal keys, "c" finds the next key "ninguém", and "zz" finds nothing past "Zebra".
    EXPECT_EQ(title(table->seek("ÁGUA")), "água");
    EXPECT_EQ(title(table->seek("av")), "avião");
    EXPECT_EQ(title(table->seek("c")), "ninguém");
    EXPECT_EQ(table->seek("zz"), std::nullopt);
    // Rows without a key come first in the author's order.
    table->setOrder("ByAutor");
    // "ninguém" has no author, so it sorts first.
    EXPECT_EQ(title(table->first()), "ninguém");
    EXPECT_EQ(errorOf([&] { table->setOrder("Nenhum"); }).code(), code::IndexNotFound);
    // An empty name returns to stored order, where seek has no index and fails with InvalidValue.
    table->setOrder("");
    EXPECT_EQ(errorOf([&] { table->seek("a"); }).code(), code::InvalidValue);
    EXPECT_EQ(title(table->first()), "avião");
    // A written row takes its key's place.
    table->setOrder("ByTitulo");
    // "Zebra" is last under ByTitulo, and renamed "Aaa" it moves to the front.
    const RowId z = table->last()->id;
    table->update(z, row("Aaa"));
    EXPECT_EQ(title(table->first()), "Aaa");
}

TEST_F(ServerTableTest, LocateComparesByTheCollationOrByTheBytes)
{
    table->insert(std::nullopt, row("Abelha", "Ana", "{\\rtf1 Mel}", "1900"));
    table->insert(std::nullopt, row("Água viva", "Bia", "{\\rtf1 Mar}", "1901"));
    const RowId third = table->insert(std::nullopt, row("aguardente", "Bia", "{\\rtf1 mar}", "1902"));
    const auto found = [&](std::vector<int> fields, std::vector<std::string> values, LocateOptions o,
                           std::optional<RowId> after = std::nullopt) {
        const std::optional<RowId> id = table->locate(fields, values, o, after);
        return id ? title(table->read(*id)) : std::string("<none>");
    };
    // LocateOptions are {caseInsensitive, partial}, as the next test builds them. With case
    // ignored, "água viva" finds "Água viva"; with case kept, it finds nothing.
    EXPECT_EQ(found({0}, {"água viva"}, {true, false}), "Água viva");
    EXPECT_EQ(found({0}, {"água viva"}, {false, false}), "<none>");
    EXPECT_EQ(found({0}, {"ÁGU"}, {true, true}), "Água viva");
    // Accents still count with case ignored, so "Água viva" does not start with "agu" and the
    // first match is "aguardente".
    EXPECT_EQ(found({0}, {"agu"}, {true, true}), "aguardente");
    // Every listed field must match: here author and title together.
    EXPECT_EQ(found({1, 0}, {"bia", "aguardente"}, {true, false}), "aguardente");
    // The memo is compared too: "MAR" with case ignored first matches the second row, and exact
    // bytes match only the third.
    EXPECT_EQ(found({2}, {"{\\rtf1 MAR}"}, {true, false}), "Água viva");
    EXPECT_EQ(found({2}, {"{\\rtf1 mar}"}, {false, false}), "aguardente");
    EXPECT_EQ(found({3}, {"1901"}, {false, false}), "Água viva");
    // The integer is matched through its text, so the prefix "19" matches 1900 first.
    EXPECT_EQ(found({3}, {"19"}, {false, true}), "Abelha");
    EXPECT_EQ(found({3}, {"dezenove"}, {false, false}), "<none>");
    // The after id starts the search past that row: from the first row the next "Bia" is the
    // second, and after the third none follows.
    EXPECT_EQ(found({1}, {"Bia"}, {false, false}, table->first()->id), "Água viva");
    EXPECT_EQ(found({1}, {"Bia"}, {false, false}, third), "<none>");
    // Field 7 is past the four fields, so locate fails with FieldNotFound.
    EXPECT_EQ(errorOf([&] { table->locate({7}, {"x"}, {}); }).code(), code::FieldNotFound);
}

// The server narrows a locate to the rows that may match, by its own
// collation; every row the program's comparison finds must still be found,
// in order, in stored order and in an index's, whatever the case, accents,
// combined letters and ligatures of the values and of what is sought.
TEST_F(ServerTableTest, LocateNarrowedByTheServerFindsEveryRowThatMatches)
{
    // Authors differing by case, accents, combined letters and ligatures, some written as escaped
    // bytes, beside their plain forms. Three rounds give each value three rows.
    const std::vector<std::string> authors{
        "Água", "agua", "Aguas", "água", "AGUÁ", "aguard", "a\xCC\x81gua", "Çapa", "capa", "çapa", "Zé", "ze",
        "ZÉ", "Ze\xCC\x81", "x", "ß", "ss", "Strasse", "æ", "ae", "Œuvre", "oeuvre", "\xEF\xAC\x81m", "fim",
        "Ã", "a", "A", "á", "b"};
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < authors.size(); ++i)
            table->insert(std::nullopt, row("T" + std::to_string(round) + "-" + std::to_string(i), authors[i]));
    // A row without an author, which no locate on a non-empty value may find.
    table->insert(std::nullopt, row("Sem autor"));
    std::vector<std::string> sought{"águ", "ÁGU", "agu", "a", "á", "A", "a\xCC\x81", "ç", "c", "C", "z", "zé",
                                    "ZE", "ss", "ß", "ae", "æ", "œ", "OE", "fi", "\xEF\xAC\x81", "x", "ã", "b", "q"};
    // Each author is also sought whole, beside the fragments.
    sought.insert(sought.end(), authors.begin(), authors.end());
    // Each order is walked once into rows, which gives the order the matches must come in.
    for (const std::string order : {"", "ByAutor", "ByTitulo"}) {
        table->setOrder(order);
        std::vector<Row> rows;
        for (std::optional<Row> r = table->first(Memos::Skip); r;) {
            rows.push_back(*r);
            const std::vector<Row> next = table->after(r->id, 1, Memos::Skip);
            r = next.empty() ? std::nullopt : std::optional<Row>(next.front());
        }
        for (const bool caseInsensitive : {true, false}) {
            // The test's own comparison under pt_BR: Secondary strength when case is ignored,
            // Tertiary when it is kept.
            const Collation collation("pt_BR", caseInsensitive ? Collation::Strength::Secondary
                                                               : Collation::Strength::Tertiary);
            for (const bool partial : {true, false}) {
                for (const std::string& value : sought) {
                    SCOPED_TRACE("order '" + order + "', '" + value + "'" + (caseInsensitive ? " ignoring case" : "") +
                                 (partial ? " as a prefix" : ""));
                    std::vector<RowId> want;
                    for (const Row& r : rows) {
                        const std::string author = r.values[1].value_or("");
                        // A blank author never matches here.
                        if (r.values[1] && (partial ? collation.startsWith(author, value)
                                                    : collation.equal(author, value)))
                            want.push_back(r.id);
                    }
                    std::vector<RowId> found;
                    // Each locate starts after the last match, gathering the matches in order; 200
                    // caps a locate that keeps returning rows.
                    for (std::optional<RowId> at;
                         (at = table->locate({1}, {value}, {caseInsensitive, partial}, at)) && found.size() < 200;)
                        found.push_back(*at);
                    EXPECT_EQ(found, want);
                }
            }
        }
    }
    // Nothing sought in a string finds every row; a blank one, the rows without a value.
    EXPECT_EQ(table->locate({1}, {""}, {false, true}), table->first()->id);
    // An exact match on an empty string finds the one row without an author.
    const std::optional<RowId> blank = table->locate({1}, {""}, {false, false});
    ASSERT_TRUE(blank);
    EXPECT_EQ(title(table->read(*blank)), "Sem autor");
}

TEST_F(ServerTableTest, GroupedWritesLandTogetherOrNotAtAll)
{
    table->beginWrites();
    table->insert(std::nullopt, row("A"));
    // A write that fails inside the group leaves nothing of itself.
    EXPECT_THROW(table->insert(std::nullopt, row("B", "b", std::nullopt)), EngineError);
    // The failed insert of B did not end the group, so C still joins it.
    table->insert(std::nullopt, row("C"));
    // Another opening sees no uncommitted row until the commit, then both.
    auto other = engine().openTable("Turma", "T.DB", OpenMode::ReadOnly);
    EXPECT_EQ(other->rowCount(), 0);
    table->commitWrites();
    EXPECT_EQ(other->rowCount(), 2);
    table->beginWrites();
    table->insert(std::nullopt, row("D"));
    // Rolling back drops D, and committing with no group open then fails with InvalidValue.
    table->rollbackWrites();
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(errorOf([&] { table->commitWrites(); }).code(), code::InvalidValue);
}

TEST_F(ServerTableTest, ARowLockKeepsOtherProgramsFromEditingTheRowUntilItGoes)
{
    const RowId id = table->insert(std::nullopt, row("A"));
    const RowId other = table->insert(std::nullopt, row("B"));
    auto second = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    table->lock(id);
    table->lock(id);  // held already: nothing more
    // The message names the alias, the server's URI and the table, one per line.
    const EngineError locked = errorOf([&] { second->lock(id); });
    EXPECT_EQ(locked.code(), code::RowLocked);
    EXPECT_EQ(locked.message(), "The row is being edited in another program\nAlias: Turma\nServer: " + db.uri() +
                                    "\nTable: T.DB");
    EXPECT_EQ(errorOf([&] { second->update(id, row("X")); }).code(), code::RowLocked);
    EXPECT_EQ(errorOf([&] { second->remove(id); }).code(), code::RowLocked);
    // Locks are per row, so the second opening locks and writes B freely.
    second->lock(other);
    second->update(other, row("B2"));
    table->update(id, row("A2"));  // its own lock
    table->unlock(id);
    second->lock(id);
    second->unlock(id);
    // Closing the opening releases its locks.
    table->lock(id);
    // Destroying the opening frees its lock on A without an unlock.
    table.reset();
    second->lock(id);
    second->remove(id);
    EXPECT_EQ(second->rowCount(), 1);
}

// Row ids grow for good (an id is never given again), so a library of
// many years may reach ids past 2^31 or 2^32: each row keeps a lock of its
// own, and a row no lock can tell apart is refused before it is stored.
TEST_F(ServerTableTest, EveryRowHasALockOfItsOwnAndAnIdNoLockTellsApartIsRefused)
{
    // Sets the next value of the tess_id identity. Restarting at next-1 makes the next two inserts
    // take next-1 and next.
    const auto restartIdsAt = [&](std::int64_t next) {
        db.sql("ALTER TABLE tessalind.\"T.DB\" ALTER COLUMN tess_id RESTART WITH " + std::to_string(next));
    };
    std::vector<RowId> ids{table->insert(std::nullopt, row("A"))};
    for (const std::int64_t next : {std::int64_t(1) << 31, (std::int64_t(1) << 32) - 2}) {
        restartIdsAt(next - 1);
        ids.push_back(table->insert(std::nullopt, row("B")));
        ids.push_back(table->insert(std::nullopt, row("C")));
    }
    // Ids follow the restarts: 1, then 2^31-1 and 2^31, then 2^32-3 and 2^32-2.
    EXPECT_EQ(ids, (std::vector<RowId>{1, 2147483647, 2147483648, 4294967293, 4294967294}));
    // Rows 1 and 2^32 + 1 shared a key once; another table's row 1 is not this one's either.
    auto second = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    engine().createTable("Turma", "U.DB", textsLikeSchema());
    auto otherTable = engine().openTable("Turma", "U.DB", OpenMode::ReadWrite);
    // The other table's first id is also 1, and its lock must not stand for this table's row 1.
    EXPECT_EQ(otherTable->insert(std::nullopt, row("U")), 1);
    for (const RowId id : ids)
        table->lock(id);
    otherTable->lock(1);
    // Each id is held by the first opening, so every lock from the second fails.
    for (const RowId id : ids)
        EXPECT_EQ(errorOf([&] { second->lock(id); }).code(), code::RowLocked) << id;
    // Releasing one id frees only that row.
    table->unlock(ids[2]);
    second->lock(ids[2]);
    second->update(ids[2], row("B2"));
    EXPECT_EQ(errorOf([&] { second->update(ids[1], row("X")); }).code(), code::RowLocked);
    // The next id would be 2^32 - 1: refused, and nothing stored.
    const std::int64_t count = table->rowCount();
    const EngineError full = errorOf([&] { table->insert(std::nullopt, row("D")); });
    EXPECT_EQ(full.code(), code::InvalidValue);
    EXPECT_EQ(full.message(), "The table has given out every row id a row lock on the server tells apart (up to "
                              "4294967294): copy its texts into a new table\nAlias: Turma\nServer: " +
                                  db.uri() + "\nTable: T.DB");
    // The refused insert left the row count as it was.
    EXPECT_EQ(table->rowCount(), count);
    // A row put past them by other means is read, but not locked nor written.
    db.sql("INSERT INTO tessalind.\"T.DB\" (tess_id, tess_pos, \"Titulo\", \"Texto\") OVERRIDING SYSTEM VALUE"
           " VALUES (4294967297, 100, 'E', '\\x74')");
    // OVERRIDING SYSTEM VALUE forces an id past the limit, and reading that row still works.
    EXPECT_EQ(title(table->read(4294967297)), "E");
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { table->lock(4294967297); }, [&] { table->update(4294967297, row("X")); },
             [&] { table->remove(4294967297); }}) {
        const EngineError refused = errorOf(call);
        EXPECT_EQ(refused.code(), code::InvalidValue);
        EXPECT_EQ(refused.text(), "Row 4294967297 cannot be edited: its id is past the last one a row lock on the "
                                  "server tells apart (4294967294)");
    }
    // None of the refused edits changed the row.
    EXPECT_EQ(title(table->read(4294967297)), "E");
}

TEST_F(ServerTableTest, AProgramThatDiesReleasesItsLocks)
{
    const RowId id = table->insert(std::nullopt, row("A"));
    // The pipe tells the parent that the child holds the lock, and the parent's read blocks until
    // then.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child opens its own table after the fork, so its lock lives on a connection of its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A program of its own: its own connection, and a lock it never lets go.
        ::close(ready[0]);
        std::unique_ptr<Table> own;
        try {
            own = Engine::instance().openTable("Turma", "T.DB", OpenMode::ReadWrite);
            own->lock(id);
            // If the child fails before writing, it exits and closes the pipe, so the parent's
            // read returns 0 and its assertion fails.
            if (::write(ready[1], "l", 1) != 1)
                ::_exit(2);
        } catch (...) {
            ::_exit(1);
        }
        // Waits for the SIGKILL, keeping the connection and the lock alive.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // While the child lives, the parent is refused the lock.
    EXPECT_EQ(errorOf([&] { table->lock(id); }).code(), code::RowLocked);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The server sees the connection close at once, or soon after.
    bool taken = false;
    // Retries up to 100 times at 50 ms, about 5 s, for the dead child's lock to go. Any error
    // other than RowLocked fails at once.
    for (int i = 0; i < 100 && !taken; ++i) {
        try {
            table->lock(id);
            taken = true;
        } catch (const EngineError& e) {
            ASSERT_EQ(e.code(), code::RowLocked);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(taken);
}

TEST_F(ServerTableTest, APersonWhoMayOnlyReadOpensTheTableReadOnly)
{
    table->insert(std::nullopt, row("A"));
    // A login role named after the database, granted SELECT on this table only.
    db.sql("CREATE ROLE aluno_" + db.name() + " LOGIN; GRANT SELECT ON tessalind.\"T.DB\" TO aluno_" + db.name());
    // Rewrites engine.ini with an "Aluno" alias connecting as that role, and "Local" is left out.
    std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTurma=" << db.uri() << "\nAluno="
                                          << db.uriAs("aluno_" + db.name()) << "\n";
    // With only SELECT, a read-write opening is refused with TableReadOnly.
    const EngineError readOnly = errorOf([&] { engine().openTable("Aluno", "T.DB", OpenMode::ReadWrite); });
    EXPECT_EQ(readOnly.code(), code::TableReadOnly);
    auto reader = engine().openTable("Aluno", "T.DB", OpenMode::ReadOnly);
    EXPECT_TRUE(reader->readOnly());
    EXPECT_EQ(title(reader->first()), "A");
    EXPECT_EQ(errorOf([&] { reader->insert(std::nullopt, row("B")); }).code(), code::TableReadOnly);
    EXPECT_EQ(errorOf([&] { reader->lock(reader->first()->id); }).code(), code::TableReadOnly);
    // Closed before the role is dropped, so no connection of that role remains.
    reader.reset();
    db.sql("DROP OWNED BY aluno_" + db.name() + "; DROP ROLE aluno_" + db.name());
}

TEST_F(ServerTableTest, ALostConnectionIsToldAndTheNextCallConnectsAgain)
{
    const RowId a = table->insert(std::nullopt, row("A"));
    table->lock(a);
    // Ends every other connection to the test database, the engine's included, but not the one
    // running this query.
    const auto dropConnections = [&] {
        db.sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database()"
               " AND pid <> pg_backend_pid()");
    };
    dropConnections();
    // The first call after the drop fails with ConnectionLost, and the message names the alias,
    // server and table.
    const EngineError lost = errorOf([&] { table->insert(std::nullopt, row("B")); });
    EXPECT_EQ(lost.code(), code::ConnectionLost);
    EXPECT_THAT(lost.message(), HasSubstr("Alias: Turma\nServer: " + db.uri() + "\nTable: T.DB"));
    // Connected again: what was acknowledged is there, and the row lock
    // held is held again.
    EXPECT_EQ(titles(), (std::vector<std::string>{"A"}));
    // After reconnecting, the lock on A is held again, so the second opening is refused it.
    auto second = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    EXPECT_EQ(errorOf([&] { second->lock(a); }).code(), code::RowLocked);
    table->insert(std::nullopt, row("C"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C"}));
    // Grouped writes lost with their connection are told as lost, not committed.
    table->beginWrites();
    table->insert(std::nullopt, row("D"));
    dropConnections();
    // With the connection lost inside a group, each later write and the commit fail, and D is not
    // stored.
    EXPECT_EQ(errorOf([&] { table->insert(std::nullopt, row("E")); }).code(), code::ConnectionLost);
    EXPECT_EQ(errorOf([&] { table->insert(std::nullopt, row("F")); }).code(), code::ConnectionLost);
    EXPECT_EQ(errorOf([&] { table->commitWrites(); }).code(), code::ConnectionLost);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(ServerTableTest, WhatOnlyADirectoryHasIsRefusedForAServer)
{
    EXPECT_FALSE(engine().tableProtected("Turma", "T.DB"));
    // Resolving a database and protecting or unprotecting a table apply only to directories. For a
    // server each fails with NotOnServer, naming the alias and server but no file.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { engine().resolveDatabase("Turma"); },
             [&] { engine().protectTable("Turma", "T.DB", "segredo"); },
             [&] { engine().unprotectTable("Turma", "T.DB"); },
         }) {
        const EngineError e = errorOf(call);
        EXPECT_EQ(e.code(), code::NotOnServer);
        EXPECT_THAT(e.message(), HasSubstr("Alias: Turma\nServer: " + db.uri()));
        EXPECT_EQ(e.message().find("File:"), std::string::npos);
    }
    // The local alias beside it still reaches its directory.
    EXPECT_EQ(engine().resolveDatabase("Local"), dir.path());
}

TEST_F(ServerTableTest, ErrorsNameTheServerButNeverItsPassword)
{
    // A URI with a password in its user part.
    const std::string withPassword = "postgresql://postgres:segredo@/" + db.name() + "?host=" +
                                     db.server().socketDir();
    const EngineError missing = errorOf([&] { engine().openTable(withPassword, "Nada.DB", OpenMode::ReadWrite); });
    EXPECT_EQ(missing.code(), code::TableNotFound);
    // The message shows the URI with the password removed and the user kept.
    EXPECT_EQ(missing.message(), "Table does not exist\nServer: postgresql://postgres@/" + db.name() + "?host=" +
                                     db.server().socketDir() + "\nTable: Nada.DB");
    const EngineError unreachable = errorOf([&] {
        // Passwords in both the user part and the query string. The host is a directory with no
        // server, so connecting fails.
        engine().openTable("postgresql://ana:segredo@/x?host=" + dir.path() + "&password=outro", "T.DB",
                           OpenMode::ReadWrite);
    });
    EXPECT_EQ(unreachable.code(), code::ServerUnreachable);
    EXPECT_THAT(unreachable.message(), HasSubstr("Cannot connect to the database server\nServer: postgresql://ana@/x?host="));
    EXPECT_EQ(unreachable.message().find("segredo"), std::string::npos) << unreachable.message();
    EXPECT_EQ(unreachable.message().find("outro"), std::string::npos) << unreachable.message();
}

TEST_F(ServerTableTest, ATableOpenAnywhereIsNeitherRenamedNorDropped)
{
    EXPECT_EQ(errorOf([&] { engine().dropTable("Turma", "T.DB"); }).code(), code::TableBusy);
    EXPECT_EQ(errorOf([&] { engine().renameTable("Turma", "T.DB", "U.DB"); }).code(), code::TableBusy);
    table.reset();
    engine().renameTable("Turma", "T.DB", "U.DB");
    EXPECT_FALSE(engine().tableExists("Turma", "T.DB"));
    auto renamed = engine().openTable("Turma", "U.DB", OpenMode::ReadWrite);
    renamed->insert(std::nullopt, row("A"));
    EXPECT_EQ(renamed->rowCount(), 1);
    renamed.reset();
    engine().dropTable("Turma", "U.DB");
    EXPECT_FALSE(engine().tableExists("Turma", "U.DB"));
    EXPECT_EQ(errorOf([&] { engine().openTable("Turma", "U.DB", OpenMode::ReadWrite); }).code(), code::TableNotFound);
}

TEST_F(ServerTableTest, AnotherProgramsWritesMoveTheDataVersion)
{
    auto second = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    const std::uint64_t before = table->dataVersion();
    // With no writes in between, reading the version again gives the same value.
    EXPECT_EQ(table->dataVersion(), before);
    const RowId id = second->insert(std::nullopt, row("A"));
    const std::uint64_t inserted = table->dataVersion();
    EXPECT_NE(inserted, before);
    second->update(id, row("B"));
    EXPECT_NE(table->dataVersion(), inserted);
    EXPECT_EQ(title(table->first()), "B");
    // checkTable reports no problems, an empty list.
    EXPECT_EQ(engine().checkTable("Turma", "T.DB"), std::vector<std::string>{});
}

}  // namespace

namespace {

// A role the server asks a password of, through the program's way of
// giving passwords: the engine's passwords of the run.
TEST(ServerPasswordTest, AServerThatAsksForAPasswordTakesOneGivenDuringTheRun)
{
    pgtest::Database db;
    TempDir dir;
    // A role that must log in with this password.
    const std::string role = db.roleWithPassword("giz-e-lousa");
    ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
    std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTurma=" << db.uriAs(role) << "\n";
    Engine& engine = Engine::instance();
    // With no password given, even tableExists fails with InsufficientRights.
    const EngineError asked = errorOf([&] { engine.tableExists("Turma", "T.DB"); });
    EXPECT_EQ(asked.code(), code::InsufficientRights);
    EXPECT_EQ(asked.text(), "Insufficient rights: the server asks for a password");
    // A wrong password still fails, and adding the right one lets the next call connect.
    engine.addPassword("errada");
    EXPECT_EQ(errorOf([&] { engine.tableExists("Turma", "T.DB"); }).code(), code::InsufficientRights);
    engine.addPassword("giz-e-lousa");
    engine.createTable("Turma", "T.DB", textsLikeSchema());
    EXPECT_TRUE(engine.tableExists("Turma", "T.DB"));
    // With the passwords removed, opening fails again, and the message holds no part of the
    // password.
    engine.removeAllPasswords();
    const EngineError again = errorOf([&] { engine.openTable("Turma", "T.DB", OpenMode::ReadWrite); });
    EXPECT_EQ(again.code(), code::InsufficientRights);
    EXPECT_EQ(again.message().find("giz"), std::string::npos);
    ::unsetenv("TESSALIND_ENGINE_CONFIG");
}

// The program gives the passwords it holds (its key ring) as it starts,
// before it has reached any server.
TEST(ServerPasswordTest, APasswordGivenBeforeAnyServerWasReachedIsKeptForIt)
{
    pgtest::Database db;
    TempDir dir;
    const std::string role = db.roleWithPassword("caderno-azul");
    Engine& engine = Engine::instance();
    // Added before the configuration names any server, and the later connection still uses it.
    engine.addPassword("caderno-azul");
    ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
    std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTurma=" << db.uriAs(role) << "\n";
    engine.createTable("Turma", "T.DB", textsLikeSchema());
    // The new table is empty, so first() returns nothing.
    EXPECT_TRUE(engine.openTable("Turma", "T.DB", OpenMode::ReadWrite)->first() == std::nullopt);
    engine.removeAllPasswords();
    ::unsetenv("TESSALIND_ENGINE_CONFIG");
}

}  // namespace
