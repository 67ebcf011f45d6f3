/*
 * Finds and loads shared libraries by doing the dynamic loader's directory search in the program
 * itself. directoriesFor builds an ordered, duplicate-free list of absolute directories for one
 * requester, from its ELF data, the environment, the loader's configuration and the loader's own
 * list. find walks that list for the first file built for this process's machine. open loads a
 * library only after recursively loading, through the same search, each library it needs that the
 * process has not loaded yet. The program's own path and ELF data are read once and shared by
 * every search.
 */
#include "platform/storage/loader/librarysearch.h"

#include "platform/storage/loader/loaderconfig.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace storage {

namespace {

// How deep libraries may need one another before the chain is refused.
constexpr std::size_t kMaxChain = 32;

// Collects absolute directories in the order they first appear, with $ORIGIN replaced by the
// requester's directory.
class Directories {
public:
    explicit Directories(std::string origin) : m_origin(std::move(origin)) {}

    void add(const std::string& element)
    {
        std::string directory = element;
        // Every occurrence of both spellings is replaced; with origin /opt/app, "$ORIGIN/../lib"
        // becomes "/opt/app/../lib".
        for (const char* token : {"${ORIGIN}", "$ORIGIN"})
            for (std::size_t at; (at = directory.find(token)) != std::string::npos;)
                directory.replace(at, std::string(token).size(), m_origin);
        // Empty and relative elements would be the current directory; other
        // tokens ($LIB, $PLATFORM) are not resolved here.
        if (directory.empty() || directory.front() != '/' || directory.find('$') != std::string::npos)
            return;
        // A repeat is dropped, so the earliest source keeps its place and sources added later only
        // add what nothing before them gave.
        if (std::find(m_list.begin(), m_list.end(), directory) == m_list.end())
            m_list.push_back(std::move(directory));
    }
    void add(const std::vector<std::string>& elements)
    {
        for (const std::string& element : elements)
            add(element);
    }
    // Moves the list out, so it is called once, at the end.
    std::vector<std::string> take() { return std::move(m_list); }

private:
    std::string m_origin;
    std::vector<std::string> m_list;
};

// Keeps empty elements: "a::b" gives "a", "", "b", and a null list gives nothing; Directories then
// drops the empty ones.
std::vector<std::string> split(const char* list, const char* separators)
{
    std::vector<std::string> out;
    if (!list)
        return out;
    const std::string text = list;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(separators, start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

// The loader's default directories, as it reports them at the end of its
// search list.
std::vector<std::string> defaultDirectories()
{
    std::vector<std::string> out;
    // A null name gives the main program's handle, so the list is the one the loader uses for the
    // program itself.
    void* self = ::dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size;
    if (!self || ::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0)
        return out;
    std::vector<unsigned char> buffer(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    *info = size;
    if (::dlinfo(self, RTLD_DI_SERINFOSIZE, info) == 0 && ::dlinfo(self, RTLD_DI_SERINFO, info) == 0)
        for (unsigned i = 0; i < info->dls_cnt; ++i)
            out.emplace_back(info->dls_serpath[i].dls_name);
    return out;
}

struct Program {
    std::string path;
    std::optional<ElfFile> file;
};

const Program& program()
{
    // Read once, at first use, from /proc/self/exe. A failed readlink leaves the path empty, and a
    // failed read leaves `file` empty, which makes every find return nullopt.
    static const Program self = [] {
        Program p;
        std::error_code ec;
        p.path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        p.file = ElfFile::read("/proc/self/exe");
        return p;
    }();
    return self;
}

bool isLoaded(const std::string& name)
{
    struct Search {
        const std::string* name;
        bool found = false;
    } search{&name};
    ::dl_iterate_phdr(
        [](struct dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // The main program's entry has an empty name and is passed over; names are matched by
            // file name only, so "libz.so.1" matches a loaded ".../libz.so.1" in any directory.
            if (info->dlpi_name && *info->dlpi_name &&
                std::filesystem::path(info->dlpi_name).filename() == *s->name)
                s->found = true;
            // A nonzero return stops dl_iterate_phdr at the first match.
            return s->found ? 1 : 0;
        },
        &search);
    return search.found;
}

void* openAfterNeeds(const std::string& path, std::vector<std::string>& chain)
{
    // Libraries that need each other in a ring cannot all be loaded first.
    if (chain.size() >= kMaxChain || std::find(chain.begin(), chain.end(), path) != chain.end())
        return nullptr;
    // A file that is not readable as ELF, or is built for another machine than the program, is
    // refused.
    const std::optional<ElfFile> file = ElfFile::read(path);
    if (!file || !program().file || !file->sameMachine(*program().file))
        return nullptr;
    // This library's needs are searched in its own directories, where $ORIGIN is its own
    // directory.
    const std::vector<std::string> directories = LibrarySearch::directoriesFor(path, *file);
    // The path stays on the chain while its needs load, so a need that leads back to it is
    // refused; on failure nullptr goes straight up and the chain is not used again.
    chain.push_back(path);
    for (const std::string& name : file->needed()) {
        // A need already in the process is skipped, including one loaded earlier in this same
        // walk.
        if (isLoaded(name))
            continue;
        const std::optional<std::string> found = LibrarySearch::find(name, directories);
        if (!found || !openAfterNeeds(*found, chain))
            return nullptr;
    }
    chain.pop_back();
    // Everything it needs is loaded: the loader takes those by name and
    // searches for nothing.
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

std::vector<std::string> LibrarySearch::directoriesFor(const std::string& requesterPath, const ElfFile& requester)
{
    Directories list(std::filesystem::path(requesterPath).parent_path().string());
    // DT_RPATH counts only when there is no DT_RUNPATH, and it then comes before LD_LIBRARY_PATH.
    if (requester.runpath().empty())
        list.add(requester.rpath());
    // With raised privileges the loader ignores the variable, and so do we.
    if (::getauxval(AT_SECURE) == 0)
        list.add(split(std::getenv("LD_LIBRARY_PATH"), ":;"));
    list.add(requester.runpath());
    // The configuration's directories and the loader's own list come last; any that repeat earlier
    // ones are dropped.
    list.add(LoaderConfig::directories());
    list.add(defaultDirectories());
    return list.take();
}

std::optional<std::string> LibrarySearch::find(const std::string& name, const std::vector<std::string>& directories)
{
    // Without the program's own ELF data there is no machine to compare against, so nothing is
    // found.
    if (name.empty() || !program().file)
        return std::nullopt;
    const auto loadable = [](const std::string& candidate) {
        const std::optional<ElfFile> file = ElfFile::read(candidate);
        return file && file->sameMachine(*program().file);
    };
    if (name.find('/') != std::string::npos) {
        // A relative path with a '/' is never resolved, so the current directory plays no part.
        if (name.front() == '/' && loadable(name))
            return name;
        return std::nullopt;
    }
    for (const std::string& directory : directories) {
        const std::string candidate = directory + "/" + name;
        // The first loadable file wins; a file of that name built for another machine does not
        // stop the search.
        if (loadable(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> LibrarySearch::findForProgram(const std::string& name)
{
    if (!program().file)
        return std::nullopt;
    // The program's own path is the requester, so $ORIGIN is the program's directory.
    return find(name, directoriesFor(program().path, *program().file));
}

void* LibrarySearch::open(const std::string& path)
{
    // Each open starts with an empty chain, so the depth limit counts from this library.
    std::vector<std::string> chain;
    return openAfterNeeds(path, chain);
}

}  // namespace storage
