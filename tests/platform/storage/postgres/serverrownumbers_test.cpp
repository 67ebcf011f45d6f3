// Row numbers on a server table come from counts kept beside the rows by
// the server itself: they stay right whoever writes (this program, another
// one at the same time, a person's psql), whatever the writes (inserts,
// keys changed, deletes, many rows at once so that blocks are cut and
// joined), and `table check` says when they do not fit.
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/errorof.h"
#include "tests/support/postgresserver.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

using namespace storage;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

TableSchema schema()
{
    TableSchema s;
    s.fields = {{"Titulo", FieldType::String, 40, true},
                {"Autor", FieldType::String, 40, false},
                {"Texto", FieldType::Memo, 240, true}};
    s.indexes = {{"ByTitulo", {"Titulo"}, true, false}, {"ByAutor", {"Autor"}, false, false}};
    s.collation = "pt_BR";
    return s;
}

const std::string kTable = "tessalind.\"T.DB\"";

class ServerRowNumbersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTurma=" << db.uri() << "\n";
        engine().createTable("Turma", "T.DB", schema());
    }
    void TearDown() override { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }
    static Engine& engine() { return Engine::instance(); }

    // `count` rows written by SQL in one statement: titles and authors in
    // an order of their own, some authors blank, accents and case mixed.
    void insertBySql(int from, int count)
    {
        db.sql("INSERT INTO " + kTable + "(tess_pos, \"Titulo\", \"Autor\", \"Texto\") SELECT n, "
               "(ARRAY['Água', 'agua', 'Ave', 'ávido', 'Zé'])[1 + n % 5] || ' ' || ((n * 7919) % 10007),"
               " CASE WHEN n % 4 = 0 THEN NULL ELSE (ARRAY['Ana', 'ana', 'Bia', 'Álvaro'])[1 + n % 4] || (n % 13) END,"
               " 'x' FROM generate_series(" + std::to_string(from) + ", " + std::to_string(from + count - 1) +
               ") AS n");
    }

    // Every order of the table, walked by moves (which do not use the
    // counts), must give each row the number rowNumber says, and rowAt and
    // long skips must agree.
    void expectRowNumbersRight(Table& t)
    {
        EXPECT_THAT(engine().checkTable("Turma", "T.DB"), IsEmpty());
        for (const std::string order : {"", "ByTitulo", "ByAutor"}) {
            SCOPED_TRACE("order '" + order + "'");
            t.setOrder(order);
            std::vector<RowId> ids;
            for (std::optional<Row> r = t.first(Memos::Skip); r;) {
                ids.push_back(r->id);
                const std::vector<Row> next = t.after(ids.back(), 1000, Memos::Skip);
                for (std::size_t n = 0; n + 1 < next.size(); ++n)
                    ids.push_back(next[n].id);
                r = next.empty() ? std::nullopt : std::optional<Row>(next.back());
            }
            ASSERT_EQ(std::int64_t(ids.size()), t.rowCount());
            const std::size_t step = std::max<std::size_t>(1, ids.size() / 40);
            for (std::size_t n = 0; n < ids.size(); n += step) {
                ASSERT_EQ(t.rowNumber(ids[n]), std::int64_t(n + 1)) << "row " << n + 1;
                ASSERT_EQ(t.rowAt(std::int64_t(n + 1), Memos::Skip)->id, ids[n]) << "row " << n + 1;
                const std::int64_t far = 700;
                std::int64_t moved = 0;
                const std::optional<Row> ahead = t.skip(ids[n], far, &moved, Memos::Skip);
                if (n + far < ids.size()) {
                    EXPECT_EQ(ahead->id, ids[n + std::size_t(far)]);
                    EXPECT_EQ(moved, far);
                } else {
                    EXPECT_EQ(ahead->id, ids.back());
                    EXPECT_EQ(moved, std::int64_t(ids.size() - 1 - n));
                }
                const std::optional<Row> back = t.skip(ids[n], -far, &moved, Memos::Skip);
                EXPECT_EQ(back->id, n >= std::size_t(far) ? ids[n - std::size_t(far)] : ids.front());
                EXPECT_EQ(moved, n >= std::size_t(far) ? -far : -std::int64_t(n));
            }
            EXPECT_EQ(t.rowAt(std::int64_t(ids.size() + 1), Memos::Skip), std::nullopt);
        }
    }

    // How many blocks an order has (0 the stored order, n the n-th index).
    int blocks(int position)
    {
        std::string name =
            db.sql("SELECT blocks FROM tessalind.tess_orders WHERE position = " + std::to_string(position));
        name.pop_back();
        return std::stoi(db.sql("SELECT count(*) FROM tessalind.\"" + name + "\""));
    }

    // What a table made before the counts were kept had: no blocks, no triggers of them.
    void removeBlocks()
    {
        db.sql("DO $$ DECLARE b text; BEGIN"
               " FOR b IN SELECT blocks FROM tessalind.tess_orders LOOP"
               "   EXECUTE format('DROP TABLE tessalind.%I', b); END LOOP;"
               " DELETE FROM tessalind.tess_orders;"
               " FOR b IN SELECT tgname FROM pg_trigger WHERE tgname LIKE 'tess_blocks%' LOOP"
               "   EXECUTE format('DROP TRIGGER %I ON " + kTable + "', b); END LOOP; END $$");
    }

    TempDir dir;
    pgtest::Database db;
};

TEST_F(ServerRowNumbersTest, CountsFollowWhatAnotherClientWritesInSql)
{
    auto table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    // Many rows at once: one block is cut into many.
    insertBySql(1, 3000);
    EXPECT_GT(blocks(1), 5);
    expectRowNumbersRight(*table);
    // Keys changed, for many rows and for one.
    db.sql("UPDATE " + kTable + " SET \"Titulo\" = 'Zz ' || \"Titulo\", \"Autor\" = NULL WHERE tess_id % 3 = 0");
    db.sql("UPDATE " + kTable + " SET tess_pos = -5 WHERE tess_id = 10");
    expectRowNumbersRight(*table);
    // Rows deleted here and there, then most of them: blocks join.
    db.sql("DELETE FROM " + kTable + " WHERE tess_id % 5 = 1");
    db.sql("DELETE FROM " + kTable + " WHERE \"Titulo\" > 'B' COLLATE \"C\"");
    expectRowNumbersRight(*table);
    // One row at a time, each a statement of its own.
    db.sql("DO $$ BEGIN FOR n IN 1 .. 300 LOOP INSERT INTO " + kTable +
           "(tess_pos, \"Titulo\", \"Texto\") VALUES (5000 + n, 'Ávila ' || n, 'x'); END LOOP; END $$");
    expectRowNumbersRight(*table);
    // And the program's own writes among them.
    const RowId first = table->first(Memos::Skip)->id;
    for (int n = 0; n < 50; ++n)
        table->insert(first, {"Beto " + std::to_string(n), "Ana", "x"});
    table->remove(table->last(Memos::Skip)->id);
    expectRowNumbersRight(*table);
    // What this opening read of the counts goes stale with another's write.
    table->setOrder("");
    const RowId fifth = table->rowAt(5, Memos::Skip)->id;
    db.sql("INSERT INTO " + kTable + "(tess_pos, \"Titulo\", \"Texto\") VALUES (-100, 'Primeiro', 'x')");
    EXPECT_EQ(table->rowAt(6, Memos::Skip)->id, fifth);
    db.sql("TRUNCATE " + kTable);
    insertBySql(1, 100);
    expectRowNumbersRight(*table);
}

TEST_F(ServerRowNumbersTest, TwoProgramsAndAPersonWritingAtOnceLeaveEveryCountRight)
{
    auto one = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    auto two = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    insertBySql(1, 600);
    const auto write = [](Table& t, const std::string& name) {
        for (int n = 0; n < 400; ++n) {
            const RowId id = t.insert(std::nullopt, {name + " " + std::to_string(n), name, "x"});
            if (n % 3 == 0)
                t.update(id, {"Água " + name + std::to_string(n), std::nullopt, "y"});
            if (n % 7 == 0)
                t.remove(id);
        }
    };
    std::thread first([&] { write(*one, "Um"); });
    std::thread second([&] { write(*two, "Dois"); });
    db.sql("DO $$ BEGIN FOR n IN 1 .. 200 LOOP"
           " UPDATE " + kTable + " SET \"Titulo\" = 'Zeca ' || n WHERE tess_id = n * 2;"
           " DELETE FROM " + kTable + " WHERE tess_id = n * 3; END LOOP; END $$");
    first.join();
    second.join();
    expectRowNumbersRight(*one);
}

// Writers are kept in line by one lock of the table: the one this
// program's inserts take to place a row, and the one the counts' trigger
// takes for any writer. Were they two locks, a person's psql could count
// from a row this program had not committed.
TEST_F(ServerRowNumbersTest, TheCountsTriggerTakesTheLockTheProgramPlacesRowsUnder)
{
    auto t = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    const RowId id = t->insert(std::nullopt, {"Um", "Ana", "x"});
    const std::string placingLocks =
        "SELECT string_agg(objsubid::text, ',') FROM pg_locks WHERE locktype = 'advisory' AND objid = 4294967295"
        " AND classid = '" + kTable + "'::regclass::oid";
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { t->insert(std::nullopt, {"Dois", "Bia", "x"}); },
             [&] { t->update(id, {"Três", "Bia", "y"}); },
         }) {
        t->beginWrites();
        write();
        // One lock, in the two-key form (objsubid 2) of the row locks.
        EXPECT_EQ(db.sql(placingLocks), "2\n");
        t->commitWrites();
    }
    EXPECT_EQ(db.sql(placingLocks), "\n");
    expectRowNumbersRight(*t);
}

TEST_F(ServerRowNumbersTest, ATableMadeBeforeTheCountsIsCountedReadOnlyAndGetsThemWhenOpenedForWriting)
{
    insertBySql(1, 1200);
    removeBlocks();
    const std::string reader = "leitor_" + db.name(), writer = "editor_" + db.name();
    db.sql("CREATE ROLE " + reader + " LOGIN; GRANT SELECT ON " + kTable + " TO " + reader + "; CREATE ROLE " + writer +
           " LOGIN; GRANT SELECT, INSERT, UPDATE, DELETE ON " + kTable + " TO " + writer);
    std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTurma=" << db.uri() << "\nLeitor=" << db.uriAs(reader)
                                          << "\nEditor=" << db.uriAs(writer) << "\n";
    EXPECT_THAT(engine().checkTable("Turma", "T.DB"),
                ::testing::ElementsAre(HasSubstr("The table has no blocks of row numbers")));
    {
        auto readOnly = engine().openTable("Leitor", "T.DB", OpenMode::ReadOnly);
        readOnly->setOrder("ByTitulo");
        const std::optional<Row> tenth = readOnly->rowAt(10, Memos::Skip);
        ASSERT_TRUE(tenth);
        EXPECT_EQ(readOnly->rowNumber(tenth->id), 10);
        EXPECT_EQ(readOnly->skip(tenth->id, 1000, nullptr, Memos::Skip)->id, readOnly->rowAt(1010, Memos::Skip)->id);
        // A person who may write the rows but not make the blocks writes
        // and is counted as before.
        auto editor = engine().openTable("Editor", "T.DB", OpenMode::ReadWrite);
        editor->insert(std::nullopt, {"Aaa", std::nullopt, "x"});
        EXPECT_EQ(readOnly->rowNumber(readOnly->first(Memos::Skip)->id), 1);
        EXPECT_EQ(db.sql("SELECT count(*) FROM tessalind.tess_orders"), "0\n");
    }
    // The owner's opening for writing adds them, counted from the rows.
    auto table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    EXPECT_EQ(db.sql("SELECT count(*) FROM tessalind.tess_orders"), "3\n");
    expectRowNumbersRight(*table);
    // From then on an editor's writes keep them (the triggers write the
    // blocks with their maker's rights), and a reader reads them.
    {
        auto editor = engine().openTable("Editor", "T.DB", OpenMode::ReadWrite);
        for (int n = 0; n < 30; ++n)
            editor->insert(std::nullopt, {"Aab " + std::to_string(n), std::nullopt, "x"});
        editor->remove(editor->last(Memos::Skip)->id);
        auto readOnly = engine().openTable("Leitor", "T.DB", OpenMode::ReadOnly);
        expectRowNumbersRight(*readOnly);
    }
    // Only the triggers write the blocks with their maker's rights.
    const std::string balance = "SELECT tessalind.tess_blocks_balance('" + kTable +
                                "', blocks, field, key_collation) FROM tessalind.tess_orders WHERE position = 1";
    EXPECT_NO_THROW(db.sql(balance));
    for (const std::string& role : {reader, writer})
        EXPECT_THROW(db.sql(balance, role), std::runtime_error) << role;
    db.sql("DROP OWNED BY " + reader + "; DROP ROLE " + reader + "; DROP OWNED BY " + writer + "; DROP ROLE " + writer);
}

// A renamed table keeps its counts: its blocks are named by the table's
// object, and what names them follows the new name.
TEST_F(ServerRowNumbersTest, ARenamedTableKeepsItsCountsThroughTheWritesAfter)
{
    insertBySql(1, 700);
    engine().renameTable("Turma", "T.DB", "U.DB");
    {
        auto renamed = engine().openTable("Turma", "U.DB", OpenMode::ReadWrite);
        db.sql("DELETE FROM tessalind.\"U.DB\" WHERE tess_id % 3 = 0");
        for (int n = 0; n < 50; ++n)
            renamed->insert(std::nullopt, {"Água " + std::to_string(n), "Bia", "x"});
        EXPECT_THAT(engine().checkTable("Turma", "U.DB"), IsEmpty());
    }
    engine().renameTable("Turma", "U.DB", "T.DB");
    auto t = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    EXPECT_EQ(t->rowCount(), 700 - 233 + 50);
    expectRowNumbersRight(*t);
}

TEST_F(ServerRowNumbersTest, TableCheckTellsACountMadeWrongByHand)
{
    insertBySql(1, 1500);
    EXPECT_THAT(engine().checkTable("Turma", "T.DB"), IsEmpty());
    db.sql("DO $$ DECLARE b text; BEGIN"
           " SELECT blocks INTO b FROM tessalind.tess_orders WHERE position = 1;"
           " EXECUTE format('UPDATE tessalind.%I SET rows = rows + 2 WHERE (key, pos, id) ="
           " (SELECT key, pos, id FROM tessalind.%I WHERE pos <> ''-Infinity'' ORDER BY key, pos, id LIMIT 1)', b, b);"
           " SELECT blocks INTO b FROM tessalind.tess_orders WHERE position = 0;"
           " EXECUTE format('UPDATE tessalind.%I SET rows = rows - 1 WHERE pos = ''-Infinity''', b); END $$");
    const std::vector<std::string> problems = engine().checkTable("Turma", "T.DB");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_THAT(problems[0], ::testing::MatchesRegex("Stored order: the block from the start holds [0-9]+ rows, and "
                                                     "its count says [0-9]+"));
    EXPECT_THAT(problems[1], ::testing::MatchesRegex("Index 'ByTitulo': the block from key '.+' holds [0-9]+ rows, "
                                                     "and its count says [0-9]+"));
}

}  // namespace
