#pragma once
// The code page of a Paradox table's text, turned into UTF-8 through iconv.
// A code page is named by its number (437, 850, 1252...), as the table's
// header gives it. A byte the code page leaves undefined becomes U+FFFD, so
// that one odd byte never costs a whole text.
#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace storage::paradox {

class ParadoxCodePage {
public:
    // EngineError (InvalidValue) when iconv knows no such code page.
    explicit ParadoxCodePage(int codePage);
    ~ParadoxCodePage();
    ParadoxCodePage(const ParadoxCodePage&) = delete;
    ParadoxCodePage& operator=(const ParadoxCodePage&) = delete;

    int number() const { return m_number; }
    std::string toUtf8(std::string_view bytes) const;

    // The iconv name of a code page number ("CP437", "CP1252"...).
    static std::string iconvName(int codePage);

private:
    struct Converter;

    int m_number;
    // One UTF-8 sequence per byte for a code page of single bytes; empty
    // for one of double bytes, which goes through iconv each time.
    std::unique_ptr<std::array<std::string, 256>> m_table;
    std::unique_ptr<Converter> m_converter;
};

}  // namespace storage::paradox
