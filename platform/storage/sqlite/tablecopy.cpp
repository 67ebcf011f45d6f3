#include "platform/storage/sqlite/tablecopy.h"

#include "platform/storage/common/filesync.h"
#include "platform/storage/common/storage.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

constexpr const char* kCopyInfix = ".new-";
constexpr const char* kJournalSuffix = "-journal";

std::string baseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A name for a copy of the table at `tablePath`: <table>.new-XXXXXX.
std::string copyName(const std::string& tablePath)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = tablePath + kCopyInfix;
    for (int i = 0; i < 6; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

// Whether `entry` of the table's directory names one of its copies: this
// build's <table>.new-XXXXXX, or an older build's <table>.new-<pid> with
// its -journal.
bool isCopyOf(const std::string& entry, const std::string& table)
{
    const std::string prefix = table + kCopyInfix;
    if (entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::string rest = entry.substr(prefix.size());
    const std::size_t journal = std::strlen(kJournalSuffix);
    if (rest.size() > journal && rest.compare(rest.size() - journal, journal, kJournalSuffix) == 0)
        rest.resize(rest.size() - journal);
    if (rest.empty())
        return false;
    for (const char c : rest)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Calls `each` with the name of every entry of the directory open as `fd`
// but "." and "..".
template <class Each>
void forEachEntry(int fd, Each each)
{
    const int listFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    while (const dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            each(e->d_name);
    ::closedir(dir);
}

// Removes what a private directory of a copy holds (only files are made there).
void emptyDirectory(int fd)
{
    forEachEntry(fd, [fd](const char* name) { ::unlinkat(fd, name, 0); });
}

}  // namespace

TableCopy::TableCopy(const std::string& tablePath, std::vector<std::string> context, Kind kind)
    : m_tablePath(tablePath), m_context(std::move(context))
{
    // A nameless file is given its name through /proc; without it, only a
    // privileged process could.
    if (kind == Kind::PrivateDirectory || ::access("/proc/self/fd", X_OK) != 0) {
        makePrivateDirectory();
        return;
    }
    // Nameless, it needs no lock against removeLeftovers() until it is
    // named; it is locked now so that the name comes locked.
    m_fd = ::open(FileSync::directoryOf(m_tablePath).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_EX);
        m_lent = std::make_unique<EngineVfs::LentFile>(m_fd);
        m_path = m_lent->path();
        return;
    }
    // Kernels and file systems without nameless files answer one of these.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        fail("Cannot write the table's new copy", errno);
    makePrivateDirectory();
}

void TableCopy::makePrivateDirectory()
{
    for (int attempt = 0;; ++attempt) {
        std::string pattern = m_tablePath + kCopyInfix + "XXXXXX";
        if (!::mkdtemp(pattern.data()))
            fail("Cannot write the table's new copy", errno);
        m_directory = pattern;
        m_directoryFd = ::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_directoryFd < 0)
            fail("Cannot write the table's new copy", errno);
        // Another command's removeLeftovers() may have taken the directory
        // between its making and this lock: then it is gone, or going.
        struct stat held, named;
        if (::flock(m_directoryFd, LOCK_EX | LOCK_NB) == 0 && ::fstat(m_directoryFd, &held) == 0 &&
            ::lstat(m_directory.c_str(), &named) == 0 && sameFile(held, named))
            break;
        ::close(m_directoryFd);
        m_directoryFd = -1;
        if (attempt == 3)
            fail("Cannot write the table's new copy", EBUSY);
    }
    m_path = m_directory + "/" + baseName(m_tablePath);
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_fd < 0)
        fail("Cannot write the table's new copy", errno);
    m_name = m_path;
}

TableCopy::~TableCopy()
{
    // Whatever still has the copy's names is this copy's: the names are
    // locked by this process, and a rename took the one that went.
    if (!m_name.empty())
        ::unlink(m_name.c_str());
    if (m_directoryFd >= 0) {
        emptyDirectory(m_directoryFd);
        ::rmdir(m_directory.c_str());
        ::close(m_directoryFd);
    }
    m_lent.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string TableCopy::named(std::optional<mode_t> mode)
{
    int rc = 0;
    do
        rc = ::fsync(m_fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail("Cannot write the table's new copy", errno);
    if (mode && ::fchmod(m_fd, *mode) != 0)
        fail("Cannot write the table's new copy", errno);
    if (!m_name.empty())
        return m_name;
    const std::string descriptor = "/proc/self/fd/" + std::to_string(m_fd);
    for (int attempt = 0;; ++attempt) {
        const std::string name = copyName(m_tablePath);
        rc = ::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (rc == 0) {
            m_name = name;
            return m_name;
        }
        if (errno != EEXIST || attempt == 3)
            fail("Cannot write the table's new copy", errno);
    }
}

void TableCopy::fail(const std::string& text, int error) const
{
    std::vector<std::string> lines = m_context;
    lines.push_back("Detail: " + std::string(std::strerror(error)));
    throw EngineError(code::FileError, text, lines);
}

void TableCopy::removeLeftovers(const std::string& tablePath)
{
    const std::string table = baseName(tablePath);
    const int directoryFd = ::open(FileSync::directoryOf(tablePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0)
        return;
    forEachEntry(directoryFd, [&](const char* name) {
        struct stat found;
        // Only what a copy can be is opened: a file or a directory.
        if (!isCopyOf(name, table) || ::fstatat(directoryFd, name, &found, AT_SYMLINK_NOFOLLOW) != 0 ||
            !(S_ISREG(found.st_mode) || S_ISDIR(found.st_mode)))
            return;
        const int fd = ::openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat held, named;
        // Locked: its writer is still at work. An older build's copies
        // carry no lock; one taken from under it fails its command, and
        // the table stays as it was.
        if (::fstat(fd, &held) == 0 && (S_ISREG(held.st_mode) || S_ISDIR(held.st_mode)) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(held, named)) {
            if (S_ISDIR(held.st_mode))
                emptyDirectory(fd);
            ::unlinkat(directoryFd, name, S_ISDIR(held.st_mode) ? AT_REMOVEDIR : 0);
        }
        ::close(fd);
    });
    ::close(directoryFd);
}

}  // namespace storage
