#pragma once
// The administrator tool run through the shell, as the storage tests run
// it: `args` as a person types them (quoting and redirections included),
// its standard output and error kept in files of the test's directory and
// read back. The test's target gives the tool's path as TESS_ADMIN.
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>

struct AdminResult {
    int status;  // -1: it did not end by itself
    std::string out, err;
};

// `input`, when given, is its standard input; otherwise it reads the test's.
inline AdminResult runAdminShell(const TempDir& dir, const std::string& args,
                                 const std::optional<std::string>& input = std::nullopt)
{
    std::string command = std::string(TESS_ADMIN) + " " + args;
    if (input) {
        std::ofstream(dir.file("in"), std::ios::binary) << *input;
        command += " <" + dir.file("in");
    }
    command += " >" + dir.file("out") + " 2>" + dir.file("err");
    const int status = std::system(command.c_str());
    const auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir.file("out")), slurp(dir.file("err"))};
}
