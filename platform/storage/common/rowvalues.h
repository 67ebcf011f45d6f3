#pragma once
// What every engine checks of the values of a row before it writes them, and
// how locate compares values that no collation orders (memos, integers):
// one rule for every driver, so that a table refuses and finds the same
// values wherever it lives.
#include "platform/storage/common/storage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

class RowValues {
public:
    // Refuses (EngineError without context lines; the caller adds its own)
    // a row of another number of values than fields, a string that is not
    // UTF-8, holds a line break or control character or is longer than its
    // field (ValueTooLong), a value longer than kMaxValueBytes, and an
    // integer field's value that is not a whole number.
    static void check(const std::vector<FieldDef>& fields, const std::vector<Value>& values);

    // A whole number as an integer field takes it: optional '+', decimal digits.
    static std::optional<std::int64_t> parseInteger(const std::string& text);

    // Letters' case folded by Unicode's simple folding, character by
    // character; bytes that are not UTF-8 (a memo holds any) stay as they are.
    static std::string caseFolded(std::string_view bytes);

    // Whether a memo's bytes or an integer's decimal text match what locate
    // seeks: equal, or beginning with it when `partial`, case folded when `ci`.
    static bool bytesMatch(std::string_view value, std::string_view sought, bool ci, bool partial);
};

}  // namespace storage
