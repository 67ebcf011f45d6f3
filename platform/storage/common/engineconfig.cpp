#include "platform/storage/common/engineconfig.h"

#include "platform/storage/common/filesync.h"
#include "platform/storage/common/serveraddress.h"
#include "platform/storage/common/storage.h"
#include "platform/core/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

std::string homeDir()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// An XDG base directory: the variable when it holds an absolute path (the
// rule for these variables), else the fallback under the home directory.
std::string xdgDir(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return homeDir() + "/" + fallback;
}

std::string trim(const std::string& s)
{
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

unsigned char asciiLower(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
}

// -1, 0 or 1 as `a` sorts before, with or after `b` without regard to ASCII case.
int compareNames(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = asciiLower(a[i]), y = asciiLower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool sameName(std::string_view a, std::string_view b) { return compareNames(a, b) == 0; }

[[noreturn]] void invalid(const std::string& what, const std::string& origin, int line = 0)
{
    std::vector<std::string> context{"File: " + origin};
    if (line > 0)
        context.push_back("Line: " + std::to_string(line));
    throw EngineError(code::InvalidConfiguration, what, context);
}

// What is wrong with an alias, empty when nothing. The file and setAlias()
// follow one rule, so that whatever is read can be written back as it was.
std::string aliasProblem(const std::string& name, const std::string& directory)
{
    if (name.empty() || trim(name) != name)
        return "An alias name cannot be empty or begin or end with blanks";
    if (name.find_first_of("=[]:/\\;#\n\r") != std::string::npos)
        return "An alias name cannot hold any of = [ ] : / \\ ; # or a line break";
    if (name.size() > EngineConfig::kMaxNameBytes)
        return "An alias name cannot be longer than " + std::to_string(EngineConfig::kMaxNameBytes) + " bytes";
    if (!Utf8::decode(name))
        return "An alias name must be UTF-8 text";
    if (directory.find_first_of("\n\r") != std::string::npos || trim(directory) != directory)
        return "An alias's place cannot hold a line break or begin or end with blanks";
    if (ServerAddress::isServer(directory)) {
        // The password is asked for when the program connects, and kept in
        // memory only: a configuration file is no place for it, nor for the
        // passphrase of a client's key.
        if (ServerAddress::hasKeyPassphrase(directory))
            return "An alias cannot hold the passphrase of a client key (sslpassword): a configuration file is no "
                   "place for a secret";
        if (ServerAddress::hasSecret(directory))
            return "An alias cannot hold the server's password: it is asked for when the library is opened";
        return {};
    }
    if (directory.empty() || directory[0] != '/')
        return "An alias must lead to an absolute directory or to a server (postgresql://...)";
    return {};
}

}  // namespace

std::string EngineConfig::configPath()
{
    const char* explicitPath = std::getenv("TESSALIND_ENGINE_CONFIG");
    if (explicitPath && *explicitPath)
        return explicitPath;
    return xdgDir("XDG_CONFIG_HOME", ".config") + "/tessalind/engine.ini";
}

std::string EngineConfig::defaultDataDirectory()
{
    return xdgDir("XDG_DATA_HOME", ".local/share") + "/tessalind";
}

bool EngineConfig::NameLess::operator()(const std::string& a, const std::string& b) const
{
    return compareNames(a, b) < 0;
}

namespace {

// What tells one state of the configuration file from another.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    explicit FileStamp(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim)
    {
    }
    bool operator==(const FileStamp& o) const
    {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == o.device && inode == o.inode && size == o.size && same(modified, o.modified) &&
               same(changed, o.changed);
    }
};

// A file's times have the precision of the file system (a second on some)
// and of the kernel's clock tick: a change made within that long of an
// earlier one may leave its state as it was. The state of a file changed
// this recently is not trusted: its bytes are read again and compared.
constexpr std::int64_t kUntrustedNanoseconds = 2'000'000'000;

bool changedRecently(const struct stat& st)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ns = [](const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return ns(now) - std::max(ns(st.st_mtim), ns(st.st_ctim)) < kUntrustedNanoseconds;
}

// The configuration last parsed, with the path, the state and the bytes of
// the file it was parsed from.
struct Cache {
    std::mutex mutex;
    std::string path;
    std::optional<FileStamp> stamp;
    bool trusted = false;  // whether the state alone tells that the file is unchanged
    std::string text;
    std::shared_ptr<const EngineConfig> config;
};

Cache& cache()
{
    static Cache* const instance = new Cache;  // used until the process ends
    return *instance;
}

[[noreturn]] void cannotRead(const std::string& path, const std::string& what)
{
    throw EngineError(code::FileError, "Cannot read the engine configuration: " + what, {"File: " + path});
}

void refuseUnlessRegular(const struct stat& st, const std::string& path)
{
    if (!S_ISREG(st.st_mode))
        throw EngineError(code::FileError,
                          std::string("The engine configuration is not a file: it is ") +
                              (S_ISDIR(st.st_mode) ? "a directory" : S_ISFIFO(st.st_mode) ? "a pipe"
                                                                    : S_ISSOCK(st.st_mode) ? "a socket"
                                                                                           : "a device"),
                          {"File: " + path});
}

[[noreturn]] void tooLarge(const std::string& path)
{
    throw EngineError(code::FileError,
                      "The engine configuration is larger than " +
                          std::to_string(EngineConfig::kMaxFileBytes >> 20) + " MiB",
                      {"File: " + path});
}

// The bytes of a regular file of `size` bytes, read to its end: never more
// than kMaxFileBytes, should it grow while it is read.
std::string readText(int fd, std::size_t size, const std::string& path)
{
    if (size > EngineConfig::kMaxFileBytes)
        tooLarge(path);
    std::string text(size + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == text.size()) {
            if (text.size() > EngineConfig::kMaxFileBytes)
                tooLarge(path);
            text.resize(std::min(text.size() * 2, EngineConfig::kMaxFileBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            cannotRead(path, std::strerror(errno));
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    text.resize(done);
    return text;
}

}  // namespace

std::shared_ptr<const EngineConfig> EngineConfig::current()
{
    const std::string path = configPath();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            cannotRead(path, std::strerror(errno));
        auto config = std::make_shared<EngineConfig>();
        config->m_aliases["Tessalind"] = defaultDataDirectory();
        return config;
    }
    // Refused before it is opened: opening a pipe would wait for a writer.
    refuseUnlessRegular(st, path);
    Cache& c = cache();
    const std::lock_guard<std::mutex> lock(c.mutex);
    if (c.config && c.trusted && c.path == path && c.stamp == FileStamp(st))
        return c.config;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        cannotRead(path, std::strerror(errno));
    try {
        // The state of what is read is taken before it is read: a change
        // made meanwhile gives another state, read again at the next call.
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            cannotRead(path, std::strerror(error));
        }
        refuseUnlessRegular(st, path);
        std::string text = readText(fd, std::size_t(st.st_size), path);
        ::close(fd);
        if (!c.config || c.path != path || c.text != text) {
            c.config = std::make_shared<const EngineConfig>(parse(text, path));
            c.path = path;
            c.text = std::move(text);
        }
        c.stamp = FileStamp(st);
        c.trusted = !changedRecently(st);
        return c.config;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

EngineConfig EngineConfig::load() { return *current(); }

EngineConfig EngineConfig::parse(const std::string& text, const std::string& origin)
{
    EngineConfig config;
    config.m_default = false;
    if (text.find('\0') != std::string::npos)
        invalid("The engine configuration is not a text file", origin);
    // A byte-order mark, as some editors write at the start of a UTF-8 file.
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::size_t at = text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
    std::string section;
    int lineNumber = 0;
    while (at < text.size()) {
        const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
        const std::string raw = text.substr(at, lineEnd - at);
        at = lineEnd + 1;
        ++lineNumber;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (line.back() != ']')
                invalid("Malformed section header in the engine configuration", origin, lineNumber);
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            invalid("Expected NAME=VALUE in the engine configuration", origin, lineNumber);
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key.empty())
            invalid("Empty name in the engine configuration", origin, lineNumber);
        if (sameName(section, "Aliases")) {
            if (const std::string problem = aliasProblem(key, value); !problem.empty())
                invalid(problem, origin, lineNumber);
            if (!config.m_aliases.emplace(key, value).second)
                invalid("Alias '" + key + "' is defined twice", origin, lineNumber);
        } else if (sameName(section, "Engine") && sameName(key, "DLLPATH")) {
            if (!value.empty())
                config.m_dllPath = value;
        }
        // Other sections and keys are left for other versions of the engine.
    }
    return config;
}

std::optional<std::string> EngineConfig::alias(const std::string& name) const
{
    const auto it = m_aliases.find(name);
    if (it == m_aliases.end())
        return std::nullopt;
    return it->second;
}

void EngineConfig::setAlias(const std::string& name, const std::string& directory)
{
    if (const std::string problem = aliasProblem(name, directory); !problem.empty()) {
        std::vector<std::string> context{"Alias: " + name};
        if (ServerAddress::isServer(directory))
            context.push_back("Server: " + ServerAddress::shown(directory));
        else if (!directory.empty())
            context.push_back("Directory: " + directory);
        throw EngineError(code::InvalidConfiguration, problem, context);
    }
    // The name as now written, with its case.
    m_aliases.erase(name);
    m_aliases[name] = directory;
    m_default = false;
}

void EngineConfig::removeAlias(const std::string& name)
{
    if (m_aliases.erase(name) == 0)
        throw EngineError(code::AliasNotFound, "Unknown database alias", {"Alias: " + name});
    m_default = false;
}

std::string EngineConfig::serialize() const
{
    std::string out = "; Aliases of the Tessalind storage engine: NAME=DIRECTORY or NAME=postgresql://SERVER/DATABASE\n[Aliases]\n";
    for (const auto& [name, directory] : m_aliases)
        out += name + "=" + directory + "\n";
    if (m_dllPath)
        out += "\n[Engine]\nDLLPATH=" + *m_dllPath + "\n";
    return out;
}

namespace {

// The file a configuration path stands for: the path itself, or the file
// its symbolic links lead to (which need not exist yet), so that saving
// replaces that file and leaves the links as they are.
std::filesystem::path linkTarget(const std::string& path)
{
    std::filesystem::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)))
            return target;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
            throw EngineError(code::FileError, "Cannot write the engine configuration: " + ec.message(),
                              {"File: " + path});
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    throw EngineError(code::FileError, std::string("Cannot write the engine configuration: ") + std::strerror(ELOOP),
                      {"File: " + path});
}

}  // namespace

void EngineConfig::save() const
{
    const std::string shown = configPath();
    const std::filesystem::path path = linkTarget(shown);
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    const std::string temp = path.string() + ".tmp." + std::to_string(::getpid());
    const std::string text = serialize();
    const auto fail = [&](const char* what) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw EngineError(code::FileError,
                          std::string(what) + " the engine configuration: " + std::strerror(err),
                          {"File: " + shown});
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        fail("Cannot write");
    // The new file keeps the old one's permissions, and its owner where this
    // process may give it (an administrator changing a user's file).
    struct stat old;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            ::close(fd);
            fail("Cannot write");
        }
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not allowed: the file becomes this user's, as any edit of it would.
        }
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            fail("Cannot write");
        }
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        fail("Cannot write");
    }
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail("Cannot replace");
    FileSync::syncDirectoryOf(path.string());
}

}  // namespace storage
