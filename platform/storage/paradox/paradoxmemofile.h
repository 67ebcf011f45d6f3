#pragma once
// The memo file of a Paradox table (its .MB): the blobs of its memo,
// binary, formatted memo, OLE and graphic fields that do not fit in a row.
//
// The file is made of 4096-byte blocks. Block 0 is the file's header (its
// first byte 0). A row's blob field ends with a pointer: a 4-byte offset
// and a 4-byte length (little-endian), then a 2-byte modification number.
// The offset's low byte says where in its block the blob lies:
//  - 0xFF: the blob has blocks of its own (type 2): byte 0 is 2, bytes 1-2
//    the count of 4096-byte blocks it takes, bytes 3-6 the blob's length,
//    bytes 7-8 the modification number, and the data starts at byte 9.
//  - 0..63: the blob shares a sub-allocated block (type 3) with others:
//    byte 0 is 3, bytes 1-2 are 1, and from byte 12 a table of 64 entries
//    of 5 bytes each: the data's offset in the block in 16-byte units, its
//    length in 16-byte units rounded up, a 2-byte modification number and
//    the length modulo 16. The entry named by the low byte is the blob's.
// The offset less its low byte is the block's place in the file.
#include "platform/storage/paradox/paradoxsource.h"

#include <cstdint>
#include <string>

namespace storage::paradox {

class ParadoxMemoFile {
public:
    static constexpr std::uint32_t kBlockSize = 4096;

    // `path` names the file in errors. BadFile when its header block is not
    // one of a memo file.
    ParadoxMemoFile(ParadoxSource source, std::string path);

    const std::string& path() const { return m_path; }

    // The `length` bytes the blob pointer `offset` leads to. EngineError
    // (BadFile) naming the file and what is wrong when the block is
    // missing, of another kind, or holds a blob of another length.
    std::string read(std::uint32_t offset, std::uint32_t length) const;

private:
    [[noreturn]] void damaged(const std::string& detail) const;

    ParadoxSource m_source;
    std::string m_path;
};

}  // namespace storage::paradox
