// The loader's configuration is read as ldconfig reads it, whatever the
// bytes: every line given back says something, a directory as written (its
// trailing slashes gone; what stood before them stays, blanks included), an
// include made absolute and without blanks, and nothing of a comment or a
// line break in either.
#include "platform/storage/loader/loaderconfig.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const storage::LoaderConfig::Line& line : storage::LoaderConfig::parse(text, "/etc")) {
        const std::string& value = line.value;
        const bool include = line.kind == storage::LoaderConfig::Line::Include;
        const bool bad = value.empty() || value.find_first_of(std::string("\n#\0", 3)) != std::string::npos ||
                         value.front() == ' ' || value.front() == '\t' ||
                         (include && (value.front() != '/' || value.find_first_of(" \t") != std::string::npos)) ||
                         (!include && (value.find('=') != std::string::npos || (value.size() > 1 && value.back() == '/')));
        if (bad) {
            std::fprintf(stderr, "malformed line: '%s'\n", value.c_str());
            std::abort();
        }
    }
    return 0;
}
