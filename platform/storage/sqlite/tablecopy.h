#pragma once
// A new whole copy of a table (a table being made, or one written again
// encrypted or plain), written apart and renamed to the table's name only
// once complete, so that nobody ever opens half a table.
//
// The copy is a file without a name (O_TMPFILE) in the table's directory,
// which SQLite reaches through EngineVfs: no other program can open it, and
// it vanishes with its process if that dies first. It gets a name,
// <table>.new-XXXXXX, only for the moment of the rename. Where the file
// system has no nameless files (or /proc, through which one is named), it
// is written in a private directory (mode 0700) of that name instead. Either name is locked (flock) by the process
// that writes the copy for as long as it lives, so that removeLeftovers()
// tells what a command that died left from a copy still being written,
// whatever process wrote it.
//
// Writing the copy again does not erase what an earlier copy or the table
// left in the disk's free blocks.
#include "platform/storage/sqlite/enginevfs.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace storage {

class TableCopy {
public:
    enum class Kind {
        Nameless,          // or in a private directory where the file system has no nameless files
        PrivateDirectory,  // always in a private directory
    };
    // A new empty copy for the table at `tablePath`; FileError with
    // `context` as its lines when the directory cannot hold it.
    TableCopy(const std::string& tablePath, std::vector<std::string> context, Kind kind = Kind::Nameless);
    // Removes the copy unless it was renamed away.
    ~TableCopy();
    TableCopy(const TableCopy&) = delete;
    TableCopy& operator=(const TableCopy&) = delete;

    // What SQLite opens the copy by, through EngineVfs. The connection
    // keeps no journal for it (journal_mode OFF): a copy that fails half
    // way is thrown away whole.
    const std::string& path() const { return m_path; }
    // Ends the writing: the copy on disk, given `mode` when one is given,
    // under a name in the table's directory for rename(2).
    std::string named(std::optional<mode_t> mode = std::nullopt);

    // Removes the copies of the table at `tablePath` that no process holds:
    // what an interrupted command left, of this build or of an older one.
    // Silent: what it cannot remove stays for a later call.
    static void removeLeftovers(const std::string& tablePath);

private:
    // The fallback: a private directory beside the table with the copy in it.
    void makePrivateDirectory();
    [[noreturn]] void fail(const std::string& text, int error) const;

    std::string m_tablePath;
    std::vector<std::string> m_context;
    int m_fd = -1;           // the copy
    int m_directoryFd = -1;  // the private directory, locked; -1 for a nameless copy
    std::string m_directory; // its path
    std::string m_name;      // the copy's name once it has one
    std::string m_path;
    std::unique_ptr<EngineVfs::LentFile> m_lent;
};

}  // namespace storage
