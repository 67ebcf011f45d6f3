// Shared libraries are looked for in directories anyone may have written to,
// so the ELF reader meets any bytes: it reads them without a step outside,
// and what it gives back is made of what the bytes hold.
#include "platform/storage/loader/elffile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<storage::ElfFile> file = storage::ElfFile::parse(bytes);
    if (!file)
        return 0;
    const auto check = [&](const std::string& text, bool mayBeEmpty) {
        if ((!mayBeEmpty && text.empty()) || text.find('\0') != std::string::npos ||
            (!text.empty() && bytes.find(text) == std::string_view::npos)) {
            std::fprintf(stderr, "a name that is not in the file: '%s'\n", text.c_str());
            std::abort();
        }
    };
    for (const std::string& name : file->needed())
        check(name, false);
    for (const std::string& directory : file->rpath())
        check(directory, true);
    for (const std::string& directory : file->runpath())
        check(directory, true);
    return 0;
}
