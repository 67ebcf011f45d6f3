#pragma once
// The bytes of a Paradox file, read a range at a time: from a file on disk
// (never loaded whole, whatever its size) or from memory (the fuzz target,
// the tests). Every read is bounds-checked against the real size; a range
// the file does not hold is refused, never padded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace storage::paradox {

class ParadoxSource {
public:
    // Opens `path` for reading; raises EngineError (TableNotFound when it is
    // not there, FileError otherwise) with `context` as its context lines.
    static ParadoxSource file(const std::string& path, const std::vector<std::string>& context);
    // Bytes that outlive the source.
    static ParadoxSource memory(std::string_view bytes);

    ParadoxSource(ParadoxSource&& other) noexcept;
    ParadoxSource& operator=(ParadoxSource&& other) noexcept;
    ParadoxSource(const ParadoxSource&) = delete;
    ParadoxSource& operator=(const ParadoxSource&) = delete;
    ~ParadoxSource();

    std::uint64_t size() const { return m_size; }
    // `length` bytes from `offset` into `out`; false, with nothing read,
    // when the range reaches past the end. FileError on a read error.
    bool read(std::uint64_t offset, std::size_t length, char* out) const;
    bool read(std::uint64_t offset, std::size_t length, std::string& out) const;

private:
    ParadoxSource() = default;

    int m_fd = -1;
    std::string_view m_bytes;
    std::uint64_t m_size = 0;
    std::vector<std::string> m_context;
};

}  // namespace storage::paradox
