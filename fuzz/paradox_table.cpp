// A table in the Paradox format from outside bytes: its header, fields,
// chain of blocks, rows and memo file. The input is the data file and the
// memo file together: a 4-byte little-endian length of the data file, the
// data file, then the memo file (none when the length has its top bit set).
#include "platform/storage/paradox/paradoxtable.h"
#include "platform/storage/common/storage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::uint32_t length = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                                 std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
    const bool memo = !(length & 0x80000000u);
    const std::size_t dataLength = std::min<std::size_t>(length & 0x7FFFFFFFu, size - 4);
    const std::string_view table(reinterpret_cast<const char*>(data) + 4, dataLength);
    std::optional<std::string_view> memoFile;
    if (memo)
        memoFile = std::string_view(reinterpret_cast<const char*>(data) + 4 + dataLength, size - 4 - dataLength);
    try {
        const auto paradox = storage::paradox::ParadoxTable::fromMemory(table, memoFile);
        std::size_t seen = 0;
        paradox.readRows([&](std::int64_t, const std::vector<storage::paradox::ParadoxValue>& values) {
            for (const auto& v : values)
                seen += v.text.size() + v.bytes.size() + v.error.size();
            return true;
        });
        (void)seen;
    } catch (const storage::EngineError&) {
    }
    return 0;
}
