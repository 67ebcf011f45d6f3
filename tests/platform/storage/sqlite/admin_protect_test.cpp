// The administrator tool on protected tables: protect and unprotect, and the
// password asked by every command that opens a protected table, read from
// standard input here as a script gives it.
#include "tests/platform/storage/common/adminshell.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

using ::testing::HasSubstr;

namespace {

using Result = AdminResult;

class AdminProtectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nLivros=" << dir.path() << "\n";
        std::ofstream(dir.file("poema.rtf")) << "{\\rtf1 Um segredo em verso}";
        ASSERT_EQ(admin("table create Livros T.DB").status, 0);
        ASSERT_EQ(admin("text add Livros T.DB --title Diario --author Ana --subject Poesia --first-line Era "
                        "--text " + dir.file("poema.rtf"))
                      .status,
                  0);
    }
    void TearDown() override { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }

    // Runs the tool with `input` as its standard input (nothing: none at all).
    Result admin(const std::string& args, const std::string& input = "") { return runAdminShell(dir, args, input); }
    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string table() const { return slurp(dir.file("T.DB")); }

    TempDir dir;
};

TEST_F(AdminProtectTest, ProtectAsksTwiceAndEveryOpeningAsksThePassword)
{
    ASSERT_EQ(admin("table protect Livros T.DB", "senha\nsenha\n").status, 0);
    EXPECT_EQ(table().find("Diario"), std::string::npos);
    EXPECT_EQ(table().find("segredo"), std::string::npos);

    Result listed = admin("text list Livros T.DB", "senha\n");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_THAT(listed.out, HasSubstr("Diario\tAna"));
    EXPECT_EQ(admin("table check Livros T.DB", "senha\n").out, "ok\n");
    EXPECT_THAT(admin("table info Livros T.DB", "senha\n").out, HasSubstr("Rows: 1"));
    EXPECT_EQ(admin("text show Livros T.DB 1", "senha\n").status, 0);

    const Result wrong = admin("text list Livros T.DB", "errada\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_THAT(wrong.err, HasSubstr("Insufficient rights: the table is protected by a password\nAlias: Livros\n"
                                     "File: " + dir.file("T.DB")));
    EXPECT_EQ(wrong.err.find("errada"), std::string::npos) << "the password was echoed";
    EXPECT_EQ(admin("table info Livros T.DB", "errada\n").status, 1);
    const Result none = admin("text list Livros T.DB");
    EXPECT_EQ(none.status, 1);
    EXPECT_THAT(none.err, HasSubstr("no password given"));

    ASSERT_EQ(admin("table unprotect Livros T.DB", "senha\n").status, 0);
    EXPECT_EQ(table().rfind("SQLite format 3", 0), 0u);
    EXPECT_THAT(admin("text list Livros T.DB").out, HasSubstr("Diario\tAna"));
}

TEST_F(AdminProtectTest, ABadPasswordChangesNothing)
{
    const std::string plain = table();
    struct Case {
        const char* what;
        const char* args;
        const char* input;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "table protect Livros T.DB", "\n\n", "the password is empty"},
        {"the two differ", "table protect Livros T.DB", "senha\nsenah\n", "the two passwords differ"},
        {"asked once", "table protect Livros T.DB", "senha\n", "no password given"},
        {"plain table", "table unprotect Livros T.DB", "", "The table is not protected"},
    };
    for (const Case& c : cases) {
        const Result r = admin(c.args, c.input);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.what;
        EXPECT_TRUE(table() == plain) << "the table changed: " << c.what;
    }
    ASSERT_EQ(admin("table protect Livros T.DB", "senha\nsenha\n").status, 0);
    const std::string protectedTable = table();
    EXPECT_EQ(admin("table unprotect Livros T.DB", "errada\n").status, 1);
    EXPECT_EQ(admin("table protect Livros T.DB", "errada\nnova\nnova\n").status, 1);
    EXPECT_TRUE(table() == protectedTable) << "a wrong password changed the table";
    // The present password gives the table a new one.
    ASSERT_EQ(admin("table protect Livros T.DB", "senha\nnova\nnova\n").status, 0);
    EXPECT_EQ(admin("text list Livros T.DB", "senha\n").status, 1);
    EXPECT_EQ(admin("text list Livros T.DB", "nova\n").status, 0);
}

}  // namespace
