// The table file's layout: memos kept apart from the rows, a table of the
// older layout (memos inside the rows) read as it is and upgraded in place
// (or left whole by an upgrade that is interrupted), row numbers kept by the row blocks, checked against a literal model of
// the table order through thousands of inserts and deletes, and the order blocks of the indexes made for a table that
// has none and kept right by the writes of a program that knows nothing of them.
#include "platform/storage/common/collation.h"
#include "platform/storage/common/storage.h"
#include "tests/support/icuorder.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storage;
using ::testing::ElementsAre;

namespace {

// A second, plain connection to a table file, as another program has one.
class RawFile {
public:
    explicit RawFile(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawFile() { sqlite3_close(m_db); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message + " in " + sql);
        }
    }
    std::int64_t integer(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in " + sql);
        const std::int64_t value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

std::string rtf(int i) { return "{\\rtf1\\ansi texto " + std::to_string(i) + "\\par}"; }

// Bytes as an SQL literal, X'...'.
std::string blobLiteral(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "X'";
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + "'";
}

// The tables that describe a texts table, and its description, as every
// version of the layout has them.
const std::string kTextsTableDescription =
    "CREATE TABLE tess_table(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
    "CREATE TABLE tess_fields(number INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL,"
    " size INTEGER NOT NULL, required INTEGER NOT NULL);"
    "CREATE TABLE tess_indexes(number INTEGER PRIMARY KEY, name TEXT NOT NULL, fields TEXT NOT NULL,"
    " case_insensitive INTEGER NOT NULL, is_unique INTEGER NOT NULL);"
    "CREATE TABLE tess_pictures(field INTEGER PRIMARY KEY, picture TEXT NOT NULL);"
    "INSERT INTO tess_fields VALUES (1, 'Titulo', 'string', 50, 1), (2, 'Autor', 'string', 40, 1),"
    " (3, 'Assunto', 'string', 25, 1), (4, 'PrimeiraLinha', 'string', 70, 1), (5, 'Texto', 'memo', 240, 1);"
    "INSERT INTO tess_indexes VALUES (1, 'Titulo', '1', 1, 0), (2, 'Autor', '2', 1, 0), (3, 'Assunto', '3', 1, 0);";

// A texts table as the first version of the layout wrote it: the memo in
// column v5 of the rows, no row blocks, in WAL mode. Rows 1 to `rows`, of
// which `deleted` were deleted again (so ids have gaps and the highest id
// is not in use), and the memo of row 2 left blank.
void writeFirstLayout(const std::string& path, int rows, std::vector<int> deleted = {})
{
    RawFile file(path);
    file.exec("PRAGMA journal_mode=WAL");
    file.exec(
        kTextsTableDescription +
        "INSERT INTO tess_table VALUES ('format', 'tessalind-table'), ('version', 1), ('rows', 0);"
        "CREATE TABLE tess_rows(id INTEGER PRIMARY KEY AUTOINCREMENT, pos INTEGER NOT NULL UNIQUE, v1 TEXT, k1 TEXT,"
        " v2 TEXT, k2 TEXT, v3 TEXT, k3 TEXT, v4 TEXT, v5 BLOB);"
        "CREATE INDEX tess_index_1 ON tess_rows(k1, pos);"
        "CREATE INDEX tess_index_2 ON tess_rows(k2, pos);"
        "CREATE INDEX tess_index_3 ON tess_rows(k3, pos);");
    file.exec("BEGIN");
    for (int i = 1; i <= rows; ++i) {
        const std::string n = std::to_string(i);
        const std::string memo = i == 2 ? "NULL" : "CAST('" + rtf(i) + "' AS BLOB)";
        file.exec("INSERT INTO tess_rows(pos, v1, k1, v2, k2, v3, k3, v4, v5) VALUES (" + std::to_string(i << 20) +
                  ", 'T\xC3\xADtulo " + n + "', 't\xC3\xadtulo " + n + "', 'Autor', 'autor', 'Assunto', 'assunto', "
                  "'Linha " + n + "', " + memo + ")");
    }
    for (int i : deleted)
        file.exec("DELETE FROM tess_rows WHERE id = " + std::to_string(i));
    file.exec("UPDATE tess_table SET value = (SELECT count(*) FROM tess_rows) WHERE key = 'rows'");
    file.exec("COMMIT");
}

// A texts table as the second version of the layout wrote it, before keys
// were made by a collation: memos apart, row blocks, and each index over
// the text lower-cased by a fold of that program's own (the order blocks of
// the index on Autor with their triggers), in WAL mode.
struct OlderText {
    const char* title;
    const char* titleKey;  // as that program folded it
    const char* author;
    const char* authorKey;
};
const OlderText kOlderTexts[] = {
    {"Zebra", "zebra", "Z\xC3\xA9lia Gattai", "z\xC3\xA9lia gattai"},
    {"\xC3\x81gua viva", "\xC3\xA1gua viva", "\xC3\x81lvares de Azevedo", "\xC3\xA1lvares de azevedo"},
    {"Abelha", "abelha", "Augusto dos Anjos", "augusto dos anjos"},
    {"\xC3\x81rvore", "\xC3\xA1rvore", "A\xC3\xA7ucena Prado", "a\xC3\xA7ucena prado"},
    {"a\xC3\xA7\xC3\xA3o", "a\xC3\xA7\xC3\xA3o", "\xC3\x82ngela", "\xC3\xA2ngela"},
    {"Anarquistas", "anarquistas", "Zumbi", "zumbi"},
};

void writeSecondLayout(const std::string& path)
{
    RawFile file(path);
    file.exec("PRAGMA journal_mode=WAL");
    std::string blocksTriggers;
    for (const char* op : {"insert", "delete"}) {
        const bool insert = std::string(op) == "insert";
        const std::string row = insert ? "new" : "old";
        blocksTriggers += std::string("CREATE TRIGGER tess_order2_") + op + " AFTER " + (insert ? "INSERT" : "DELETE") +
                          " ON tess_rows BEGIN UPDATE tess_order2 SET rows = rows " + (insert ? "+" : "-") +
                          " 1 WHERE (key, pos) = (SELECT key, pos FROM tess_order2 WHERE (key, pos) <= (coalesce(" +
                          row + ".k2, ''), " + row + ".pos) ORDER BY key DESC, pos DESC LIMIT 1); END;";
    }
    file.exec(
        kTextsTableDescription +
        "INSERT INTO tess_table VALUES ('format', 'tessalind-table'), ('version', 2), ('rows', 0);"
        "CREATE TABLE tess_memo5(id INTEGER PRIMARY KEY, bytes BLOB NOT NULL);"
        "CREATE TABLE tess_rows(id INTEGER PRIMARY KEY AUTOINCREMENT, pos INTEGER NOT NULL UNIQUE, v1 TEXT, k1 TEXT,"
        " v2 TEXT, k2 TEXT, v3 TEXT, k3 TEXT, v4 TEXT);"
        "CREATE TABLE tess_blocks(first INTEGER PRIMARY KEY, rows INTEGER NOT NULL);"
        "CREATE TABLE tess_order2(key TEXT NOT NULL, pos INTEGER NOT NULL, rows INTEGER NOT NULL,"
        " PRIMARY KEY(key, pos)) WITHOUT ROWID;"
        "INSERT INTO tess_order2 VALUES ('', -9223372036854775808, 0);"
        "CREATE INDEX tess_index_1 ON tess_rows(k1, pos);"
        "CREATE INDEX tess_index_2 ON tess_rows(k2, pos);"
        "CREATE INDEX tess_index_3 ON tess_rows(k3, pos);" +
        blocksTriggers);
    file.exec("BEGIN");
    int n = 0;
    for (const OlderText& t : kOlderTexts) {
        ++n;
        file.exec("INSERT INTO tess_rows(pos, v1, k1, v2, k2, v3, k3, v4) VALUES (" + std::to_string(n << 20) + ", '" +
                  t.title + "', '" + t.titleKey + "', '" + t.author + "', '" + t.authorKey +
                  "', 'Assunto', 'assunto', 'Linha')");
        file.exec("INSERT INTO tess_memo5 VALUES (" + std::to_string(n) + ", CAST('" + rtf(n) + "' AS BLOB))");
    }
    file.exec("INSERT INTO tess_blocks VALUES (-9223372036854775808, " + std::to_string(n) + ")");
    file.exec("UPDATE tess_table SET value = " + std::to_string(n) + " WHERE key = 'rows'");
    file.exec("COMMIT");
}

// The titles and authors of kOlderTexts as a Portuguese dictionary orders them.
const std::vector<std::string> kTitlesInOrder = {"Abelha", "a\xC3\xA7\xC3\xA3o", "\xC3\x81gua viva", "Anarquistas",
                                                 "\xC3\x81rvore", "Zebra"};
const std::vector<std::string> kAuthorsInOrder = {"A\xC3\xA7ucena Prado", "\xC3\x81lvares de Azevedo",
                                                  "\xC3\x82ngela", "Augusto dos Anjos", "Z\xC3\xA9lia Gattai",
                                                  "Zumbi"};

std::vector<std::string> fieldInOrder(Table& table, const std::string& index, int field)
{
    table.setOrder(index);
    std::vector<std::string> out;
    for (std::optional<Row> r = table.first(Memos::Skip); r;) {
        out.push_back(r->values[std::size_t(field)].value_or("<blank>"));
        const std::vector<Row> next = table.after(r->id, 1, Memos::Skip);
        r = next.empty() ? std::nullopt : std::optional<Row>(next.front());
    }
    return out;
}

// What the check says of the blank memo of row 2, which the field requires,
// in the rows of the first layout and apart from them in the current one.
const char* const kBlankMemoInTheRow = "Row 2: required field 'Texto' has no value";
const char* const kBlankMemoApart = "Row 2: the memo of required field 'Texto' is missing";

struct Stored {
    std::vector<std::string> titles;
    std::vector<std::string> memos;
};

Stored readAll(Table& table)
{
    Stored out;
    for (std::optional<Row> r = table.first(); r;) {
        out.titles.push_back(r->values[0].value_or("<blank>"));
        out.memos.push_back(r->values[4].value_or("<blank>"));
        const std::vector<Row> next = table.after(r->id, 1);
        r = next.empty() ? std::nullopt : table.read(next.front().id);
    }
    return out;
}

class FirstLayout : public ::testing::Test {
protected:
    void SetUp() override { writeFirstLayout(path, 5, {5}); }
    std::int64_t version() { return RawFile(path).integer("SELECT value FROM tess_table WHERE key = 'version'"); }

    TempDir dir;
    const std::string path = dir.file("Memorizar.DB");
};

}  // namespace

TEST(MemoLayout, MemosAreKeptApartFromTheRows)
{
    TempDir dir;
    TableSchema schema;
    schema.fields = {{"Titulo", FieldType::String, 20, true}, {"Texto", FieldType::Memo, 240, false}};
    Engine::instance().createTable(dir.path(), "T.DB", schema);
    auto table = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
    const std::string big(5000, 'x');
    const RowId a = table->insert(std::nullopt, {"A", big});
    const RowId b = table->insert(std::nullopt, {"B", std::nullopt});
    RawFile file(dir.file("T.DB"));
    EXPECT_EQ(file.integer("SELECT max(length(CAST(v1 AS BLOB))) FROM tess_rows"), 1);
    EXPECT_EQ(file.integer("SELECT count(*) FROM pragma_table_info('tess_rows') WHERE name = 'v2'"), 0);
    EXPECT_EQ(file.integer("SELECT length(bytes) FROM tess_memo2 WHERE id = " + std::to_string(a)), 5000);
    // A blank memo has no entry; a changed one replaces its entry; a deleted
    // row takes its memo with it.
    EXPECT_EQ(file.integer("SELECT count(*) FROM tess_memo2"), 1);
    table->update(b, {"B", "texto"});
    table->update(a, {"A", std::nullopt});
    EXPECT_EQ(table->read(b)->values[1], "texto");
    EXPECT_EQ(table->read(a)->values[1], std::nullopt);
    EXPECT_EQ(*table->locate({1}, {"TEXTO"}, {true, false}), b);
    EXPECT_EQ(*table->locate({1}, {""}, {false, false}), a);
    table->remove(b);
    EXPECT_EQ(file.integer("SELECT count(*) FROM tess_memo2"), 0);
    EXPECT_TRUE(Engine::instance().checkTable(dir.path(), "T.DB").empty());
}

TEST_F(FirstLayout, OpensReadOnlyAsItIs)
{
    auto table = Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadOnly);
    const Stored stored = readAll(*table);
    EXPECT_THAT(stored.titles, ElementsAre("T\xC3\xADtulo 1", "T\xC3\xADtulo 2", "T\xC3\xADtulo 3", "T\xC3\xADtulo 4"));
    EXPECT_THAT(stored.memos, ElementsAre(rtf(1), "<blank>", rtf(3), rtf(4)));
    EXPECT_EQ(table->rowNumber(table->last()->id), 4);
    EXPECT_EQ(table->rowAt(3)->values[0], "T\xC3\xADtulo 3");
    EXPECT_EQ(*table->locate({4}, {rtf(3)}, {false, false}), 3);
    EXPECT_EQ(table->valueSize(3, 4), std::int64_t(rtf(3).size())) << "a memo inside the row";
    EXPECT_EQ(table->valueSize(2, 4), 0);
    EXPECT_EQ(version(), 1);
}

// Its keys could be written only by the fold of the program that made it,
// which another program of that kind may still be writing with: until this
// one has it alone, it reads the table, as a read-only opening.
TEST_F(FirstLayout, IsOnlyReadWhileAnotherProgramHasItOpen)
{
    RawFile other(path);
    other.exec("BEGIN");
    other.integer("SELECT count(*) FROM tess_rows");  // holds a read, as an open program does
    try {
        Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadWrite);
        ADD_FAILURE() << "opened for writing";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::TableReadOnly);
        EXPECT_THAT(e.message(), ::testing::HasSubstr("older version"));
    }
    {
        auto table = Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadOnly);
        const Stored stored = readAll(*table);
        EXPECT_THAT(stored.titles, ElementsAre("T\xC3\xADtulo 1", "T\xC3\xADtulo 2", "T\xC3\xADtulo 3", "T\xC3\xADtulo 4"));
        EXPECT_EQ(*table->locate({0}, {"T\xC3\x8DTULO 3"}, {true, false}), 3);
    }
    other.exec("COMMIT");
    EXPECT_EQ(version(), 1);
    EXPECT_THAT(Engine::instance().checkTable(dir.path(), "Memorizar.DB"), ElementsAre(kBlankMemoInTheRow));
}

TEST_F(FirstLayout, IsUpgradedInPlaceByAReadWriteOpeningThatHasItAlone)
{
    const std::int64_t pos3 = RawFile(path).integer("SELECT pos FROM tess_rows WHERE id = 3");
    auto table = Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadWrite);
    EXPECT_EQ(version(), 3);
    // Everything is where it was: rows, their ids, places and memos.
    const Stored stored = readAll(*table);
    EXPECT_THAT(stored.titles, ElementsAre("T\xC3\xADtulo 1", "T\xC3\xADtulo 2", "T\xC3\xADtulo 3", "T\xC3\xADtulo 4"));
    EXPECT_THAT(stored.memos, ElementsAre(rtf(1), "<blank>", rtf(3), rtf(4)));
    RawFile file(path);
    EXPECT_EQ(file.integer("SELECT pos FROM tess_rows WHERE id = 3"), pos3);
    EXPECT_EQ(file.integer("SELECT count(*) FROM pragma_table_info('tess_rows') WHERE name = 'v5'"), 0);
    EXPECT_EQ(file.integer("SELECT count(*) FROM tess_memo5"), 3);
    EXPECT_EQ(*table->locate({0}, {"t\xC3\xADtulo 4"}, {true, false}), 4);
    // Ids are still never reused: row 5 was deleted before the upgrade.
    EXPECT_EQ(table->insert(std::nullopt, {"Novo", "A", "S", "L", std::string("x")}), 6);
    EXPECT_EQ(table->rowNumber(6), 5);
    // The indexes' order blocks came with it.
    EXPECT_EQ(file.integer("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name LIKE 'tess_order%'"), 3);
    table->setOrder("Titulo");
    EXPECT_EQ(table->rowNumber(6), 1);  // "Novo" sorts before every "Título"
    EXPECT_EQ(table->rowAt(5)->id, 4);
    EXPECT_THAT(Engine::instance().checkTable(dir.path(), "Memorizar.DB"), ElementsAre(kBlankMemoApart));
}

namespace {

class SecondLayout : public ::testing::Test {
protected:
    void SetUp() override { writeSecondLayout(path); }
    std::int64_t version() { return RawFile(path).integer("SELECT value FROM tess_table WHERE key = 'version'"); }

    TempDir dir;
    const std::string path = dir.file("Memorizar.DB");
};

}  // namespace

TEST_F(SecondLayout, IsUpgradedToKeysInTheDictionaryOrder)
{
    auto table = Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadWrite);
    EXPECT_EQ(version(), 3);
    // It recorded no locale: the root order, Portuguese's own.
    EXPECT_EQ(table->schema().collation, "root");
    EXPECT_EQ(fieldInOrder(*table, "Titulo", 0), kTitlesInOrder);
    EXPECT_EQ(fieldInOrder(*table, "Autor", 1), kAuthorsInOrder);
    // Written rows take their key's place, and the numbers follow.
    table->insert(std::nullopt, {"\xC3\x8D" "caro", "\xC3\x89rico Ver\xC3\xADssimo", "S", "L", std::string("x")});
    std::vector<std::string> authors = kAuthorsInOrder;
    authors.insert(authors.begin() + 4, "\xC3\x89rico Ver\xC3\xADssimo");
    EXPECT_EQ(fieldInOrder(*table, "Autor", 1), authors);
    table->setOrder("Autor");
    EXPECT_EQ(table->rowAt(5, Memos::Skip)->values[1], "\xC3\x89rico Ver\xC3\xADssimo");
    EXPECT_EQ(table->rowNumber(table->seek("z", Memos::Skip)->id), 6);
    RawFile file(path);
    EXPECT_EQ(file.integer("SELECT count(*) FROM tess_rows WHERE typeof(k2) <> 'blob'"), 0);
    EXPECT_EQ(file.integer("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name LIKE 'tess_order%'"), 3);
    EXPECT_TRUE(Engine::instance().checkTable(dir.path(), "Memorizar.DB").empty());
}

TEST_F(SecondLayout, IsReadInTheDictionaryOrderWithoutBeingWritten)
{
    auto table = Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadOnly);
    EXPECT_EQ(fieldInOrder(*table, "Titulo", 0), kTitlesInOrder);
    EXPECT_EQ(fieldInOrder(*table, "Autor", 1), kAuthorsInOrder);
    table->setOrder("Autor");
    EXPECT_EQ(table->seek("\xC3\xA1lvares", Memos::Skip)->values[1], "\xC3\x81lvares de Azevedo");
    EXPECT_EQ(table->rowNumber(table->seek("\xC3\xA2ngela", Memos::Skip)->id), 3);
    EXPECT_EQ(*table->locate({1}, {"\xC3\xA2ng"}, {true, true}), 5);
    // A program of the older kind writes a row, its key folded as it folds
    // them: this opening sees it in its place at its next read.
    RawFile(path).exec("INSERT INTO tess_rows(pos, v1, k1, v2, k2, v3, k3, v4) VALUES (" + std::to_string(99 << 20) +
                       ", '\xC3\x89ramos seis', '\xC3\xA9ramos seis', 'Erico', 'erico', 'S', 's', 'L')");
    std::vector<std::string> titles = kTitlesInOrder;
    titles.insert(titles.begin() + 5, "\xC3\x89ramos seis");
    EXPECT_EQ(fieldInOrder(*table, "Titulo", 0), titles);
    EXPECT_EQ(version(), 2);
    EXPECT_EQ(RawFile(path).integer("SELECT count(*) FROM tess_rows WHERE typeof(k1) = 'blob'"), 0);
}

namespace {

// A table whose keys another version of ICU's collator made: that version
// recorded, keys that order by the bytes of the titles.
void keysOfAnotherCollator(const std::string& path)
{
    RawFile file(path);
    file.exec("UPDATE tess_table SET value = '1.2.3.4' WHERE key = 'collator'");
    file.exec("UPDATE tess_rows SET k1 = CAST(v1 AS BLOB), c1 = CAST(v1 AS BLOB)");
}

TableSchema titlesSchema()
{
    TableSchema s;
    s.fields = {{"Titulo", FieldType::String, 50, true}};
    s.indexes = {{"Titulo", {"Titulo"}, true, false}, {"Exato", {"Titulo"}, false, false}};
    s.collation = "pt_BR";
    return s;
}

}  // namespace

// (A protected table does the same: protected_test.)
TEST(CollatorVersion, KeysMadeByAnotherAreMadeAgainOrReadFromACopy)
{
    TempDir dir;
    const std::string path = dir.file("T.DB");
    Engine::instance().createTable(dir.path(), "T.DB", titlesSchema());
    {
        auto table = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        for (const OlderText& t : kOlderTexts)
            table->insert(std::nullopt, {t.title});
    }
    keysOfAnotherCollator(path);
    {
        // Read only: a copy of the rows, ordered by keys of this collator.
        auto table = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadOnly);
        EXPECT_EQ(fieldInOrder(*table, "Titulo", 0), kTitlesInOrder);
        EXPECT_EQ(table->seek("\xC3\xA1gua", Memos::Skip)->values[0], "\xC3\x81gua viva");
        table->setOrder("Exato");
        EXPECT_EQ(table->seek("\xC3\x81g", Memos::Skip)->values[0], "\xC3\x81gua viva");
    }
    EXPECT_EQ(RawFile(path).integer("SELECT count(*) FROM tess_table WHERE value = '1.2.3.4'"), 1);
    {
        // Read-write: the keys and order blocks made again in the file.
        auto table = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        EXPECT_EQ(fieldInOrder(*table, "Titulo", 0), kTitlesInOrder);
        table->setOrder("Titulo");
        EXPECT_EQ(table->rowAt(3, Memos::Skip)->values[0], "\xC3\x81gua viva");
        EXPECT_EQ(table->rowNumber(table->seek("z", Memos::Skip)->id), 6);
    }
    RawFile file(path);
    EXPECT_EQ(file.integer("SELECT count(*) FROM tess_table WHERE key = 'collator' AND value = '" +
                           Collation("pt_BR", Collation::Strength::Secondary).version() + "'"),
              1);
    EXPECT_TRUE(Engine::instance().checkTable(dir.path(), "T.DB").empty());
}

namespace {

// Each row's number in the order of the index on field 1, and the row at
// each number, against the rows in stored order sorted by ICU's comparison
// of their values (blanks first).
void expectOrderNumbers(Table& table, const std::string& index)
{
    std::vector<std::pair<std::optional<std::string>, RowId>> rows;
    table.setOrder("");
    for (std::optional<Row> r = table.first(Memos::Skip); r;) {
        rows.emplace_back(r->values[1], r->id);
        const std::vector<Row> next = table.after(r->id, 1, Memos::Skip);
        r = next.empty() ? std::nullopt : std::optional<Row>(next.front());
    }
    const std::vector<RowId> want = IcuOrder(table.schema().collation).sorted(rows);
    table.setOrder(index);
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(table.rowNumber(want[i]), std::int64_t(i + 1)) << i;
        ASSERT_EQ(table.rowAt(std::int64_t(i + 1), Memos::Skip)->id, want[i]) << i;
    }
}

}  // namespace

TEST(IndexOrderBlocks, AreMadeForATableWithoutThemAndKeptRightByAnyProgramsWrites)
{
    TempDir dir(TempDir::InMemory);
    const std::string path = dir.file("T.DB");
    TableSchema schema;
    schema.fields = {{"Titulo", FieldType::String, 20, true}, {"Autor", FieldType::String, 20, false}};
    schema.indexes = {{"Titulo", {"Titulo"}, true, false}, {"Autor", {"Autor"}, true, false}};
    Engine::instance().createTable(dir.path(), "T.DB", schema);
    {
        auto table = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        for (int i = 0; i < 700; ++i)
            table->insert(std::nullopt, {"t" + std::to_string(i), i % 7 == 0 ? Value() : Value("A" + std::to_string(i % 40))});
    }
    // A table of an earlier program: no order blocks.
    const auto orderTables = [&] {
        return RawFile(path).integer("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'tess_order%'");
    };
    {
        RawFile file(path);
        for (const char* object : {"TRIGGER tess_order1_insert", "TRIGGER tess_order1_update", "TRIGGER tess_order1_delete",
                                   "TRIGGER tess_order2_insert", "TRIGGER tess_order2_update", "TRIGGER tess_order2_delete",
                                   "TABLE tess_order1", "TABLE tess_order2"})
            file.exec(std::string("DROP ") + object);
    }
    EXPECT_TRUE(Engine::instance().checkTable(dir.path(), "T.DB").empty());
    {
        // Read only, the numbers are counted.
        auto table = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadOnly);
        expectOrderNumbers(*table, "Autor");
        EXPECT_EQ(orderTables(), 0);
    }
    auto table = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
    EXPECT_EQ(orderTables(), 8);  // two tables, three triggers each
    expectOrderNumbers(*table, "Autor");
    // Another program, which knows nothing of the blocks, changes keys: the
    // triggers keep the counts right within its transaction.
    {
        RawFile other(path);
        other.exec("BEGIN");
        other.exec("UPDATE tess_rows SET v2 = 'Zeca', k2 = " + blobLiteral(Collation("root", Collation::Strength::Secondary).sortKey("Zeca")) +
                   " WHERE id % 3 = 0");
        other.exec("UPDATE tess_rows SET v2 = NULL, k2 = NULL WHERE id % 5 = 0");
        other.exec("COMMIT");
    }
    expectOrderNumbers(*table, "Autor");
    EXPECT_TRUE(Engine::instance().checkTable(dir.path(), "T.DB").empty());
    // A wrong count is found by the check.
    RawFile(path).exec("UPDATE tess_order2 SET rows = rows + 2 WHERE pos = (SELECT max(pos) FROM tess_order2)");
    const std::vector<std::string> problems = Engine::instance().checkTable(dir.path(), "T.DB");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], ::testing::StartsWith("The order block of index 'Autor' at key X'"));
}

namespace {

struct Interruption {
    const char* name;
    bool dies;  // killed by the signal of a file grown too large, or told by an error
};

void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

class InterruptedUpgrade : public ::testing::TestWithParam<Interruption> {};

}  // namespace

// An upgrade that stops half way, because the process dies or the disk is
// full, leaves the table of the older layout whole, and a later opening
// upgrades it. The room left for a file is enough for the -wal file's first
// pages and not for the whole upgrade.
TEST_P(InterruptedUpgrade, LeavesTheOlderTableWhole)
{
    TempDir dir;
    const std::string path = dir.file("Memorizar.DB");
    constexpr int kRows = 2000;
    writeFirstLayout(path, kRows);
    Stored before;
    {
        auto table = Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadOnly);
        before = readAll(*table);
    }
    ASSERT_EQ(before.titles.size(), std::size_t(kRows));
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!GetParam().dies)
            std::signal(SIGXFSZ, SIG_IGN);
        // Room for the -shm file (32 KB) an ordinary opening needs.
        const struct rlimit room{rlim_t(64 << 10), rlim_t(64 << 10)};
        ::setrlimit(RLIMIT_FSIZE, &room);
        try {
            // Failing to upgrade, the opening is refused as read only, and
            // the table is read as it is.
            try {
                Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadWrite);
                ::_exit(4);
            } catch (const EngineError& e) {
                if (e.code() != code::TableReadOnly)
                    ::_exit(5);
            }
            auto table = Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadOnly);
            ::_exit(readAll(*table).memos.size() == std::size_t(kRows) ? 0 : 2);
        } catch (const std::exception&) {
            ::_exit(3);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (GetParam().dies) {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the upgrade was not interrupted";
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the older table was not used as it is";
    }
    {
        RawFile file(path);
        EXPECT_EQ(file.integer("SELECT value FROM tess_table WHERE key = 'version'"), 1);
        EXPECT_EQ(file.integer("SELECT count(*) FROM pragma_table_info('tess_rows') WHERE name = 'v5'"), 1);
        EXPECT_EQ(file.integer("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'tess_memo%' OR name = 'tess_blocks'"),
                  0);
    }
    EXPECT_THAT(Engine::instance().checkTable(dir.path(), "Memorizar.DB"), ElementsAre(kBlankMemoInTheRow));
    {
        auto table = Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadOnly);
        const Stored after = readAll(*table);
        EXPECT_EQ(after.titles, before.titles);
        EXPECT_EQ(after.memos, before.memos);
    }
    auto table = Engine::instance().openTable(dir.path(), "Memorizar.DB", OpenMode::ReadWrite);
    EXPECT_EQ(RawFile(path).integer("SELECT value FROM tess_table WHERE key = 'version'"), 3);
    const Stored upgraded = readAll(*table);
    EXPECT_EQ(upgraded.titles, before.titles);
    EXPECT_EQ(upgraded.memos, before.memos);
}

INSTANTIATE_TEST_SUITE_P(Table, InterruptedUpgrade,
                         ::testing::Values(Interruption{"ProcessDies", true}, Interruption{"DiskFull", false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Random inserts (before a row or at the end) and deletes, with the table
// order kept literally beside the engine's.
class RowNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableSchema schema;
        schema.fields = {{"N", FieldType::String, 20, true}};
        Engine::instance().createTable(dir.path(), "T.DB", schema);
        table = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
    }
    void append()
    {
        order.push_back(table->insert(std::nullopt, {std::to_string(serial++)}));
    }
    void insertAt(std::size_t index)
    {
        const RowId id = table->insert(order[index], {std::to_string(serial++)});
        order.insert(order.begin() + long(index), id);
    }
    void removeAt(std::size_t index)
    {
        table->remove(order[index]);
        order.erase(order.begin() + long(index));
    }
    // Every row's number, and the row at each number, against the model.
    void expectNumbersMatch()
    {
        ASSERT_EQ(table->rowCount(), std::int64_t(order.size()));
        for (std::size_t i = 0; i < order.size(); i += 7) {
            ASSERT_EQ(table->rowNumber(order[i]), std::int64_t(i + 1)) << i;
            ASSERT_EQ(table->rowAt(std::int64_t(i + 1), Memos::Skip)->id, order[i]) << i;
        }
        EXPECT_FALSE(table->rowAt(std::int64_t(order.size() + 1), Memos::Skip).has_value());
        EXPECT_EQ(table->rowAt(std::int64_t(order.size()), Memos::Skip)->id, order.back());
    }

    TempDir dir{TempDir::InMemory};
    std::unique_ptr<Table> table;
    std::vector<RowId> order;
    int serial = 0;
    std::mt19937 random{20240611};
};

}  // namespace

TEST_F(RowNumbers, FollowInsertsAndDeletesAnywhere)
{
    for (int i = 0; i < 2500; ++i)
        append();
    expectNumbersMatch();
    // Inserts crowding one spot spread the places out again more than once.
    for (int i = 0; i < 60; ++i)
        insertAt(1000);
    expectNumbersMatch();
    for (int i = 0; i < 3000; ++i)
        insertAt(std::uniform_int_distribution<std::size_t>(0, order.size() - 1)(random));
    expectNumbersMatch();
    // Deleting most rows leaves blocks nearly empty, which join their neighbours.
    while (order.size() > 300)
        removeAt(std::uniform_int_distribution<std::size_t>(0, order.size() - 1)(random));
    expectNumbersMatch();
    while (!order.empty())
        removeAt(0);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(table->rowAt(1).has_value());
    append();
    expectNumbersMatch();
    EXPECT_TRUE(Engine::instance().checkTable(dir.path(), "T.DB").empty());
}

TEST_F(RowNumbers, FarSkipsGoByNumberAndStopAtTheEnds)
{
    for (int i = 0; i < 5000; ++i)
        append();
    const RowId gone = order[2999];
    removeAt(2999);  // a row deleted since it was read keeps its place between its neighbours
    struct Case {
        std::size_t from;  // an index of the model, or the gone row for SIZE_MAX
        std::int64_t n;
        std::int64_t moved;
        std::size_t to;
    };
    const std::size_t last = order.size() - 1;
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    for (const Case c : {Case{0, 3000, 3000, 3000}, Case{4000, -3500, -3500, 500}, Case{10, 4990, 4988, last},
                         Case{10, big, std::int64_t(last - 10), last}, Case{last, -big, -std::int64_t(last), 0},
                         Case{SIZE_MAX, 2000, 2000, 4998}, Case{SIZE_MAX, -2000, -2000, 999},
                         Case{SIZE_MAX, 9000, std::int64_t(last - 2998), last}}) {
        const RowId from = c.from == SIZE_MAX ? gone : order[c.from];
        std::int64_t moved = 0;
        const std::optional<Row> row = table->skip(from, c.n, &moved, Memos::Skip);
        ASSERT_TRUE(row.has_value()) << c.from << " " << c.n;
        EXPECT_EQ(row->id, order[c.to]) << c.from << " " << c.n;
        EXPECT_EQ(moved, c.moved) << c.from << " " << c.n;
    }
    std::int64_t moved = 99;
    EXPECT_EQ(table->skip(order[last], 5000, &moved, Memos::Skip)->id, order[last]);
    EXPECT_EQ(moved, 0);
}
