#pragma once
// Making a rename durable. A file renamed into place survives a crash only
// once the directory that holds the new name is on disk too: renaming alone
// leaves the directory entry in the cache, and a power cut can bring back
// the old name, or neither.
#include <string>
#include <vector>

namespace storage {

class FileSync {
public:
    // The directory holding `path` ("." when it names none).
    static std::string directoryOf(const std::string& path);
    // Flushes the directory that holds `path` to disk. Raises EngineError
    // (FileError) when it cannot, with `context` as its context lines (for a
    // table, how it was reached and its file), or else the directory and
    // the file.
    static void syncDirectoryOf(const std::string& path, const std::vector<std::string>& context = {});
};

}  // namespace storage
