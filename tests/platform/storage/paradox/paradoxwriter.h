/*
 * Builds Paradox data and memo files in memory from fields and rows given beforehand, for tests to
 * read back. Callers add fields and rows and set options, then call data(). data() writes the
 * header, the field table, the table name and field names, and the chain of row blocks. It hands
 * each blob cell to writeBlob, which extends a memo image as it goes. That image and the open
 * sub-allocated block are shared state reset at the start of each data() call, so memo() returns
 * what the last data() built and is empty before the first. The static encoders turn values into
 * the row bytes a Cell carries.
 */
#pragma once
// Writes tables in the Paradox format for the tests, from the description
// of the format beside the reader (platform/storage/paradox/): the data
// file's header and chain of blocks, and the memo file with its blocks of
// one memo and its sub-allocated blocks of small ones. Every fixture of the
// reader's tests, and the seeds of its fuzz target, come from here.
#include "platform/storage/paradox/paradoxfield.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace paradoxtest {

using storage::paradox::ParadoxFieldType;

// One field's content in a row: the bytes of a fixed field as the row keeps
// them (empty: all zeros, no value), or a blob's whole content.
struct Cell {
    // For a fixed field these bytes are copied into the row, cut to the field's row width and left
    // zero past their end. For a blob, writeBlob splits the whole content between the row's leader
    // and the memo file.
    std::string bytes;
    bool blob = false;
};

class ParadoxWriter {
public:
    // versionId: 3 (3.0), 4 (3.5), 5..9 (4.x), 10, 11 (5.x), 12 (7).
    explicit ParadoxWriter(int versionId = 12, int codePage = 1252, int blockKb = 2)
        : m_version(versionId), m_codePage(codePage), m_blockKb(blockKb)
    {
    }

    // `size` is the header's size byte: an alpha's characters, a blob's
    // leader plus 10, a BCD's decimals.
    void addField(const std::string& name, ParadoxFieldType type, int size)
    {
        // Fields keep call order, which is the order of the header's field table, of the names
        // list and of each row's cells.
        m_fields.push_back({name, type, size});
    }
    // A row may hold fewer cells than fields, and data() leaves the missing trailing fields as
    // zero bytes; cells past the last field are never read.
    void addRow(std::vector<Cell> cells) { m_rows.push_back(std::move(cells)); }
    void setProtected(bool on) { m_protected = on; }
    // At most this many rows in a block (0: as many as fit).
    void setRowsPerBlock(int rows) { m_rowsPerBlock = rows; }
    // Lays the blocks in the file in the reverse of their chain.
    void setReverseBlocks(bool on) { m_reverse = on; }

    // A BCD always takes 17 bytes whatever its size byte: one byte of sign and decimals and 16 of
    // packed digits, as bcd() builds them. Every other type takes exactly size bytes.
    static int rowBytes(ParadoxFieldType type, int size) { return type == ParadoxFieldType::Bcd ? 17 : size; }

    // The data file; builds the memo file as well.
    std::string data()
    {
        // Reset on each call so blob offsets written into the rows below are positions in a fresh
        // memo string, which starts with its 4096-byte header block.
        m_memo = memoHeader();
        // No sub-allocated block is open, so the first small blob of this call appends a new one.
        m_sub.reset();
        const int headerSize = m_version >= 12 ? 0x1000 : 0x800;
        const int blockSize = m_blockKb * 1024;
        int recordSize = 0;
        for (const Field& f : m_fields)
            recordSize += rowBytes(f.type, f.size);
        // Each block spends 6 bytes on its next, previous and last-offset words. For example, 2 KB
        // blocks and a 40-byte record give (2048-6)/40 = 51 rows.
        int perBlock = (blockSize - 6) / recordSize;
        if (m_rowsPerBlock > 0 && m_rowsPerBlock < perBlock)
            perBlock = m_rowsPerBlock;
        // Rounds up, so 52 rows at 51 a block make 2 blocks. No rows make 0 blocks and a file of
        // the header alone.
        const int blocks = int((m_rows.size() + std::size_t(perBlock) - 1) / std::size_t(perBlock));
        // Maps a block's 1-based chain position to its 1-based slot in the file. Reversed with 3
        // blocks, chain 1 sits in slot 3 and chain 3 in slot 1.
        const auto place = [&](int chain) { return m_reverse ? blocks - chain + 1 : chain; };

        // Zero-filled, so every header and row byte not set below stays 0.
        std::string out(std::size_t(headerSize) + std::size_t(blocks) * std::size_t(blockSize), '\0');
        auto* h = reinterpret_cast<unsigned char*>(out.data());
        put16(h + 0x00, recordSize);
        put16(h + 0x02, headerSize);
        h[0x04] = 2;
        h[0x05] = static_cast<unsigned char>(m_blockKb);
        put32(h + 0x06, std::uint32_t(m_rows.size()));
        put16(h + 0x0C, blocks);
        // The first and last block words name file slots, not chain positions, and are 0 when
        // there are no blocks.
        put16(h + 0x0E, blocks ? place(1) : 0);
        put16(h + 0x10, blocks ? place(blocks) : 0);
        put16(h + 0x21, int(m_fields.size()));
        h[0x39] = static_cast<unsigned char>(m_version);
        std::size_t at = 0x58;
        // From version 5 the protection word moves to 0x5C, a code page is written and the field
        // table starts at 0x78 instead of 0x58.
        if (m_version >= 5) {
            put16(h + 0x58, 0x100 + m_version);
            put16(h + 0x5A, 0x100 + m_version);
            put32(h + 0x5C, m_protected ? 0x1234ABCDu : 0u);
            put16(h + 0x6A, m_codePage);
            at = 0x78;
        } else {
            put32(h + 0x25, m_protected ? 0x1234ABCDu : 0u);
        }
        // The field table has two bytes per field: the type, then the size byte.
        for (const Field& f : m_fields) {
            h[at++] = static_cast<unsigned char>(f.type);
            h[at++] = static_cast<unsigned char>(f.size);
        }
        // Skips a 4-byte word and 4 bytes per field, left zero, before the table name.
        at += 4 + 4 * m_fields.size();
        const std::string tableName = "TABELA";
        std::memcpy(h + at, tableName.data(), tableName.size());
        // The table name has a fixed slot of 261 bytes from version 12 and 79 before, and the
        // field names follow it.
        at += m_version >= 12 ? 261 : 79;
        for (const Field& f : m_fields) {
            // Each name ends in one zero byte, which the zero fill already holds.
            std::memcpy(h + at, f.name.data(), f.name.size());
            at += f.name.size() + 1;
        }
        // row runs across all blocks, so each block in chain order takes the rows after those of
        // the blocks before it.
        std::size_t row = 0;
        for (int chain = 1; chain <= blocks; ++chain) {
            // Rows are filled in chain order but written at the slot place() gives, so a reversed
            // layout still yields insertion order when the links are followed.
            unsigned char* b = h + headerSize + std::size_t(place(chain) - 1) * std::size_t(blockSize);
            const int count = int(std::min<std::size_t>(std::size_t(perBlock), m_rows.size() - row));
            // Links name file slots: next is 0 at the chain's last block and previous is 0 at its
            // first.
            put16(b, chain < blocks ? place(chain + 1) : 0);
            put16(b + 2, chain > 1 ? place(chain - 1) : 0);
            // Offset of the block's last record from its first, so 3 records of 40 bytes give 80.
            put16(b + 4, (count - 1) * recordSize);
            unsigned char* r = b + 6;
            for (int i = 0; i < count; ++i, ++row) {
                for (std::size_t f = 0; f < m_fields.size(); ++f) {
                    const Field& field = m_fields[f];
                    const int bytes = rowBytes(field.type, field.size);
                    // A default Cell is empty and not a blob, so a field with no cell stays zero.
                    const Cell& cell = f < m_rows[row].size() ? m_rows[row][f] : Cell{};
                    if (cell.blob)
                        writeBlob(r, field.size, cell.bytes);
                    else
                        std::memcpy(r, cell.bytes.data(), std::min<std::size_t>(cell.bytes.size(), std::size_t(bytes)));
                    r += bytes;
                }
            }
        }
        return out;
    }
    const std::string& memo() const { return m_memo; }

    // Field encodings, as the reader's description gives them.
    static Cell alpha(const std::string& bytes) { return {bytes}; }
    static Cell integer(std::int64_t v, int n)
    {
        // Flips the top bit of the n-byte two's complement value and stores it big-endian, so byte
        // order follows numeric order. With n=2, -1 gives 7F FF, 0 gives 80 00 and 1 gives 80 01.
        const std::uint64_t bits = std::uint64_t(v) ^ (std::uint64_t(1) << (8 * n - 1));
        std::string s(std::size_t(n), '\0');
        for (int i = 0; i < n; ++i)
            s[std::size_t(i)] = char(bits >> (8 * (n - 1 - i)));
        return {s};
    }
    static Cell real(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        // Negative doubles have every bit inverted and the others get the sign bit set, so the
        // big-endian bytes sort as the numbers do. 0.0 gives 80 00…00 and -0.0 gives 7F FF…FF.
        bits = (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
        std::string s(8, '\0');
        for (int i = 0; i < 8; ++i)
            s[std::size_t(i)] = char(bits >> (8 * (7 - i)));
        return {s};
    }
    static Cell logical(bool v) { return {std::string(1, char(v ? 0x81 : 0x80))}; }
    // 32 digits with `decimals` after the point, the sign apart.
    static Cell bcd(const std::string& digits32, int decimals, bool negative)
    {
        std::string s(17, '\0');
        // The high bit is set and the decimal count goes in the low seven bits.
        s[0] = char(0x80 | decimals);
        for (int i = 0; i < 32; ++i) {
            // Needs at least 32 ASCII digits. Digit i goes into byte 1 + i/2, with even i in the
            // high nibble, so "12…" gives 0x12 in byte 1.
            const int d = digits32[std::size_t(i)] - '0';
            s[std::size_t(1 + i / 2)] = char(s[std::size_t(1 + i / 2)] | (i % 2 == 0 ? d << 4 : d));
        }
        // A negative value has every byte inverted, the first byte included.
        if (negative)
            for (char& c : s)
                c = char(~c);
        return {s};
    }
    static Cell blob(const std::string& content) { return {content, true}; }

    // Little-endian: low byte first; put32 likewise writes its low 16 bits first.
    static void put16(unsigned char* p, int v)
    {
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
    }
    static void put32(unsigned char* p, std::uint32_t v)
    {
        put16(p, int(v & 0xFFFF));
        put16(p + 2, int(v >> 16));
    }

private:
    struct Field {
        std::string name;
        ParadoxFieldType type;
        int size;
    };
    // The memo block now taking small blobs: its offset in the memo string, how many of its 64
    // entries are used, and its next free byte. The entry table of 64 entries of 5 bytes from
    // offset 12 ends at byte 332, below the starting 0x150 (336). The free byte then advances in
    // 16-byte units.
    struct SubBlock {
        std::size_t place;
        int entries = 0;
        int used = 0x150;
    };

    static std::string memoHeader()
    {
        // One 4096-byte header block at offset 0, so every allocated memo block starts at a
        // multiple of 4096.
        std::string h(4096, '\0');
        auto* p = reinterpret_cast<unsigned char*>(h.data());
        put16(p + 1, 1);
        put16(p + 11, 0x1000);
        put16(p + 13, 0x1000);
        p[16] = 0x10;
        put16(p + 17, 0x40);
        put16(p + 19, 0x800);
        return h;
    }

    void writeBlob(unsigned char* field, int size, const std::string& content)
    {
        // The leader holds the first size-10 bytes of content. The last 10 bytes hold a 4-byte
        // memo offset, a 4-byte length and a 2-byte word set to 1.
        const int leader = size - 10;
        std::memcpy(field, content.data(), std::min<std::size_t>(content.size(), std::size_t(leader)));
        std::uint32_t offset = 0;
        // Content that fits in the leader gets no memo block and offset 0.
        if (content.size() > std::size_t(leader)) {
            // Under 0x800 bytes the content is packed into the shared sub-allocated block;
            // otherwise it gets blocks of its own.
            if (content.size() < 0x800) {
                // Rounds up to 16-byte units, so 20 bytes take 2 units (32 bytes).
                const int units = int((content.size() + 15) / 16);
                // A new block starts when none is open, when all 64 entries are used, or when the
                // content would run past the block's 4096 bytes.
                if (!m_sub || m_sub->entries == 64 || m_sub->used + units * 16 > 4096) {
                    m_sub = SubBlock{m_memo.size()};
                    m_memo.append(4096, '\0');
                    auto* b = reinterpret_cast<unsigned char*>(m_memo.data() + m_sub->place);
                    b[0] = 3;
                    put16(b + 1, 1);
                }
                auto* b = reinterpret_cast<unsigned char*>(m_memo.data() + m_sub->place);
                unsigned char* entry = b + 12 + m_sub->entries * 5;
                // Entry layout: start and length in 16-byte units, a word set to 1, then the
                // length mod 16. For example, 20 bytes at 0x150 give 0x15, 2, 1, 4.
                entry[0] = static_cast<unsigned char>(m_sub->used / 16);
                entry[1] = static_cast<unsigned char>(units);
                put16(entry + 2, 1);
                entry[4] = static_cast<unsigned char>(content.size() % 16);
                std::memcpy(b + m_sub->used, content.data(), content.size());
                // The block's offset is a multiple of 4096, so its low byte is free to carry the
                // entry index 0..63.
                offset = std::uint32_t(m_sub->place) | std::uint32_t(m_sub->entries);
                ++m_sub->entries;
                m_sub->used += units * 16;
            } else {
                const std::size_t place = m_memo.size();
                // 9 bytes of block header plus the content, rounded up to whole 4096-byte blocks:
                // 0x800 bytes take 1 block and 4090 bytes take 2.
                const std::size_t chunks = (content.size() + 9 + 4095) / 4096;
                m_memo.append(chunks * 4096, '\0');
                auto* b = reinterpret_cast<unsigned char*>(m_memo.data() + place);
                b[0] = 2;
                put16(b + 1, int(chunks));
                put32(b + 3, std::uint32_t(content.size()));
                put16(b + 7, 1);
                std::memcpy(b + 9, content.data(), content.size());
                // A low byte of 0xFF marks a blob with blocks of its own, apart from the entry
                // indexes 0..63.
                offset = std::uint32_t(place) | 0xFF;
            }
        }
        // Written for every blob, so a blob that fits the leader still records offset 0 and its
        // length.
        put32(field + leader, offset);
        put32(field + leader + 4, std::uint32_t(content.size()));
        put16(field + leader + 8, 1);
    }

    int m_version;
    int m_codePage;
    int m_blockKb;
    bool m_protected = false;
    int m_rowsPerBlock = 0;
    bool m_reverse = false;
    std::vector<Field> m_fields;
    std::vector<std::vector<Cell>> m_rows;
    std::string m_memo;
    std::optional<SubBlock> m_sub;
};

}  // namespace paradoxtest
