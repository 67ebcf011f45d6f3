/*
 * Flushes a directory's entries to disk so that a file renamed into it survives a crash.
 * directoryOf gives the parent of a path, or "." for a bare name. syncDirectoryOf opens that
 * directory read-only, retries fsync while it is interrupted, closes it, and turns any failure
 * into an EngineError.
 */
#include "platform/storage/common/filesync.h"

#include "platform/storage/common/storage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace storage {

std::string FileSync::directoryOf(const std::string& path)
{
    // parent_path of a bare name such as "engine.ini" is empty, so such a name resolves to the
    // current directory.
    const std::string directory = std::filesystem::path(path).parent_path().string();
    return directory.empty() ? "." : directory;
}

void FileSync::syncDirectoryOf(const std::string& path, const std::vector<std::string>& context)
{
    const std::string directory = directoryOf(path);
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The open's errno is taken at once, before any other call can overwrite it.
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        int rc = 0;
        do
            rc = ::fsync(fd);
        while (rc != 0 && errno == EINTR);
        // EINVAL: a file system that cannot sync directories has nothing to flush.
        if (rc != 0 && errno != EINVAL)
            error = errno;
        ::close(fd);
    }
    if (error != 0) {
        // A caller's context replaces the default directory and file lines; the strerror detail is
        // appended in both cases.
        std::vector<std::string> lines = context;
        if (lines.empty())
            lines = {"Directory: " + directory, "File: " + path};
        lines.push_back("Detail: " + std::string(std::strerror(error)));
        throw EngineError(code::FileError, "Cannot write the directory's entries to disk", lines);
    }
}

}  // namespace storage
