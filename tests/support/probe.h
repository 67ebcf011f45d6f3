#pragma once
// A test's second process, started with pipes on its standard input and
// output: by default the engine tests' (tests/platform/storage/sqlite/probe.cpp),
// whose path a test that uses it defines as TESS_STORAGE_PROBE.
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class Probe {
public:
#ifdef TESS_STORAGE_PROBE
    explicit Probe(std::vector<std::string> args) : Probe(TESS_STORAGE_PROBE, std::move(args)) {}
#endif
    Probe(const std::string& program, std::vector<std::string> args)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start the probe");
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = ::fdopen(out[0], "r");
    }
    ~Probe()
    {
        closeInput();
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_stdout)
            std::fclose(m_stdout);
    }
    std::string readLine()
    {
        char buffer[256];
        if (!std::fgets(buffer, sizeof buffer, m_stdout))
            return "<eof>";
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }
    void closeInput()
    {
        if (m_stdin >= 0)
            ::close(m_stdin);
        m_stdin = -1;
    }
    // Kills the probe at once, as a crash or a power cut would stop it.
    void kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    void send(int signal) { ::kill(m_pid, signal); }
    int wait()
    {
        const int status = waitStatus();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // How the probe ended, as waitpid() tells it.
    int waitStatus()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    FILE* m_stdout = nullptr;
};

