#include "memorize/drilltext.h"

#include "memorize/words.h"
#include "platform/core/exception.h"
#include "platform/core/utf8.h"

std::u32string loadDrillText(std::string_view bytes, const std::string& source)
{
    // One pass: each character is decoded and its line break put in the
    // rich edit control's form (CR LF, a lone CR and a lone LF all read as
    // CR LF), so that the tool and the window see the same text.
    std::u32string text;
    text.reserve(bytes.size() + bytes.size() / 16);
    bool afterCr = false;
    // Byte order marks at the start are no text; all of them go, so that a
    // text saved with drillTextBytes loads again as it was.
    std::size_t i = 0;
    while (bytes.substr(i, 3) == "\xEF\xBB\xBF")
        i += 3;
    while (i < bytes.size()) {
        char32_t c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;  // most of a text: one byte, one character
        } else {
            const std::size_t at = i;
            const auto decoded = storage::Utf8::next(bytes, i);
            if (!decoded)
                throw Exception(source + " is not valid UTF-8: the byte at offset " + std::to_string(at) +
                                " does not begin a well-formed character");
            c = *decoded;
        }
        if (c == U'\n') {
            if (!afterCr)
                text += U"\r\n";
            afterCr = false;
        } else if (c == U'\r') {
            text += U"\r\n";
            afterCr = true;
        } else {
            text.push_back(c);
            afterCr = false;
        }
    }
    collapseSpaces(text);
    return text;
}

std::string drillTextBytes(const std::u32string& text)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 8);
    for (char32_t c : text) {
        if (c < 0x80)
            bytes.push_back(char(c));
        else
            storage::Utf8::append(bytes, c);
    }
    return bytes;
}
