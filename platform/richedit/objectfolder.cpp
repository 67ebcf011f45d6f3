#include "platform/richedit/objectfolder.h"

#include "platform/core/exception.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kPrefix[] = "tessalind-objects-";
// The file a living process keeps locked inside its folder. It is locked
// under another name and only then given this one, so that it is never
// there unlocked while its process lives.
constexpr char kLock[] = ".lock";
constexpr char kNewLock[] = ".lock-new";
// How deep a removal goes: a control's folder, an opening's, and whatever
// the program that opened an object made beside its file.
constexpr int kMaxDepth = 8;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Removes what the directory open as `fd` holds, without following a
// symbolic link, with calls a signal handler may make: no allocation, no
// stdio, only system calls.
void removeContents(int fd, int depth)
{
    alignas(struct dirent64) char buffer[4096];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (::unlinkat(fd, name, 0) == 0 || errno != EISDIR || depth >= kMaxDepth)
                continue;
            const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0)
                continue;
            removeContents(sub, depth + 1);
            ::close(sub);
            ::unlinkat(fd, name, AT_REMOVEDIR);
        }
    }
}

void removeTree(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    removeContents(fd, 0);
    ::close(fd);
    ::rmdir(path);
}

// Set before the signal handlers are installed, and read by them.
char g_path[PATH_MAX];
pid_t g_owner = 0;

void onEndingSignal(int signal)
{
    // A child forked and not yet started as another program has the
    // handler too; the folder is its parent's.
    if (::getpid() == g_owner)
        removeTree(g_path);
    // Then the process ends as the signal would have ended it (the handler
    // was reset on entry; the signal, blocked until the handler returns,
    // arrives then).
    ::raise(signal);
}

class Folder {
public:
    Folder()
    {
        const std::string base = QFile::encodeName(QDir::tempPath()).toStdString();
        std::string pattern = base + "/" + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
        if (pattern.size() >= sizeof g_path || !::mkdtemp(pattern.data()))
            fail("cannot make a private folder for the files of objects in " + base);
        m_path = pattern;
        const std::string newLock = m_path + "/" + kNewLock;
        m_lock = ::open(newLock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_lock < 0 || ::flock(m_lock, LOCK_EX) != 0 ||
            ::rename(newLock.c_str(), (m_path + "/" + kLock).c_str()) != 0) {
            const int error = errno;
            if (m_lock >= 0)
                ::close(m_lock);
            removeTree(m_path.c_str());
            errno = error;
            fail("cannot lock the private folder " + m_path);
        }
        std::memcpy(g_path, m_path.c_str(), m_path.size() + 1);
        g_owner = ::getpid();
        for (const int signal : kEndingSignals) {
            // A signal the process ignores stays ignored; one it handles
            // already ends it normally, if at all, and the destructor
            // removes the folder then.
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
                current.sa_handler != SIG_DFL)
                continue;
            struct sigaction ending {};
            ending.sa_handler = onEndingSignal;
            ::sigemptyset(&ending.sa_mask);
            for (const int other : kEndingSignals)
                ::sigaddset(&ending.sa_mask, other);
            ending.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &ending, nullptr);
        }
    }
    ~Folder()
    {
        removeTree(m_path.c_str());
        ::close(m_lock);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return m_path; }

private:
    [[noreturn]] static void fail(const std::string& what)
    {
        throw Exception(what + ": " + std::strerror(errno));
    }

    std::string m_path;
    int m_lock = -1;
};

// The process id a folder's name holds, or 0.
pid_t ownerOf(const char* name)
{
    const std::size_t prefix = sizeof kPrefix - 1;
    if (std::strncmp(name, kPrefix, prefix) != 0)
        return 0;
    const char* end = name + std::strlen(name);
    pid_t pid = 0;
    const auto [next, ec] = std::from_chars(name + prefix, end, pid);
    return ec == std::errc() && next != end && *next == '-' && pid > 0 ? pid : 0;
}

}  // namespace

QString ObjectFolder::path()
{
    // Made at the first call; a failure is tried again at the next.
    static const Folder folder;
    return QFile::decodeName(folder.path().c_str());
}

void ObjectFolder::removeStale()
{
    const std::string base = QFile::encodeName(QDir::tempPath()).toStdString();
    DIR* dir = ::opendir(base.c_str());
    if (!dir)
        return;
    const int baseFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = ownerOf(entry->d_name);
        struct stat st;
        if (owner == 0 || ::fstatat(baseFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(baseFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A living process holds its folder's lock; without a lock yet, a
        // folder is stale only once the process named by it is gone.
        bool stale = false;
        const int lock = ::openat(fd, kLock, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (lock >= 0)
            stale = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        else
            stale = errno == ENOENT && ::kill(owner, 0) != 0 && errno == ESRCH;
        if (stale) {
            removeContents(fd, 0);
            ::unlinkat(baseFd, entry->d_name, AT_REMOVEDIR);
        }
        if (lock >= 0)
            ::close(lock);
        ::close(fd);
    }
    ::closedir(dir);
}
