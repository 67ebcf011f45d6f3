#pragma once
// A libFuzzer dictionary read as libFuzzer reads one: each line is blank, a
// comment (# ...), or an entry: an optional name and "=", then the entry's
// bytes in double quotes, with \\, \" and \xHH as the only escapes. An entry
// longer than 64 bytes libFuzzer passes over without a word.
#include <cctype>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

// The entries of the dictionary at `path`; raises std::runtime_error naming
// the first line libFuzzer would refuse or pass over.
inline std::vector<std::string> fuzzDictionary(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::string> entries;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto bad = [&](const std::string& what) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + what);
        };
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (open == std::string::npos || close == open || line.find_first_not_of(" \t", close + 1) != std::string::npos)
            bad("not an entry in double quotes");
        std::string bytes;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\') {
                bytes += line[i];
            } else if (i + 1 < close && (line[i + 1] == '\\' || line[i + 1] == '"')) {
                bytes += line[++i];
            } else if (i + 3 < close && line[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(line[i + 2])) &&
                       std::isxdigit(static_cast<unsigned char>(line[i + 3]))) {
                bytes += char(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                bad("an escape other than \\\\, \\\" or \\xHH");
            }
        }
        if (bytes.empty() || bytes.size() > 64)
            bad("an entry of " + std::to_string(bytes.size()) + " bytes (1 to 64 are used)");
        entries.push_back(bytes);
    }
    return entries;
}
