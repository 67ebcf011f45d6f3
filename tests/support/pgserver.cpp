// Starts and stops the tests' PostgreSQL server for ctest (the fixture
// "postgres"):
//
//   tess_pgserver start FILE   make a cluster, start its server, write its directory to FILE
//   tess_pgserver stop FILE    stop the server FILE names and remove its directory and FILE
//
// The server runs as the child of a watchdog of its own, which outlives
// this program. The watchdog stops it (and removes its directory) when the
// process that ran "start" (ctest) is gone, so that a test run killed half
// way leaves no server behind; when the server stops, the watchdog removes
// the directory and ends.
#include "tests/support/postgresserver.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

void watch(pgtest::Server& server, pid_t runner)
{
    for (;;) {
        if (::waitpid(server.child(), nullptr, WNOHANG) == server.child())
            break;
        if (::kill(runner, 0) != 0 && errno == ESRCH) {
            ::kill(server.child(), SIGQUIT);
            ::waitpid(server.child(), nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    std::error_code ec;
    std::filesystem::remove_all(server.path(), ec);
}

int start(const std::string& file)
{
    std::unique_ptr<pgtest::Server> server = pgtest::Server::make();
    const pid_t runner = ::getppid();
    const pid_t watchdog = ::fork();
    if (watchdog < 0)
        throw std::runtime_error("fork failed");
    if (watchdog == 0) {
        // Out of ctest's process group and session, so that nothing aimed
        // at the test that started it stops it before its time.
        ::setsid();
        const int nullFd = ::open("/dev/null", O_RDWR);
        ::dup2(nullFd, 0);
        ::dup2(nullFd, 1);
        ::dup2(nullFd, 2);
        try {
            server->launch();
            watch(*server, runner);
        } catch (...) {
            std::error_code ec;
            std::filesystem::remove_all(server->path(), ec);
        }
        ::_exit(0);
    }
    server->waitReady(watchdog);
    std::ofstream(file) << server->path() << '\n';
    std::cout << "PostgreSQL test server in " << server->path() << '\n';
    server->disown();  // the watchdog's now
    return 0;
}

int stop(const std::string& file)
{
    std::ifstream in(file);
    std::string path;
    std::getline(in, path);
    std::remove(file.c_str());
    if (path.empty())
        return 0;
    auto server = pgtest::Server::attach(path);
    const pid_t pid = server->postmasterPid();
    if (pid > 0)
        ::kill(pid, SIGINT);
    // The watchdog removes the directory once the server is gone.
    for (int i = 0; i < 500 && std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (pid > 0 && ::kill(pid, 0) == 0)
        ::kill(pid, SIGQUIT);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::string(argv[1]) != "start" && std::string(argv[1]) != "stop")) {
        std::cerr << "usage: tess_pgserver start|stop FILE\n";
        return 2;
    }
    try {
        return std::string(argv[1]) == "start" ? start(argv[2]) : stop(argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "tess_pgserver: " << e.what() << '\n';
        return 1;
    }
}
