// The integer conversion against a slow, obvious reading of its rules: any
// text either gives the same number from both or is refused by both, and a
// refusal is always the conversion error naming the text.
#include "memorize/integerconversion.h"
#include "platform/core/exception.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// Non-empty and made only of decimal (or hexadecimal) digits.
bool allDigits(const std::string& s, bool hex)
{
    const std::string digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
    return !s.empty() && s.find_first_not_of(digits) == std::string::npos;
}

bool startsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

std::optional<std::int32_t> reference(std::string text)
{
    // Only spaces are skipped, not tabs; an all-blank text becomes empty and is then refused by
    // allDigits.
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    bool negative = false;
    // One sign at most is taken: "--5" leaves "-5", which fails the digit test.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    std::string hex;
    bool isHex = false;
    // The sign comes before the prefix, so "-$FF" reads as hexadecimal -255.
    for (const char* prefix : {"0x", "0X", "$", "x", "X"}) {
        if (startsWith(text, prefix)) {
            hex = text.substr(std::string(prefix).size());
            isHex = true;
            break;
        }
    }
    if (isHex) {
        // Eight hex digits at most, leading zeros counted, so "000000001" is refused while the
        // digits always fit in 32 bits.
        if (hex.size() > 8 || !allDigits(hex, true))
            return std::nullopt;
        std::uint64_t bits = 0;
        std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
        // Eight digits are read as 32-bit two's complement: "FFFFFFFF" gives -1 and "80000000"
        // gives -2147483648.
        std::int64_t value = bits >= 0x80000000u ? std::int64_t(bits) - 0x100000000 : std::int64_t(bits);
        if (negative)
            value = -value;
        if (value > 2147483647)
            value -= 0x100000000;  // only -(-2^31) gets here
        return std::int32_t(value);
    }
    if (!allDigits(text, false))
        return std::nullopt;
    // Leading zeros go but one digit stays: for "000", find_first_not_of gives npos and the min
    // keeps the last "0".
    const std::string significant = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
    // Ten or fewer digits always fit stoll, so overflow is decided only by the range check below.
    if (significant.size() > 10)
        return std::nullopt;
    const std::int64_t magnitude = std::stoll(significant);
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Checked in 64 bits: "-2147483648" is accepted, "2147483648" refused.
    if (value < -2147483648LL || value > 2147483647LL)
        return std::nullopt;
    return std::int32_t(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = reference(text);
    try {
        const std::int32_t got = parseInteger(text);
        // Both an acceptance the reference refuses and a different number abort.
        if (!expected || *expected != got) {
            std::fprintf(stderr, "accepted as %d, expected %s\n", got, expected ? std::to_string(*expected).c_str() : "an error");
            std::abort();
        }
    } catch (const Exception& e) {
        if (expected) {
            std::fprintf(stderr, "refused, expected %d\n", *expected);
            std::abort();
        }
        // Each NUL in the text is expected as the symbol for null (U+2400) in the message.
        std::string shown;
        for (char c : text)
            shown += c == '\0' ? std::string("\u2400") : std::string(1, c);
        if (e.message() != "'" + shown + "' is not a valid integer value") {
            std::fprintf(stderr, "wrong message: %s\n", e.what());
            std::abort();
        }
    }
    return 0;
}
