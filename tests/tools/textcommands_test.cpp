// The administrator's text commands, run as a user runs them: each test gets
// a directory of its own behind an alias of its own configuration file.
#include "platform/storage/common/storage.h"
#include "tests/support/tempdir.h"
#include "tests/tools/toolrun.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// The process's own environment, copied into the forked child's in peak().
extern char** environ;

using ::testing::HasSubstr;

namespace {

// Each test gets a fresh TempDir, a configuration file aliasing Livros to it and an empty table
// Memorizar.DB there, created through the tool itself.
class TextCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The alias points Livros at the test's directory, so every table a test creates or lists
        // lives there and goes with it.
        config = dir.file("engine.ini");
        std::ofstream(config) << "[Aliases]\nLivros=" << dir.path() << "\n";
        // A failure here stops the test before its body, which would otherwise run against a
        // missing table.
        ASSERT_EQ(admin({"table", "create", "Livros", "Memorizar.DB"}).status, 0);
    }

    // Runs the tool with the system environment plus the test's configuration and Qt's offscreen
    // platform, so no display is needed.
    ToolRun admin(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALIND_ENGINE_CONFIG"), QString::fromStdString(config));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return runAdmin(args, env);
    }

    // Adds a text with fixed author, subject and first line; a null title leaves --title out of
    // the arguments.
    ToolRun add(const QString& title, const QString& textFile)
    {
        QStringList args = {"text", "add", "Livros", "Memorizar.DB", "--author", "Olavo Bilac", "--subject",
                            "Estrelas", "--first-line", "Ora (direis)", "--text", textFile};
        if (!title.isNull())
            args << "--title" << title;
        return admin(args);
    }

    // Writes the bytes unchanged, replacing any file of that name, and gives the path as a
    // std::string.
    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        return dir.file(name);
    }

    // The tool's standard output for text list without an index, which is the table's stored
    // order.
    std::string list() { return admin({"text", "list", "Livros", "Memorizar.DB"}).out; }

    // Runs the tool as admin() does, its output thrown away, and gives the
    // most memory it held: its peak resident set in KiB, of that process
    // alone. It is forked, not spawned: a process spawned with this one's
    // memory shared until it starts the tool would be counted as large as
    // this one ever was; a forked one starts from what this one holds now.
    struct Peak {
        // Stays -1 when the fork or the wait fails, or when the tool ends by a signal.
        int status = -1;
        // The child's ru_maxrss; stays 0 when the wait fails.
        long kib = 0;
    };
    Peak peak(const QStringList& args)
    {
        // argv[0] is the full path beside the test binary, since execve does not search PATH.
        std::vector<std::string> words{(QCoreApplication::applicationDirPath() + "/tessalind-admin").toStdString()};
        for (const QString& a : args)
            words.push_back(a.toStdString());
        // The two variables go first, and any copies of them already in this process's environment
        // are dropped, so the child sees one value of each.
        std::vector<std::string> env{"TESSALIND_ENGINE_CONFIG=" + config, "QT_QPA_PLATFORM=offscreen"};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("TESSALIND_ENGINE_CONFIG=", 0) != 0 && std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.emplace_back(*e);
        // The char pointers point into the strings of the vectors, which stay alive until after
        // execve; the list ends with the null pointer execve needs.
        const auto pointers = [](std::vector<std::string>& strings) {
            std::vector<char*> out;
            for (std::string& w : strings)
                out.push_back(w.data());
            out.push_back(nullptr);
            return out;
        };
        // Both lists are built before the fork, so the child does no more than open, dup2, execve
        // and _exit.
        std::vector<char*> argv = pointers(words), envp = pointers(env);
        const pid_t pid = ::fork();
        // In the child: if execve returns, _exit(127) ends it without running this process's
        // destructors or atexit handlers.
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        Peak result;
        int status = 0;
        rusage usage{};
        // wait4 reports the resources of that one child; if it fails, the Peak keeps its defaults.
        if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
            // An end by a signal gives -1, as in ToolRun.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.kib = usage.ru_maxrss;
        }
        return result;
    }
    // The shortest valid add command for a title and a text file.
    QStringList addArgs(const QString& title, const std::string& textFile)
    {
        return {"text", "add", "Livros", "Memorizar.DB", "--title", title, "--author", "A", "--subject", "S",
                "--first-line", "F", "--text", QString::fromStdString(textFile)};
    }

    TempDir dir;
    std::string config;
};

}  // namespace

TEST_F(TextCommands, AddListShowAndDelete)
{
    // A memo is bytes: code page escapes, a lone high byte, no final newline.
    const std::string rtf = "{\\rtf1\\ansi Ora (direis) ouvir estrelas! Certo\\par \xE1}";
    // The file is passed by path; the tool reads the bytes itself.
    const QString file = QString::fromStdString(writeFile("poema.rtf", rtf));
    const ToolRun first = add(QStringLiteral("Ouvir Estrelas"), file);
    ASSERT_EQ(first.status, 0) << first.err;
    // Each add prints the number of the row it made, counting from 1.
    EXPECT_EQ(first.out, "1\n");
    EXPECT_EQ(add(QStringLiteral("Via L\u00e1ctea"), file).out, "2\n");

    // A listing line is the row number, title, author, subject, first line and the text's size in
    // bytes, here rtf.size(); the title is printed in UTF-8, á as C3 A1.
    EXPECT_EQ(list(), "1\tOuvir Estrelas\tOlavo Bilac\tEstrelas\tOra (direis)\t" + std::to_string(rtf.size()) +
                          "\n2\tVia L\xC3\xA1" "ctea\tOlavo Bilac\tEstrelas\tOra (direis)\t" +
                          std::to_string(rtf.size()) + "\n");
    // Texto comes back byte for byte, with no newline added, while the title below ends with one;
    // field names are taken in either case.
    EXPECT_EQ(admin({"text", "show", "Livros", "Memorizar.DB", "1", "--field", "Texto"}).out, rtf);
    EXPECT_EQ(admin({"text", "show", "Livros", "Memorizar.DB", "2", "--field", "titulo"}).out,
              "Via L\xC3\xA1" "ctea\n");
    // Without --field, every field is printed as a labelled line.
    EXPECT_THAT(admin({"text", "show", "Livros", "Memorizar.DB", "2"}).out,
                HasSubstr("Titulo: Via L\xC3\xA1" "ctea\nAutor: Olavo Bilac\n"));

    ASSERT_EQ(admin({"text", "delete", "Livros", "Memorizar.DB", "1"}).status, 0);
    // Deleting row 1 renumbers the rest: the former row 2 is now 1.
    EXPECT_THAT(list(), ::testing::StartsWith("1\tVia L"));
}

// The titles of a listing, in its order.
std::vector<std::string> titlesOf(const std::string& listing)
{
    std::vector<std::string> out;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // The title is the second tab-separated column; a line with no tab gives npos for first,
        // npos + 1 wraps to 0, and the whole line is taken.
        const std::size_t first = line.find('\t');
        out.push_back(line.substr(first + 1, line.find('\t', first + 1) - first - 1));
    }
    return out;
}

TEST_F(TextCommands, ListsInTheDictionaryOrderOfAnIndexOfTheTablesCollation)
{
    const QString file = QString::fromStdString(writeFile("t.rtf", "{\\rtf1 x}"));
    // Expected pt_BR order: base letters decide first, accents and case only break ties, so Água
    // viva sorts as agua, after Açucena and before Anarquistas, and ação comes before Açucena.
    const std::vector<std::string> portuguese = {"Abelha", "a\xC3\xA7\xC3\xA3o", "A\xC3\xA7ucena", "\xC3\x81gua viva",
                                                 "Anarquistas", "\xC3\x81rvore", "\xC3\x89ramos seis",
                                                 "\xC3\x8D" "caro", "\xC3\x94nibus", "Zebra"};
    // Added in a scrambled order, so only an index can give the order above.
    for (const char* title : {"Zebra", "\xC3\x94nibus", "\xC3\x81gua viva", "Abelha", "\xC3\x89ramos seis", "a\xC3\xA7\xC3\xA3o",
                              "\xC3\x8D" "caro", "Anarquistas", "A\xC3\xA7ucena", "\xC3\x81rvore"})
        ASSERT_EQ(add(QString::fromUtf8(title), file).status, 0);
    // A table created without --collation reports pt_BR.
    EXPECT_THAT(admin({"table", "info", "Livros", "Memorizar.DB"}).out, HasSubstr("\nCollation: pt_BR\n"));
    EXPECT_EQ(titlesOf(admin({"text", "list", "Livros", "Memorizar.DB", "--index", "titulo"}).out), portuguese);
    // Without an index, rows come in the order added, and Zebra went in first.
    EXPECT_EQ(titlesOf(list()).front(), "Zebra");  // stored order without an index
    const ToolRun unknown = admin({"text", "list", "Livros", "Memorizar.DB", "--index", "Nenhum"});
    EXPECT_EQ(unknown.status, 1);
    // An index name the table lacks is refused with status 1.
    EXPECT_THAT(unknown.err, HasSubstr("Index 'Nenhum' not found"));

    // A Swedish dictionary puts Å, Ä and Ö after Z.
    ASSERT_EQ(admin({"table", "create", "Livros", "Svenska.DB", "--collation", "sv"}).status, 0);
    EXPECT_THAT(admin({"table", "info", "Livros", "Svenska.DB"}).out, HasSubstr("\nCollation: sv\n"));
    // Added out of order, so what shows is the index's order.
    for (const char* title : {"\xC3\x96ster", "Zebra", "\xC3\x85sa", "Apa"}) {
        QStringList args = {"text", "add", "Livros", "Svenska.DB", "--title", QString::fromUtf8(title), "--author", "A",
                            "--subject", "S", "--first-line", "F", "--text", file};
        ASSERT_EQ(admin(args).status, 0);
    }
    EXPECT_EQ(titlesOf(admin({"text", "list", "Livros", "Svenska.DB", "--index", "Titulo"}).out),
              (std::vector<std::string>{"Apa", "Zebra", "\xC3\x85sa", "\xC3\x96ster"}));
    // An unknown locale is refused and no table is left behind, so info on it fails too.
    const ToolRun bad = admin({"table", "create", "Livros", "Nada.DB", "--collation", "xx_YY"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_THAT(bad.err, HasSubstr("'xx_YY' is not a locale"));
    EXPECT_EQ(admin({"table", "info", "Livros", "Nada.DB"}).status, 1);
}

TEST_F(TextCommands, ListKeepsOneLinePerRowWhateverTheStringsHold)
{
    const QString file = QString::fromStdString(writeFile("t.rtf", "{\\rtf1 x}"));
    // A tab and a backslash in one title.
    ASSERT_EQ(add(QStringLiteral("a\tb\\c"), file).status, 0);
    // The tab is printed as \t and the backslash doubled, so a row stays on one line and its
    // columns still split on tabs.
    EXPECT_THAT(list(), ::testing::StartsWith("1\ta\\tb\\\\c\t"));
}

namespace {

// One refused command and the message that must follow the tool's name on standard error.
struct FailingCase {
    const char* name;
    QStringList args;  // after the program's name
    const char* message;
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const FailingCase& c, std::ostream* os) { *os << c.name; }

// One character more than the 50 the Titulo field holds.
const QString longTitle(51, QLatin1Char('t'));

// @TEXT@ is replaced in each run by the path of a readable text file in the test's directory;
// /dev/null reads as an empty file and / as a directory.
const FailingCase failingCases[] = {
    {"NoTitle",
     {"text", "add", "Livros", "Memorizar.DB", "--author", "A", "--subject", "S", "--first-line", "F", "--text",
      "@TEXT@"},
     "--title must have a value: every text has its Titulo"},
    {"NoText", {"text", "add", "Livros", "Memorizar.DB", "--title", "T", "--author", "A", "--subject", "S",
                "--first-line", "F"},
     "--text must have a value: every text has its Texto"},
    {"TitleTooLong",
     {"text", "add", "Livros", "Memorizar.DB", "--title", longTitle, "--author", "A", "--subject", "S",
      "--first-line", "F", "--text", "@TEXT@"},
     "TabMemoria: Value for field 'Titulo' is 51 characters long; the field holds at most 50"},
    {"TextFileMissing",
     {"text", "add", "Livros", "Memorizar.DB", "--title", "T", "--author", "A", "--subject", "S", "--first-line",
      "F", "--text", "/nonexistent/poem.rtf"},
     "cannot read /nonexistent/poem.rtf: No such file or directory"},
    {"EmptyFirstLine",
     {"text", "add", "Livros", "Memorizar.DB", "--title", "T", "--author", "A", "--subject", "S", "--first-line", "",
      "--text", "@TEXT@"},
     "--first-line must have a value: every text has its PrimeiraLinha"},
    {"EmptyTextFile",
     {"text", "add", "Livros", "Memorizar.DB", "--title", "T", "--author", "A", "--subject", "S", "--first-line",
      "F", "--text", "/dev/null"},
     "the file of --text, /dev/null, is empty: every text has its Texto"},
    {"TextFileIsADirectory",
     {"text", "add", "Livros", "Memorizar.DB", "--title", "T", "--author", "A", "--subject", "S", "--first-line",
      "F", "--text", "/"},
     "cannot read /: Is a directory"},
    {"UnknownOption", {"text", "add", "Livros", "Memorizar.DB", "--titel", "T"}, "unknown option --titel"},
    {"UnknownAlias", {"text", "list", "Ninguem", "Memorizar.DB"}, "Unknown database alias\nAlias: Ninguem"},
    {"TableExists", {"table", "create", "Livros", "Memorizar.DB"}, "The table already exists"},
    {"ShowPastTheEnd", {"text", "show", "Livros", "Memorizar.DB", "2"}, "there is no row 2: the table has 1 row"},
    {"ShowRowZero", {"text", "show", "Livros", "Memorizar.DB", "0"}, "'0' is not a row number"},
    {"ShowUnknownField", {"text", "show", "Livros", "Memorizar.DB", "1", "--field", "Ano"},
     "there is no field 'Ano'; the fields are Titulo, Autor, Assunto, PrimeiraLinha, Texto"},
    {"DeleteNotANumber", {"text", "delete", "Livros", "Memorizar.DB", "um"}, "'um' is not a row number"},
    {"DeletePastTheEnd", {"text", "delete", "Livros", "Memorizar.DB", "7"}, "there is no row 7"},
};

// Runs each failing case over the TextCommands fixture.
class TextCommandFailures : public TextCommands, public ::testing::WithParamInterface<FailingCase> {};

}  // namespace

TEST_P(TextCommandFailures, GoToStandardErrorWithStatusOneAndStoreNothing)
{
    const QString file = QString::fromStdString(writeFile("t.rtf", "{\\rtf1 x}"));
    // One existing row, so row 2 is past the end and the messages say the table has 1 row.
    ASSERT_EQ(add(QStringLiteral("Existente"), file).status, 0);
    // The listing taken before, compared after, shows the refused command stored nothing.
    const std::string before = list();
    QStringList args = GetParam().args;
    // Puts in this test's file, whose directory differs on each run.
    args.replaceInStrings(QStringLiteral("@TEXT@"), file);
    const ToolRun run = admin(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr(std::string("tessalind-admin: ") + GetParam().message));
    EXPECT_EQ(list(), before);
}

// Each instance takes the case's name, so a failure names the command.
INSTANTIATE_TEST_SUITE_P(Table, TextCommandFailures, ::testing::ValuesIn(failingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Run without a desktop session, as from cron or over ssh, a command that
// succeeds writes nothing to standard error: Qt's diagnostics are not the
// tool's messages.
TEST_F(TextCommands, StandardErrorCarriesOnlyTheToolsOwnMessages)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALIND_ENGINE_CONFIG"), QString::fromStdString(config));
    // Removed so the tool runs with no display, no runtime directory and no platform chosen; even
    // so its standard error must stay empty.
    for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessalind-admin"),
            {"text", "list", "Livros", "Memorizar.DB"});
    // A minute at most; a hang fails the test.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError().toStdString(), "");
}

// A copy of the tool in a directory with no engine library beside it, nor in
// ../lib, and no DLLPATH: opening a table fails with the engine start error.
TEST_F(TextCommands, AMissingEngineLibraryFailsWithTheStartError)
{
    // The copy sits in the test's directory, where no engine library lies.
    const QString copy = QString::fromStdString(dir.file("tessalind-admin"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/tessalind-admin"), copy));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALIND_ENGINE_CONFIG"), QString::fromStdString(config));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Dropped so the loader cannot reach the library through it either.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    p.setProcessEnvironment(env);
    p.start(copy, {"text", "list", "Livros", "Memorizar.DB"});
    ASSERT_TRUE(p.waitForFinished(60000));
    // The tool must still end normally, with status 1 and its own message.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_THAT(p.readAllStandardError().toStdString(),
                HasSubstr("tessalind-admin: An error occurred while attempting to initialize the database engine "
                          "(error $3e01)"));
}

// What the tool holds in memory does not grow with a text it lists, nor with
// one it refuses for being longer than a field holds.
TEST_F(TextCommands, ListingOrRefusingALongTextDoesNotLoadIt)
{
    // 64 MiB of text against a margin of 64 / 2 × 1024 = 32768 KiB, half the text, so a tool that
    // loaded the text would cross the margin.
    constexpr long kTextMiB = 64;
    constexpr long kMarginKiB = kTextMiB / 2 * 1024;
    const std::string small = writeFile("small.rtf", "{\\rtf1 x}");
    ASSERT_EQ(admin(addArgs(QStringLiteral("Curto"), small)).status, 0);
    const QStringList listArgs{"text", "list", "Livros", "Memorizar.DB"};
    // The baseline: the peak when listing only the short text.
    const Peak listingShort = peak(listArgs);
    ASSERT_EQ(listingShort.status, 0);

    std::size_t longSize = 0;
    {
        // 64 × 2^20 = 67108864 letters plus the 8 bytes of the RTF wrapper, 67108872 in all; the
        // string is freed at the block's end, before the next measure.
        const std::string longText = "{\\rtf1 " + std::string(std::size_t(kTextMiB) << 20, 'a') + "}";
        longSize = longText.size();
        ASSERT_EQ(admin(addArgs(QStringLiteral("Longo"), writeFile("long.rtf", longText))).status, 0);
    }
    const Peak listingLong = peak(listArgs);
    EXPECT_EQ(listingLong.status, 0);
    // Listing with the long text may cost at most 32 MiB more than without it.
    EXPECT_LT(listingLong.kib, listingShort.kib + kMarginKiB)
        << "listing took " << listingLong.kib << " KiB, against " << listingShort.kib << " without the long text";
    // The listing still reports the long text's full size.
    EXPECT_THAT(list(), HasSubstr("\t" + std::to_string(longSize) + "\n"));

    // One byte more than a field holds, in a file that takes no disk space.
    const std::string huge = dir.file("huge.rtf");
    std::ofstream(huge) << "{\\rtf1 ";
    // resize_file extends the file with zeros to kMaxValueBytes + 1 bytes.
    std::filesystem::resize_file(huge, std::uintmax_t(storage::kMaxValueBytes) + 1);
    const std::string before = list();
    // The baseline for adding: a short text accepted.
    const Peak addingShort = peak(addArgs(QStringLiteral("Outro"), small));
    ASSERT_EQ(addingShort.status, 0);
    // The huge file is refused, within the same margin over the baseline.
    const Peak addingHuge = peak(addArgs(QStringLiteral("Enorme"), huge));
    EXPECT_EQ(addingHuge.status, 1);
    EXPECT_LT(addingHuge.kib, addingShort.kib + kMarginKiB)
        << "refusing took " << addingHuge.kib << " KiB, against " << addingShort.kib << " for a short text";
    // Run again through admin() to read its message, which peak() throws away.
    const ToolRun refused = admin(addArgs(QStringLiteral("Enorme"), huge));
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("tessalind-admin: " + huge + " has " +
                                       std::to_string(storage::kMaxValueBytes + 1) + " bytes, more than the " +
                                       std::to_string(storage::kMaxValueBytes) + " a field of a table holds"));
    const std::string after = list();
    EXPECT_THAT(after, ::testing::StartsWith(before));
    // Three rows: Curto, Longo and Outro.
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 3) << "the short text added, the huge one not";
}
