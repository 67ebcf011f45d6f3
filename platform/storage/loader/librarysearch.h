#pragma once
// The dynamic loader's search for a library by name, done by the program
// itself with absolute directories only, and loading a library so that the
// loader never searches on its own.
//
// The loader's search takes an empty or relative element of LD_LIBRARY_PATH
// (a common result of a careless export: "LD_LIBRARY_PATH=:$X") for the
// current directory, so a bare name given to it, or a library another loads,
// could be found in whatever directory the program was started from. Here
// the directories are, in the loader's order: the requester's DT_RPATH (when
// it has no DT_RUNPATH), LD_LIBRARY_PATH (unless the program runs with raised
// privileges), the requester's DT_RUNPATH, the directories of the loader's
// configuration, and the loader's default directories; $ORIGIN is the
// requester's directory, and every element that is empty, relative or names
// another token is skipped.
#include "platform/storage/loader/elffile.h"

#include <optional>
#include <string>
#include <vector>

namespace storage {

class LibrarySearch {
public:
    // The directories searched for what the file at `requesterPath` needs.
    static std::vector<std::string> directoriesFor(const std::string& requesterPath, const ElfFile& requester);
    // The first `name` in `directories` that this process could load;
    // nullopt when there is none. A name with a '/' is taken as it is when
    // absolute and never found when relative.
    static std::optional<std::string> find(const std::string& name, const std::vector<std::string>& directories);
    // `name` searched for as the program itself needs it.
    static std::optional<std::string> findForProgram(const std::string& name);
    // Loads the library at the absolute `path`, having first loaded each
    // library it needs that is not loaded yet, found as above; the handle,
    // or nullptr when it or something it needs cannot be found or loaded.
    static void* open(const std::string& path);
};

}  // namespace storage
