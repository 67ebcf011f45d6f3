// The administrator's commands on Paradox tables, run as a user would: a
// table's description, its rows, and the import of its texts into a texts
// table of ours through the program's record cursor.
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/paradox/paradoxwriter.h"
#include "tests/platform/storage/common/adminshell.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

using paradoxtest::Cell;
using paradoxtest::ParadoxWriter;
using storage::paradox::ParadoxFieldType;
using ::testing::HasSubstr;

namespace {

using Result = AdminResult;

class ParadoxAdminTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nLivros=" << dir.file("livros") << "\n";
    }
    void TearDown() override { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }

    // Nothing on its standard input: a question would find no answer.
    Result admin(const std::string& args) { return runAdminShell(dir, args, std::string()); }
    // The old program's table of texts, its memo file beside it.
    void write(ParadoxWriter& w, const std::string& name = "Memorizar")
    {
        std::ofstream(dir.file(name + ".DB"), std::ios::binary) << w.data();
        std::ofstream(dir.file(name + ".MB"), std::ios::binary) << w.memo();
    }
    static ParadoxWriter texts(int codePage = 1252)
    {
        ParadoxWriter w(12, codePage);
        w.addField("TITULO", ParadoxFieldType::Alpha, 50);
        w.addField("Autor", ParadoxFieldType::Alpha, 40);
        w.addField("Assunto", ParadoxFieldType::Alpha, 25);
        w.addField("PrimeiraLinha", ParadoxFieldType::Alpha, 70);
        w.addField("Texto", ParadoxFieldType::Memo, 250);
        return w;
    }
    static std::vector<Cell> row(const std::string& title, const std::string& memo, const std::string& author = "Autor")
    {
        return {ParadoxWriter::alpha(title), ParadoxWriter::alpha(author), ParadoxWriter::alpha("Poesia"),
                ParadoxWriter::alpha("Primeira linha"), ParadoxWriter::blob(memo)};
    }

    TempDir dir;
};

const std::string kRtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\b Minha terra "
                         "tem palmeiras\\b0\\par onde canta o Sabi\\'e1.\\par}";

}  // namespace

TEST_F(ParadoxAdminTest, InfoDescribesTheTable)
{
    ParadoxWriter w = texts(850);
    w.addRow(row("Soneto", "curto"));
    write(w);
    const Result r = admin("paradox info " + dir.file("Memorizar.DB"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Version: 7\nCode page: 850\nProtection: none\nMemo file: " +
                                 dir.file("Memorizar.MB")));
    EXPECT_THAT(r.out, HasSubstr("Rows: 1\n"));
    EXPECT_THAT(r.out, HasSubstr("  TITULO\talpha\t50\n  Autor\talpha\t40\n  Assunto\talpha\t25\n"
                                 "  PrimeiraLinha\talpha\t70\n  Texto\tmemo\t240\n"));
}

TEST_F(ParadoxAdminTest, RowsListsEveryRowWithEscapesAndBlobLengths)
{
    ParadoxWriter w(12, 1252);
    w.addField("Nome", ParadoxFieldType::Alpha, 20);
    w.addField("Memo", ParadoxFieldType::Memo, 20);
    w.addField("Foto", ParadoxFieldType::Graphic, 10);
    w.addField("Valor", ParadoxFieldType::Number, 8);
    w.addRow({ParadoxWriter::alpha("Jos\xE9\tda Silva"), ParadoxWriter::blob("linha 1\r\nlinha 2 com \\"),
              ParadoxWriter::blob(std::string(3000, 'p')), ParadoxWriter::real(-1.5)});
    w.addRow({ParadoxWriter::alpha("vazio")});
    write(w, "Pessoas");
    const Result r = admin("paradox rows " + dir.file("Pessoas.DB"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Nome\tMemo\tFoto\tValor\n"
                     "José\\tda Silva\tlinha 1\\r\\nlinha 2 com \\\\\t3000\t-1.5\n"
                     "vazio\t\t\t\n");
}

TEST_F(ParadoxAdminTest, RowsGoesOnPastAMemoThatCannotBeReadAndSaysSo)
{
    ParadoxWriter w = texts();
    w.addRow(row("Longo", std::string(5000, 'l')));
    w.addRow(row("Curto", "no registro"));
    std::ofstream(dir.file("Memorizar.DB"), std::ios::binary) << w.data();  // no memo file
    const Result r = admin("paradox rows " + dir.file("Memorizar.DB"));
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out, HasSubstr("Curto\tAutor\tPoesia\tPrimeira linha\tno registro\n"));
    EXPECT_THAT(r.err, HasSubstr("row 1, field Texto: the memo file " + dir.file("Memorizar.MB") + " is missing"));
    EXPECT_THAT(r.err, HasSubstr("1 value of " + dir.file("Memorizar.DB") + " could not be read"));
}

TEST_F(ParadoxAdminTest, ImportBringsTheTextsOverThroughTheRecordCursor)
{
    ParadoxWriter w = texts();
    w.addRow(row("Can\xE7\xE3o do ex\xEDlio", kRtf, "Gon\xE7" "alves Dias"));
    w.addRow(row("Sem autor", "texto", ""));  // the cursor refuses a text without its author
    w.addRow(row("Simples", "Um texto sem formata\xE7\xE3o\r\ncom duas linhas"));
    w.addRow(row("Longo", "{\\rtf1 " + std::string(20000, 'x') + "}"));
    write(w);
    const Result r = admin("table import-paradox " + dir.file("Memorizar.DB") + " Livros Memorizar.DB");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "row 2 (Sem autor) refused: Field 'Autor' must have a value\n"
                     "rows read: 4, imported: 3, refused: 1\n");
    const Result list = admin("text list Livros Memorizar.DB");
    EXPECT_EQ(list.out, "1\tCanção do exílio\tGonçalves Dias\tPoesia\tPrimeira linha\t" +
                            std::to_string(kRtf.size()) +
                            "\n2\tSimples\tAutor\tPoesia\tPrimeira linha\t42\n3\tLongo\tAutor\tPoesia\tPrimeira linha\t20008\n");
    // RTF is stored as it is; a plain memo as its text, in UTF-8.
    EXPECT_EQ(admin("text show Livros Memorizar.DB 1 --field Texto").out, kRtf);
    EXPECT_EQ(admin("text show Livros Memorizar.DB 2 --field Texto").out,
              "Um texto sem formatação\r\ncom duas linhas");
    // A second import appends after what is there.
    EXPECT_EQ(admin("table import-paradox " + dir.file("Memorizar.DB") + " Livros Memorizar.DB").status, 0);
    EXPECT_THAT(admin("text list Livros Memorizar.DB").out, HasSubstr("\n6\tLongo\t"));
}

TEST_F(ParadoxAdminTest, ADryRunReportsAndChangesNothing)
{
    ParadoxWriter w = texts();
    w.addRow(row("Um", "texto"));
    w.addRow(row("", "sem t\xEDtulo"));
    write(w);
    const Result fresh = admin("table import-paradox " + dir.file("Memorizar.DB") + " Livros Memorizar.DB --dry-run");
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, "row 2 () refused: Field 'Titulo' must have a value\n"
                         "dry run, nothing changed: rows read: 2, would be imported: 1, refused: 1\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("livros/Memorizar.DB")));
    ASSERT_EQ(admin("table create Livros Memorizar.DB").status, 0);
    EXPECT_EQ(admin("table import-paradox " + dir.file("Memorizar.DB") + " Livros Memorizar.DB --dry-run").status, 0);
    EXPECT_EQ(admin("text list Livros Memorizar.DB").out, "");
}

TEST_F(ParadoxAdminTest, ATableThatCannotBeImportedChangesNothing)
{
    // Without the texts' fields.
    ParadoxWriter other(12, 1252);
    other.addField("Nome", ParadoxFieldType::Alpha, 20);
    write(other, "Outra");
    const Result fields = admin("table import-paradox " + dir.file("Outra.DB") + " Livros Memorizar.DB");
    EXPECT_EQ(fields.status, 1);
    EXPECT_THAT(fields.err, HasSubstr("has no field 'Titulo'"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("livros/Memorizar.DB")));
    // Protected by a Paradox password.
    ParadoxWriter secret = texts();
    secret.setProtected(true);
    secret.addRow(row("Segredo", "oculto"));
    write(secret, "Segredo");
    for (const std::string& command : {"table import-paradox " + dir.file("Segredo.DB") + " Livros Memorizar.DB",
                                       "paradox rows " + dir.file("Segredo.DB") + " --without-password"}) {
        const Result r = admin(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr("protected by a Paradox password, which this version cannot read yet"));
    }
    EXPECT_THAT(admin("paradox info " + dir.file("Segredo.DB")).out, HasSubstr("Protection: a Paradox password"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("livros/Memorizar.DB")));
    // A chain of blocks that loops.
    ParadoxWriter damaged = texts();
    damaged.setRowsPerBlock(1);
    damaged.addRow(row("Um", "a"));
    damaged.addRow(row("Dois", "b"));
    std::string data = damaged.data();
    ParadoxWriter::put16(reinterpret_cast<unsigned char*>(data.data() + 0x1000 + 2048), 1);
    std::ofstream(dir.file("Danificada.DB"), std::ios::binary) << data;
    ASSERT_EQ(admin("table create Livros Memorizar.DB").status, 0);
    const Result loop = admin("table import-paradox " + dir.file("Danificada.DB") + " Livros Memorizar.DB");
    EXPECT_EQ(loop.status, 1);
    EXPECT_THAT(loop.err, HasSubstr("comes back to block 1"));
    EXPECT_THAT(loop.err, HasSubstr("Row: after row 2"));
    EXPECT_EQ(admin("text list Livros Memorizar.DB").out, "") << "the rows read before the damage are not kept";
}
