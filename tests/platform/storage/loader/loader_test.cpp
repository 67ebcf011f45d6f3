// Finding and loading the engine library: the ELF reader, the loader's
// configuration, the search with absolute directories only, and, run as a
// user runs the administrator tool, that a library planted in the current
// directory is never loaded, as the engine or as a library it needs.
#include "platform/storage/loader/elffile.h"
#include "platform/storage/loader/librarysearch.h"
#include "platform/storage/loader/loaderconfig.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

using namespace storage;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

const std::string engineLibrary = TESS_BINARY_DIR "/lib/libtessalind-engine.so";

}  // namespace

TEST(ElfFile, ReadsWhatALibraryNeeds)
{
    const std::optional<ElfFile> engine = ElfFile::read(engineLibrary);
    ASSERT_TRUE(engine.has_value());
    EXPECT_THAT(engine->needed(), Contains("libsqlite3.so.0"));
    EXPECT_THAT(engine->needed(), Contains("libc.so.6"));
    const std::optional<ElfFile> self = ElfFile::read("/proc/self/exe");
    ASSERT_TRUE(self.has_value());
    EXPECT_TRUE(engine->sameMachine(*self));
    EXPECT_FALSE(ElfFile::read(TESS_SOURCE_DIR "/README.md").has_value());
    EXPECT_FALSE(ElfFile::read("/nonexistent/libx.so").has_value());
}

// Every cut of a real library, and every byte of its headers spoilt, is
// read without a step outside the bytes: as what it still is, or as nothing.
TEST(ElfFile, CutOrSpoiltFilesAreNeverReadOutsideTheirBytes)
{
    const std::string whole = slurp(engineLibrary);
    ASSERT_GT(whole.size(), 4096u);
    for (std::size_t size = 0; size < 4096; size += 7)
        ElfFile::parse(std::string_view(whole).substr(0, size));
    std::string spoilt = whole;
    for (std::size_t at = 0; at < sizeof(Elf64_Ehdr) + 16 * sizeof(Elf64_Phdr); ++at) {
        for (const unsigned char value : {0x00, 0x7F, 0xFF}) {
            spoilt[at] = char(value);
            if (const std::optional<ElfFile> file = ElfFile::parse(spoilt)) {
                for (const std::string& name : file->needed())
                    EXPECT_FALSE(name.empty());
            }
        }
        spoilt[at] = whole[at];
    }
    EXPECT_TRUE(ElfFile::parse(spoilt).has_value());
}

TEST(LoaderConfig, ReadsDirectoriesAndIncludesAsTheLoaderDoes)
{
    using Line = LoaderConfig::Line;
    const std::vector<Line> lines = LoaderConfig::parse("# a comment\n"
                                                          "/usr/local/lib\n"
                                                          "  /opt/a/lib/  # trailing comment\n"
                                                          "include ld.so.conf.d/*.conf /etc/other.conf\n"
                                                          "hwcap 1 nosegneg\n"
                                                          "/opt/b=libc6\n"
                                                          "\n"
                                                          "relative/dir\r\n"
                                                          "includes/are/not/include\n",
                                                          "/etc");
    EXPECT_THAT(lines, ElementsAre(Line{Line::Directory, "/usr/local/lib"}, Line{Line::Directory, "/opt/a/lib"},
                                   Line{Line::Include, "/etc/ld.so.conf.d/*.conf"},
                                   Line{Line::Include, "/etc/other.conf"}, Line{Line::Directory, "/opt/b"},
                                   Line{Line::Directory, "relative/dir"},
                                   Line{Line::Directory, "includes/are/not/include"}));
}

TEST(LoaderConfig, FollowsIncludesInOrderAndStopsALoop)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("conf.d"));
    std::ofstream(dir.file("main.conf")) << "/first\ninclude conf.d/*.conf\n/last\n";
    std::ofstream(dir.file("conf.d/b.conf")) << "/from-b\n";
    std::ofstream(dir.file("conf.d/a.conf")) << "/from-a\ninclude " << dir.file("conf.d/a.conf") << "\n";
    const std::vector<std::string> directories = LoaderConfig::directories(dir.file("main.conf"));
    ASSERT_GE(directories.size(), 4u);
    // a.conf before b.conf, each where the include stands; a.conf's
    // including itself ends after a few rounds.
    EXPECT_EQ(directories.front(), "/first");
    EXPECT_EQ(directories[1], "/from-a");
    EXPECT_EQ(directories[directories.size() - 2], "/from-b");
    EXPECT_EQ(directories.back(), "/last");
    EXPECT_LT(directories.size(), 20u);
    EXPECT_TRUE(LoaderConfig::directories(dir.file("missing.conf")).empty());
}

TEST(LibrarySearch, TakesAbsoluteDirectoriesOnly)
{
    const char* saved = std::getenv("LD_LIBRARY_PATH");
    const std::string restore = saved ? saved : "";
    ::setenv("LD_LIBRARY_PATH", ":relative::/abs/one:.:$ORIGIN/sub:/abs/two:/abs/one:$LIB/x;", 1);
    const std::optional<ElfFile> engine = ElfFile::read(engineLibrary);
    ASSERT_TRUE(engine.has_value());
    const std::vector<std::string> directories = LibrarySearch::directoriesFor(engineLibrary, *engine);
    if (saved)
        ::setenv("LD_LIBRARY_PATH", restore.c_str(), 1);
    else
        ::unsetenv("LD_LIBRARY_PATH");
    ASSERT_GE(directories.size(), 3u);
    EXPECT_EQ(directories[0], "/abs/one");
    EXPECT_EQ(directories[1], TESS_BINARY_DIR "/lib/sub");
    EXPECT_EQ(directories[2], "/abs/two");
    for (const std::string& directory : directories)
        EXPECT_EQ(directory.front(), '/') << directory;
    EXPECT_EQ(std::count(directories.begin(), directories.end(), "/abs/one"), 1);
    // The system's libraries are still found, by absolute paths.
    const std::optional<std::string> sqlite = LibrarySearch::find("libsqlite3.so.0", directories);
    ASSERT_TRUE(sqlite.has_value());
    EXPECT_EQ(sqlite->front(), '/');
    EXPECT_FALSE(LibrarySearch::find("no-such-library.so.9", directories).has_value());
    EXPECT_FALSE(LibrarySearch::find("relative/libsqlite3.so.0", directories).has_value());
}

namespace {

// The administrator tool, copied to a directory of its own (so that no
// engine library lies beside it), run from a directory holding a planted
// library, with an empty element in LD_LIBRARY_PATH.
class PlantedLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.file("bin"));
        std::filesystem::create_directories(dir.file("work"));
        std::filesystem::copy_file(TESS_ADMIN, dir.file("bin/tessalind-admin"));
    }
    int run(const std::string& engineConfig)
    {
        const std::string config = dir.file("engine.ini");
        std::ofstream(config) << engineConfig;
        const std::string command = "cd '" + dir.file("work") + "' && LD_LIBRARY_PATH=: TESS_PLANTED_MARKER='" +
                                    marker() + "' TESSALIND_ENGINE_CONFIG='" + config +
                                    "' QT_QPA_PLATFORM=offscreen '" + dir.file("bin/tessalind-admin") +
                                    "' text list Livros M.DB 2>'" + dir.file("err") + "' >/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void plant(const std::string& name) { std::filesystem::copy_file(TESS_PLANTED_LIBRARY, dir.file("work/" + name)); }
    std::string marker() const { return dir.file("marker"); }
    std::string err() const { return slurp(dir.file("err")); }

    TempDir dir;
};

}  // namespace

TEST_F(PlantedLibrary, AnEngineInTheCurrentDirectoryIsNeverLoaded)
{
    plant("libtessalind-engine.so");
    EXPECT_EQ(run("[Aliases]\nLivros=" + dir.path() + "\n"), 1);
    EXPECT_FALSE(std::filesystem::exists(marker())) << "the planted library ran";
    EXPECT_THAT(err(), HasSubstr("initialize the database engine (error $3e01)"));
}

TEST_F(PlantedLibrary, ALibraryTheEngineNeedsIsNeverTakenFromTheCurrentDirectory)
{
    plant("libsqlite3.so.0");
    // The engine is found where DLLPATH says; the library it needs is looked for.
    const std::string config =
        "[Aliases]\nLivros=" + dir.path() + "\n[Engine]\nDLLPATH=" TESS_BINARY_DIR "/lib\n";
    ASSERT_EQ(run(config), 1) << err();  // the table does not exist, but the engine runs
    EXPECT_FALSE(std::filesystem::exists(marker())) << "the planted library ran";
    EXPECT_THAT(err(), HasSubstr("Table does not exist"));
}
