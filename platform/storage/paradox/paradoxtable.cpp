/*
 * Decodes a Paradox table's data file into text values, one row at a time. open or fromMemory sets
 * up the source and the memo file's path, then readHeader validates the header and builds the
 * field list and code page that every later decode depends on. readRows walks the linked chain of
 * data blocks from the first block and splits each block into fixed-size records. Each field's
 * bytes go to decode, which turns the stored big-endian encodings into strings. Blob fields go
 * through decodeBlob, which opens the memo file on first need and keeps either the open file or
 * its error for later rows.
 */
#include "platform/storage/paradox/paradoxtable.h"

#include "platform/storage/common/storage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <strings.h>

namespace storage::paradox {

namespace {

std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }
// Big-endian, unlike the header's little-endian fields, because field values inside rows are
// stored big-endian.
std::uint64_t be(const unsigned char* p, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

constexpr std::size_t kBaseHeader = 0x58;
constexpr std::size_t kDataHeader = 0x78;
constexpr int kFirstVersion = 3;
constexpr int kVersion4 = 5;
constexpr int kVersion7 = 12;
constexpr int kBlockHeader = 6;
constexpr int kMaxFields = 255;

bool allZero(const unsigned char* p, int n)
{
    return std::all_of(p, p + n, [](unsigned char b) { return b == 0; });
}

// A signed integer of `n` bytes, stored big-endian with its sign bit flipped.
std::int64_t integer(const unsigned char* p, int n)
{
    // With n = 2, bytes 80 05 give 0x8005 ^ 0x8000 = 5, and bytes 7F FF give 0xFFFF, whose sign
    // bit is set, so the high bits are filled to make -1.
    const std::uint64_t sign = std::uint64_t(1) << (8 * n - 1);
    const std::uint64_t v = be(p, n) ^ sign;
    return (v & sign) ? std::int64_t(v | ~(sign | (sign - 1))) : std::int64_t(v);
}

// A double stored big-endian: positive with its sign bit flipped, negative
// with every bit inverted.
double real(const unsigned char* p)
{
    std::uint64_t bits = be(p, 8);
    // A set top bit marks a positive value, and clearing it restores the double: stored C0 00...
    // becomes 40 00..., which is 2.0; otherwise every bit is inverted back.
    bits = (bits & (std::uint64_t(1) << 63)) ? bits ^ (std::uint64_t(1) << 63) : ~bits;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string number(double d)
{
    char buffer[64];
    // to_chars gives the shortest text that reads back as the same double, with no locale
    // involved.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

// Day 1 is 1 January of year 1, in the Gregorian calendar carried back.
std::string date(std::int64_t day)
{
    // Day 1 gives z = 306, doe = 306, yoe = 0, doy = 306 and mp = 10, so d = 1 and m = 1. Because
    // m <= 2, y becomes 1, giving 0001-01-01.
    std::int64_t z = day - 1 + 306;  // days from 1 March of year 0
    // Floor division for days before the epoch, so that doe stays within one 400-year cycle.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d));
    return buffer;
}

std::string timeOfDay(std::int64_t ms)
{
    char buffer[96];
    const long long s = ms / 1000;
    // For example, 3723004 ms gives 01:02:03.004, and 3723000 ms gives 01:02:03 without a
    // fraction.
    if (ms % 1000)
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld.%03lld", s / 3600, s / 60 % 60, s % 60,
                      static_cast<long long>(ms % 1000));
    else
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buffer;
}

// 17 bytes: the first has the sign in its top bit (set for a positive
// number) and the count of decimals in its low six; then 32 digits, a
// nibble each, the last `decimals` after the point. A negative number has
// every bit inverted.
std::optional<std::string> bcd(const unsigned char* p)
{
    unsigned char b[17];
    const bool negative = !(p[0] & 0x80);
    for (int i = 0; i < 17; ++i)
        b[i] = negative ? static_cast<unsigned char>(~p[i]) : p[i];
    const int decimals = b[0] & 0x3F;
    // More than 32 decimals cannot be placed among 32 digits, so the value is treated as not a BCD
    // number.
    if (decimals > 32)
        return std::nullopt;
    std::string digits;
    for (int i = 0; i < 32; ++i) {
        const int d = (i % 2 == 0) ? b[1 + i / 2] >> 4 : b[1 + i / 2] & 0x0F;
        if (d > 9)
            return std::nullopt;
        digits += char('0' + d);
    }
    // With 2 decimals and digits ending in 12345, whole becomes 123 once its leading zeros are
    // stripped and fraction becomes 45, giving 123.45.
    std::string whole = digits.substr(0, std::size_t(32 - decimals));
    std::string fraction = digits.substr(std::size_t(32 - decimals));
    // find_first_not_of returns npos on an all-zero part; the min then erases the whole string,
    // and it is replaced with a single 0.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty())
        whole = "0";
    std::string out = (negative ? "-" : "") + whole;
    if (!fraction.empty())
        out += "." + fraction;
    return out;
}

std::string fileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ParadoxTable::ParadoxTable(ParadoxTable&&) noexcept = default;
ParadoxTable& ParadoxTable::operator=(ParadoxTable&&) noexcept = default;
ParadoxTable::~ParadoxTable() = default;

bool ParadoxTable::recognise(const unsigned char* b, std::size_t size)
{
    if (size < kBaseHeader)
        return false;
    // A cheap plausibility test on the first 0x58 bytes: the file type, a block size of 1 to 32
    // KB, a known version, and a field count from 1 to 255.
    const std::uint32_t recordSize = le16(b), headerSize = le16(b + 2), fields = le16(b + 0x21);
    const int version = b[0x39];
    return (b[4] == 0 || b[4] == 2) && b[5] >= 1 && b[5] <= 32 && version >= kFirstVersion &&
           version <= kVersion7 && recordSize >= 1 && headerSize >= kBaseHeader && fields >= 1 &&
           fields <= kMaxFields;
}

std::optional<std::string> ParadoxTable::memoFileOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A path with no slash searches the current directory; a path like /T.DB has its slash at 0
    // and searches the root.
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = fileName(path);
    const std::size_t dot = name.rfind('.');
    // For example, /data/cust.db looks for CUST.MB in /data, comparing names without regard to
    // case.
    const std::string wanted = (dot == std::string::npos ? name : name.substr(0, dot)) + ".MB";
    const std::string exact = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + wanted;
    // Files copied from another system keep the case of letters they had.
    std::optional<std::string> found;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (::strcasecmp(entry->d_name, wanted.c_str()) == 0) {
                const std::string candidate =
                    (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + entry->d_name;
                // The first match found is kept, unless a later one has the exact case of the
                // wanted name; when the directory cannot be listed, there is no memo path.
                if (!found || candidate == exact)
                    found = candidate;
            }
        }
        ::closedir(dir);
    }
    return found;
}

ParadoxTable ParadoxTable::open(const std::string& path)
{
    ParadoxTable table;
    table.m_path = path;
    // The memo path is only looked up here; the memo file itself is opened on first need by
    // memoFile.
    table.m_source = ParadoxSource::file(path, {"File: " + path});
    table.m_memoPath = memoFileOf(path);
    table.readHeader();
    return table;
}

ParadoxTable ParadoxTable::fromMemory(std::string_view data, std::optional<std::string_view> memo,
                                      const std::string& path)
{
    ParadoxTable table;
    table.m_path = path;
    table.m_source = ParadoxSource::memory(data);
    table.m_inMemory = true;
    table.m_memoBytes = memo;
    if (memo) {
        const std::size_t dot = path.rfind('.');
        // Built from the table's path alone, so errors can name the memo; the bytes come from the
        // memo view.
        table.m_memoPath = (dot == std::string::npos ? path : path.substr(0, dot)) + ".MB";
    }
    table.readHeader();
    return table;
}

// Every damage report starts with the file, then the caller's location lines such as block and
// row, then the detail.
void ParadoxTable::damaged(const std::string& detail, const std::vector<std::string>& where) const
{
    std::vector<std::string> context{"File: " + m_path};
    context.insert(context.end(), where.begin(), where.end());
    context.push_back("Detail: " + detail);
    throw EngineError(code::BadFile, "The Paradox table is damaged", context);
}

void ParadoxTable::readHeader()
{
    std::string start;
    // A read that reaches past the end returns false, so a file shorter than the base header is
    // reported as damaged, not read past.
    if (!m_source.read(0, kBaseHeader, start))
        damaged("the file has " + std::to_string(m_source.size()) + " bytes, too few for the header of a table");
    const auto* b = reinterpret_cast<const unsigned char*>(start.data());
    // A file that fails the checks is told apart from a damaged table, with a guess at its kind
    // taken from its type byte.
    if (!recognise(b, start.size()))
        throw EngineError(code::BadFile, "The file is not a table in the Paradox format",
                          {"File: " + m_path,
                           "Detail: its header is not the header of a Paradox table's data file (" +
                               std::string(b[4] == 1 || (b[4] >= 3 && b[4] <= 8) ? "an index file?" : "another kind of file") +
                               ")"});
    m_recordSize = int(le16(b));
    m_headerSize = int(le16(b + 2));
    m_blockSize = int(b[5]) * 1024;
    m_headerRows = std::int64_t(le32(b + 6));
    m_usedBlocks = int(le16(b + 0x0C));
    m_firstBlock = int(le16(b + 0x0E));
    const int fieldCount = int(le16(b + 0x21));
    m_keyFields = int(le16(b + 0x23));
    m_versionId = b[0x39];
    // The full header is read only once its claimed size is known to lie inside the file, so the
    // unchecked read below cannot fall short.
    if (std::uint64_t(m_headerSize) > m_source.size())
        damaged("its header claims " + std::to_string(m_headerSize) + " bytes, more than the file's " +
                std::to_string(m_source.size()));
    std::string header;
    m_source.read(0, std::size_t(m_headerSize), header);
    b = reinterpret_cast<const unsigned char*>(header.data());
    const std::size_t size = header.size();
    std::size_t at = kBaseHeader;
    int codePage = 437;
    // Tables from version 4.x on have the longer 0x78-byte header, which carries the protection
    // flag and code page at other offsets; older ones default to code page 437.
    if (m_versionId >= kVersion4) {
        if (size < kDataHeader)
            damaged("its header is too short for a table of version " + version());
        m_protected = le32(b + 0x5C) != 0;
        codePage = int(le16(b + 0x6A));
        at = kDataHeader;
    } else {
        m_protected = le32(b + 0x25) != 0;
    }
    // Each field has a 2-byte descriptor, one byte for its type and one for its size.
    if (at + std::size_t(fieldCount) * 2 > size)
        damaged("its header is too short for the descriptors of its " + std::to_string(fieldCount) + " fields");
    int rowBytes = 0;
    for (int f = 0; f < fieldCount; ++f) {
        const std::uint8_t type = b[at + std::size_t(f) * 2];
        const int fieldSize = b[at + std::size_t(f) * 2 + 1];
        if (!ParadoxField::knownType(type))
            damaged("field " + std::to_string(f + 1) + " has the type code " + std::to_string(type) +
                    ", which is not one of a Paradox field");
        ParadoxField field;
        field.type = ParadoxFieldType(type);
        if (!ParadoxField::sizeFits(field.type, fieldSize))
            damaged("field " + std::to_string(f + 1) + " is a " + ParadoxField::typeName(field.type) +
                    " field of size " + std::to_string(fieldSize) + ", which that type cannot have");
        // The bytes a field takes in a row are derived from its type and descriptor size; a BCD
        // field's descriptor size is its count of decimals.
        field.size = ParadoxField::rowBytes(field.type, fieldSize);
        field.decimals = field.type == ParadoxFieldType::Bcd ? fieldSize : 0;
        rowBytes += field.size;
        m_fields.push_back(field);
    }
    // Every field's row width must add up to the header's record size, or offsets within a row
    // would go wrong.
    if (rowBytes != m_recordSize)
        damaged("its rows are " + std::to_string(m_recordSize) + " bytes, but its fields take " +
                std::to_string(rowBytes));
    // Each block spends 6 bytes on its header, so it must hold at least one record.
    if (m_blockSize - kBlockHeader < m_recordSize)
        damaged("its rows of " + std::to_string(m_recordSize) + " bytes do not fit in its blocks of " +
                std::to_string(m_blockSize));
    m_codePage = std::make_unique<ParadoxCodePage>(codePage);
    // The pointers kept from memory, then the table's name.
    at += std::size_t(fieldCount) * 2 + 4 + std::size_t(fieldCount) * 4 + (m_versionId >= kVersion7 ? 261 : 79);
    for (ParadoxField& field : m_fields) {
        // memchr is bounded by the header size, so a name left without its NUL is reported, not
        // read past.
        const void* end = at < size ? std::memchr(b + at, 0, size - at) : nullptr;
        if (!end)
            damaged("its header ends before the names of its fields do");
        const std::size_t length = std::size_t(static_cast<const unsigned char*>(end) - (b + at));
        field.name = m_codePage->toUtf8(std::string_view(header.data() + at, length));
        at += length + 1;
    }
    // The key count is checked last because only here is the field count known to be valid.
    if (m_keyFields < 0 || m_keyFields > fieldCount)
        damaged("its key claims " + std::to_string(m_keyFields) + " fields of " + std::to_string(fieldCount));
}

std::string ParadoxTable::version() const
{
    if (m_versionId == 3)
        return "3.0";
    if (m_versionId == 4)
        return "3.5";
    // IDs 5 to 9 are 4.x, 10 and 11 are 5.x, and 12 is 7.
    if (m_versionId < 10)
        return "4.x";
    if (m_versionId < kVersion7)
        return "5.x";
    return "7";
}

const ParadoxMemoFile* ParadoxTable::memoFile(std::string& error) const
{
    // The memo file is opened at most once; later calls reuse it.
    if (m_memo)
        return m_memo.get();
    // Once a failure has been recorded, the file is not tried again, and each later call returns
    // the same message.
    if (m_memoError.empty()) {
        if (!m_memoPath) {
            const std::size_t dot = m_path.rfind('.');
            m_memoError = "the memo file " + (dot == std::string::npos ? m_path : m_path.substr(0, dot)) +
                          ".MB is missing";
        } else {
            try {
                ParadoxSource source = m_inMemory ? ParadoxSource::memory(*m_memoBytes)
                                                  : ParadoxSource::file(*m_memoPath, {"File: " + *m_memoPath});
                m_memo = std::make_unique<ParadoxMemoFile>(std::move(source), *m_memoPath);
                return m_memo.get();
            } catch (const EngineError& e) {
                // The error and its context lines are joined into one line, so that each affected
                // value can carry it.
                m_memoError = e.text();
                for (const std::string& line : e.context())
                    m_memoError += "; " + line;
            }
        }
    }
    error = m_memoError;
    return nullptr;
}

void ParadoxTable::decodeBlob(const char* bytes, const ParadoxField& field, Memos memos, ParadoxValue& value) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    // The leader holds the bytes before the blob pointer at the end of the field; its length
    // follows its offset.
    const int leader = field.size - ParadoxField::kBlobPointerSize;
    const std::uint32_t offset = le32(p + leader);
    const std::uint32_t length = le32(p + leader + 4);
    // A length of 0 leaves the value null, whatever the offset.
    if (length == 0)
        return;
    value.null = false;
    value.length = length;
    // Blobs that are not memos, and the LengthOnly mode, report only the length and never touch
    // the memo file.
    if (!ParadoxField::isMemo(field.type) || memos == Memos::LengthOnly)
        return;
    // A short memo with offset 0 is read from the leader in the row, with no memo file needed.
    if (length <= std::uint32_t(leader) && offset == 0) {
        // Short enough to live in the row alone.
        value.bytes.assign(bytes, length);
    } else if (std::int64_t(length) > kMaxValueBytes) {
        // Refused before the memo file is opened, so a length like 0xFFFFFFFF never becomes a huge
        // read.
        value.error = "the memo claims " + std::to_string(length) + " bytes, more than a field holds";
        return;
    } else {
        std::string error;
        const ParadoxMemoFile* memo = memoFile(error);
        if (!memo) {
            value.error = error;
            return;
        }
        // Damage in the memo file spoils only this value, not the row or the table.
        try {
            value.bytes = memo->read(offset, length);
        } catch (const EngineError& e) {
            value.error = e.text();
            for (const std::string& line : e.context())
                value.error += "; " + line;
            return;
        }
    }
    // Only memo text reaches this point, and it is converted with the table's code page, as Alpha
    // fields are.
    value.text = m_codePage->toUtf8(value.bytes);
}

void ParadoxTable::decode(const char* bytes, const ParadoxField& field, Memos memos, ParadoxValue& value) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (ParadoxField::isBlob(field.type)) {
        decodeBlob(bytes, field, memos, value);
        return;
    }
    if (field.type == ParadoxFieldType::Bytes) {
        value.null = false;
        // Bytes fields are never null: even all zero bytes are returned as they are.
        value.bytes.assign(bytes, std::size_t(field.size));
        value.length = field.size;
        return;
    }
    // For every other type, a field of all zero bytes is null.
    if (allZero(p, field.size))
        return;
    value.null = false;
    switch (field.type) {
    case ParadoxFieldType::Alpha: {
        // An Alpha value ends at its first NUL, or at the field's width when it has none.
        const std::size_t length = strnlen(bytes, std::size_t(field.size));
        value.bytes.assign(bytes, length);
        value.text = m_codePage->toUtf8(value.bytes);
        break;
    }
    case ParadoxFieldType::Short:
    case ParadoxFieldType::Long:
    case ParadoxFieldType::AutoIncrement: value.text = std::to_string(integer(p, field.size)); break;
    case ParadoxFieldType::Date: value.text = date(integer(p, 4)); break;
    case ParadoxFieldType::Time: {
        const std::int64_t ms = integer(p, 4);
        // Times are milliseconds since midnight; a negative value or one of a day or more is
        // reported on the value, not rendered.
        if (ms < 0 || ms >= 86'400'000)
            value.error = "a time of " + std::to_string(ms) + " milliseconds, more than a day";
        else
            value.text = timeOfDay(ms);
        break;
    }
    case ParadoxFieldType::Money:
    case ParadoxFieldType::Number: value.text = number(real(p)); break;
    case ParadoxFieldType::Timestamp: {
        const double ms = real(p);
        // Refusing NaN, infinities and values beyond 1e18 keeps the conversion to int64_t in
        // range.
        if (!std::isfinite(ms) || std::fabs(ms) > 1e18) {
            value.error = "a timestamp out of any calendar";
            break;
        }
        const auto whole = std::int64_t(std::floor(ms));
        // Floor division keeps the time of day non-negative: -1 ms gives day -1 and 86399999 ms,
        // which is 23:59:59.999; 86400000 ms gives day 1, 0001-01-01 00:00:00.
        const std::int64_t day = whole >= 0 ? whole / 86'400'000 : -((-whole + 86'399'999) / 86'400'000);
        value.text = date(day) + " " + timeOfDay(whole - day * 86'400'000);
        break;
    }
    // The top bit of the byte is ignored when deciding true or false.
    case ParadoxFieldType::Logical: value.text = (p[0] & 0x7F) ? "true" : "false"; break;
    case ParadoxFieldType::Bcd:
        if (const std::optional<std::string> text = bcd(p))
            value.text = *text;
        else
            value.error = "not a BCD number";
        break;
    default: break;
    }
}

void ParadoxTable::readRows(const RowHandler& row, Memos memos) const
{
    // Refused before any block is read, since the rows of a protected table are not decoded here.
    if (m_protected)
        throw EngineError(code::InsufficientRights,
                          "The table is protected by a Paradox password, which this version cannot read yet",
                          {"File: " + m_path});
    if (m_usedBlocks == 0 || m_firstBlock == 0)
        return;
    // Data blocks are numbered from 1; block n starts at headerSize + (n - 1) * blockSize, and a
    // partial block at the end is not counted.
    const std::uint64_t blocks = (m_source.size() - std::uint64_t(m_headerSize)) / std::uint64_t(m_blockSize);
    // Indexed by block number, so a chain that returns to a block it has already visited is
    // caught, not followed forever.
    std::vector<bool> seen(std::size_t(blocks) + 1, false);
    std::string block;
    std::vector<ParadoxValue> values(m_fields.size());
    std::int64_t number = 0;
    // For example, 2048-byte blocks and 100-byte rows give (2048 - 6) / 100 = 20 rows a block at
    // most.
    const int capacity = (m_blockSize - kBlockHeader) / m_recordSize;
    for (std::uint32_t n = std::uint32_t(m_firstBlock); n != 0;) {
        const std::vector<std::string> where{"Block: " + std::to_string(n),
                                             "Row: after row " + std::to_string(number)};
        // Checking against the file's count also keeps the index below within the seen vector.
        if (n > blocks)
            damaged("block " + std::to_string(n) + " lies past the end of the file, which holds " +
                        std::to_string(blocks) + " blocks",
                    where);
        if (seen[n])
            damaged("the chain of blocks comes back to block " + std::to_string(n), where);
        seen[n] = true;
        m_source.read(std::uint64_t(m_headerSize) + std::uint64_t(n - 1) * std::uint64_t(m_blockSize),
                      std::size_t(m_blockSize), block);
        const auto* b = reinterpret_cast<const unsigned char*>(block.data());
        const std::uint32_t next = le16(b);
        // The offset of the block's last row, read as signed: a negative value marks a block with
        // no rows.
        const auto lastOffset = static_cast<std::int16_t>(le16(b + 4));
        int rows = 0;
        if (lastOffset >= 0) {
            // With 100-byte rows, an offset of 200 means 3 rows; 150 is refused, as is an offset
            // past the block's capacity.
            if (lastOffset % m_recordSize != 0 || lastOffset / m_recordSize + 1 > capacity)
                damaged("block " + std::to_string(n) + " claims its last row at " + std::to_string(lastOffset) +
                            ", which is not the place of one of its rows",
                        where);
            rows = lastOffset / m_recordSize + 1;
        }
        for (int r = 0; r < rows; ++r) {
            const char* record = block.data() + kBlockHeader + std::size_t(r) * std::size_t(m_recordSize);
            for (std::size_t f = 0; f < m_fields.size(); ++f) {
                // Each value is reset, because decode only fills in what it finds and leaves null
                // fields untouched.
                values[f] = ParadoxValue();
                decode(record, m_fields[f], memos, values[f]);
                record += m_fields[f].size;
            }
            // Row numbers run on across blocks from 1; a handler returning false stops the walk at
            // once.
            if (!row(++number, values))
                return;
        }
        // Block 0 ends the chain.
        n = next;
    }
}

}  // namespace storage::paradox
