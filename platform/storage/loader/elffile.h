#pragma once
// What the dynamic loader reads of an ELF file to load it and what it
// needs: its kind (class, byte order, machine), the libraries it names
// (DT_NEEDED) and where it says to look for them (DT_RPATH, DT_RUNPATH).
//
// The bytes may come from any file in a directory of a library search, so
// every offset, size and count is checked against the bytes before it is
// followed; whatever does not fit makes the file unreadable, never a read
// outside it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

class ElfFile {
public:
    // nullopt when the bytes are not a well-formed ELF executable or shared
    // object of this process's byte order.
    static std::optional<ElfFile> parse(std::string_view bytes);
    // The file at `path` (its first 16 MiB, where a library keeps what is
    // read here); nullopt when it cannot be read or parsed.
    static std::optional<ElfFile> read(const std::string& path);

    // Whether a process built as `other` could load this file.
    bool sameMachine(const ElfFile& other) const
    {
        return m_class == other.m_class && m_machine == other.m_machine;
    }
    const std::vector<std::string>& needed() const { return m_needed; }
    // The search paths the file records, each split at ':'.
    const std::vector<std::string>& rpath() const { return m_rpath; }
    const std::vector<std::string>& runpath() const { return m_runpath; }

private:
    template <class Ehdr, class Phdr, class Dyn>
    static std::optional<ElfFile> parseAs(std::string_view bytes);

    unsigned char m_class = 0;
    std::uint16_t m_machine = 0;
    std::vector<std::string> m_needed;
    std::vector<std::string> m_rpath;
    std::vector<std::string> m_runpath;
};

}  // namespace storage
