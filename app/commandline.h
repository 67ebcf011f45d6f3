#pragma once
// What the program answers from its command line before any window opens:
// its version and a short help, on standard output, with no display needed.
// Every other argument is left to the toolkit, which takes its own options
// (-platform, -style...) and ignores the rest.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The exit status when the arguments ask for an answer instead of the
// program (the answer written to `out`); nullopt to start the program.
std::optional<int> answerCommandLine(const std::vector<std::string>& args, std::ostream& out);
