// The administrator's commands on a library on a server, run as a teacher
// would: an alias over the server, the texts table made there, texts
// added, listed and shown through the same commands as on a directory.
#include "platform/storage/common/storage.h"
#include "tests/support/postgresserver.h"
#include "tests/platform/storage/common/adminshell.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using ::testing::HasSubstr;

namespace {

using Result = AdminResult;

class PostgresAdminTest : public ::testing::Test {
protected:
    // The config path is exported before the file is written, and the file starts with an empty
    // [Aliases] section, so every alias a test uses is one that the test sets itself.
    void SetUp() override
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\n";
        // This is the one text every add stores. Its byte length is what text list prints in its
        // last column.
        std::ofstream(dir.file("poema.rtf")) << "{\\rtf1\\ansi Minha terra tem palmeiras\\par}";
    }
    // The variable is removed so the config path does not outlive this fixture's temporary
    // directory.
    void TearDown() override { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }

    // Runs one admin command line against dir. The result carries the exit status, stdout and
    // stderr.
    Result admin(const std::string& args) { return runAdminShell(dir, args); }
    // Adds the poem under the given title and author through alias Turma. It returns the command's
    // stdout, which is the new text's number and a newline, e.g. "1\n" for the first add.
    std::string add(const std::string& title, const std::string& author)
    {
        const Result r = admin("text add Turma Memorizar.DB --title '" + title + "' --author '" + author +
                               "' --subject Poesia --first-line 'Minha terra' --text " + dir.file("poema.rtf"));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value. On failure the output is still returned.
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    TempDir dir;
    pgtest::Database db;
};

TEST_F(PostgresAdminTest, ATeacherMakesALibraryOnTheServerAndFillsIt)
{
    // The URI is quoted so the shell passes it as one argument whatever characters it holds.
    const std::string uri = "'" + db.uri() + "'";
    ASSERT_EQ(admin("alias set Turma " + uri).status, 0);
    // alias list prints the name, the kind and the URI, tab-separated.
    EXPECT_EQ(admin("alias list").out, "Turma\tpostgresql\t" + db.uri() + "\n");
    // The table must exist before any text add. The three adds below then get 1, 2 and 3.
    const Result created = admin("table create Turma Memorizar.DB");
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(add("Canção do exílio", "Gonçalves Dias"), "1\n");
    EXPECT_EQ(add("Ouvir estrelas", "Olavo Bilac"), "2\n");
    EXPECT_EQ(add("A Estrela", "Manuel Bandeira"), "3\n");
    // The size is computed from the same literal SetUp writes, so the size column is checked
    // without a fixed number.
    const std::string bytes = std::to_string(std::string("{\\rtf1\\ansi Minha terra tem palmeiras\\par}").size());
    EXPECT_EQ(admin("text list Turma Memorizar.DB").out,
              "1\tCanção do exílio\tGonçalves Dias\tPoesia\tMinha terra\t" + bytes +
                  "\n2\tOuvir estrelas\tOlavo Bilac\tPoesia\tMinha terra\t" + bytes +
                  "\n3\tA Estrela\tManuel Bandeira\tPoesia\tMinha terra\t" + bytes + "\n");
    // The leading numbers follow the index's order, not the order of adding. "A Estrela", added
    // third, shows as 2.
    const Result byAuthor = admin("text list Turma Memorizar.DB --index Autor");
    EXPECT_THAT(byAuthor.out, HasSubstr("1\tCanção do exílio\tGonçalves Dias"));
    EXPECT_THAT(byAuthor.out, HasSubstr("2\tA Estrela\tManuel Bandeira"));
    EXPECT_EQ(admin("text show Turma Memorizar.DB 2 --field Titulo").out, "Ouvir estrelas\n");
    const Result info = admin("table info Turma Memorizar.DB");
    EXPECT_EQ(info.status, 0) << info.err;
    // The table lives in the tessalind schema, and its name is quoted because it contains a dot.
    EXPECT_THAT(info.out, HasSubstr("Server: " + db.uri() + "\nTable: tessalind.\"Memorizar.DB\"\nRows: 3\n"
                                    "Collation: pt_BR\n"));
    EXPECT_EQ(admin("table check Turma Memorizar.DB").out, "ok\n");
    EXPECT_EQ(admin("text delete Turma Memorizar.DB 1").status, 0);
    // Numbers are positions, not stable ids: after text 1 is deleted, "Ouvir estrelas", formerly
    // 2, is listed as 1.
    EXPECT_THAT(admin("text list Turma Memorizar.DB").out, HasSubstr("1\tOuvir estrelas"));
    // What a directory alone has is refused, saying why.
    std::ofstream(dir.file("passwords")) << "segredo\nsegredo\n";
    const Result protect = admin("table protect Turma Memorizar.DB <" + dir.file("passwords"));
    EXPECT_NE(protect.status, 0);
    EXPECT_THAT(protect.err, HasSubstr("A table on a server is not protected by a password"));
    // The error must not echo the password read from stdin.
    EXPECT_EQ(protect.err.find("segredo"), std::string::npos);
    // A required field the program checks first, as on a directory.
    const Result blank = admin("text add Turma Memorizar.DB --title '' --author A --subject S --first-line F --text " +
                               dir.file("poema.rtf"));
    EXPECT_NE(blank.status, 0);
    // An empty title is refused by the program's own check, before the server is asked.
    EXPECT_THAT(blank.err, HasSubstr("--title must have a value"));
}

TEST_F(PostgresAdminTest, TheServersPasswordIsAskedForAndNeverShown)
{
    // Makes a role that logs in only with this password. The alias below connects as that role.
    const std::string role = db.roleWithPassword("giz-e-lousa");
    ASSERT_EQ(admin("alias set Turma '" + db.uriAs(role) + "'").status, 0);
    std::ofstream(dir.file("password")) << "giz-e-lousa\n";
    // The password is read from stdin whenever the server asks for one.
    const Result created = admin("table create Turma Memorizar.DB <" + dir.file("password"));
    EXPECT_EQ(created.status, 0) << created.err;
    const Result added = admin("text add Turma Memorizar.DB --title T --author A --subject S --first-line F --text " +
                               dir.file("poema.rtf") + " <" + dir.file("password"));
    EXPECT_EQ(added.status, 0) << added.err;
    std::ofstream(dir.file("wrong")) << "errada\n";
    const Result refused = admin("text list Turma Memorizar.DB <" + dir.file("wrong"));
    EXPECT_EQ(refused.status, 1);
    // A wrong password exits with status exactly 1 and names the alias, not the password.
    EXPECT_THAT(refused.err, HasSubstr("Insufficient rights: the server asks for a password\nAlias: Turma\n"));
    EXPECT_EQ(refused.err.find("errada"), std::string::npos);
    EXPECT_EQ(admin("text list Turma Memorizar.DB <" + dir.file("password")).out.substr(0, 4), "1\tT\t");
}

// The README's few commands, as a teacher who is not the server's
// administrator runs them: her role may make roles and owns the database;
// she makes the table and the roles of readers and editors. A reader then
// reads and cannot write, an editor writes, and two editors are kept apart
// by the row lock.
TEST_F(PostgresAdminTest, TheReadmesRolesLetReadersReadAndEditorsWrite)
{
    // Role names carry the database's name because PostgreSQL roles are shared by the whole
    // server, so tests on one server do not clash.
    const std::string n = db.name();
    const std::string teacher = "professora_" + n, readers = "leitores_" + n, editors = "editores_" + n;
    const std::string reader = "joana_" + n, editor = "pedro_" + n, otherEditor = "rui_" + n;
    // The teacher owns the database and may create roles. The other roles do not exist yet.
    db.sql("CREATE ROLE " + teacher + " LOGIN CREATEROLE; ALTER DATABASE " + n + " OWNER TO " + teacher);
    // engine.ini is rewritten with four aliases to the same database, one per role.
    std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTurma=" << db.uriAs(teacher) << "\nJoana="
                                          << db.uriAs(reader) << "\nPedro=" << db.uriAs(editor)
                                          << "\nRui=" << db.uriAs(otherEditor) << "\n";
    // Created as the teacher, so the teacher owns the table and may grant on it. The grants below
    // need it to exist first.
    const Result created = admin("table create Turma Memorizar.DB");
    ASSERT_EQ(created.status, 0) << created.err;
    // These statements are run with teacher as the second argument, so the teacher, not the
    // server's administrator, makes the roles and grants.
    db.sql("CREATE ROLE " + readers + "; GRANT SELECT ON tessalind.\"Memorizar.DB\" TO " + readers + ";"
           "CREATE ROLE " + editors + "; GRANT SELECT, INSERT, UPDATE, DELETE ON tessalind.\"Memorizar.DB\" TO " +
               editors + ";"
           "CREATE ROLE " + reader + " LOGIN IN ROLE " + readers + ";"
           "CREATE ROLE " + editor + " LOGIN IN ROLE " + editors + ";"
           "CREATE ROLE " + otherEditor + " LOGIN IN ROLE " + editors + ";",
           teacher);
    // Added through Turma as the teacher, this becomes text 1.
    add("Ouvir estrelas", "Olavo Bilac");

    // An editor adds, changes and deletes, in stored and in an index's order.
    for (const char* title : {"Canção do exílio", "A Estrela", "Motivo"}) {
        // Pedro's adds become texts 2, 3 and 4, so deleting 4 removes "Motivo".
        const Result r = admin(std::string("text add Pedro Memorizar.DB --title '") + title +
                               "' --author Autor --subject Poesia --first-line F --text " + dir.file("poema.rtf"));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(admin("text delete Pedro Memorizar.DB 4").status, 0);
    const Result byTitle = admin("text list Pedro Memorizar.DB --index Titulo");
    EXPECT_EQ(byTitle.status, 0) << byTitle.err;
    // In title order the rows are "A Estrela", "Canção do exílio", then "Ouvir estrelas".
    EXPECT_THAT(byTitle.out, HasSubstr("1\tA Estrela\t"));
    EXPECT_THAT(byTitle.out, HasSubstr("3\tOuvir estrelas\t"));
    EXPECT_EQ(admin("table check Pedro Memorizar.DB").out, "ok\n");

    // A reader reads, and is told she may not write.
    const Result listed = admin("text list Joana Memorizar.DB");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_THAT(listed.out, HasSubstr("Canção do exílio"));
    const Result refused = admin("text delete Joana Memorizar.DB 1");
    EXPECT_NE(refused.status, 0);
    // Joana's role has only SELECT, so the delete is refused. The list after it shows nothing was
    // removed.
    EXPECT_THAT(refused.err, HasSubstr("Cannot modify a read-only dataset"));
    EXPECT_THAT(admin("text list Joana Memorizar.DB").out, HasSubstr("Ouvir estrelas"));

    // A text one editor has open for editing is kept from the other.
    {
        // Opens the table in this process as Pedro. The lock taken below is held by this
        // connection until the unlock.
        std::unique_ptr<storage::Table> editing =
            storage::Engine::instance().openTable("Pedro", "Memorizar.DB", storage::OpenMode::ReadWrite);
        // The first row in stored order is text 1, the same one Rui tries to delete.
        const std::optional<storage::Row> first = editing->first();
        ASSERT_TRUE(first);
        editing->lock(first->id);
        const Result kept = admin("text delete Rui Memorizar.DB 1");
        EXPECT_NE(kept.status, 0);
        EXPECT_THAT(kept.err, HasSubstr("The row is being edited in another program"));
        // The unlock comes before the block ends, so Rui's next delete of text 1 succeeds and
        // Joana no longer sees it.
        editing->unlock(first->id);
    }
    EXPECT_EQ(admin("text delete Rui Memorizar.DB 1").status, 0);
    EXPECT_THAT(admin("text list Joana Memorizar.DB").out, ::testing::Not(HasSubstr("Ouvir estrelas")));
}

}  // namespace
