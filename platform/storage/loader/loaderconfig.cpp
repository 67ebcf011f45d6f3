/*
 * Reads the loader's configuration files into a flat list of directories. parse turns one file's
 * text into directory lines and include lines. collect reads a file, keeps its directories and
 * expands each include pattern with glob, reading the matched files recursively until kMaxDepth.
 */
#include "platform/storage/loader/loaderconfig.h"

#include <filesystem>
#include <fstream>
#include <glob.h>
#include <iterator>

namespace storage {

namespace {

constexpr int kMaxDepth = 8;
constexpr std::string_view kBlanks = " \t\r\f\v";

std::string_view trimmed(std::string_view s)
{
    const std::size_t begin = s.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(kBlanks) - begin + 1);
}

bool startsWithWord(std::string_view line, std::string_view word)
{
    // The word must be followed by a blank, so "includes/x" stays a directory line and a bare
    // "include" with nothing after it is not taken as an include.
    return line.size() > word.size() && line.substr(0, word.size()) == word &&
           kBlanks.find(line[word.size()]) != std::string_view::npos;
}

void collect(const std::string& path, int depth, std::vector<std::string>& out)
{
    // Depths 0 to 8 are read; deeper files are ignored without an error.
    if (depth > kMaxDepth)
        return;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const LoaderConfig::Line& line : LoaderConfig::parse(text, std::filesystem::path(path).parent_path().string())) {
        if (line.kind == LoaderConfig::Line::Directory) {
            out.push_back(line.value);
            continue;
        }
        glob_t found{};
        // glob sorts its matches by default; a pattern that matches nothing gives no files, and
        // globfree runs in every case on the zeroed result.
        if (::glob(line.value.c_str(), 0, nullptr, &found) == 0)
            for (std::size_t i = 0; i < found.gl_pathc; ++i)
                collect(found.gl_pathv[i], depth + 1, out);
        ::globfree(&found);
    }
}

}  // namespace

std::vector<LoaderConfig::Line> LoaderConfig::parse(std::string_view text, const std::string& base)
{
    std::vector<Line> out;
    std::size_t start = 0;
    // `<=` also visits the text after the last newline: for "a\nb" (size 3) the lines are "a" then
    // "b", and a trailing newline gives one empty line, which is skipped.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty() || line.find('\0') != std::string_view::npos)
            continue;
        if (startsWithWord(line, "include")) {
            std::string_view rest = line.substr(7);
            while (!(rest = trimmed(rest)).empty()) {
                const std::size_t blank = std::min(rest.find_first_of(kBlanks), rest.size());
                const std::string pattern(rest.substr(0, blank));
                out.push_back({Line::Include, pattern.front() == '/' ? pattern : base + "/" + pattern});
                rest = rest.substr(blank);
            }
            continue;
        }
        if (startsWithWord(line, "hwcap"))
            continue;
        // An older form named a library type after '='; the directory is before it.
        line = trimmed(line.substr(0, line.find('=')));
        // Trailing slashes go, but a lone "/" stays: "/opt/lib//" becomes "/opt/lib".
        while (line.size() > 1 && line.back() == '/')
            line.remove_suffix(1);
        if (!line.empty())
            out.push_back({Line::Directory, std::string(line)});
    }
    return out;
}

std::vector<std::string> LoaderConfig::directories(const std::string& path)
{
    std::vector<std::string> out;
    collect(path, 0, out);
    return out;
}

}  // namespace storage
