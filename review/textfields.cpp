/*
 * Splits typed comma-separated text into trimmed fields and quotes a field for a one-line message.
 * split returns views into the caller's text, so that text must outlive the vector. quoted walks
 * the field one UTF-8 character at a time through storage::Utf8::next, which moves i past the
 * bytes it read.
 */
#include "review/textfields.h"

#include "platform/core/utf8.h"

#include <optional>

std::string_view TextFields::trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> TextFields::split(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t at = text.find(separator);
        // The field is pushed before the npos check, so the text after the last separator is
        // always a field: "a,,b " gives "a", "", "b", and an empty text gives one empty field.
        fields.push_back(trimmed(text.substr(0, at)));
        if (at == std::string_view::npos)
            return fields;
        text.remove_prefix(at + 1);
    }
}

std::string TextFields::quoted(std::string_view field)
{
    constexpr std::size_t shown = 40;
    std::string out = "'";
    std::size_t i = 0;
    std::size_t count = 0;
    while (i < field.size() && count < shown) {
        const std::size_t start = i;
        const std::optional<char32_t> c = storage::Utf8::next(field, i);
        // A byte sequence that is not UTF-8, a control character or DEL becomes one '?' and counts
        // as one of the 40 characters.
        if (!c || *c < 0x20 || *c == 0x7f)
            out += '?';
        else
            out.append(field.substr(start, i - start));
        ++count;
    }
    if (i < field.size())
        out += "...";
    return out + "'";
}
