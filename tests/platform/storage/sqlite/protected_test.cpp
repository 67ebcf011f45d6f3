// Protected tables: encrypted files that only the right password opens, the
// passwords of a run, protecting and unprotecting in place, and bad input
// refused with nothing overwritten.
//
// This test links no SQLite of its own: the engine's two libraries bring
// theirs, and must not meet another in the process.
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/probeschema.h"
#include "tests/support/probe.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace storage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr const char* kPassword = "diário 2024";
const std::string kSecretText = "Um segredo guardado em verso";

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ProtectedTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine().createTable(dir.path(), "T.DB", probeSchema());
        auto table = engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        first = table->insert(std::nullopt, {"Poema", "Ana", kSecretText});
        const RowId gone = table->insert(std::nullopt, {"Rascunho", "Ana", std::string("x")});
        table->remove(gone);
        highest = gone;
    }
    void TearDown() override { engine().removeAllPasswords(); }

    static Engine& engine() { return Engine::instance(); }
    std::string path() const { return dir.file("T.DB"); }
    void protect() { engine().protectTable(dir.path(), "T.DB", kPassword); }
    // The engine's error of opening the table, or "" when it opens.
    std::string openingError(OpenMode mode = OpenMode::ReadWrite)
    {
        try {
            engine().openTable(dir.path(), "T.DB", mode);
            return "";
        } catch (const EngineError& e) {
            return e.message();
        }
    }
    std::string refusal() const
    {
        return "Insufficient rights: the table is protected by a password\nDirectory: " + dir.path() + "\nFile: " +
               path();
    }

    TempDir dir;
    RowId first = 0;
    RowId highest = 0;
};

TEST_F(ProtectedTable, IsEncryptedAndOpensOnlyWithItsPassword)
{
    protect();
    const std::string file = bytesOf(path());
    EXPECT_EQ(file.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(file.find("Poema"), std::string::npos);
    EXPECT_EQ(file.find("segredo"), std::string::npos);
    EXPECT_EQ(file.find("tess_rows"), std::string::npos);
    EXPECT_TRUE(engine().tableProtected(dir.path(), "T.DB"));

    // No password, then a wrong one: the engine's refusal, naming the table.
    EXPECT_EQ(openingError(), refusal());
    engine().addPassword("diario 2024");
    EXPECT_EQ(openingError(OpenMode::ReadOnly), refusal());
    try {
        engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::InsufficientRights);
    }

    // The right one among others opens it, for reading and for writing.
    engine().addPassword(kPassword);
    auto table = engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->read(first)->values[2], kSecretText);
    EXPECT_EQ(table->locate({0}, {"poema"}, {true, false}), first);
    const RowId added = table->insert(std::nullopt, {"Outro", "Rui", std::string("texto novo")});
    EXPECT_GT(added, highest) << "an id was used twice";
    EXPECT_EQ(table->rowNumber(added), 2);
    table->update(first, {"Poema", "Ana", std::string("outra versão")});
    table.reset();
    EXPECT_EQ(engine().openTable(dir.path(), "T.DB", OpenMode::ReadOnly)->read(first)->values[2], "outra versão");
    EXPECT_TRUE(engine().checkTable(dir.path(), "T.DB").empty());
    EXPECT_EQ(bytesOf(path()).find("outra vers"), std::string::npos);
}

// SQL run on a protected table by the sqlcipher shell, as another program
// with its password would; gives what the shell printed.
std::string sqlcipherShell(const std::string& path, const std::string& sql)
{
    const std::string script = path + ".sql";
    std::ofstream(script) << "PRAGMA key = '" << kPassword << "';\n" << sql << "\n";
    std::string out;
    if (FILE* shell = ::popen(("sqlcipher -batch '" + path + "' < '" + script + "' 2>&1").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, shell))
            out += buffer;
        ::pclose(shell);
    }
    std::filesystem::remove(script);
    // Newer shells answer the key with a row of their own.
    if (out.rfind("ok\n", 0) == 0)
        out.erase(0, 3);
    return out;
}

// Keys another version of ICU's collator made: that version recorded, and
// keys that order by the bytes of the titles. A read-only opening orders a
// copy of the rows by keys of its own; a read-write one makes them again.
TEST_F(ProtectedTable, KeysOfAnotherCollatorAreMadeAgainOrReadFromACopy)
{
    protect();
    engine().addPassword(kPassword);
    {
        auto table = engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        for (const char* title : {"Zebra", "\xC3\x81gua viva", "Abelha"})
            table->insert(std::nullopt, {title, "Ana", Value()});
    }
    sqlcipherShell(path(), "UPDATE tess_table SET value = '1.2.3.4' WHERE key = 'collator';"
                           "UPDATE tess_rows SET k1 = CAST(v1 AS BLOB);");
    ASSERT_EQ(sqlcipherShell(path(), "SELECT value FROM tess_table WHERE key = 'collator';"), "1.2.3.4\n");
    const auto titles = [](Table& table) {
        table.setOrder("ByTitulo");
        std::vector<std::string> out;
        for (std::optional<Row> r = table.first(Memos::Skip); r;) {
            out.push_back(r->values[0].value_or(""));
            const std::vector<Row> next = table.after(r->id, 1, Memos::Skip);
            r = next.empty() ? std::nullopt : std::optional<Row>(next.front());
        }
        return out;
    };
    const std::vector<std::string> dictionary = {"Abelha", "\xC3\x81gua viva", "Poema", "Zebra"};
    EXPECT_EQ(titles(*engine().openTable(dir.path(), "T.DB", OpenMode::ReadOnly)), dictionary);
    EXPECT_EQ(sqlcipherShell(path(), "SELECT value FROM tess_table WHERE key = 'collator';"), "1.2.3.4\n");
    EXPECT_EQ(titles(*engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite)), dictionary);
    EXPECT_NE(sqlcipherShell(path(), "SELECT value FROM tess_table WHERE key = 'collator';"), "1.2.3.4\n");
    EXPECT_THAT(engine().checkTable(dir.path(), "T.DB"), ElementsAre());
}

TEST_F(ProtectedTable, PasswordsStayKnownUntilWithdrawn)
{
    protect();
    engine().addPassword(kPassword);
    EXPECT_EQ(openingError(), "");
    EXPECT_EQ(openingError(), "") << "a password is known for the whole run";
    engine().removePassword("not this one");
    EXPECT_EQ(openingError(), "");
    engine().removePassword(kPassword);
    EXPECT_EQ(openingError(), refusal());
    engine().addPassword("another");
    engine().addPassword(kPassword);
    engine().removeAllPasswords();
    EXPECT_EQ(openingError(), refusal());
}

TEST_F(ProtectedTable, UnprotectingWritesThePlainTableBack)
{
    protect();
    engine().addPassword(kPassword);
    // Each copy carries the order blocks with the triggers that keep them.
    EXPECT_TRUE(engine().checkTable(dir.path(), "T.DB").empty());
    engine().unprotectTable(dir.path(), "T.DB");
    engine().removeAllPasswords();
    EXPECT_TRUE(engine().checkTable(dir.path(), "T.DB").empty());
    EXPECT_FALSE(engine().tableProtected(dir.path(), "T.DB"));
    EXPECT_EQ(bytesOf(path()).rfind("SQLite format 3", 0), 0u);
    auto table = engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
    EXPECT_EQ(table->read(first)->values[2], kSecretText);
    const RowId added = table->insert(std::nullopt, {"Novo", "", std::nullopt});
    EXPECT_GT(added, highest);
    table->setOrder("ByTitulo");
    EXPECT_EQ(table->rowNumber(added), 1);
    EXPECT_EQ(table->rowAt(2)->id, first);
    // No copy is left beside the table.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
}

TEST_F(ProtectedTable, AProtectedTableGetsANewPasswordOnlyWithItsPresentOne)
{
    protect();
    EXPECT_THROW(engine().protectTable(dir.path(), "T.DB", "nova"), EngineError);
    engine().addPassword(kPassword);
    engine().protectTable(dir.path(), "T.DB", "nova");
    EXPECT_EQ(openingError(), refusal());
    engine().addPassword("nova");
    EXPECT_EQ(openingError(), "");
}

// Each refusal leaves the file as it was, byte for byte.
// What a program keeps about a protected table (a learner's practice of its
// texts) is protected by the same password, which the program never holds.
TEST_F(ProtectedTable, AnotherTableTakesThePasswordThatOpensAProtectedOne)
{
    protect();
    engine().createTable(dir.path(), "Notas.DB", probeSchema());
    const RowId note = engine().openTable(dir.path(), "Notas.DB", OpenMode::ReadWrite)
                           ->insert(std::nullopt, {"Nota", "Ana", std::string("palavras esquecidas")});
    // Plain as made, readable by anyone.
    EXPECT_NE(bytesOf(dir.file("Notas.DB")).find("esquecidas"), std::string::npos);

    // Without the password of T.DB among the run's, nothing changes.
    engine().addPassword("outra senha");
    try {
        engine().protectTableLike(dir.path(), "Notas.DB", dir.path(), "T.DB");
        ADD_FAILURE() << "protected without the key table's password";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::InsufficientRights);
    }
    EXPECT_FALSE(engine().tableProtected(dir.path(), "Notas.DB"));

    engine().addPassword(kPassword);
    engine().addPassword("mais uma");
    engine().protectTableLike(dir.path(), "Notas.DB", dir.path(), "T.DB");
    EXPECT_TRUE(engine().tableProtected(dir.path(), "Notas.DB"));
    EXPECT_EQ(bytesOf(dir.file("Notas.DB")).find("esquecidas"), std::string::npos);

    // Only the password of T.DB opens it.
    engine().removeAllPasswords();
    engine().addPassword("outra senha");
    engine().addPassword("mais uma");
    EXPECT_THROW(engine().openTable(dir.path(), "Notas.DB", OpenMode::ReadOnly), EngineError);
    engine().addPassword(kPassword);
    EXPECT_EQ(engine().openTable(dir.path(), "Notas.DB", OpenMode::ReadOnly)->read(note)->values[2],
              "palavras esquecidas");
    EXPECT_TRUE(engine().checkTable(dir.path(), "Notas.DB").empty());

    // A key table that is not protected has no password to give.
    engine().createTable(dir.path(), "Aberta.DB", probeSchema());
    try {
        engine().protectTableLike(dir.path(), "Notas.DB", dir.path(), "Aberta.DB");
        ADD_FAILURE() << "took a password from a plain table";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::InvalidValue);
    }
}

TEST_F(ProtectedTable, BadInputIsRefusedWithNothingOverwritten)
{
    const auto refused = [&](const std::function<void()>& attempt, std::uint16_t code, const std::string& text) {
        const std::string before = bytesOf(path());
        try {
            attempt();
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code) << e.message();
            EXPECT_THAT(e.message(), HasSubstr(text));
            EXPECT_THAT(e.message(), HasSubstr("File: " + path()));
        }
        EXPECT_TRUE(bytesOf(path()) == before) << "the file changed: " << text;
    };
    refused([&] { engine().protectTable(dir.path(), "T.DB", ""); }, code::InvalidValue, "password that is not empty");
    refused([&] { engine().unprotectTable(dir.path(), "T.DB"); }, code::InvalidValue, "not protected");
    {
        Probe holder({"hold", dir.path(), "T.DB", std::to_string(first)});
        ASSERT_EQ(holder.readLine(), "locked");
        refused([&] { protect(); }, code::TableBusy, "open in a program");
    }
    protect();
    refused([&] { engine().unprotectTable(dir.path(), "T.DB"); }, code::InsufficientRights, "Insufficient rights");
    engine().addPassword("wrong");
    refused([&] { engine().unprotectTable(dir.path(), "T.DB"); }, code::InsufficientRights, "Insufficient rights");
}

TEST_F(ProtectedTable, ADamagedOrShortenedFileIsRefused)
{
    protect();
    engine().addPassword(kPassword);
    const std::string whole = bytesOf(path());
    const auto writeFile = [&](const std::string& bytes) { std::ofstream(path(), std::ios::binary) << bytes; };

    // Cut in the middle of a page: not a table at all.
    writeFile(whole.substr(0, whole.size() - 100));
    EXPECT_THAT(openingError(), HasSubstr("The file is not a table or it is damaged"));
    // A page changed: the pages carry their own checks.
    std::string damaged = whole;
    damaged[2 * 1024 + 500] = char(damaged[2 * 1024 + 500] ^ 0x5A);
    writeFile(damaged);
    std::string problem = openingError();
    if (problem.empty())
        problem = engine().checkTable(dir.path(), "T.DB").empty() ? "" : "damaged";
    EXPECT_NE(problem, "") << "a damaged page went unnoticed";
}

// Cut short by whole pages, the file still opens with its password at its
// first page: what is missing is damage, not a wrong password, and no other
// password is asked for.
TEST_F(ProtectedTable, AFileCutShortByWholePagesIsDamagedNotLocked)
{
    protect();
    const std::string whole = bytesOf(path());
    for (const std::size_t length : {whole.size() - 1024, whole.size() - 4096, std::size_t(2048), std::size_t(1024)}) {
        std::ofstream(path(), std::ios::binary) << whole.substr(0, length);
        for (const OpenMode mode : {OpenMode::ReadWrite, OpenMode::ReadOnly}) {
            engine().addPassword("another");
            engine().addPassword(kPassword);
            try {
                engine().openTable(dir.path(), "T.DB", mode);
                ADD_FAILURE() << length << " bytes opened";
            } catch (const EngineError& e) {
                EXPECT_EQ(e.code(), code::BadFile) << length << " bytes: " << e.message();
                EXPECT_THAT(e.message(), HasSubstr("The file is not a table or it is damaged\nDirectory: " +
                                                   dir.path() + "\nFile: " + path()));
            }
            // Without its password it is still refused as protected.
            engine().removeAllPasswords();
            EXPECT_EQ(openingError(mode), refusal()) << length << " bytes";
        }
    }
}

TEST_F(ProtectedTable, APlainSqliteFileThatIsNoTableIsNotProtected)
{
    // An empty file and a file of text are no tables, protected or not.
    std::ofstream(dir.file("Empty.DB"));
    std::ofstream(dir.file("Text.DB")) << "just some text\n";
    for (const char* name : {"Empty.DB", "Text.DB"}) {
        const std::string before = bytesOf(dir.file(name));
        try {
            engine().protectTable(dir.path(), name, kPassword);
            ADD_FAILURE() << name;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code::BadFile) << name << ": " << e.message();
        }
        EXPECT_TRUE(bytesOf(dir.file(name)) == before) << "the file changed: " << name;
    }
}

// A protect or unprotect killed at any moment leaves the table whole: plain
// or protected, with every row, and sound.
TEST_F(ProtectedTable, AnInterruptedRecodingLeavesTheTableWhole)
{
    ::setenv("TESS_PROBE_PASSWORD", kPassword, 1);
    engine().addPassword(kPassword);
    for (int recodings : {1, 2, 3, 5}) {
        {
            Probe recoder({"recode-loop", dir.path(), "T.DB"});
            for (int n = 0; n < recodings; ++n)
                ASSERT_THAT(recoder.readLine(), ::testing::AnyOf("protected", "plain"));
            // Killed somewhere in the next one.
            ::usleep(useconds_t(7000 * recodings));
            recoder.kill();
        }
        auto table = engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        EXPECT_EQ(table->read(first)->values[2], kSecretText);
        EXPECT_EQ(table->rowCount(), 1);
        table.reset();
        EXPECT_TRUE(engine().checkTable(dir.path(), "T.DB").empty());
    }
    ::unsetenv("TESS_PROBE_PASSWORD");
}

// Copies of the table: a protect or unprotect killed at any moment leaves
// none behind once the table is next opened, and never a plain copy of a
// protected table.
TEST_F(ProtectedTable, AKilledRecodingLeavesNoCopyBehind)
{
    {
        // Enough texts that each recoding takes a while.
        auto table = engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        for (int i = 0; i < 150; ++i)
            table->insert(std::nullopt, {"Poema " + std::to_string(i), "Ana", kSecretText + std::string(20000, '.')});
    }
    ::setenv("TESS_PROBE_PASSWORD", kPassword, 1);
    engine().addPassword(kPassword);
    std::mt19937 random(23);
    for (int round = 0; round < 8; ++round) {
        {
            Probe recoder({"recode-loop", dir.path(), "T.DB"});
            ASSERT_THAT(recoder.readLine(), ::testing::AnyOf("protected", "plain"));
            const auto start = std::chrono::steady_clock::now();
            ASSERT_THAT(recoder.readLine(), ::testing::AnyOf("protected", "plain"));
            const auto recoding = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
            // Killed at a moment of the next recoding.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (recoding.count() + 1)));
            recoder.kill();
        }
        const bool isProtected = engine().tableProtected(dir.path(), "T.DB");
        EXPECT_EQ(engine().openTable(dir.path(), "T.DB", OpenMode::ReadOnly)->rowCount(), 151);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            const std::string name = entry.path().string();
            EXPECT_EQ(name.find(".new-"), std::string::npos) << "round " << round << ": " << name << " is left";
            if (isProtected && entry.is_regular_file()) {
                EXPECT_EQ(bytesOf(name).find("segredo"), std::string::npos)
                    << "round " << round << ": " << name << " holds the texts in clear";
            }
        }
    }
    ::unsetenv("TESS_PROBE_PASSWORD");
}

// What a command left when it died (of this build where the file system has
// no nameless files, or of an older build) goes at the next call about the
// table; a copy whose writer still lives stays until it is done.
TEST_F(ProtectedTable, CopiesThatInterruptedCommandsLeftGoAtTheNextCall)
{
    std::filesystem::create_directory(dir.file("T.DB.new-Ab12Cd"));
    std::ofstream(dir.file("T.DB.new-Ab12Cd/T.DB")) << kSecretText;
    std::ofstream(dir.file("T.DB.new-4242")) << kSecretText;
    std::ofstream(dir.file("T.DB.new-4242-journal")) << kSecretText;
    std::ofstream(dir.file("T.DB.new-Held99")) << kSecretText;
    std::ofstream(dir.file("T.DB.new-notes.txt")) << "the person's own file";
    const int held = ::open(dir.file("T.DB.new-Held99").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto copiesLeft = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().find(".new-") != std::string::npos)
                names.insert(entry.path().filename().string());
        return names;
    };
    EXPECT_TRUE(engine().tableExists(dir.path(), "T.DB"));
    EXPECT_EQ(copiesLeft(), (std::set<std::string>{"T.DB.new-Held99", "T.DB.new-notes.txt"}));
    ::close(held);
    engine().openTable(dir.path(), "T.DB", OpenMode::ReadOnly);
    EXPECT_EQ(copiesLeft(), std::set<std::string>{"T.DB.new-notes.txt"});
}

// A program that opens the table for writing while another protects or
// unprotects it finds it busy: the file it opened was replaced under it,
// which is no reason to take the table for read-only.
TEST_F(ProtectedTable, AnOpeningWhileAnotherProgramRecodesFindsTheTableBusy)
{
    {
        // Enough texts that each recoding takes a while.
        auto table = engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        for (int i = 0; i < 50; ++i)
            table->insert(std::nullopt, {"Poema " + std::to_string(i), "Ana", std::string(20000, '.')});
    }
    ::setenv("TESS_PROBE_PASSWORD", kPassword, 1);
    engine().addPassword(kPassword);
    Probe recoder({"recode-loop", dir.path(), "T.DB"});
    ASSERT_THAT(recoder.readLine(), ::testing::AnyOf("protected", "plain"));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_THAT(recoder.readLine(), ::testing::AnyOf("protected", "plain"));
    const auto recoding =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(5);
    std::map<std::uint16_t, int> outcomes;  // 0: opened
    // Eight openings at random moments, then more until one falls between two
    // recodings: on a loaded machine the gaps are short and the first eight
    // may all meet a recoding.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int n = 0; n < 8 || (outcomes[0] == 0 && std::chrono::steady_clock::now() < deadline); ++n) {
        // At a moment of a recoding, or of the next, when this opening held it up.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (recoding.count() + 1)));
        try {
            EXPECT_EQ(engine().openTable(dir.path(), "T.DB", OpenMode::ReadWrite)->rowCount(), 51);
            ++outcomes[0];
        } catch (const EngineError& e) {
            if (outcomes[e.code()]++ == 0) {
                EXPECT_EQ(e.code(), code::TableBusy) << e.message();
            }
        }
    }
    EXPECT_GT(outcomes[0], 0);
    ::unsetenv("TESS_PROBE_PASSWORD");
}

}  // namespace
