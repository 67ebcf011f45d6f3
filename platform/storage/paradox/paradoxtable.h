#pragma once
// A table in the Paradox format, read from its own bytes: the data file (.DB)
// and, for memos and other blobs, the memo file (.MB) beside it. Versions
// 3.0 to 7 of the format. Nothing is written, and no file is loaded whole:
// the header (at most 64 KB) is read once, then one data block at a time,
// then each memo as its row needs it.
//
// The data file begins with a header of `headerSize` bytes:
//   0x00 record size (2)      0x02 header size (2)     0x04 file type (1:
//   0 keyed table, 2 unkeyed) 0x05 block size in KB (1) 0x06 rows (4)
//   0x0C blocks in use (2)    0x0E first block (2)     0x10 last block (2)
//   0x21 field count (2)      0x23 key fields (2)      0x25 protection of
//   3.x tables (4)            0x39 version (1: 3 is 3.0, 4 is 3.5, 5..9 are
//   4.x, 10 and 11 are 5.x, 12 is 7)      0x49 next autoincrement (4)
// A table of version 4 or later has more from 0x58: 0x5C its protection
// (4) and 0x6A its code page (2); its field descriptors start at 0x78, an
// older table's at 0x58 (its code page is 437). Each descriptor is a type
// byte and a size byte. After them: a 4-byte pointer and one per field
// (meaningless on disk), the table's name (79 bytes, 261 from version 7),
// then the field names, each ended by a NUL. Numbers are little-endian.
//
// Data blocks of `block size` KB follow the header, numbered from 1. Each
// begins with the number of the next block in the table's order (0 at the
// last), the previous one's, and the offset of its last row from the end
// of these 6 bytes (negative when the block holds none); its rows follow,
// `record size` bytes each. The table's order is the chain of blocks from
// the first block.
//
// A protected table keeps its header in clear and its blocks scrambled.
//
// Every size and number the file gives is checked against the file itself
// before it is used; damage raises EngineError (BadFile) naming the file,
// the row or block, and what is wrong.
#include "platform/storage/paradox/paradoxcodepage.h"
#include "platform/storage/paradox/paradoxfield.h"
#include "platform/storage/paradox/paradoxmemofile.h"
#include "platform/storage/paradox/paradoxsource.h"
#include "platform/storage/paradox/paradoxvalue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage::paradox {

class ParadoxTable {
public:
    // Opens the data file at `path` and reads its header; the memo file is
    // the file beside it with the same name ending in ".MB" (in any case of
    // letters), opened when a row first needs it. TableNotFound when the
    // data file is missing, BadFile when it is not a Paradox table or its
    // header is damaged, InvalidValue when its code page is unknown here.
    static ParadoxTable open(const std::string& path);
    // The same over bytes in memory (which must outlive the table): `memo`
    // nullopt stands for a missing memo file. `path` names it in errors.
    static ParadoxTable fromMemory(std::string_view data, std::optional<std::string_view> memo,
                                   const std::string& path = "table.DB");

    // Whether the first bytes of a file (at least 0x58 of them) are the
    // header of a Paradox table's data file.
    static bool recognise(const unsigned char* bytes, std::size_t size);
    // The memo file of the data file at `path`, when one is there.
    static std::optional<std::string> memoFileOf(const std::string& path);

    ParadoxTable(ParadoxTable&&) noexcept;
    ParadoxTable& operator=(ParadoxTable&&) noexcept;
    ~ParadoxTable();

    const std::string& path() const { return m_path; }
    // "3.0", "3.5", "4.x", "5.x" or "7".
    std::string version() const;
    int codePage() const { return m_codePage->number(); }
    bool isProtected() const { return m_protected; }
    const std::vector<ParadoxField>& fields() const { return m_fields; }
    // The count of rows the header keeps; the rows read are those of the
    // chain of blocks.
    std::int64_t headerRowCount() const { return m_headerRows; }
    int blockSize() const { return m_blockSize; }
    int keyFields() const { return m_keyFields; }
    // The memo file's path, when the table has one beside it.
    const std::optional<std::string>& memoPath() const { return m_memoPath; }

    // Whether memo values are read from the memo file (their text and
    // bytes) or given by their length only.
    enum class Memos { Load, LengthOnly };
    // Each row in the table's order, with its number from 1 and its values
    // (one per field); reading stops when `row` answers false. A protected
    // table raises InsufficientRights, a damaged block BadFile naming the
    // rows read before it. A memo that cannot be read is reported in its
    // value and the row goes on.
    using RowHandler = std::function<bool(std::int64_t number, const std::vector<ParadoxValue>& values)>;
    void readRows(const RowHandler& row, Memos memos = Memos::Load) const;

private:
    ParadoxTable() = default;
    void readHeader();
    [[noreturn]] void damaged(const std::string& detail, const std::vector<std::string>& where = {}) const;
    void decode(const char* bytes, const ParadoxField& field, Memos memos, ParadoxValue& value) const;
    void decodeBlob(const char* bytes, const ParadoxField& field, Memos memos, ParadoxValue& value) const;
    const ParadoxMemoFile* memoFile(std::string& error) const;

    std::string m_path;
    ParadoxSource m_source = ParadoxSource::memory({});
    std::optional<std::string> m_memoPath;
    // In memory: the memo file's bytes, or nothing for a missing one.
    bool m_inMemory = false;
    std::optional<std::string_view> m_memoBytes;
    mutable std::unique_ptr<ParadoxMemoFile> m_memo;
    mutable std::string m_memoError;  // why the memo file cannot be used, once tried

    int m_versionId = 0;
    int m_recordSize = 0;
    int m_headerSize = 0;
    int m_blockSize = 0;
    std::int64_t m_headerRows = 0;
    int m_firstBlock = 0;
    int m_usedBlocks = 0;
    int m_keyFields = 0;
    bool m_protected = false;
    std::unique_ptr<ParadoxCodePage> m_codePage;
    std::vector<ParadoxField> m_fields;
};

}  // namespace storage::paradox
