/*
 * Gives bounds-checked, range-at-a-time access to the bytes of either an open file descriptor or a
 * caller-owned memory view. Both kinds share one interface; a descriptor of -1 selects the memory
 * path. The size is fixed when the source is made, and every read is checked against it before any
 * byte is copied. Sources are move-only, and a move hands over the descriptor so that exactly one
 * object closes it.
 */
#include "platform/storage/paradox/paradoxsource.h"

#include "platform/storage/common/storage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage::paradox {

ParadoxSource ParadoxSource::file(const std::string& path, const std::vector<std::string>& context)
{
    ParadoxSource source;
    source.m_context = context;
    // Read-only, and closed in any child process started by exec.
    source.m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source.m_fd < 0) {
        const int error = errno;
        std::vector<std::string> lines = context;
        lines.push_back("Detail: " + std::string(std::strerror(error)));
        // Only a missing file becomes TableNotFound; permission and other errors become FileError,
        // with the system's message added after the caller's context lines.
        throw EngineError(error == ENOENT ? code::TableNotFound : code::FileError,
                          error == ENOENT ? "The file does not exist" : "Cannot read the file", lines);
    }
    struct stat st {};
    // Refuses directories and devices, whose st_size would not give a usable byte count; when this
    // throws, the source's destructor still closes the descriptor.
    if (::fstat(source.m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::vector<std::string> lines = context;
        lines.push_back("Detail: not a regular file");
        throw EngineError(code::FileError, "Cannot read the file", lines);
    }
    // Every later bounds check uses this size; a file that shrinks afterwards is caught by the
    // short-read check in read.
    source.m_size = std::uint64_t(st.st_size);
    return source;
}

ParadoxSource ParadoxSource::memory(std::string_view bytes)
{
    ParadoxSource source;
    // Only the view is kept, so the bytes must stay alive for as long as the source is used.
    source.m_bytes = bytes;
    source.m_size = bytes.size();
    return source;
}

ParadoxSource::ParadoxSource(ParadoxSource&& other) noexcept
    : m_fd(other.m_fd), m_bytes(other.m_bytes), m_size(other.m_size), m_context(std::move(other.m_context))
{
    // Leaves the moved-from source without a descriptor, so its destructor does not close the one
    // now owned here.
    other.m_fd = -1;
}

ParadoxSource& ParadoxSource::operator=(ParadoxSource&& other) noexcept
{
    if (this != &other) {
        // Releases the descriptor this object owned before taking over the other's.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_bytes = other.m_bytes;
        m_size = other.m_size;
        m_context = std::move(other.m_context);
        other.m_fd = -1;
    }
    return *this;
}

ParadoxSource::~ParadoxSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ParadoxSource::read(std::uint64_t offset, std::size_t length, char* out) const
{
    // Testing offset against the size first keeps size - offset from wrapping; for example, with a
    // size of 100, offset 90 and length 20 are refused.
    if (offset > m_size || length > m_size - offset)
        return false;
    if (m_fd < 0) {
        std::memcpy(out, m_bytes.data() + offset, length);
        return true;
    }
    std::size_t done = 0;
    while (done < length) {
        // pread may return fewer bytes than asked, so the loop continues from where the last call
        // stopped; an interrupted call is retried.
        const ssize_t n = ::pread(m_fd, out + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Shorter than it was when opened, or a read error of the disk.
            std::vector<std::string> lines = m_context;
            lines.push_back("Detail: " + std::string(n < 0 ? std::strerror(errno) : "the file ended early"));
            throw EngineError(code::FileError, "Cannot read the file", lines);
        }
        done += std::size_t(n);
    }
    return true;
}

bool ParadoxSource::read(std::uint64_t offset, std::size_t length, std::string& out) const
{
    if (offset > m_size || length > m_size - offset)
        return false;
    // Sized before the shared checks run; the overload taking a pointer then fills the buffer in
    // place.
    out.resize(length);
    return read(offset, length, out.data());
}

}  // namespace storage::paradox
