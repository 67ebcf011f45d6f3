/*
 * Extracts what a dynamic loader needs from ELF bytes: the class, the machine, the DT_NEEDED names
 * and the directories of DT_RPATH and DT_RUNPATH. parse() checks the identification bytes and this
 * process's byte order, then runs parseAs() with the 32- or 64-bit structure types; read() maps a
 * file and passes its bytes to parse(). Every structure is copied out through at(), which refuses
 * any offset or size reaching past the bytes, and each failure yields nullopt.
 */
#include "platform/storage/loader/elffile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Structures are copied without byte swapping, so only files in this byte order can be read;
// parse() turns the others away.
constexpr unsigned char kOwnByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kOwnByteOrder = ELFDATA2MSB;
#endif

// A copy of the T at `offset`, when the bytes hold all of it.
template <class T>
std::optional<T> at(std::string_view bytes, std::uint64_t offset)
{
    // Written as a subtraction so a huge offset cannot overflow. Example: 64 bytes, offset 60 and
    // an 8-byte T leave 4 bytes, so nullopt. memcpy avoids reading a misaligned T in place.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return std::nullopt;
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

std::vector<std::string> splitPath(const std::string& list)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = list.find(':', start);
        // Empty pieces are kept: "a::b" gives a, an empty entry and b, and an empty list gives one
        // empty entry.
        out.push_back(list.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            return out;
        start = colon + 1;
    }
}

}  // namespace

template <class Ehdr, class Phdr, class Dyn>
std::optional<ElfFile> ElfFile::parseAs(std::string_view bytes)
{
    // e_phentsize must equal the struct size, since the table is stepped through by sizeof(Phdr).
    const std::optional<Ehdr> header = at<Ehdr>(bytes, 0);
    if (!header || (header->e_type != ET_DYN && header->e_type != ET_EXEC) ||
        header->e_phentsize != sizeof(Phdr))
        return std::nullopt;
    ElfFile file;
    file.m_class = header->e_ident[EI_CLASS];
    file.m_machine = header->e_machine;

    // The dynamic section, and the loaded segments that map addresses (which
    // the dynamic section uses) to places in the file.
    std::optional<Phdr> dynamic;
    std::vector<Phdr> loads;
    for (std::uint64_t i = 0; i < header->e_phnum; ++i) {
        // Offsets add in 64 bits; any header past the bytes rejects the whole file. When several
        // PT_DYNAMIC segments appear, the last one is used.
        const std::optional<Phdr> segment = at<Phdr>(bytes, std::uint64_t(header->e_phoff) + i * sizeof(Phdr));
        if (!segment)
            return std::nullopt;
        if (segment->p_type == PT_DYNAMIC)
            dynamic = segment;
        else if (segment->p_type == PT_LOAD)
            loads.push_back(*segment);
    }
    if (!dynamic)
        return file;  // linked statically: it needs nothing
    // The dynamic segment's file bytes must lie within the buffer; this is what lets the loop
    // below dereference at() without a check.
    if (dynamic->p_offset > bytes.size() || bytes.size() - dynamic->p_offset < dynamic->p_filesz)
        return std::nullopt;

    std::optional<std::uint64_t> strtab;
    std::uint64_t strsz = 0;
    std::vector<std::uint64_t> needed, rpath, runpath;
    for (std::uint64_t offset = 0; offset + sizeof(Dyn) <= dynamic->p_filesz; offset += sizeof(Dyn)) {
        const Dyn entry = *at<Dyn>(bytes, dynamic->p_offset + offset);
        if (entry.d_tag == DT_NULL)
            break;
        switch (entry.d_tag) {
        case DT_NEEDED: needed.push_back(entry.d_un.d_val); break;
        case DT_RPATH: rpath.push_back(entry.d_un.d_val); break;
        case DT_RUNPATH: runpath.push_back(entry.d_un.d_val); break;
        case DT_STRTAB: strtab = entry.d_un.d_ptr; break;
        case DT_STRSZ: strsz = entry.d_un.d_val; break;
        default: break;
        }
    }
    // With no names to read, a missing or bad string table does not matter.
    if (needed.empty() && rpath.empty() && runpath.empty())
        return file;
    if (!strtab)
        return std::nullopt;
    // The string table's place in the file, through the segment holding it.
    std::optional<std::uint64_t> tableOffset;
    for (const Phdr& load : loads) {
        // DT_STRTAB holds a virtual address; the PT_LOAD segment covering it turns it into a file
        // offset. Example: a segment with p_vaddr 0x10000 and p_offset 0x1000 puts a table at
        // 0x10400 at file offset 0x1400. The table must also end within the segment's file bytes.
        if (*strtab >= load.p_vaddr && *strtab - load.p_vaddr < load.p_filesz) {
            const std::uint64_t within = *strtab - load.p_vaddr;
            if (load.p_filesz - within < strsz)
                return std::nullopt;
            tableOffset = std::uint64_t(load.p_offset) + within;
            break;
        }
    }
    // Checked again against the buffer, since p_offset itself was never compared with its size.
    if (!tableOffset || *tableOffset > bytes.size() || bytes.size() - *tableOffset < strsz)
        return std::nullopt;
    const std::string_view table = bytes.substr(*tableOffset, strsz);
    const auto string = [&](std::uint64_t index) -> std::optional<std::string> {
        if (index >= table.size())
            return std::nullopt;
        // A string must end with a NUL inside the table; an index past the end, or a string
        // running off it, gives nullopt.
        const std::size_t end = table.find('\0', index);
        if (end == std::string_view::npos)
            return std::nullopt;
        return std::string(table.substr(index, end - index));
    };
    for (const std::uint64_t index : needed) {
        const std::optional<std::string> name = string(index);
        if (!name || name->empty())
            return std::nullopt;
        file.m_needed.push_back(*name);
    }
    // RPATH strings come before RUNPATH strings, each split at ':' with its order kept.
    for (const auto& [indexes, into] : {std::pair{&rpath, &file.m_rpath}, std::pair{&runpath, &file.m_runpath}}) {
        for (const std::uint64_t index : *indexes) {
            const std::optional<std::string> list = string(index);
            if (!list)
                return std::nullopt;
            for (std::string& directory : splitPath(*list))
                into->push_back(std::move(directory));
        }
    }
    return file;
}

std::optional<ElfFile> ElfFile::parse(std::string_view bytes)
{
    if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0 ||
        static_cast<unsigned char>(bytes[EI_DATA]) != kOwnByteOrder)
        return std::nullopt;
    switch (static_cast<unsigned char>(bytes[EI_CLASS])) {
    case ELFCLASS64: return parseAs<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(bytes);
    case ELFCLASS32: return parseAs<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(bytes);
    default: return std::nullopt;
    }
}

std::optional<ElfFile> ElfFile::read(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Mapped, not read: the dynamic section may lie anywhere in the file
    // (a data library of ICU keeps it past 30 MB of data), and only the
    // pages parsing touches are read.
    struct stat st;
    std::optional<ElfFile> file;
    // Only non-empty regular files are mapped, since mmap cannot map zero bytes.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = std::size_t(st.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            // parse() copies the names into strings, so the mapping can be released at once.
            file = parse(std::string_view(static_cast<const char*>(mapped), size));
            ::munmap(mapped, size);
        }
    }
    ::close(fd);
    return file;
}

}  // namespace storage
