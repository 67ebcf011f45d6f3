#pragma once
// Comma-separated fields as a person types them, in a review log or a list
// of steps or weights: spaces and tabs around a field do not count.

#include <string>
#include <string_view>
#include <vector>

class TextFields {
public:
    // `text` without the spaces and tabs at its ends.
    static std::string_view trimmed(std::string_view text);
    // The fields of `text` between `separator`s, each trimmed: one field
    // (perhaps empty) more than there are separators.
    static std::vector<std::string_view> split(std::string_view text, char separator = ',');
    // A field quoted for a message: in single quotes, cut after 40
    // characters ("..."), control characters and bytes that are not UTF-8
    // shown as '?', so that the message stays one readable line.
    static std::string quoted(std::string_view field);
};
