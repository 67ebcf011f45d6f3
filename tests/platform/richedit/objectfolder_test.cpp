// The process's private folder of objects' files in the system's temporary
// directory: gone however the program ends, and what a killed one left is
// removed by the next at its start, and nothing else.
#include "platform/richedit/objectfolder.h"
#include "tests/support/probe.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// A directory of the test's own as the system's temporary directory, for
// this process and the probes it starts, as long as it lives.
class TemporaryHome {
public:
    TemporaryHome()
    {
        keep("TMPDIR", dir.path());
        // Qt makes a runtime folder in the temporary directory of a session
        // without one; it is given another place.
        keep("XDG_RUNTIME_DIR", runtime.path());
    }
    ~TemporaryHome()
    {
        for (const auto& [name, value] : m_old) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    std::set<std::string> entries() const
    {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            out.insert(entry.path().filename().string());
        return out;
    }
    // The folder of the process that opened `file`: the one in this directory.
    std::string folderOf(const std::string& file) const
    {
        std::filesystem::path p = file;
        while (p.has_parent_path() && p.parent_path() != dir.path())
            p = p.parent_path();
        return p.filename().string();
    }

    const TempDir runtime;
    const TempDir dir;

private:
    void keep(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_old.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_old;
};

// A process id no process has: one that has just ended.
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(ObjectFolder, IsGoneHoweverTheProgramEnds)
{
    struct Ending {
        const char* mode;
        int signal;  // 0: the program ends by itself
    };
    for (const Ending e : {Ending{"exit", 0}, Ending{"wait", SIGTERM}, Ending{"wait", SIGINT}, Ending{"wait", SIGHUP}}) {
        TemporaryHome home;
        Probe probe(TESS_OBJECT_PROBE, {e.mode});
        const std::string file = probe.readLine();
        EXPECT_EQ(home.folderOf(file).rfind("tessalind-objects-", 0), 0u) << file;
        if (e.signal) {
            EXPECT_TRUE(std::filesystem::exists(file));
            probe.send(e.signal);
        }
        const int status = probe.waitStatus();
        if (e.signal)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.signal) << "ended by signal " << e.signal;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_THAT(home.entries(), IsEmpty()) << "ended by signal " << e.signal;
    }
}

TEST(ObjectFolder, WhatAnEndedProgramLeftIsRemovedAtTheNextStartAndNothingElse)
{
    const TempDir elsewhere;
    TemporaryHome home;
    {
        Probe killed(TESS_OBJECT_PROBE, {"wait"});
        ASSERT_NE(killed.readLine(), "<eof>");
        killed.kill();
    }
    Probe living(TESS_OBJECT_PROBE, {"wait"});
    const std::string livingFile = living.readLine();
    const std::string livingFolder = home.folderOf(livingFile);
    // One whose process ended before it had locked it, and one whose
    // process has not locked it yet.
    const std::string unlocked = "tessalind-objects-" + std::to_string(endedProcess()) + "-abcdef";
    std::filesystem::create_directories(home.dir.file(unlocked + "/edit-x/1"));
    std::ofstream(home.dir.file(unlocked + "/edit-x/1/notes.txt")) << "left";
    const std::string starting = "tessalind-objects-" + std::to_string(::getpid()) + "-ghijkl";
    std::filesystem::create_directory(home.dir.file(starting));
    // Not the program's: another name, and a link with the program's kind of
    // name to a folder elsewhere.
    std::filesystem::create_directory(home.dir.file("tessalind-objects-other"));
    std::ofstream(elsewhere.file("precious.txt")) << "keep";
    const std::string link = "tessalind-objects-" + std::to_string(endedProcess()) + "-link00";
    std::filesystem::create_directory_symlink(elsewhere.path(), home.dir.file(link));

    ObjectFolder::removeStale();
    EXPECT_THAT(home.entries(), UnorderedElementsAre(livingFolder, starting, "tessalind-objects-other", link));
    EXPECT_TRUE(std::filesystem::exists(livingFile));
    EXPECT_TRUE(std::filesystem::exists(elsewhere.file("precious.txt")));

    // This process's own folder, once made, is as safe as the living one's.
    const std::string own = home.folderOf(ObjectFolder::path().toStdString());
    ObjectFolder::removeStale();
    EXPECT_TRUE(home.entries().count(own));
    EXPECT_TRUE(home.entries().count(livingFolder));
}

}  // namespace
