// tessalind-admin: the command line of the storage engine, the rich edit
// control and the drill, for users and scripts.

#include "tools/tessalind-admin/command.h"
#include "tools/tessalind-admin/passwordprompt.h"

#include "platform/core/exception.h"

#include <QApplication>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace {

std::vector<const AdminCommand*>& registry()
{
    static std::vector<const AdminCommand*> commands;
    return commands;
}

// The commands whose name begins with `group` ("text" for text add, text
// list...), every command for an empty group.
std::vector<const AdminCommand*> commandsOf(const std::string& group)
{
    std::vector<const AdminCommand*> commands;
    for (const AdminCommand* c : AdminCommand::all())
        if (group.empty() || c->name.rfind(group + " ", 0) == 0)
            commands.push_back(c);
    return commands;
}

void printUsage(std::ostream& out, const std::string& group = std::string())
{
    out << "usage:\n";
    for (const AdminCommand* c : commandsOf(group))
        out << "  tessalind-admin " << c->name << (c->usage.empty() ? "" : " ") << c->usage << "\n"
            << "      " << c->summary << "\n";
    if (group.empty())
        out << "  tessalind-admin --version\n"
            << "      the version of the tool\n";
}

// The command whose words begin args, the longest name first ("table create"
// before a hypothetical "table").
const AdminCommand* findCommand(const std::vector<std::string>& args, std::size_t* words)
{
    const AdminCommand* best = nullptr;
    std::size_t bestWords = 0;
    for (const AdminCommand* c : AdminCommand::all()) {
        std::istringstream in(c->name);
        std::vector<std::string> name{std::istream_iterator<std::string>(in), {}};
        if (name.size() <= args.size() && std::equal(name.begin(), name.end(), args.begin()) &&
            name.size() > bestWords) {
            best = c;
            bestWords = name.size();
        }
    }
    *words = bestWords;
    return best;
}

}  // namespace

AdminCommand::AdminCommand(std::string n, std::string u, std::string s, Run r, bool a)
    : name(std::move(n)), usage(std::move(u)), summary(std::move(s)), run(std::move(r)), withApplication(a)
{
    registry().push_back(this);
}

const std::vector<const AdminCommand*>& AdminCommand::all() { return registry(); }

std::optional<std::string> takeOption(std::vector<std::string>& args, const std::string& name)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name)
            continue;
        if (i + 1 >= args.size())
            throw Exception("option " + name + " needs a value");
        std::string value = args[i + 1];
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        return value;
    }
    return std::nullopt;
}

bool takeFlag(std::vector<std::string>& args, const std::string& name)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            args.erase(args.begin() + long(i));
            return true;
        }
    }
    return false;
}

std::uint64_t parseSeed(const std::string& value)
{
    std::uint64_t seed = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, error] = std::from_chars(value.data(), end, seed);
    if (value.empty() || error != std::errc() || ptr != end)
        throw Exception("--seed needs a whole number from 0 to 18446744073709551615, not '" + value + "'");
    return seed;
}

void expectArgs(const std::vector<std::string>& args, std::size_t count, const AdminCommand& command)
{
    for (const std::string& a : args)
        if (a.size() > 1 && a.rfind("--", 0) == 0)
            throw Exception("unknown option " + a + "\nusage: tessalind-admin " + command.name + " " + command.usage);
    if (args.size() != count)
        throw Exception("usage: tessalind-admin " + command.name + " " + command.usage);
}

namespace {

[[noreturn]] void tooLarge(const std::string& what, const std::string& size, std::size_t limit)
{
    throw Exception(what + " has " + size + " bytes, more than the " + std::to_string(limit) +
                    " a field of a table holds");
}

// The whole stream, read a block at a time, and no more than `limit` bytes
// of it; `expected` is room to make at once (a file's size), so that a large
// file is not copied as it grows.
std::string readAll(std::istream& in, const std::string& what, std::size_t limit, std::size_t expected = 0)
{
    std::string bytes;
    bytes.reserve(expected);
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        if (std::size_t(in.gcount()) > limit - bytes.size())
            tooLarge(what, "more than " + std::to_string(limit), limit);
        bytes.append(block, std::size_t(in.gcount()));
    }
    return bytes;
}

}  // namespace

namespace {

// ": " and the system's words for the error the last call left in errno,
// or nothing when it left none.
std::string systemReason()
{
    const int error = errno;
    return error ? ": " + std::generic_category().message(error) : std::string();
}

}  // namespace

std::string oneLine(const std::string& value)
{
    std::string out;
    for (const char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

void writeStandardOutput(const std::string& text)
{
    std::cout << text;
    std::cout.flush();
    if (!std::cout)
        throw Exception("cannot write to standard output");
}

std::string readFileBytes(const std::string& path, std::size_t limit)
{
    errno = 0;
    if (path == "-") {
        std::string bytes = readAll(std::cin, "standard input", limit);
        if (std::cin.bad())
            throw Exception("cannot read standard input" + systemReason());
        return bytes;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Exception("cannot read " + path + systemReason());
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    errno = 0;
    if (!error && size > limit)
        tooLarge(path, std::to_string(size), limit);
    std::string bytes = readAll(in, path, limit, error ? 0 : std::size_t(size));
    if (in.bad())
        throw Exception("cannot read " + path + systemReason());
    return bytes;
}

namespace {

// Qt's own diagnostics are not this tool's messages: a tool run without a
// desktop session (as root, from cron, over ssh) would otherwise always
// print that XDG_RUNTIME_DIR is not set. Standard error carries only the
// tool's messages, and the reason when Qt stops the tool.
void keepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::cerr << "tessalind-admin: " << message.toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(keepQtQuiet);
    // Some commands use the rich edit control; it needs no screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printUsage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 1 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "tessalind-admin " TESS_VERSION "\n";
        return 0;
    }
    std::size_t words = 0;
    const AdminCommand* command = findCommand(args, &words);
    if (!command) {
        // The first word of a family of commands ("text", "table") lists
        // them: on standard output when asked for with --help.
        if (!commandsOf(args[0]).empty()) {
            const bool help = args.size() == 2 && (args[1] == "--help" || args[1] == "-h");
            if (help) {
                printUsage(std::cout, args[0]);
                return 0;
            }
            if (args.size() == 1)
                std::cerr << "tessalind-admin: '" << args[0] << "' needs a command after it\n";
            else
                std::cerr << "tessalind-admin: unknown command '" << args[0] << " " << args[1] << "'\n";
            printUsage(std::cerr, args[0]);
            return 1;
        }
        std::cerr << "tessalind-admin: unknown command '" << args[0] << "'\n";
        printUsage(std::cerr);
        return 1;
    }
    args.erase(args.begin(), args.begin() + long(words));
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::cout << "usage: tessalind-admin " << command->name << (command->usage.empty() ? "" : " ")
                  << command->usage << "\n" << command->summary << "\n";
        return 0;
    }
    int qtArgc = 1;
    std::optional<QApplication> app;
    if (command->withApplication)
        app.emplace(qtArgc, argv);
    // A server that asks for a password is asked it once, and the command
    // runs again: refused at its connection, it had done nothing.
    for (bool asked = false;;) {
        try {
            return command->run(args);
        } catch (const storage::EngineError& e) {
            if (!asked && giveServerPassword(e)) {
                asked = true;
                continue;
            }
            std::cerr << "tessalind-admin: " << e.what() << "\n";
            return 1;
        } catch (const std::exception& e) {
            std::cerr << "tessalind-admin: " << e.what() << "\n";
            return 1;
        }
    }
}
