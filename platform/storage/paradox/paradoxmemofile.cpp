/*
 * Reads memo blobs from a Paradox .MB file through a ParadoxSource. The constructor checks the
 * header block once, and each read checks its target block again. read splits a row's blob pointer
 * into a block position and an index, then follows either the own-blocks layout or the
 * sub-allocated entry table. Any disagreement between the block, the row's length and the file
 * size is thrown as BadFile through damaged. The object keeps only the source and the path, so
 * reads may come in any order.
 */
#include "platform/storage/paradox/paradoxmemofile.h"

#include "platform/storage/common/storage.h"

namespace storage::paradox {

namespace {

// Little-endian helpers: le32 joins two le16 halves, low half first.
std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

constexpr std::uint8_t kHeaderBlock = 0;
constexpr std::uint8_t kSingleBlob = 2;
constexpr std::uint8_t kSubAllocated = 3;
constexpr std::uint32_t kOwnBlocks = 0xFF;
constexpr std::uint32_t kEntries = 64;
constexpr std::uint32_t kTableStart = 12;
constexpr std::uint32_t kEntrySize = 5;
constexpr std::uint32_t kSingleDataStart = 9;

}  // namespace

ParadoxMemoFile::ParadoxMemoFile(ParadoxSource source, std::string path)
    : m_source(std::move(source)), m_path(std::move(path))
{
    unsigned char type = 0xFF;
    // A file shorter than one 4096-byte block, or one whose first byte is not the header type, is
    // refused before any blob is read.
    if (m_source.size() < kBlockSize || !m_source.read(0, 1, reinterpret_cast<char*>(&type)) || type != kHeaderBlock)
        damaged("it does not begin with the header block of a memo file");
}

void ParadoxMemoFile::damaged(const std::string& detail) const
{
    // Always throws, so callers may treat every damaged call as the end of their path.
    throw EngineError(code::BadFile, "The memo file is damaged", {"File: " + m_path, "Detail: " + detail});
}

std::string ParadoxMemoFile::read(std::uint32_t offset, std::uint32_t length) const
{
    // Splits the pointer, for example 0x2003 into entry 3 of the block at 0x2000 (8192, the third
    // block); 0x20FF would instead mean a blob with its own blocks starting there.
    const std::uint32_t index = offset & 0xFF;
    const std::uint64_t block = offset & ~std::uint32_t(0xFF);
    const std::string where = "the block at " + std::to_string(block);
    // Offset 0 is the header block, and a position that is not a multiple of 4096 cannot start a
    // block.
    if (block == 0 || block % kBlockSize != 0)
        damaged("a memo points at " + std::to_string(block) + ", which is not the place of a block");
    // 12 + 64 * 5 = 332 bytes: enough for the type byte, the own-blob prefix and the whole entry
    // table of a sub-allocated block.
    unsigned char head[kTableStart + kEntries * kEntrySize];
    if (block + kBlockSize > m_source.size())
        damaged(where + " lies past the end of the file (" + std::to_string(m_source.size()) + " bytes)");
    // Cannot fall short: the check above guarantees the whole block, and so the 332 bytes, lie
    // inside the file.
    m_source.read(block, sizeof head, reinterpret_cast<char*>(head));
    std::string data;
    if (index == kOwnBlocks) {
        if (head[0] != kSingleBlob)
            damaged(where + " is not a memo's own block (its type is " + std::to_string(head[0]) + ")");
        // The block count is widened before multiplying, so 0xFFFF blocks cannot overflow; a count
        // of 0 is refused with the oversized ones.
        const std::uint64_t span = std::uint64_t(le16(head + 1)) * kBlockSize;
        if (span == 0 || block + span > m_source.size())
            damaged(where + " claims " + std::to_string(le16(head + 1)) + " blocks, more than the file holds");
        if (le32(head + 3) != length)
            damaged(where + " holds a memo of " + std::to_string(le32(head + 3)) + " bytes, where its row says " +
                    std::to_string(length));
        // The data starts 9 bytes in, so a one-block blob holds at most 4096 - 9 = 4087 bytes.
        if (std::uint64_t(length) > span - kSingleDataStart)
            damaged(where + " is too short for the " + std::to_string(length) + " bytes of its memo");
        m_source.read(block + kSingleDataStart, length, data);
        return data;
    }
    if (index >= kEntries)
        damaged("a memo points at entry " + std::to_string(index) + " of " + where + ", which has 64");
    if (head[0] != kSubAllocated)
        damaged(where + " is not a block of small memos (its type is " + std::to_string(head[0]) + ")");
    const unsigned char* entry = head + kTableStart + index * kEntrySize;
    // Offset and length are both in 16-byte units; a zero in either marks an unused entry.
    const std::uint32_t start = std::uint32_t(entry[0]) * 16;
    const std::uint32_t units = entry[1];
    const std::uint32_t rest = entry[4];
    if (start == 0 || units == 0)
        damaged("entry " + std::to_string(index) + " of " + where + " is empty");
    // The length in whole 16-byte units, the last one partly used.
    const std::uint32_t stored = rest == 0 ? units * 16 : (units - 1) * 16 + rest;
    if (rest > 15 || stored != length)
        damaged("entry " + std::to_string(index) + " of " + where + " holds " + std::to_string(stored) +
                " bytes, where its row says " + std::to_string(length));
    // The data may not overlap the 332-byte table and must end within its own 4096-byte block.
    if (start < kTableStart + kEntries * kEntrySize || start + units * 16 > kBlockSize)
        damaged("entry " + std::to_string(index) + " of " + where + " lies outside its block");
    m_source.read(block + start, length, data);
    return data;
}

}  // namespace storage::paradox
