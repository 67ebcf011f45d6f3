#pragma once
// The administrator's commands. Each command file registers its commands with
// a static AdminCommand object; main() dispatches on the first word(s).
//
// A command gets the words after its name, writes its result to standard
// output and raises Exception for every failure: main() prints the message to
// standard error and exits with status 1.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AdminCommand {
    using Run = std::function<int(const std::vector<std::string>& args)>;

    // name: the command's words, as "table create"; usage: the rest of its line.
    // withApplication: the command runs with a Qt application object (any
    // command that makes a widget or an object of the program's framework);
    // one that needs none starts faster without it.
    AdminCommand(std::string name, std::string usage, std::string summary, Run run, bool withApplication = true);

    std::string name;
    std::string usage;
    std::string summary;
    Run run;
    bool withApplication = true;

    static const std::vector<const AdminCommand*>& all();
};

// Small helpers for command files: parse "--flag VALUE" options out of args.
// Returns the value of --name and removes both words; nullopt when absent.
#include <optional>
std::optional<std::string> takeOption(std::vector<std::string>& args, const std::string& name);
// Removes a lone --name flag; true when it was there.
bool takeFlag(std::vector<std::string>& args, const std::string& name);
// Raises the usage error of a command unless args has exactly `count` words.
void expectArgs(const std::vector<std::string>& args, std::size_t count, const AdminCommand& command);
// The value of --seed: a whole number from 0 to 2^64 - 1, or the error
// saying so.
std::uint64_t parseSeed(const std::string& value);
// Reads a whole file as bytes ("-" is standard input); raises on failure,
// and, before reading it whole, when it holds more than `limit` bytes (for
// what goes into a field of a table, the most a field holds).
std::string readFileBytes(const std::string& path, std::size_t limit = std::string().max_size());
// Writes a command's whole output to standard output and flushes it;
// raises when it cannot (a full disk, a closed pipe).
void writeStandardOutput(const std::string& text);
// A value on one line of a listing: the characters that would break the line
// or the columns (backslash, tab, line feed, carriage return) are escaped.
std::string oneLine(const std::string& value);
