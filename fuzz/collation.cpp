// A table file names its collation's locale and holds the texts whose keys
// are made; both may come from anywhere. Input: a locale name, a line feed,
// a text, a line feed, a prefix. A name is either refused with the
// invalid-schema error or gives a collator; then, at every strength, keys
// and comparisons agree, and a text that begins with the prefix lies in the
// prefix's run of keys, bytes that are not UTF-8 included.
#include "platform/storage/common/collation.h"
#include "platform/storage/common/storage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\n');
    const std::size_t second = first == std::string::npos ? std::string::npos : input.find('\n', first + 1);
    const std::string locale = input.substr(0, first);
    const std::string text = first == std::string::npos ? std::string() : input.substr(first + 1, second - first - 1);
    const std::string prefix = second == std::string::npos ? std::string() : input.substr(second + 1);
    using Strength = storage::Collation::Strength;
    for (const Strength strength : {Strength::Primary, Strength::PrimaryAndCase, Strength::Secondary, Strength::Tertiary}) {
        try {
            const storage::Collation collation(locale, strength);
            const std::string textKey = collation.sortKey(text);
            const std::string prefixKey = collation.sortKey(prefix);
            const int byKeys = textKey < prefixKey ? -1 : textKey > prefixKey ? 1 : 0;
            check(byKeys == collation.compare(text, prefix), "the keys and the comparison disagree");
            check(!textKey.empty(), "an empty key");
            if (collation.startsWith(text, prefix)) {
                const auto [from, to] = collation.primaryRange(prefix);
                check(textKey >= from && (!to || textKey < *to), "a text that begins with the prefix lies outside its run");
                check(collation.comparePrimaryRun(text, prefix) == 0, "the run and the range disagree");
            }
            check(collation.startsWith(text, std::string()), "the empty prefix does not begin a text");
        } catch (const storage::EngineError& e) {
            check(e.code() == storage::code::InvalidSchema, e.what());
        }
    }
    return 0;
}
