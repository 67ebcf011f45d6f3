// The SQLite engine through the program's interface: what only a table file
// has, and errors with their context lines. What every engine does alike is
// in tests/platform/storage/conformance.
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


