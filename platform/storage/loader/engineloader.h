#pragma once
// Finds, loads and starts the engine library.
//
// The library is looked for, in this order, in the directory named by DLLPATH
// in the engine's configuration, in the program's own library directories
// (the private folder an install puts it in, lib/<multiarch>/tessalind/
// beside bin/; the lib/ beside bin/ of a build tree; the program's directory
// itself), and last by the standard library search, which the program makes
// itself with absolute directories only (LibrarySearch). The current directory
// is never searched, for the engine nor for the libraries it needs, which are
// found the same way and loaded before it: a library planted there would run
// inside the program. The first candidate file that exists is the one loaded;
// when it cannot be used the start fails rather than quietly taking another.
#include "platform/storage/common/storage.h"

#include <optional>
#include <string>
#include <vector>

namespace storage {

class EngineLoader {
public:
    // The candidates in search order; the last is the bare library name for
    // the standard search.
    static std::vector<std::string> candidates(const std::optional<std::string>& dllPath);

    // Loads the first existing candidate (or the bare name) and starts the
    // engine; `loadedFrom` gets the library's path. Raises EngineInitError:
    // LibraryNotFound, LibraryNotLoadable, NoEntryPoint or WrongVersion.
    static Engine* load(const std::vector<std::string>& candidates, std::string* loadedFrom = nullptr);
};

}  // namespace storage
