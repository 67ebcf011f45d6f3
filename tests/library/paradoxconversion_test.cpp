// A library copied over from the old program in the Paradox format, opened
// by the program: converted into its table, the originals kept unchanged
// beside it, the person told once; on failure nothing of theirs changes.
#include "dataset/field.h"
#include "dataset/memofield.h"
#include "dataset/wwtable.h"
#include "library/paradoxconversion.h"
#include "library/textstable.h"
#include "platform/core/exception.h"
#include "platform/storage/paradox/paradoxtable.h"
#include "platform/storage/common/storage.h"
#include "platform/ui/messagedlg.h"
#include "tests/platform/storage/paradox/paradoxwriter.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QObject>

#include <filesystem>
#include <fstream>
#include <sstream>

using paradoxtest::Cell;
using paradoxtest::ParadoxWriter;
using storage::paradox::ParadoxFieldType;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class ParadoxConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        fs::create_directories(library());
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTessalind=" << library() << "\n";
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }

    std::string library() const { return dir.file("textos"); }
    std::string inLibrary(const std::string& name) const { return (fs::path(library()) / name).string(); }
    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The old table with its memo file and a primary index beside it, as
    // copied from another computer.
    void copyIn(ParadoxWriter& w, const std::string& stem = "Memorizar")
    {
        std::ofstream(inLibrary(stem + ".DB"), std::ios::binary) << w.data();
        std::ofstream(inLibrary(stem + ".MB"), std::ios::binary) << w.memo();
        std::ofstream(inLibrary(stem + ".PX"), std::ios::binary) << std::string(2048, '\x01');
    }
    static ParadoxWriter texts()
    {
        ParadoxWriter w(12, 1252);
        w.addField("Titulo", ParadoxFieldType::Alpha, 50);
        w.addField("Autor", ParadoxFieldType::Alpha, 40);
        w.addField("Assunto", ParadoxFieldType::Alpha, 25);
        w.addField("PrimeiraLinha", ParadoxFieldType::Alpha, 70);
        w.addField("Texto", ParadoxFieldType::Memo, 250);
        return w;
    }
    static std::vector<Cell> row(const std::string& title, const std::string& memo, const std::string& author = "Bilac")
    {
        return {ParadoxWriter::alpha(title), ParadoxWriter::alpha(author), ParadoxWriter::alpha("Soneto"),
                ParadoxWriter::alpha("Ora (direis) ouvir estrelas!"), ParadoxWriter::blob(memo)};
    }
    std::vector<std::string> filesIn(const std::string& path) const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(path, ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
};

const std::string kRtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\b Ora (direis) ouvir "
                         "estrelas!\\b0 Certo\\par Perdeste o senso!\\par " + std::string(3000, ' ') + "}";

}  // namespace

TEST_F(ParadoxConversionTest, TheFirstOpeningConvertsTheLibraryAndKeepsTheOriginals)
{
    ParadoxWriter w = texts();
    w.addRow(row("Via L\xE1" "ctea", kRtf));
    w.addRow(row("Sem autor", "texto", ""));
    w.addRow(row("Simples", "Texto simples"));
    copyIn(w);
    const std::string data = slurp(inLibrary("Memorizar.DB"));
    const std::string memo = slurp(inLibrary("Memorizar.MB"));

    MessageDlgScript script;
    QObject owner;
    TwwTable* table = TextsTable::makeTabMemoria(&owner);
    ASSERT_EQ(script.requests().size(), 1u);
    const QString said = script.requests()[0].text;
    EXPECT_EQ(script.requests()[0].type, MsgDlgType::mtInformation);
    EXPECT_THAT(said.toStdString(), HasSubstr("estava no formato Paradox e foi convertida"));
    EXPECT_THAT(said.toStdString(), HasSubstr("2 de 3 textos foram trazidos"));
    EXPECT_THAT(said.toStdString(), HasSubstr(inLibrary("paradox-original")));
    EXPECT_THAT(said.toStdString(), HasSubstr("linha 2 (Sem autor): Field 'Autor' must have a value"));

    table->Open();
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Titulo"))->AsString(), QStringLiteral("Via Láctea"));
    EXPECT_EQ(qobject_cast<TMemoField*>(table->FieldByName(QStringLiteral("Texto")))->AsBytes().toStdString(), kRtf);
    table->Close();

    // The originals, byte for byte, in the folder beside the new table.
    EXPECT_EQ(filesIn(inLibrary("paradox-original")),
              (std::vector<std::string>{"Memorizar.DB", "Memorizar.MB", "Memorizar.PX"}));
    EXPECT_EQ(slurp(inLibrary("paradox-original/Memorizar.DB")), data);
    EXPECT_EQ(slurp(inLibrary("paradox-original/Memorizar.MB")), memo);
    EXPECT_FALSE(fs::exists(inLibrary("Memorizar.MB")));
    EXPECT_FALSE(fs::exists(inLibrary("Memorizar.PX")));

    // Told once: the next opening finds the program's table.
    MessageDlgScript again;
    TextsTable::makeTabMemoria(&owner)->Open();
    EXPECT_TRUE(again.requests().empty());
}

TEST_F(ParadoxConversionTest, FilesInAnotherCaseOfLettersAreConvertedUnderTheProgramsName)
{
    ParadoxWriter w = texts();
    w.addRow(row("Um", "um texto"));
    copyIn(w, "MEMORIZAR");
    MessageDlgScript script;
    QObject owner;
    TwwTable* table = TextsTable::makeTabMemoria(&owner);
    table->Open();
    EXPECT_EQ(table->RecordCount(), 1);
    EXPECT_TRUE(fs::exists(inLibrary("Memorizar.DB")));
    EXPECT_EQ(filesIn(inLibrary("paradox-original")),
              (std::vector<std::string>{"MEMORIZAR.DB", "MEMORIZAR.MB", "MEMORIZAR.PX"}));
}

TEST_F(ParadoxConversionTest, AFailureLeavesTheOriginalsAsTheyWere)
{
    const auto damagedChain = [] {
        ParadoxWriter w = texts();
        w.setRowsPerBlock(1);
        w.addRow(row("Um", "a"));
        w.addRow(row("Dois", "b"));
        std::string data = w.data();
        ParadoxWriter::put16(reinterpret_cast<unsigned char*>(data.data() + 0x1000 + 2048), 1);
        return std::make_pair(data, w.memo());
    };
    ParadoxWriter secret = texts();
    secret.setProtected(true);
    secret.addRow(row("Segredo", "oculto"));
    const std::string secretData = secret.data();
    const auto [loopData, loopMemo] = damagedChain();
    const struct {
        const char* name;
        std::string data, memo;
        const char* error;
    } cases[] = {
        {"damaged", loopData, loopMemo, "comes back to block 1"},
        {"protected", secretData, secret.memo(), "protected by a Paradox password"},
    };
    for (const auto& c : cases) {
        fs::remove_all(library());
        fs::create_directories(library());
        std::ofstream(inLibrary("Memorizar.DB"), std::ios::binary) << c.data;
        std::ofstream(inLibrary("Memorizar.MB"), std::ios::binary) << c.memo;
        MessageDlgScript script;
        QObject owner;
        try {
            TextsTable::makeTabMemoria(&owner);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Exception& e) {
            EXPECT_THAT(e.message(), HasSubstr(c.error)) << c.name;
        }
        EXPECT_TRUE(script.requests().empty()) << c.name;
        EXPECT_EQ(filesIn(library()), (std::vector<std::string>{"Memorizar.DB", "Memorizar.MB"})) << c.name;
        EXPECT_EQ(slurp(inLibrary("Memorizar.DB")), c.data) << c.name;
    }
}

TEST_F(ParadoxConversionTest, AFolderThatAlreadyHoldsAnOriginalStopsTheConversion)
{
    ParadoxWriter w = texts();
    w.addRow(row("Um", "um texto"));
    copyIn(w);
    fs::create_directories(inLibrary("paradox-original"));
    std::ofstream(inLibrary("paradox-original/Memorizar.MB")) << "outro";
    MessageDlgScript script;
    QObject owner;
    EXPECT_THROW(TextsTable::makeTabMemoria(&owner), Exception);
    EXPECT_EQ(filesIn(library()), (std::vector<std::string>{"Memorizar.DB", "Memorizar.MB", "Memorizar.PX",
                                                            "paradox-original"}));
    EXPECT_EQ(filesIn(inLibrary("paradox-original")), (std::vector<std::string>{"Memorizar.MB"}));
    EXPECT_EQ(slurp(inLibrary("paradox-original/Memorizar.MB")), "outro");
    EXPECT_TRUE(storage::paradox::ParadoxTable::recognise(
        reinterpret_cast<const unsigned char*>(slurp(inLibrary("Memorizar.DB")).data()), 0x58));
}

TEST_F(ParadoxConversionTest, AConversionCutShortAfterTheOriginalsWentIsFinishedAtTheNextOpening)
{
    // As a process that died between moving the originals and renaming the
    // table it had built would leave things: the built table, whole, under
    // a name with its (gone) process number, and the originals in their folder.
    ParadoxWriter w = texts();
    w.addRow(row("Um", "um texto"));
    copyIn(w);
    {
        MessageDlgScript script;
        QObject owner;
        TextsTable::makeTabMemoria(&owner);
    }
    storage::Engine::instance().renameTable("Tessalind", "Memorizar.DB", "Memorizar.DB.paradox-999999");
    MessageDlgScript script;
    QObject owner;
    TwwTable* table = TextsTable::makeTabMemoria(&owner);
    table->Open();
    EXPECT_EQ(table->RecordCount(), 1) << "the converted texts, under the table's name";
    EXPECT_FALSE(fs::exists(inLibrary("Memorizar.DB.paradox-999999")));
}
