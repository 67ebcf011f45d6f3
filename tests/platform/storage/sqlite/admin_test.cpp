// The engine's commands of the administrator tool, run as a user would.
#include "platform/storage/common/storage.h"
#include "tests/support/asuser.h"
#include "tests/support/probe.h"
#include "tests/support/smallfilesystem.h"
#include "tests/platform/storage/common/adminshell.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <sys/stat.h>

using namespace storage;
using ::testing::HasSubstr;

namespace {

using Result = AdminResult;

class AdminTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nLivros=" << dir.path() << "\n";
    }
    void TearDown() override { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }

    Result admin(const std::string& args) { return runAdminShell(dir, args); }
    void makeTable()
    {
        TableSchema s;
        s.fields = {{"Titulo", FieldType::String, 10, true}, {"Texto", FieldType::Memo, 240, true}};
        s.indexes = {{"ByTitulo", {"Titulo"}, true, false}};
        Engine::instance().createTable("Livros", "T.DB", s);
        auto table = Engine::instance().openTable("Livros", "T.DB", OpenMode::ReadWrite);
        table->insert(std::nullopt, {"Um", "x"});
        table->insert(std::nullopt, {"Dois", "y"});
    }
    void rawSql(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("T.DB").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    TempDir dir;
};

TEST_F(AdminTest, AliasesAreListedSetAndRemoved)
{
    EXPECT_EQ(admin("alias set Outro /srv/textos").status, 0);
    EXPECT_EQ(admin("alias set Turma 'postgresql://escola.example/poemas?sslmode=verify-full'").status, 0);
    EXPECT_EQ(admin("alias list").out, "Livros\tlocal\t" + dir.path() +
                                           "\nOutro\tlocal\t/srv/textos\n"
                                           "Turma\tpostgresql\tpostgresql://escola.example/poemas?sslmode=verify-full\n");
    EXPECT_EQ(admin("alias remove outro").status, 0);
    EXPECT_EQ(admin("alias remove turma").status, 0);
    EXPECT_EQ(admin("alias list").out, "Livros\tlocal\t" + dir.path() + "\n");
    // A password on the command line is refused, and not repeated.
    const Result password = admin("alias set Turma postgresql://ana:segredo@escola.example/poemas");
    EXPECT_EQ(password.status, 1);
    EXPECT_THAT(password.err, HasSubstr("An alias cannot hold the server's password"));
    EXPECT_EQ(password.err.find("segredo"), std::string::npos) << password.err;
    const Result missing = admin("alias remove Outro");
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("Unknown database alias\nAlias: Outro\n"));
    const Result usage = admin("alias set OnlyName");
    EXPECT_EQ(usage.status, 1);
    EXPECT_THAT(usage.err, HasSubstr("alias set NAME DIRECTORY|postgresql://SERVER/DATABASE"));
}

TEST_F(AdminTest, InfoShowsFieldsIndexesPicturesAndRows)
{
    makeTable();
    EXPECT_EQ(admin("table set-picture Livros T.DB Titulo '&*?'").status, 0);
    const Result info = admin("table info Livros T.DB");
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, "File: " + dir.file("T.DB") +
                            "\nRows: 2\nCollation: root\nFields:\n  1\tTitulo\tString\t10\trequired\n  2\tTexto\tMemo\t240\trequired\n"
                            "Indexes:\n  ByTitulo\tTitulo\tcase-insensitive\nPictures:\n  Titulo\t&*?\n");
    const Result badPicture = admin("table set-picture Livros T.DB Titulo '{a,b'");
    EXPECT_EQ(badPicture.status, 1);
    EXPECT_THAT(badPicture.err, HasSubstr("{a,b"));
    EXPECT_THAT(admin("table info Livros T.DB").out, HasSubstr("Pictures:\n  Titulo\t&*?\n"));
    const Result noField = admin("table set-picture Livros T.DB Nada '#'");
    EXPECT_EQ(noField.status, 1);
    EXPECT_THAT(noField.err, HasSubstr("The table has no such field"));
    const Result noTable = admin("table info Livros Nada.DB");
    EXPECT_EQ(noTable.status, 1);
    EXPECT_THAT(noTable.err, HasSubstr("Table does not exist\nAlias: Livros\nFile: " + dir.file("Nada.DB")));
}

TEST_F(AdminTest, CheckSaysOkOrNamesEachProblem)
{
    makeTable();
    const Result sound = admin("table check Livros T.DB");
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(sound.out, "ok\n");
    struct Case {
        const char* damage;
        const char* problem;
    };
    for (const Case c : {Case{"UPDATE tess_rows SET k1 = 'zz' WHERE id = 1",
                              "Row 1: the index key of field 'Titulo' does not match its value"},
                         Case{"UPDATE tess_rows SET v1 = 'far too long a title', k1 = 'far too long a title' WHERE id = 2",
                              "Row 2: field 'Titulo' is longer than its size"},
                         Case{"UPDATE tess_table SET value = 7 WHERE key = 'rows'",
                              "The recorded row count differs from the 2 rows stored"},
                         Case{"DROP INDEX tess_index_1", "Index 'ByTitulo' is missing"},
                         // Required values that are gone, as another program may leave them.
                         Case{"DELETE FROM tess_memo2", "Row 1: the memo of required field 'Texto' is missing\n"
                                                        "Row 2: the memo of required field 'Texto' is missing"},
                         Case{"UPDATE tess_memo2 SET bytes = x'' WHERE id = 2",
                              "Row 2: required field 'Texto' has no value"},
                         Case{"UPDATE tess_rows SET v1 = NULL, k1 = NULL WHERE id = 1",
                              "Row 1: required field 'Titulo' has no value"},
                         Case{"DELETE FROM tess_table WHERE key = 'format'", "no table format mark"}}) {
        std::filesystem::remove(dir.file("T.DB"));
        std::filesystem::remove(dir.file("T.DB-wal"));
        std::filesystem::remove(dir.file("T.DB-shm"));
        makeTable();
        rawSql(c.damage);
        const Result damaged = admin("table check Livros T.DB");
        EXPECT_EQ(damaged.status, 1) << c.damage;
        EXPECT_THAT(damaged.err, HasSubstr(c.problem)) << c.damage;
    }
}

// The files SQLite keeps beside a table are no tables, plain or protected:
// the tool says so, and asks for no password.
TEST_F(AdminTest, ASideFileOfATableIsNoTable)
{
    makeTable();
    {
        // Held open, so that the -wal and -shm files hold what SQLite keeps there.
        auto table = Engine::instance().openTable("Livros", "T.DB", OpenMode::ReadWrite);
        table->insert(std::nullopt, {"Tres", "z"});
        for (const char* side : {"T.DB-shm", "T.DB-wal"}) {
            const Result info = admin(std::string("table info Livros ") + side + " </dev/null");
            EXPECT_EQ(info.status, 1) << side;
            EXPECT_THAT(info.err, HasSubstr("The file is not a table or it is damaged")) << side;
            EXPECT_THAT(info.err, HasSubstr("File: " + dir.file(side))) << side;
            EXPECT_THAT(info.err, ::testing::Not(HasSubstr("password"))) << side;
        }
    }
}

// A full disk: every command says so and goes on, and what was stored stays.
// SQLite maps the -shm file into memory, and on a file system whose blocks
// are smaller than a memory page a page of it may lack blocks when the disk
// fills: writing to it must not stop the process with SIGBUS.
TEST_F(AdminTest, OnAFullDiskEveryCommandSaysSoAndNoneDies)
{
    SmallFileSystem fs(12);
    if (!fs.available())
        GTEST_SKIP() << fs.why();
    ASSERT_EQ(admin("alias set Cheio " + fs.path()).status, 0);
    ASSERT_EQ(admin("table create Cheio M.DB").status, 0);
    {
        std::ofstream text(dir.file("long.rtf"));
        text << "{\\rtf1 ";
        for (int i = 0; i < 160000; ++i)
            text << "palavra ";
        text << "}";
    }
    const std::string add =
        "text add Cheio M.DB --title T --author A --subject S --first-line F --text " + dir.file("long.rtf");
    const auto saysTheDiskIsFull = [](const Result& r) {
        return r.status == 1 && r.err.find("The disk is full") != std::string::npos;
    };
    ASSERT_EQ(admin(add).status, 0);
    int stored = 1;
    // Another program has the table open all along, as the register window
    // may: the -shm file then stays as it is between the commands.
    Probe holder({"hold", fs.path(), "M.DB", "1"});
    ASSERT_EQ(holder.readLine(), "locked");

    // Texts of 1.3 MB until the disk is full.
    Result last;
    for (int n = 0; n < 12; ++n) {
        last = admin(add);
        if (last.status != 0)
            break;
        ++stored;
    }
    EXPECT_TRUE(saysTheDiskIsFull(last)) << last.status << ": " << last.err;

    // The -shm file without its blocks, and the disk full to the last block:
    // the first write to the mapped WAL index has nowhere to go.
    {
        const int fd = ::open(fs.file("M.DB-shm").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, 1 << 20), 0);
        ::close(fd);
    }
    fs.fill();
    for (const std::string& command : {std::string("table check Cheio M.DB"), std::string("text list Cheio M.DB"), add}) {
        const Result r = admin(command);
        EXPECT_TRUE(saysTheDiskIsFull(r)) << command << " ended with " << r.status << ": " << r.err;
    }

    fs.unfill();
    const Result check = admin("table check Cheio M.DB");
    EXPECT_EQ(check.out, "ok\n") << check.err;
    const Result list = admin("text list Cheio M.DB");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), stored);
}

}  // namespace

namespace {

// A table in a directory its reader may not write is read through the -wal
// and -shm files the last writer left: no command may take them away, not
// even one that fails.
TEST_F(AdminTest, CommandsKeepTheSideFilesAReaderNeeds)
{
    ::chmod(dir.path().c_str(), 0755);
    makeTable();
    const auto sideFiles = [&] {
        return std::filesystem::exists(dir.file("T.DB-wal")) && std::filesystem::exists(dir.file("T.DB-shm"));
    };
    ASSERT_TRUE(sideFiles());
    for (const char* command : {"table set-picture Livros T.DB Titulo '&*?'", "table set-picture Livros T.DB Titulo ''",
                                "table set-picture Livros T.DB Nada '#'", "table set-picture Livros T.DB Titulo '{a,b'",
                                "table info Livros T.DB", "table check Livros T.DB"}) {
        admin(command);
        EXPECT_TRUE(sideFiles()) << command;
    }
    EXPECT_EQ(admin("table set-picture Livros T.DB Titulo '&*?'").status, 0);
    ::chmod(dir.file("T.DB").c_str(), 0644);
    EXPECT_EQ(asUserWithoutWriteRights([&]() -> std::string {
                  auto table = Engine::instance().openTable("Livros", "T.DB", OpenMode::ReadOnly);
                  return table->rowCount() == 2 && table->schema().pictures.size() == 1 ? "" : "not the rows written";
              }),
              "");
}

}  // namespace
