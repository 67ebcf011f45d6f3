// The engine library through the program's interface: table order, cursor
// reads, locate, writes and their refusals, errors with their context lines.
#include "platform/storage/common/storage.h"
#include "tests/support/asuser.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace storage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

TableSchema textsLikeSchema()
{
    TableSchema s;
    s.fields = {{"Titulo", FieldType::String, 10, true},
                {"Autor", FieldType::String, 8, true},
                {"Texto", FieldType::Memo, 240, true},
                {"Ano", FieldType::Integer, 0, false}};
    s.indexes = {{"ByTitulo", {"Titulo"}, true, false}, {"ByAutor", {"Autor"}, true, false}};
    return s;
}

std::vector<Value> row(const std::string& title, const std::string& author = "a", const Value& text = "t",
                       const Value& year = std::nullopt)
{
    return {title, author, text, year};
}

EngineError errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EngineError& e) {
        return e;
    }
    ADD_FAILURE() << "no error was raised";
    return EngineError(0, "none");
}

class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine().createTable(dir.path(), "T.DB", textsLikeSchema());
        table = engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
    }
    static Engine& engine() { return Engine::instance(); }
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
};

TEST_F(TableTest, RowsKeepStoredOrderWithInsertsBeforeAndAppendsAtTheEnd)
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

TEST_F(TableTest, ManyInsertsAtOneSpotSpreadThePlacesAndKeepTheOrder)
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
    EXPECT_TRUE(engine().checkTable(dir.path(), "T.DB").empty());
}

TEST_F(TableTest, SkipMovesUpToTheEndAndSaysHowFar)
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

TEST_F(TableTest, ADeletedRowKeepsItsPlaceForMovesFromIt)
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

TEST_F(TableTest, MemosAreBytesAsTheyAreAndSkippedWhenAsked)
{
    const std::string rtf("{\\rtf1 \xe9\x00\xff}", 10);
    const RowId id = table->insert(std::nullopt, row("A", "a", rtf, "1999"));
    EXPECT_EQ(table->read(id, Memos::Load)->values[2], rtf);
    EXPECT_EQ(table->read(id, Memos::Skip)->values[2], std::nullopt);
    EXPECT_EQ(table->read(id)->values[3], "1999");
}

TEST_F(TableTest, ValueSizesAreBytesAndComeWithoutTheValue)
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
    try {
        table->valueSize(id, 4);
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::FieldNotFound);
    }
}

TEST_F(TableTest, EmptyStringsAreBlankFields)
{
    const RowId id = table->insert(std::nullopt, row("", "", "", std::nullopt));
    EXPECT_THAT(table->read(id)->values, ElementsAre(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
}

TEST_F(TableTest, LocateFindsTheFirstMatchInTableOrder)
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

TEST_F(TableTest, WritesRefuseWhatTheFieldsCannotHoldAndStoreNothing)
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

TEST_F(TableTest, ChangesOfAnotherConnectionAreSeenAtTheNextRead)
{
    const RowId id = table->insert(std::nullopt, row("A"));
    auto other = engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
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

TEST_F(TableTest, AReadOnlyOpeningReadsButRefusesEveryWrite)
{
    const RowId id = table->insert(std::nullopt, row("A"));
    auto reader = engine().openTable(dir.path(), "T.DB", OpenMode::ReadOnly);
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

TEST_F(TableTest, SchemaIsRecordedInTheFile)
{
    table.reset();
    auto reopened = engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
    const TableSchema& s = reopened->schema();
    ASSERT_EQ(s.fields.size(), 4u);
    EXPECT_EQ(s.fields[1].name, "Autor");
    EXPECT_EQ(s.fields[1].size, 8);
    EXPECT_TRUE(s.fields[1].required);
    EXPECT_EQ(s.fields[2].type, FieldType::Memo);
    EXPECT_FALSE(s.fields[3].required);
    ASSERT_EQ(s.indexes.size(), 2u);
    EXPECT_EQ(s.indexes[1].name, "ByAutor");
    EXPECT_THAT(s.indexes[1].fields, ElementsAre("Autor"));
    EXPECT_TRUE(s.indexes[1].caseInsensitive);
    EXPECT_TRUE(s.pictures.empty());
    engine().setPicture(dir.path(), "T.DB", "ano", "####");
    auto again = engine().openTable(dir.path(), "T.DB", OpenMode::ReadOnly);
    ASSERT_EQ(again->schema().pictures.size(), 1u);
    EXPECT_EQ(again->schema().pictures[0].field, "Ano");
    EXPECT_EQ(again->schema().pictures[0].picture, "####");
    engine().setPicture(dir.path(), "T.DB", "Ano", "");
    EXPECT_TRUE(engine().openTable(dir.path(), "T.DB", OpenMode::ReadOnly)->schema().pictures.empty());
}

class EngineErrorsTest : public ::testing::Test {
protected:
    static Engine& engine() { return Engine::instance(); }
    TempDir dir;
};

TEST_F(EngineErrorsTest, OpeningFailuresNameTheirPlace)
{
    try {
        engine().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadWrite);
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::TableNotFound);
        EXPECT_EQ(e.message(), "Table does not exist\nDirectory: " + dir.path() + "\nFile: " + dir.file("Memorizar.DB"));
    }
    std::ofstream(dir.file("Junk.DB")) << "not a table at all, just some text that is long enough\n";
    try {
        engine().openTable(dir.path(), "Junk.DB", OpenMode::ReadWrite);
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::BadFile);
        EXPECT_THAT(e.message(), HasSubstr(dir.file("Junk.DB")));
    }
    for (const char* name : {"", "..", "a/b"}) {
        try {
            engine().openTable(dir.path(), name, OpenMode::ReadWrite);
            ADD_FAILURE() << name;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code::InvalidValue) << name;
        }
    }
}

TEST_F(EngineErrorsTest, CreatingRefusesAnExistingTableAndABadSchema)
{
    engine().createTable(dir.path(), "T.DB", textsLikeSchema());
    try {
        engine().createTable(dir.path(), "T.DB", textsLikeSchema());
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::TableExists);
    }
    TableSchema twice = textsLikeSchema();
    twice.fields.push_back({"titulo", FieldType::String, 5, false});
    TableSchema badIndex = textsLikeSchema();
    badIndex.indexes.push_back({"X", {"Nada"}, true, false});
    TableSchema noSize = textsLikeSchema();
    noSize.fields[0].size = 0;
    for (const TableSchema& s : {twice, badIndex, noSize}) {
        try {
            engine().createTable(dir.path(), "U.DB", s);
            ADD_FAILURE();
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code::InvalidSchema);
        }
        EXPECT_FALSE(engine().tableExists(dir.path(), "U.DB"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()) == false);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_THAT(entry.path().filename().string(), ::testing::StartsWith("T.DB"));
}

namespace {

// Every engine error about a table, whatever path raised it, gives the
// engine's text, then the alias the table was reached by and its file, then
// any detail.
struct ContextCase {
    const char* name;
    std::function<void(Engine&, const std::string& dir)> run;
    std::uint16_t code;
    const char* text;
    const char* table;  // the file named, in the alias's directory
};

void PrintTo(const ContextCase& c, std::ostream* os) { *os << c.name; }

void rawSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

std::unique_ptr<Table> withRow(Engine& engine, RowId* id)
{
    auto table = engine.openTable("Livros", "T.DB", OpenMode::ReadWrite);
    *id = table->insert(std::nullopt, row("A"));
    return table;
}

const ContextCase contextCases[] = {
    {"NotATable",
     [](Engine& engine, const std::string& dir) {
         std::ofstream(dir + "/Junk.DB") << "not a table at all, just some text that is long enough\n";
         engine.openTable("Livros", "Junk.DB", OpenMode::ReadWrite);
     },
     code::BadFile, "The file is not a table or it is damaged", "Junk.DB"},
    {"ARowColumnMissing",
     [](Engine& engine, const std::string& dir) {
         rawSql(dir + "/T.DB", "ALTER TABLE tess_rows DROP COLUMN v2");
         engine.openTable("Livros", "T.DB", OpenMode::ReadOnly);
     },
     code::BadFile, "The file is not a table or it is damaged", "T.DB"},
    {"AMemoTableMissing",
     [](Engine& engine, const std::string& dir) {
         rawSql(dir + "/T.DB", "DROP TABLE tess_memo3");
         engine.openTable("Livros", "T.DB", OpenMode::ReadWrite);
     },
     code::BadFile, "The file is not a table or it is damaged", "T.DB"},
    {"PictureOnAFileThatIsNoTable",
     [](Engine& engine, const std::string& dir) {
         std::ofstream(dir + "/Junk.DB") << "not a table at all, just some text that is long enough\n";
         engine.setPicture("Livros", "Junk.DB", "Titulo", "#");
     },
     code::BadFile, "The file is not a table or it is damaged", "Junk.DB"},
    {"InvalidPicture", [](Engine& engine, const std::string&) { engine.setPicture("Livros", "T.DB", "Titulo", "{a"); },
     code::InvalidPicture, "Invalid picture '{a': '{' at character 1 is not closed", "T.DB"},
    {"InvalidSchema",
     [](Engine& engine, const std::string&) { engine.createTable("Livros", "U.DB", TableSchema{}); },
     code::InvalidSchema, "A table needs at least one field", "U.DB"},
    {"TableExists",
     [](Engine& engine, const std::string&) { engine.createTable("Livros", "T.DB", textsLikeSchema()); },
     code::TableExists, "The table already exists", "T.DB"},
    {"RowDeleted",
     [](Engine& engine, const std::string&) {
         RowId id = 0;
         auto table = withRow(engine, &id);
         table->remove(id);
         table->require(id);
     },
     code::RowDeleted, "The row has been deleted", "T.DB"},
    {"ValueTooLong",
     [](Engine& engine, const std::string&) {
         RowId id = 0;
         withRow(engine, &id)->update(id, row("far too long a title"));
     },
     code::ValueTooLong, "Value too long for field 'Titulo': 20 characters, the field holds 10", "T.DB"},
    {"WriteOnAReadOnlyOpening",
     [](Engine& engine, const std::string&) {
         engine.openTable("Livros", "T.DB", OpenMode::ReadOnly)->insert(std::nullopt, row("A"));
     },
     code::TableReadOnly, "The table is open read only", "T.DB"},
    {"RenameOntoATable",
     [](Engine& engine, const std::string&) {
         engine.createTable("Livros", "U.DB", textsLikeSchema());
         engine.renameTable("Livros", "U.DB", "T.DB");
     },
     code::TableExists, "The table already exists", "T.DB"},
    {"DropWhileOpen",
     [](Engine& engine, const std::string&) {
         auto open = engine.openTable("Livros", "T.DB", OpenMode::ReadWrite);
         engine.dropTable("Livros", "T.DB");
     },
     code::TableBusy, "The table is open in a program; close it there first", "T.DB"},
};

class ErrorContext : public ::testing::TestWithParam<ContextCase> {
protected:
    void SetUp() override
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nLivros=" << dir.path() << "\n";
        Engine::instance().createTable("Livros", "T.DB", textsLikeSchema());
    }
    void TearDown() override { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }
    TempDir dir;
};

}  // namespace

TEST_P(ErrorContext, NamesTheAliasAndTheFile)
{
    const ContextCase& c = GetParam();
    try {
        c.run(Engine::instance(), dir.path());
        ADD_FAILURE() << "no error";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), c.code) << e.message();
        EXPECT_EQ(e.text(), c.text);
        ASSERT_GE(e.context().size(), 2u) << e.message();
        EXPECT_EQ(e.context()[0], "Alias: Livros");
        EXPECT_EQ(e.context()[1], "File: " + dir.file(c.table));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorContext, ::testing::ValuesIn(contextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A new table is renamed into place and its directory then flushed to disk;
// a directory this user may write but not read cannot be flushed, and the
// error names the table as the alias reached it.
TEST(ErrorContext, ADirectoryThatCannotBeFlushedIsNamedByTheAliasThatReachedIt)
{
    TempDir dir;
    const std::string library = dir.file("lib");
    std::filesystem::create_directory(library);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(library.c_str(), 0333), 0);
    ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
    std::ofstream(dir.file("engine.ini")) << "[Aliases]\nLivros=" << library << "\n";
    EXPECT_EQ(asUserWithoutWriteRights([&]() -> std::string {
                  try {
                      Engine::instance().createTable("Livros", "T.DB", textsLikeSchema());
                      return "no error";
                  } catch (const EngineError& e) {
                      const std::string expected = "Cannot write the directory's entries to disk\nAlias: Livros\nFile: " +
                                                   library + "/T.DB\nDetail: Permission denied";
                      return e.message() == expected ? "" : e.message();
                  }
              }),
              "");
    ::unsetenv("TESSALIND_ENGINE_CONFIG");
    ::chmod(library.c_str(), 0755);
}

TEST_F(EngineErrorsTest, ADamagedTableIsRefusedAtOpeningWithWhatIsWrong)
{
    engine().createTable(dir.path(), "T.DB", textsLikeSchema());
    engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite)->insert(std::nullopt, row("A"));
    rawSql(dir.file("T.DB"), "ALTER TABLE tess_rows RENAME COLUMN v4 TO v6");
    try {
        engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.message(), "The file is not a table or it is damaged\nDirectory: " + dir.path() + "\nFile: " +
                                   dir.file("T.DB") + "\nDetail: the rows lack column v4");
    }
}

TEST_F(EngineErrorsTest, RenameMovesTheWholeTableAndDropDeletesIt)
{
    engine().createTable(dir.path(), "A.DB", textsLikeSchema());
    {
        auto table = engine().openTable(dir.path(), "A.DB", OpenMode::ReadWrite);
        table->insert(std::nullopt, row("Um", "a", std::string(3000, 'm')));
        table->insert(std::nullopt, row("Dois"));
    }
    engine().renameTable(dir.path(), "A.DB", "B.DB");
    EXPECT_FALSE(engine().tableExists(dir.path(), "A.DB"));
    for (const char* side : {"A.DB-wal", "A.DB-shm", "A.DB-rowlocks"})
        EXPECT_FALSE(std::filesystem::exists(dir.file(side))) << side;
    auto moved = engine().openTable(dir.path(), "B.DB", OpenMode::ReadWrite);
    EXPECT_EQ(moved->rowCount(), 2);
    EXPECT_EQ(moved->first()->values[2], std::string(3000, 'm'));
    moved.reset();
    engine().dropTable(dir.path(), "B.DB");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A table deleted while a program still wrote to it leaves that program's
// -wal file behind; a new table of the same name must not take its frames
// for its own.
TEST_F(EngineErrorsTest, ANewTableIgnoresSideFilesLeftUnderItsName)
{
    engine().createTable(dir.path(), "Old.DB", textsLikeSchema());
    auto old = engine().openTable(dir.path(), "Old.DB", OpenMode::ReadWrite);
    for (int i = 0; i < 5; ++i)
        old->insert(std::nullopt, row("Velho"));
    ASSERT_GT(std::filesystem::file_size(dir.file("Old.DB-wal")), 0u);
    std::filesystem::copy_file(dir.file("Old.DB-wal"), dir.file("New.DB-wal"));
    std::filesystem::copy_file(dir.file("Old.DB-shm"), dir.file("New.DB-shm"));
    engine().createTable(dir.path(), "New.DB", textsLikeSchema());
    auto fresh = engine().openTable(dir.path(), "New.DB", OpenMode::ReadWrite);
    EXPECT_EQ(fresh->rowCount(), 0);
    EXPECT_FALSE(fresh->first().has_value());
    fresh->insert(std::nullopt, row("Novo"));
    EXPECT_TRUE(engine().checkTable(dir.path(), "New.DB").empty());
}

TEST(EngineErrorTest, MessageIsTheTextThenEachContextLine)
{
    EXPECT_EQ(EngineError(0x2501, "Unknown database alias", {"Alias: X"}).message(), "Unknown database alias\nAlias: X");
    EXPECT_EQ(EngineError(0x2e01, "").message(), "Database engine error $2e01");
    EXPECT_EQ(EngineInitError(0x3e01).message(),
              "An error occurred while attempting to initialize the database engine (error $3e01)");
}

}  // namespace

TEST_F(TableTest, GroupedWritesLandTogetherOrNotAtAll)
{
    table->insert(std::nullopt, row("antes"));
    const auto other = engine().openTable(dir.path(), "T.DB", OpenMode::ReadOnly);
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

TEST_F(TableTest, GroupedWritesLeftOpenGoWithTheTable)
{
    table->beginWrites();
    table->insert(std::nullopt, row("perdido"));
    table.reset();
    EXPECT_EQ(engine().openTable(dir.path(), "T.DB", OpenMode::ReadOnly)->rowCount(), 0);
}
