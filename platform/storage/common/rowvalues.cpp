/*
 * Checks a row's values against its field definitions and provides helpers for comparing values.
 * The helpers are a strict integer parser, UTF-8 case folding that keeps undecodable bytes, and an
 * exact or prefix comparison with optional case folding.
 */
#include "platform/storage/common/rowvalues.h"

#include "platform/core/utf8.h"

#include <charconv>
#include <unicode/uchar.h>

namespace storage {

void RowValues::check(const std::vector<FieldDef>& defs, const std::vector<Value>& values)
{
    if (values.size() != defs.size())
        throw EngineError(code::InvalidValue, "A row of " + std::to_string(values.size()) + " values for a table of " +
                                                  std::to_string(defs.size()) + " fields");
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // A missing value passes, whatever the field's type.
        if (!values[i])
            continue;
        const std::string& v = *values[i];
        if (defs[i].type == FieldType::String) {
            const auto text = Utf8::decode(v);
            if (!text)
                throw EngineError(code::InvalidValue,
                                  "Field '" + defs[i].name + "' is given bytes that are not UTF-8 text");
            for (char32_t c : *text)
                if (c < 0x20 && c != '\t')
                    throw EngineError(code::InvalidValue,
                                      "Field '" + defs[i].name + "' cannot hold line breaks or control characters");
            // String sizes count characters, not bytes: "é" is one character of two bytes.
            if (text->size() > std::size_t(defs[i].size))
                throw EngineError(code::ValueTooLong, "Value too long for field '" + defs[i].name + "': " +
                                                          std::to_string(text->size()) +
                                                          " characters, the field holds " +
                                                          std::to_string(defs[i].size));
        } else if (std::int64_t(v.size()) > kMaxValueBytes) {
            throw EngineError(code::ValueTooLong, "Value too long for field '" + defs[i].name + "': " +
                                                      std::to_string(v.size()) + " bytes, a value holds at most " +
                                                      std::to_string(kMaxValueBytes));
        } else if (defs[i].type == FieldType::Integer && !v.empty() && !parseInteger(v)) {
            throw EngineError(code::InvalidValue,
                              "Field '" + defs[i].name + "' holds whole numbers only, not '" + v + "'");
        }
    }
}

std::optional<std::int64_t> RowValues::parseInteger(const std::string& text)
{
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // One leading '+' is skipped, since from_chars refuses it. "+" alone, "++1", " 1" and "1x" all
    // fail, and so does a number beyond the int64 range.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [p, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || p != end || begin == end)
        return std::nullopt;
    return value;
}

std::string RowValues::caseFolded(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        const auto c = Utf8::next(bytes, i);
        // Bytes that do not decode are copied as they are, so folding keeps every byte it cannot
        // read.
        if (c)
            Utf8::append(out, char32_t(u_foldCase(UChar32(*c), U_FOLD_CASE_DEFAULT)));
        else
            out.append(bytes.substr(start, i - start));
    }
    return out;
}

bool RowValues::bytesMatch(std::string_view value, std::string_view sought, bool ci, bool partial)
{
    std::string v(value), s(sought);
    if (ci) {
        v = caseFolded(v);
        s = caseFolded(s);
    }
    // A partial match compares only the length of sought, so "Ana" matches "Anabela", while a
    // value shorter than sought never matches.
    return partial ? v.compare(0, s.size(), s) == 0 : v == s;
}

}  // namespace storage
