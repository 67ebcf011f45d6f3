// The reader of Paradox tables, on tables written by the tests' own writer
// from the description of the format: every field type, each version of
// the header, the code pages, memos in the row, in shared blocks and in
// blocks of their own, an empty and a protected table, and damage of each
// kind with the error it gives.
#include "platform/storage/paradox/paradoxtable.h"
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/errorof.h"
#include "tests/platform/storage/paradox/paradoxwriter.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace storage::paradox;
using paradoxtest::Cell;
using paradoxtest::ParadoxWriter;
using ::testing::HasSubstr;

namespace {

struct ReadRow {
    std::int64_t number;
    std::vector<ParadoxValue> values;
};

std::vector<ReadRow> readAll(const ParadoxTable& table, ParadoxTable::Memos memos = ParadoxTable::Memos::Load)
{
    std::vector<ReadRow> rows;
    table.readRows([&](std::int64_t n, const std::vector<ParadoxValue>& v) {
        rows.push_back({n, v});
        return true;
    }, memos);
    return rows;
}

// The texts table of the old program: four alpha fields and a memo of 240.
ParadoxWriter textsWriter(int version = 12, int codePage = 1252)
{
    ParadoxWriter w(version, codePage);
    w.addField("Titulo", ParadoxFieldType::Alpha, 50);
    w.addField("Autor", ParadoxFieldType::Alpha, 40);
    w.addField("Assunto", ParadoxFieldType::Alpha, 25);
    w.addField("PrimeiraLinha", ParadoxFieldType::Alpha, 70);
    w.addField("Texto", ParadoxFieldType::Memo, 250);
    return w;
}

std::vector<Cell> text(const std::string& title, const std::string& memo)
{
    return {ParadoxWriter::alpha(title), ParadoxWriter::alpha("Autor"), ParadoxWriter::alpha("Poesia"),
            ParadoxWriter::alpha("Primeira"), ParadoxWriter::blob(memo)};
}

}  // namespace

TEST(ParadoxTable, ReadsEveryFieldType)
{
    ParadoxWriter w;
    w.addField("Nome", ParadoxFieldType::Alpha, 20);
    w.addField("Dia", ParadoxFieldType::Date, 4);
    w.addField("Curto", ParadoxFieldType::Short, 2);
    w.addField("Longo", ParadoxFieldType::Long, 4);
    w.addField("Preco", ParadoxFieldType::Money, 8);
    w.addField("Numero", ParadoxFieldType::Number, 8);
    w.addField("Sim", ParadoxFieldType::Logical, 1);
    w.addField("Memo", ParadoxFieldType::Memo, 20);
    w.addField("Binario", ParadoxFieldType::Binary, 10);
    w.addField("Formatado", ParadoxFieldType::FormattedMemo, 15);
    w.addField("Ole", ParadoxFieldType::Ole, 10);
    w.addField("Grafico", ParadoxFieldType::Graphic, 10);
    w.addField("Hora", ParadoxFieldType::Time, 4);
    w.addField("Momento", ParadoxFieldType::Timestamp, 8);
    w.addField("Conta", ParadoxFieldType::AutoIncrement, 4);
    w.addField("Decimal", ParadoxFieldType::Bcd, 2);
    w.addField("Bytes", ParadoxFieldType::Bytes, 3);
    // Day 729469 is 21 March 1998; 1 January of year 1 is day 1.
    const std::int64_t day = 729469;
    w.addRow({ParadoxWriter::alpha("Cam\xF5" "es"), ParadoxWriter::integer(day, 4), ParadoxWriter::integer(-7, 2),
              ParadoxWriter::integer(-100000, 4), ParadoxWriter::real(12.5), ParadoxWriter::real(-0.25),
              ParadoxWriter::logical(true), ParadoxWriter::blob("breve"), ParadoxWriter::blob(std::string(5000, 'b')),
              ParadoxWriter::blob("formatado longo"), ParadoxWriter::blob("ole!"), ParadoxWriter::blob("gif"),
              ParadoxWriter::integer(13 * 3600000 + 5 * 60000 + 7, 4),
              ParadoxWriter::real(double(day) * 86400000.0 + 13 * 3600000.0),
              ParadoxWriter::integer(42, 4), ParadoxWriter::bcd(std::string(28, '0') + "1234", 2, true),
              Cell{std::string("\x00\x01\x02", 3)}});
    w.addRow({ParadoxWriter::alpha("branco"), {}, ParadoxWriter::integer(1, 2), ParadoxWriter::integer(0, 4), {},
              ParadoxWriter::real(3.0), ParadoxWriter::logical(false), {}, {}, {}, {}, {}, ParadoxWriter::integer(0, 4),
              {}, ParadoxWriter::integer(1, 4), ParadoxWriter::bcd(std::string(32, '0'), 0, false)});
    const std::string data = w.data();
    const ParadoxTable table = ParadoxTable::fromMemory(data, w.memo());
    ASSERT_EQ(table.fields().size(), 17u);
    EXPECT_EQ(table.fields()[15].decimals, 2);
    EXPECT_EQ(table.fields()[15].size, 17);
    EXPECT_EQ(table.fields()[7].declaredSize(), 10);
    const auto rows = readAll(table);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string> expected{"Camões", "1998-03-21", "-7", "-100000", "12.5", "-0.25", "true",
                                            "breve", "", "formatado longo", "", "", "13:05:00.007",
                                            "1998-03-21 13:00:00", "42", "-12.34", ""};
    for (std::size_t f = 0; f < expected.size(); ++f) {
        EXPECT_FALSE(rows[0].values[f].null) << table.fields()[f].name;
        EXPECT_EQ(rows[0].values[f].text, expected[f]) << table.fields()[f].name;
        EXPECT_EQ(rows[0].values[f].error, "") << table.fields()[f].name;
    }
    EXPECT_EQ(rows[0].values[8].length, 5000);
    EXPECT_EQ(rows[0].values[16].bytes, std::string("\x00\x01\x02", 3));
    // The second row: blank fields have no value; zero and false do.
    const auto& blank = rows[1].values;
    for (int f : {1, 4, 7, 8, 9, 10, 11, 13})
        EXPECT_TRUE(blank[std::size_t(f)].null) << table.fields()[std::size_t(f)].name;
    EXPECT_EQ(blank[3].text, "0");
    EXPECT_EQ(blank[6].text, "false");
    EXPECT_EQ(blank[12].text, "00:00:00");
    EXPECT_EQ(blank[15].text, "0");
}

TEST(ParadoxTable, ReadsEachVersionOfTheHeader)
{
    const struct {
        int id;
        const char* version;
    } versions[] = {{3, "3.0"}, {4, "3.5"}, {5, "4.x"}, {9, "4.x"}, {10, "5.x"}, {11, "5.x"}, {12, "7"}};
    for (const auto& v : versions) {
        ParadoxWriter w = textsWriter(v.id, 850);
        w.addRow(text("Soneto", "Amor \x82 fogo"));
        const std::string data = w.data();
        const ParadoxTable table = ParadoxTable::fromMemory(data, w.memo());
        EXPECT_EQ(table.version(), v.version);
        // Before version 4 the header has no code page: 437 is DOS's.
        EXPECT_EQ(table.codePage(), v.id >= 5 ? 850 : 437);
        ASSERT_EQ(table.fields().size(), 5u) << v.version;
        EXPECT_EQ(table.fields()[3].name, "PrimeiraLinha");
        EXPECT_EQ(table.fields()[4].type, ParadoxFieldType::Memo);
        const auto rows = readAll(table);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].values[0].text, "Soneto");
        EXPECT_EQ(rows[0].values[4].text, "Amor é fogo") << v.version;
    }
}

TEST(ParadoxTable, TurnsEachCodePageIntoUtf8)
{
    const struct {
        int codePage;
        const char* bytes;
        const char* utf8;
    } pages[] = {
        {437, "\x41\x87\xA3\x63\x61\x72\x20\xA4", "Açúcar ñ"},
        {850, "\x41\x87\xC6\x6F\x20\xD6\x6E\x64\x69\x6F", "Ação Índio"},
        {852, "\x9D\xA2\x64\xAB", "Łódź"},
        {860, "\x61\x87\x84\x6F", "ação"},
        {863, "\x82\x6C\x8A\x76\x65", "élève"},
        {865, "\x9D\x72\x73\x74\x65\x64", "Ørsted"},
        {866, "\x8F\xE3\xE8\xAA\xA8\xAD", "Пушкин"},
        {1250, "\xA3\xF3\x64\x9F", "Łódź"},
        {1251, "\xCF\xF3\xF8\xEA\xE8\xED", "Пушкин"},
        {1252, "\x61\xE7\xE3\x6F\x20\x9C", "ação œ"},
        {1253, "\xE1\xE2\xE3", "αβγ"},  // one more that iconv knows
    };
    for (const auto& p : pages) {
        ParadoxWriter w = textsWriter(12, p.codePage);
        w.addRow(text(p.bytes, std::string(p.bytes) + " e mais um pouco de texto para ir ao arquivo"));
        const std::string data = w.data();
        const ParadoxTable table = ParadoxTable::fromMemory(data, w.memo());
        EXPECT_EQ(table.codePage(), p.codePage);
        const auto rows = readAll(table);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].values[0].text, p.utf8) << p.codePage;
        EXPECT_EQ(rows[0].values[4].text, std::string(p.utf8) + " e mais um pouco de texto para ir ao arquivo");
        EXPECT_EQ(rows[0].values[4].bytes, std::string(p.bytes) + " e mais um pouco de texto para ir ao arquivo");
    }
}

TEST(ParadoxTable, RefusesACodePageThisSystemDoesNotKnow)
{
    ParadoxWriter w = textsWriter(12, 4242);
    const std::string data = w.data();
    const storage::EngineError e = errorOf([&] { ParadoxTable::fromMemory(data, w.memo()); });
    EXPECT_EQ(e.code(), storage::code::InvalidValue);
    EXPECT_THAT(e.message(), HasSubstr("4242"));
}

TEST(ParadoxTable, ReadsMemosInTheRowInSharedBlocksAndInBlocksOfTheirOwn)
{
    ParadoxWriter w = textsWriter();
    const std::string inRow = "{\\rtf1 curto}";
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252 " + std::string(600, 'x') + "\\'e9}";
    std::string large;
    for (int i = 0; large.size() < 20000; ++i)
        large += "verso " + std::to_string(i) + "\r\n";
    w.addRow(text("no registro", inRow));
    // Many small memos: more than one shared block's 64 entries.
    for (int i = 0; i < 70; ++i)
        w.addRow(text("pequeno " + std::to_string(i), "memo pequeno " + std::to_string(i) + std::string(200, '.')));
    w.addRow(text("rtf", rtf));
    w.addRow(text("grande", large));
    w.addRow(text("exato", std::string(240, 'e')));
    w.addRow(text("vazio", ""));
    const std::string data = w.data();
    const ParadoxTable table = ParadoxTable::fromMemory(data, w.memo());
    const auto rows = readAll(table);
    ASSERT_EQ(rows.size(), 75u);
    EXPECT_EQ(rows[0].values[4].bytes, inRow);
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(rows[std::size_t(1 + i)].values[4].text, "memo pequeno " + std::to_string(i) + std::string(200, '.'));
    EXPECT_EQ(rows[71].values[4].bytes, rtf);
    EXPECT_EQ(rows[72].values[4].bytes, large);
    EXPECT_EQ(rows[73].values[4].bytes, std::string(240, 'e'));
    EXPECT_TRUE(rows[74].values[4].null);
    for (const auto& row : rows)
        EXPECT_EQ(row.values[4].error, "");
    // Given by length only, no memo is read.
    const auto lengths = readAll(table, ParadoxTable::Memos::LengthOnly);
    EXPECT_EQ(lengths[72].values[4].length, std::int64_t(large.size()));
    EXPECT_EQ(lengths[72].values[4].bytes, "");
}

TEST(ParadoxTable, FollowsTheChainOfBlocksNotTheirPlaceInTheFile)
{
    ParadoxWriter w = textsWriter();
    w.setRowsPerBlock(2);
    w.setReverseBlocks(true);
    for (int i = 1; i <= 7; ++i)
        w.addRow(text("texto " + std::to_string(i), "curto"));
    const std::string data = w.data();
    const ParadoxTable table = ParadoxTable::fromMemory(data, w.memo());
    EXPECT_EQ(table.headerRowCount(), 7);
    const auto rows = readAll(table);
    ASSERT_EQ(rows.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rows[std::size_t(i)].number, i + 1);
        EXPECT_EQ(rows[std::size_t(i)].values[0].text, "texto " + std::to_string(i + 1));
    }
}

TEST(ParadoxTable, AnEmptyTableHasItsFieldsAndNoRows)
{
    ParadoxWriter w = textsWriter();
    const std::string data = w.data();
    const ParadoxTable table = ParadoxTable::fromMemory(data, std::nullopt);
    EXPECT_EQ(table.fields().size(), 5u);
    EXPECT_EQ(table.headerRowCount(), 0);
    EXPECT_TRUE(readAll(table).empty());
}

TEST(ParadoxTable, AProtectedTableShowsItsHeaderAndRefusesItsRows)
{
    ParadoxWriter w = textsWriter(12);
    w.setProtected(true);
    w.addRow(text("segredo", "oculto"));
    const std::string data = w.data();
    const ParadoxTable table = ParadoxTable::fromMemory(data, w.memo(), "/casa/Memorizar.DB");
    EXPECT_TRUE(table.isProtected());
    EXPECT_EQ(table.fields().size(), 5u);
    const storage::EngineError e = errorOf([&] { readAll(table); });
    EXPECT_EQ(e.code(), storage::code::InsufficientRights);
    EXPECT_THAT(e.message(), HasSubstr("protected by a Paradox password"));
    EXPECT_THAT(e.message(), HasSubstr("/casa/Memorizar.DB"));
    // Version 3 keeps its protection elsewhere in the header.
    ParadoxWriter old = textsWriter(3);
    old.setProtected(true);
    const std::string oldData = old.data();
    EXPECT_TRUE(ParadoxTable::fromMemory(oldData, old.memo()).isProtected());
}

TEST(ParadoxTable, DamageInTheDataFileIsNamed)
{
    ParadoxWriter w = textsWriter();
    w.setRowsPerBlock(1);
    for (int i = 1; i <= 3; ++i)
        w.addRow(text("texto " + std::to_string(i), "curto"));
    const std::string good = w.data();
    const int header = 0x1000, block = 2048;
    const auto at = [&](std::string& s, std::size_t offset, int value) {
        ParadoxWriter::put16(reinterpret_cast<unsigned char*>(s.data() + offset), value);
    };
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* detail;
        const char* where;
    } cases[] = {
        {"too short", [](std::string& s) { s.resize(40); }, "too few for the header", ""},
        {"header past the end", [&](std::string& s) { at(s, 2, 0xF000); s.resize(0x2000); }, "more than the file's", ""},
        {"unknown type", [](std::string& s) { s[0x78] = char(0x42); }, "type code 66", ""},
        {"size the type cannot have", [](std::string& s) { s[0x78 + 9] = char(5); }, "memo field of size 5", ""},
        {"record size", [&](std::string& s) { at(s, 0, 100); }, "rows are 100 bytes", ""},
        {"names cut", [&](std::string& s) { at(s, 2, 0x78 + 10 + 4 + 20 + 261 + 8); s.resize(0x78 + 10 + 4 + 20 + 261 + 8); }, "before the names", ""},
        {"chain loops", [&](std::string& s) { at(s, header + block, 1); }, "comes back to block 1", "Row: after row 2"},
        {"chain leaves the file", [&](std::string& s) { at(s, header, 9); }, "block 9 lies past the end", "Row: after row 1"},
        {"last row misplaced", [&](std::string& s) { at(s, header + block + 4, 7); }, "claims its last row at 7", "Block: 2"},
        {"last row past the block", [&](std::string& s) { at(s, header + 4, 30 * 245); }, "not the place of one of its rows", "Block: 1"},
    };
    for (const auto& c : cases) {
        std::string data = good;
        c.damage(data);
        const storage::EngineError e = errorOf([&] {
            const ParadoxTable table = ParadoxTable::fromMemory(data, w.memo(), "/casa/Memorizar.DB");
            readAll(table);
        });
        EXPECT_EQ(e.code(), storage::code::BadFile) << c.name;
        EXPECT_THAT(e.message(), HasSubstr("File: /casa/Memorizar.DB")) << c.name;
        EXPECT_THAT(e.message(), HasSubstr(c.detail)) << c.name << ": " << e.message();
        EXPECT_THAT(e.message(), HasSubstr(c.where)) << c.name << ": " << e.message();
    }
    // Not a table at all, or an index file.
    std::string sqlite = "SQLite format 3";
    sqlite.resize(4096, '\0');
    EXPECT_THAT(errorOf([&] { ParadoxTable::fromMemory(sqlite, std::nullopt); }).message(),
                HasSubstr("not a table in the Paradox format"));
    std::string index = good;
    index[4] = 1;
    EXPECT_THAT(errorOf([&] { ParadoxTable::fromMemory(index, std::nullopt); }).message(), HasSubstr("index file"));
}

TEST(ParadoxTable, AMemoThatCannotBeReadIsReportedAndTheRestReads)
{
    ParadoxWriter w = textsWriter();
    w.addRow(text("pequeno", "memo pequeno de um bloco partilhado " + std::string(300, '.')));
    w.addRow(text("grande", std::string(9000, 'g')));
    w.addRow(text("curto", "no registro"));
    const std::string data = w.data();
    const std::string memo = w.memo();
    // Shared block at 4096 (entry 0), own block at 8192.
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
        std::size_t row;
        const char* detail;
    } cases[] = {
        {"own block cut away", [](std::string& m) { m.resize(8192); }, 1, "past the end of the file"},
        {"own block of another kind", [](std::string& m) { m[8192] = 4; }, 1, "not a memo's own block"},
        {"own block of another length", [](std::string& m) { m[8192 + 3] = 1; }, 1, "where its row says 9000"},
        {"own block claims too much", [](std::string& m) { m[8192 + 1] = 90; }, 1, "more than the file holds"},
        {"shared block of another kind", [](std::string& m) { m[4096] = 2; }, 0, "not a block of small memos"},
        {"shared entry empty", [](std::string& m) { m[4096 + 12] = 0; }, 0, "is empty"},
        {"shared entry of another length", [](std::string& m) { m[4096 + 12 + 1] = 2; }, 0, "where its row says"},
        {"shared entry outside its block", [](std::string& m) { m[4096 + 12] = char(0xFF); }, 0, "outside its block"},
        {"header block", [](std::string& m) { m[0] = 3; }, 0, "header block of a memo file"},
    };
    for (const auto& c : cases) {
        std::string damaged = memo;
        c.damage(damaged);
        const ParadoxTable table = ParadoxTable::fromMemory(data, damaged, "/casa/Memorizar.DB");
        const auto rows = readAll(table);
        ASSERT_EQ(rows.size(), 3u) << c.name;
        EXPECT_THAT(rows[c.row].values[4].error, HasSubstr(c.detail)) << c.name;
        EXPECT_THAT(rows[c.row].values[4].error, HasSubstr("/casa/Memorizar.MB")) << c.name;
        EXPECT_EQ(rows[c.row].values[0].text, c.row == 0 ? "pequeno" : "grande");
        EXPECT_EQ(rows[2].values[4].text, "no registro") << c.name;
    }
    // Without its memo file, the memos kept in the rows still read.
    const ParadoxTable alone = ParadoxTable::fromMemory(data, std::nullopt, "/casa/Memorizar.DB");
    const auto rows = readAll(alone);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_THAT(rows[0].values[4].error, HasSubstr("the memo file /casa/Memorizar.MB is missing"));
    EXPECT_THAT(rows[1].values[4].error, HasSubstr("is missing"));
    EXPECT_EQ(rows[2].values[4].text, "no registro");
}

TEST(ParadoxTable, AMemoClaimingMoreThanAFieldHoldsIsNotLoaded)
{
    ParadoxWriter w = textsWriter();
    w.addRow(text("grande", std::string(9000, 'g')));
    std::string data = w.data();
    // The row's length, after the leader of 240 and the offset.
    const std::size_t length = 0x1000 + 6 + 50 + 40 + 25 + 70 + 240 + 4;
    ParadoxWriter::put32(reinterpret_cast<unsigned char*>(data.data() + length), 0xFFFFFFF0u);
    const auto rows = readAll(ParadoxTable::fromMemory(data, w.memo()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_THAT(rows[0].values[4].error, HasSubstr("more than a field holds"));
}

TEST(ParadoxTable, OpensFilesFromDiskFindingTheMemoFileInAnyCase)
{
    TempDir dir;
    ParadoxWriter w = textsWriter();
    w.addRow(text("Canção", std::string(3000, 'c')));
    const std::string data = w.data();
    std::ofstream(dir.file("MEMORIZAR.DB"), std::ios::binary) << data;
    std::ofstream(dir.file("memorizar.mb"), std::ios::binary) << w.memo();
    const ParadoxTable table = ParadoxTable::open(dir.file("MEMORIZAR.DB"));
    EXPECT_EQ(table.memoPath(), dir.file("memorizar.mb"));
    const auto rows = readAll(table);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].values[4].bytes, std::string(3000, 'c'));
    EXPECT_TRUE(ParadoxTable::recognise(reinterpret_cast<const unsigned char*>(data.data()), data.size()));
    const storage::EngineError missing = errorOf([&] { ParadoxTable::open(dir.file("Outro.DB")); });
    EXPECT_EQ(missing.code(), storage::code::TableNotFound);
    EXPECT_THAT(missing.message(), HasSubstr("Outro.DB"));
}

TEST(ParadoxTable, TheEngineNamesAParadoxFileWhereItExpectsItsOwnTable)
{
    TempDir dir;
    ParadoxWriter w = textsWriter();
    w.addRow(text("Soneto", "curto"));
    std::ofstream(dir.file("Memorizar.DB"), std::ios::binary) << w.data();
    const storage::EngineError e = errorOf([&] {
        storage::Engine::instance().openTable(dir.path(), "Memorizar.DB", storage::OpenMode::ReadOnly);
    });
    EXPECT_EQ(e.code(), storage::code::ParadoxTable);
    EXPECT_THAT(e.message(), HasSubstr("Paradox format"));
    EXPECT_THAT(e.message(), HasSubstr(dir.file("Memorizar.DB")));
}
