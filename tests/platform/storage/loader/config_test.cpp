// The engine's configuration file and the search for the engine library.
#include "platform/storage/common/engineconfig.h"
#include "platform/storage/loader/engineloader.h"
#include "platform/storage/common/storage.h"
#include "tests/support/fuzzdictionary.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace storage;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

namespace {

// Points the engine's configuration at a file of the test's own.
class ConfigFile {
public:
    ConfigFile() { ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1); }
    ~ConfigFile() { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }
    void write(const std::string& text) { std::ofstream(dir.file("engine.ini")) << text; }
    TempDir dir;
};

TEST(EngineConfigTest, ParsesAliasesAndTheLibraryDirectory)
{
    const EngineConfig config = EngineConfig::parse("; comment\n[Aliases]\n Tessalind = /data/t \nOutro=/x\n\n"
                                                    "[Engine]\nDLLPATH=/opt/lib\nOTHER=1\n[Later]\nA=B\n",
                                                    "engine.ini");
    EXPECT_FALSE(config.isDefault());
    EXPECT_EQ(config.alias("tessalind"), "/data/t");
    EXPECT_EQ(config.alias("OUTRO"), "/x");
    EXPECT_EQ(config.alias("A"), std::nullopt);
    EXPECT_EQ(config.dllPath(), "/opt/lib");
}

TEST(EngineConfigTest, RefusesMalformedFilesNamingTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case c : {Case{"[Aliases\nA=/x\n", "Malformed section header in the engine configuration\nFile: f.ini\nLine: 1"},
                         Case{"[Aliases]\njust words\n", "Expected NAME=VALUE in the engine configuration\nFile: f.ini\nLine: 2"},
                         Case{"[Aliases]\nA=/x\na=/y\n", "Alias 'a' is defined twice\nFile: f.ini\nLine: 3"}}) {
        try {
            EngineConfig::parse(c.text, "f.ini");
            ADD_FAILURE() << c.text;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code::InvalidConfiguration);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(EngineConfigTest, AByteOrderMarkBeforeTheFirstLineIsSkipped)
{
    const EngineConfig config = EngineConfig::parse("\xEF\xBB\xBF[Aliases]\r\nTessalind=/data/t\r\n", "bom.ini");
    EXPECT_EQ(config.alias("Tessalind"), "/data/t");
    ConfigFile file;
    file.write("\xEF\xBB\xBF; written by an editor that marks UTF-8\n[Aliases]\nLivros=/x\n");
    EXPECT_EQ(EngineConfig::load().alias("livros"), "/x");
    // Only at the very start: elsewhere the mark is part of a line.
    try {
        EngineConfig::parse("[Aliases]\n\xEF\xBB\xBF[Engine]\n", "f.ini");
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.message(), "Expected NAME=VALUE in the engine configuration\nFile: f.ini\nLine: 2");
    }
}

TEST(EngineConfigTest, AliasNamesAreUtf8TextOfAtMost255Bytes)
{
    const std::string longest(255, 'a');
    const std::string accented = "Poesia\xC3\xA1";  // "Poesiá"
    EXPECT_EQ(EngineConfig::parse("[Aliases]\n" + longest + "=/a\n" + accented + "=/b\n", "f.ini").aliases().size(), 2u);
    struct Case {
        std::string name;
        const char* problem;
    };
    for (const Case& c : {Case{std::string(256, 'a'), "An alias name cannot be longer than 255 bytes"},
                          Case{std::string(86, '\xE2') + "x", "An alias name must be UTF-8 text"},
                          Case{"Poesia\xE1", "An alias name must be UTF-8 text"},
                          Case{"Meio\xC3", "An alias name must be UTF-8 text"}}) {
        try {
            EngineConfig::parse("[Aliases]\nA=/a\n" + c.name + "=/x\n", "f.ini");
            ADD_FAILURE() << c.name;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.message(), std::string(c.problem) + "\nFile: f.ini\nLine: 3");
        }
        EngineConfig config;
        try {
            config.setAlias(c.name, "/x");
            ADD_FAILURE() << c.name;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code::InvalidConfiguration);
            EXPECT_EQ(e.message(), std::string(c.problem) + "\nAlias: " + c.name + "\nDirectory: /x");
        }
    }
}

// Whether `load` returns within a few seconds; a configuration read from a
// pipe without a writer would wait for one for ever.
template <class Load>
void expectRefusedAtOnce(Load load, const std::string& path, const std::string& message)
{
    std::future<std::string> result = std::async(std::launch::async, [&] {
        try {
            load();
            return std::string("read");
        } catch (const EngineError& e) {
            return e.code() == code::FileError ? e.message() : "code " + std::to_string(e.code());
        }
    });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << path << " was still being read after 10 s";
        // Lets a reader waiting at a pipe go on to its end.
        ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_EQ(result.get(), message + "\nFile: " + path);
}

TEST(EngineConfigTest, OnlyARegularFileOfBoundedSizeIsRead)
{
    ConfigFile file;
    const std::string path = file.dir.file("engine.ini");
    std::filesystem::create_directory(path);
    expectRefusedAtOnce(EngineConfig::load, path, "The engine configuration is not a file: it is a directory");
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    expectRefusedAtOnce(EngineConfig::load, path, "The engine configuration is not a file: it is a pipe");
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/dev/zero", path);
    expectRefusedAtOnce(EngineConfig::load, path, "The engine configuration is not a file: it is a device");
    // The engine refuses such a file on every call, never reading it.
    expectRefusedAtOnce([] { Engine::instance().resolveDatabase("Tessalind"); }, path,
                        "The engine configuration is not a file: it is a device");
    std::filesystem::remove(path);
    // A file larger than any configuration, without the disk space it seems to take.
    {
        std::ofstream(path) << "[Aliases]\n";
    }
    std::filesystem::resize_file(path, EngineConfig::kMaxFileBytes + 1);
    expectRefusedAtOnce(EngineConfig::load, path, "The engine configuration is larger than 64 MiB");
}

TEST(EngineConfigTest, AFileIsParsedOnceForEachChange)
{
    ConfigFile file;
    file.write("[Aliases]\nA=/a\n");
    const std::shared_ptr<const EngineConfig> first = EngineConfig::current();
    EXPECT_EQ(EngineConfig::current(), first);
    EXPECT_EQ(EngineConfig::current(), first);
    // Changed in place, to the same size, at once: the state of the file may
    // read as before, its bytes do not.
    file.write("[Aliases]\nB=/b\n");
    const std::shared_ptr<const EngineConfig> second = EngineConfig::current();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->alias("B"), "/b");
    EXPECT_EQ(second->alias("A"), std::nullopt);
    EXPECT_EQ(EngineConfig::current(), second);
    // Another file at the same place, or another path.
    file.write("[Aliases]\nC=/c\n");
    std::filesystem::rename(file.dir.file("engine.ini"), file.dir.file("other.ini"));
    file.write("[Aliases]\nD=/d\n");
    EXPECT_EQ(EngineConfig::current()->alias("D"), "/d");
    ::setenv("TESSALIND_ENGINE_CONFIG", file.dir.file("other.ini").c_str(), 1);
    EXPECT_EQ(EngineConfig::current()->alias("C"), "/c");
}

TEST(EngineConfigTest, SavingWritesThroughASymbolicLinkKeepingTheFilesPermissions)
{
    ConfigFile file;
    std::filesystem::create_directory(file.dir.file("dotfiles"));
    const std::string real = file.dir.file("dotfiles/engine.ini");
    std::ofstream(real) << "[Aliases]\nA=/a\n";
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    // A relative link, as a dotfiles manager makes them.
    std::filesystem::create_symlink("dotfiles/engine.ini", file.dir.file("engine.ini"));
    Engine::instance().setAlias("Livros", "/srv/livros");
    EXPECT_TRUE(std::filesystem::is_symlink(file.dir.file("engine.ini")));
    EXPECT_EQ(EngineConfig::load().alias("Livros"), "/srv/livros");
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(EngineConfig::parse(std::string(std::istreambuf_iterator<char>(std::ifstream(real).rdbuf()), {}), real)
                  .alias("A"),
              "/a");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.dir.file("dotfiles")), {}), 1)
        << "no temporary file is left";
}

TEST(EngineConfigTest, WithoutAFileTheDefaultAliasIsOverTheDataDirectory)
{
    ConfigFile file;
    const std::string oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", file.dir.file("share").c_str(), 1);
    const EngineConfig config = EngineConfig::load();
    EXPECT_TRUE(config.isDefault());
    EXPECT_EQ(config.alias("Tessalind"), file.dir.file("share") + "/tessalind");
    if (oldData.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
}

TEST(EngineConfigTest, AliasesSetThroughTheEngineAreSavedAndSeenAtOnce)
{
    ConfigFile file;
    file.write("[Aliases]\nA=/a\n[Engine]\nDLLPATH=/opt/lib\n");
    Engine& engine = Engine::instance();
    engine.setAlias("Livros", file.dir.path());
    EXPECT_EQ(engine.resolveDatabase("livros"), file.dir.path());
    EXPECT_FALSE(engine.usingDefaultConfiguration());
    const EngineConfig saved = EngineConfig::load();
    EXPECT_EQ(saved.alias("A"), "/a");
    EXPECT_EQ(saved.dllPath(), "/opt/lib");
    engine.removeAlias("LIVROS");
    try {
        engine.resolveDatabase("Livros");
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::AliasNotFound);
        EXPECT_EQ(e.message(), "Unknown database alias\nAlias: Livros");
    }
    for (const auto& [name, directory] : std::vector<std::pair<std::string, std::string>>{
             {"", "/x"}, {" A", "/x"}, {"A=B", "/x"}, {"A", "relative/dir"}, {"A", "/x\ny"}}) {
        EXPECT_THROW(engine.setAlias(name, directory), EngineError) << name << " " << directory;
    }
    EXPECT_EQ(EngineConfig::load().aliases().size(), 1u);
}

TEST(EngineConfigTest, AnAliasLeadsToADirectoryOrToAServerWithoutItsPassword)
{
    ConfigFile file;
    file.write("[Aliases]\nA=/a\n");
    Engine& engine = Engine::instance();
    for (const char* uri : {"postgresql://escola.example/poemas?sslmode=verify-full", "postgresql:///?service=turma",
                            "postgresql:///poemas?host=/var/run/postgresql"}) {
        engine.setAlias("Turma", uri);
        EXPECT_EQ(EngineConfig::load().alias("turma"), uri);
        EXPECT_EQ(engine.aliases().at("Turma"), uri);
    }
    // Not in a file read back, nor set: the password is asked for, never
    // kept, and a client key's passphrase is no alias's either.
    const std::string password =
        "An alias cannot hold the server's password: it is asked for when the library is opened";
    const std::string passphrase =
        "An alias cannot hold the passphrase of a client key (sslpassword): a configuration file is no place for a "
        "secret";
    struct Case {
        std::string uri, shown, text;
    };
    for (const Case& c : std::vector<Case>{
             {"postgresql://ana:segredo@escola.example/poemas", "postgresql://ana@escola.example/poemas", password},
             {"postgresql://escola.example/poemas?password=segredo", "postgresql://escola.example/poemas", password},
             {"postgresql://escola.example/poemas?sslmode=verify-full&sslkey=/home/ana/ana.key&sslpassword=segredo",
              "postgresql://escola.example/poemas?sslmode=verify-full&sslkey=/home/ana/ana.key", passphrase},
             {"postgresql://ana:segredo@escola.example/poemas?SSL%50assword=segredo",
              "postgresql://ana@escola.example/poemas", passphrase}}) {
        const std::string& uri = c.uri;
        const std::string& shown = c.shown;
        try {
            engine.setAlias("Turma", uri);
            ADD_FAILURE() << uri;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code::InvalidConfiguration);
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.message().find("segredo"), std::string::npos) << e.message();
            EXPECT_EQ(e.context().back(), "Server: " + shown);
        }
        try {
            EngineConfig::parse("[Aliases]\nTurma=" + uri + "\n", "f.ini");
            ADD_FAILURE() << uri;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.message().find("segredo"), std::string::npos) << e.message();
            EXPECT_EQ(e.context(), (std::vector<std::string>{"File: f.ini", "Line: 2"}));
        }
    }
    EXPECT_EQ(EngineConfig::load().alias("Turma"), "postgresql:///poemas?host=/var/run/postgresql");
    EXPECT_THROW(engine.setAlias("Turma", "escola.example/poemas"), EngineError);
}

// The configuration's fuzz target reaches the parser's sections and keys
// through its dictionary: every section header and key the engine writes.
TEST(EngineConfigTest, TheFuzzersDictionaryHoldsEverySectionAndKey)
{
    const std::vector<std::string> dictionary = fuzzDictionary(TESS_SOURCE_DIR "/fuzz/dictionaries/engine_config.dict");
    EngineConfig config = EngineConfig::parse("[Engine]\nDLLPATH=/opt/lib\n", "f.ini");
    config.setAlias("Tessalind", "/x");
    std::istringstream written(config.serialize());
    int seen = 0;
    for (std::string line; std::getline(written, line);) {
        if (line.empty() || line[0] == ';' || line.rfind("Tessalind=", 0) == 0)
            continue;
        const std::string piece = line[0] == '[' ? line : line.substr(0, line.find('=') + 1);
        EXPECT_NE(std::find(dictionary.begin(), dictionary.end(), piece), dictionary.end()) << piece;
        ++seen;
    }
    EXPECT_EQ(seen, 3) << "[Aliases], [Engine] and DLLPATH=";
}

TEST(EngineLoaderTest, SearchesTheConfiguredThenTheProgramsDirectoryNeverTheCurrentOne)
{
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::filesystem::path prefix = bin.parent_path();
    const std::vector<std::string> withPath = EngineLoader::candidates(std::string("/opt/engine"));
    // An installed tree's private folder, somewhere under the lib/ beside
    // bin/, comes before a build tree's lib/.
    const std::string libDir = (prefix / "lib").string() + "/";
    EXPECT_THAT(withPath, ElementsAre("/opt/engine/libtessalind-engine.so",
                                      AllOf(StartsWith(libDir), EndsWith("/tessalind/libtessalind-engine.so")),
                                      (prefix / "lib/libtessalind-engine.so").string(),
                                      (bin / "libtessalind-engine.so").string(), "libtessalind-engine.so"));
    // A relative DLLPATH would mean the current directory: it is not taken.
    const std::vector<std::string> withoutPath(withPath.begin() + 1, withPath.end());
    EXPECT_EQ(EngineLoader::candidates(std::string("lib")), withoutPath);
    EXPECT_EQ(EngineLoader::candidates(std::nullopt), withoutPath);
}

TEST(EngineLoaderTest, FailuresGiveTheInitialisationErrorWithTheirCode)
{
    TempDir dir;
    std::ofstream(dir.file("libtessalind-engine.so")) << "not a library";
    struct Case {
        std::vector<std::string> candidates;
        std::uint16_t code;
    };
    for (const Case& c : std::vector<Case>{{{dir.file("libtessalind-engine.so")}, initcode::LibraryNotLoadable},
                                           {{dir.file("missing.so")}, initcode::LibraryNotFound},
                                           {{"libtessalind-engine-that-is-nowhere.so"}, initcode::LibraryNotFound},
                                           {{"libm.so.6"}, initcode::NoEntryPoint}}) {
        try {
            EngineLoader::load(c.candidates);
            ADD_FAILURE() << c.candidates.front();
        } catch (const EngineInitError& e) {
            EXPECT_EQ(e.code(), c.code) << c.candidates.front();
            char expected[120];
            std::snprintf(expected, sizeof expected,
                          "An error occurred while attempting to initialize the database engine (error $%.4x)", c.code);
            EXPECT_EQ(e.message(), expected);
        }
    }
    // The first candidate that exists is the one: a broken library planted in
    // the configured directory is not skipped for another.
    EXPECT_THROW(EngineLoader::load({dir.file("libtessalind-engine.so"), "libm.so.6"}), EngineInitError);
}

}  // namespace
