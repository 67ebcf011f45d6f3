#pragma once
// A PostgreSQL server of the tests' own: Debian's binaries
// (/usr/lib/postgresql/<version>/bin), a cluster made by initdb in a fresh
// temporary directory, listening on a Unix socket in that directory and on
// no TCP port (unless a test asks for 127.0.0.1, on a free port), with trust
// for whoever reaches it.
//
// PostgreSQL refuses to run as root, and CI runs as root: there the cluster
// belongs to the "postgres" system user (or "nobody" when there is none),
// and the server runs as that user.
//
// Nothing is left running:
//  - ctest starts one server for all the tests that need it (the fixture
//    "postgres": tess_pgserver start, then stop), and a watchdog stops it
//    and removes its directory should ctest itself end without stopping it;
//  - a test program run by hand, without that server, starts one of its
//    own, stopped when the program ends; the kernel stops it too when the
//    program dies without ending (the server's parent-death signal).
//
// Tests share a server, so each works in a database of its own
// (freshDatabase), dropped when its object goes.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <memory>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pgtest {

// The file through which ctest's fixture tells the tests where its server
// is: its directory, on its first line. A test program built for the
// fixture has its path compiled in.
inline const char* serverFile()
{
#ifdef TESS_PG_SERVER_FILE
    return TESS_PG_SERVER_FILE;
#else
    return nullptr;
#endif
}

// The binaries of the newest version installed (a folder named by its
// major version).
inline std::string binDirectory()
{
    std::string best;
    int bestVersion = -1;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string bin = (entry.path() / "bin").string();
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion && std::filesystem::exists(bin + "/initdb")) {
            best = bin;
            bestVersion = version;
        }
    }
    if (best.empty())
        throw std::runtime_error("PostgreSQL's server is not installed (Debian's package postgresql): "
                                 "scripts/install-deps test installs it");
    return best;
}

// The user the server runs as: this one, or when this is root, "postgres"
// (or "nobody").
struct ServerUser {
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    bool switchTo = false;

    static ServerUser choose()
    {
        ServerUser user;
        if (::geteuid() != 0)
            return user;
        const passwd* pw = ::getpwnam("postgres");
        if (!pw)
            pw = ::getpwnam("nobody");
        if (!pw)
            throw std::runtime_error("no user to run PostgreSQL as (neither postgres nor nobody)");
        user.uid = pw->pw_uid;
        user.gid = pw->pw_gid;
        user.switchTo = true;
        return user;
    }
    // In a child about to exec: become the user.
    bool become() const
    {
        if (!switchTo)
            return true;
        return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
    }
};

// Runs a program as `user`, its output (both streams) returned; throws with
// that output when it fails. With `wait` false it is left running, its pid
// given in `pid` and its output sent to `log`, and the kernel stops it
// (SIGQUIT: the server's immediate shutdown) when this process dies.
inline std::string run(const ServerUser& user, const std::vector<std::string>& argv, bool wait = true,
                       pid_t* pid = nullptr, const std::string& log = {})
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(fds[0]);
        int out = fds[1];
        if (!log.empty())
            out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        const int nullIn = ::open("/dev/null", O_RDONLY);
        ::dup2(nullIn, 0);
        if (!user.become())
            ::_exit(126);
        if (!wait) {
            // The server goes when its starter does. Set after the change
            // of user, which clears it.
            ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
            if (::getppid() != parent)
                ::_exit(125);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (!wait) {
        ::close(fds[0]);
        if (pid)
            *pid = child;
        return {};
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " failed: " + output);
    return output;
}

// One server: its directory (data/ and the socket's run/ inside it).
class Server {
public:
    // Makes a cluster in a new directory and starts its server, which the
    // kernel stops when this process dies.
    static std::unique_ptr<Server> start()
    {
        auto server = make();
        server->launch();
        server->waitReady(server->m_pid);
        return server;
    }

    // A new directory for a cluster, owned by the server's user.
    static std::unique_ptr<Server> make()
    {
        const ServerUser user = ServerUser::choose();
        std::string pattern = (std::filesystem::temp_directory_path() / "tessalind-pg-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary directory");
        auto server = std::unique_ptr<Server>(new Server(pattern));
        ::chmod(pattern.c_str(), 0755);
        for (const char* sub : {"data", "run"}) {
            const std::string path = pattern + "/" + sub;
            ::mkdir(path.c_str(), sub[0] == 'd' ? 0700 : 0755);
            if (user.switchTo && ::chown(path.c_str(), user.uid, user.gid) != 0)
                throw std::runtime_error("cannot give " + path + " to the server's user");
        }
        return server;
    }

    // Makes the cluster and starts its server as a child of this process,
    // stopped by the kernel when this process dies.
    void launch()
    {
        const std::string bin = binDirectory();
        const ServerUser user = ServerUser::choose();
        run(user, {bin + "/initdb", "-D", dataDir(), "-U", "postgres", "-A", "trust", "-E", "UTF8", "--locale=C",
                   "--no-sync"});
        serve();
    }

    // Starts the server on the cluster already made, as a child of this
    // process.
    void serve()
    {
        const std::string bin = binDirectory();
        const ServerUser user = ServerUser::choose();
        std::vector<std::string> argv{bin + "/postgres", "-D", dataDir(), "-k", socketDir(), "-c",
                                      m_port ? "listen_addresses=127.0.0.1" : "listen_addresses=", "-c", "fsync=off",
                                      "-c", "shared_buffers=16MB", "-c", "max_connections=60"};
        if (m_port)
            argv.insert(argv.end(), {"-c", "port=" + std::to_string(m_port)});
        for (const std::string& setting : m_settings)
            argv.insert(argv.end(), {"-c", setting});
        run(user, argv, false, &m_pid, m_path + "/server.log");
    }

    // Before launch(): the server listens on 127.0.0.1 too, on a port no
    // other program uses now, with `settings` ("ssl=on") added to its own.
    void listenOnLoopback(std::vector<std::string> settings = {})
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool found = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        if (probe >= 0)
            ::close(probe);
        if (!found)
            throw std::runtime_error("no free TCP port on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_settings = std::move(settings);
    }
    // The TCP port listenOnLoopback chose; 0 for none.
    int port() const { return m_port; }

    // Waits until the server takes connections; throws with its log when
    // it does not, or when `starter` (the process starting it) ends first.
    void waitReady(pid_t starter) const
    {
        // The postmaster.pid file's eighth line says "ready" once the
        // server takes connections.
        for (int i = 0; i < 1500; ++i) {
            std::ifstream file(dataDir() + "/postmaster.pid");
            std::string line;
            for (int n = 0; n < 8 && std::getline(file, line); ++n) {
            }
            if (line.rfind("ready", 0) == 0)
                return;
            if (starter && ::waitpid(starter, nullptr, WNOHANG) == starter)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream log(m_path + "/server.log");
        std::stringstream text;
        text << log.rdbuf();
        throw std::runtime_error("the test server did not start: " + text.str());
    }

    // The server's process when it is this process's child; 0 otherwise.
    pid_t child() const { return m_pid; }

    // The server a directory holds, started by another process.
    static std::unique_ptr<Server> attach(const std::string& path)
    {
        auto server = std::unique_ptr<Server>(new Server(path));
        server->m_owned = false;
        return server;
    }

    ~Server()
    {
        if (m_owned)
            stop();
    }

    // Stops the server (fast shutdown) and removes its directory.
    void stop()
    {
        halt();
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        m_owned = false;
    }

    // Stops the server and keeps its cluster, to be started again by
    // resume(): by a fast shutdown, or with `immediate` as a crash would
    // stop it (the next start recovers from its log).
    void halt(bool immediate = false)
    {
        const pid_t pid = m_pid ? m_pid : postmasterPid();
        if (pid > 0) {
            ::kill(pid, immediate ? SIGQUIT : SIGINT);
            for (int i = 0; i < 300 && ::kill(pid, 0) == 0; ++i) {
                if (m_pid)
                    ::waitpid(m_pid, nullptr, WNOHANG);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (::kill(pid, 0) == 0)
                ::kill(pid, SIGQUIT);
            if (m_pid)
                ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = 0;
        // A server stopped at once may leave its pid file saying "ready":
        // the next start must not be taken as ready by it.
        std::error_code ec;
        std::filesystem::remove(dataDir() + "/postmaster.pid", ec);
    }

    // Starts again the server halt() stopped, and waits until it takes
    // connections.
    void resume()
    {
        serve();
        waitReady(m_pid);
    }

    // Leaves the server running when this object goes: another process stops it.
    void disown() { m_owned = false; }

    const std::string& path() const { return m_path; }
    std::string dataDir() const { return m_path + "/data"; }
    std::string socketDir() const { return m_path + "/run"; }
    bool alive() const
    {
        const pid_t pid = postmasterPid();
        return pid > 0 && ::kill(pid, 0) == 0;
    }
    pid_t postmasterPid() const
    {
        std::ifstream file(dataDir() + "/postmaster.pid");
        pid_t pid = 0;
        file >> pid;
        return pid;
    }

    // A connection URI to a database of the server, as the superuser.
    std::string uri(const std::string& database) const
    {
        return "postgresql:///" + database + "?host=" + socketDir() + portParameter() + "&user=postgres";
    }
    // Runs SQL through psql as `role` (the superuser when empty); its output.
    std::string sql(const std::string& database, const std::string& statements, const std::string& role = {}) const
    {
        std::vector<std::string> argv{binDirectory() + "/psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1",
                                      "-h", socketDir(), "-U", role.empty() ? "postgres" : role, "-d", database,
                                      "-c", statements};
        if (m_port)
            argv.insert(argv.end(), {"-p", std::to_string(m_port)});
        return run(ServerUser{}, argv);
    }
    // "&port=N" when the server listens on a port of its own (its socket is
    // named after it), else nothing.
    std::string portParameter() const { return m_port ? "&port=" + std::to_string(m_port) : std::string(); }

private:
    explicit Server(std::string path) : m_path(std::move(path)) {}

    std::string m_path;
    pid_t m_pid = 0;
    bool m_owned = true;
    int m_port = 0;
    std::vector<std::string> m_settings;
};

// The server of this test program: ctest's, or one of its own.
inline Server& shared()
{
    static std::unique_ptr<Server> server = [] {
        if (const char* file = serverFile()) {
            std::ifstream in(file);
            std::string path;
            if (std::getline(in, path) && !path.empty()) {
                auto attached = Server::attach(path);
                if (attached->alive())
                    return attached;
            }
        }
        return Server::start();
    }();
    return *server;
}

// A database of its own for a test, on the shared server; dropped with the
// object, with whatever connections are left to it.
class Database {
public:
    Database() : Database(shared()) {}
    // A database on a server of the test's own.
    explicit Database(Server& server) : m_server(server)
    {
        static int counter = 0;
        m_name = "tess_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        m_server.sql("postgres", "CREATE DATABASE " + m_name);
    }
    ~Database()
    {
        try {
            m_server.sql("postgres", "DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
        } catch (...) {
        }
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& name() const { return m_name; }
    std::string uri() const { return m_server.uri(m_name); }
    std::string uriAs(const std::string& role) const
    {
        return "postgresql:///" + m_name + "?host=" + m_server.socketDir() + m_server.portParameter() + "&user=" + role;
    }
    std::string sql(const std::string& statements, const std::string& role = {}) const
    {
        return m_server.sql(m_name, statements, role);
    }
    Server& server() const { return m_server; }

    // A role of this database's own that may do anything in it, of which
    // the server asks `password` (scram-sha-256) on the socket; the other
    // roles keep trust. Its name.
    std::string roleWithPassword(const std::string& password) const
    {
        const std::string role = "professora_" + m_name;
        sql("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'; GRANT ALL ON DATABASE " + m_name + " TO " +
            role);
        const std::string hba = m_server.dataDir() + "/pg_hba.conf";
        std::stringstream rules;
        rules << std::ifstream(hba).rdbuf();
        std::ofstream(hba) << "local all " << role << " scram-sha-256\n" << rules.str();
        sql("SELECT pg_reload_conf()");
        return role;
    }

private:
    Server& m_server;
    std::string m_name;
};

}  // namespace pgtest
