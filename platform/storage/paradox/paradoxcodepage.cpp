/*
 * Converts Paradox text to UTF-8 with iconv. For a single-byte code page, the constructor converts
 * each of the 256 bytes once into m_table, and toUtf8 only looks bytes up. For double-byte code
 * pages and UTF-8, the iconv descriptor is kept open and toUtf8 converts through it, resetting its
 * state at each call.
 */
#include "platform/storage/paradox/paradoxcodepage.h"

#include "platform/storage/common/storage.h"

#include <iconv.h>

#include <cerrno>

namespace storage::paradox {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// These code pages go through iconv on every call, since one byte alone need not be a character.
bool doubleByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

}  // namespace

struct ParadoxCodePage::Converter {
    iconv_t cd;
};

std::string ParadoxCodePage::iconvName(int codePage)
{
    switch (codePage) {
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 65001: return "UTF-8";
    // Other numbers take the CP prefix: 1252 gives "CP1252".
    default: return "CP" + std::to_string(codePage);
    }
}

ParadoxCodePage::ParadoxCodePage(int codePage) : m_number(codePage)
{
    const iconv_t cd = iconv_open("UTF-8", iconvName(codePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EngineError(code::InvalidValue, "The table's code page is not known on this system",
                          {"Code page: " + std::to_string(codePage)});
    // The descriptor is kept for toUtf8's iconv path and closed by the destructor.
    m_converter = std::make_unique<Converter>(Converter{cd});
    if (doubleByte(codePage) || codePage == 65001)
        return;
    m_table = std::make_unique<std::array<std::string, 256>>();
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char out[8];
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        // Each byte starts from the initial state, so no byte's result depends on the one before
        // it.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // A byte iconv rejects or leaves unconsumed maps to U+FFFD.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || inLeft != 0)
            (*m_table)[std::size_t(b)] = kReplacement;
        else
            (*m_table)[std::size_t(b)].assign(out, sizeof out - outLeft);
    }
}

ParadoxCodePage::~ParadoxCodePage()
{
    if (m_converter)
        iconv_close(m_converter->cd);
}

std::string ParadoxCodePage::toUtf8(std::string_view bytes) const
{
    std::string out;
    if (m_table) {
        out.reserve(bytes.size() + bytes.size() / 4);
        for (const char c : bytes) {
            // A byte below 0x80 with a one-byte entry is appended as the byte itself; every other
            // byte appends its entry, for example a two-byte sequence for 0xE9 in CP1252.
            if (static_cast<unsigned char>(c) < 0x80 && (*m_table)[static_cast<unsigned char>(c)].size() == 1)
                out += c;
            else
                out += (*m_table)[static_cast<unsigned char>(c)];
        }
        return out;
    }
    // An invalid or cut sequence costs one byte and gives U+FFFD, so that
    // conversion always goes on.
    const iconv_t cd = m_converter->cd;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        // On E2BIG the buffer was full: what was written is kept, and the loop converts the rest.
        const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (r == std::size_t(-1) && errno != E2BIG && inLeft > 0) {
            out += kReplacement;
            ++in;
            --inLeft;
            // The state is reset after the skipped byte, so the next byte starts a fresh sequence.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

}  // namespace storage::paradox
