#pragma once
// The dynamic loader's own list of library directories: the configuration
// its cache is built from (/etc/ld.so.conf, with the files it includes), as
// ldconfig reads it. A line holds one directory; '#' starts a comment;
// "include PATTERN..." takes in the files the patterns match (a relative
// pattern is relative to the including file's directory), in sorted order;
// "hwcap" lines are of older loaders and say nothing here.
#include <string>
#include <string_view>
#include <vector>

namespace storage {

class LoaderConfig {
public:
    struct Line {
        enum Kind { Directory, Include } kind;
        std::string value;  // a directory as written, or a pattern made absolute against `base`
        bool operator==(const Line&) const = default;
    };
    // One file's lines that say something, in order; `base` is the
    // directory of the file.
    static std::vector<Line> parse(std::string_view text, const std::string& base);
    // The directories of the configuration at `path` and of every file it
    // includes, in order. A file that cannot be read gives none; includes
    // nest at most eight deep, so a file that includes itself ends there.
    static std::vector<std::string> directories(const std::string& path = "/etc/ld.so.conf");
};

}  // namespace storage
