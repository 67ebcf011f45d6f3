/*
 * Reads passwords from standard input and hands each one to the storage engine, then wipes the
 * local buffer. When standard input is a terminal, the prompt goes to standard error and a NoEcho
 * guard hides the typed line only while it is read. givePasswordIfProtected asks before a table is
 * opened. giveServerPassword answers an InsufficientRights error that names a server.
 * askPasswordOnce builds a handler that asks at most once.
 */
#include "tools/tessalind-admin/passwordprompt.h"

#include "platform/core/exception.h"
#include "platform/storage/common/secret.h"
#include "platform/storage/common/storage.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

// Echo off on the terminal for as long as it lives.
class NoEcho {
public:
    NoEcho()
    {
        // If the terminal settings cannot be read, m_active stays false, so the destructor leaves
        // the terminal alone.
        if (::tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= tcflag_t(~ECHO);
        // ECHONL still echoes the newline, so the cursor leaves the prompt's line after Enter.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH discards input typed before the change, so typed-ahead text is not read as the
        // password.
        m_active = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~NoEcho()
    {
        if (m_active)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

void givePassword(const std::string& table)
{
    std::string password = readPassword("Password for " + table + ": ");
    storage::Engine::instance().addPassword(password);
    storage::Secret::wipe(password.data(), password.size());
}

}  // namespace

std::string readPassword(const std::string& prompt)
{
    std::string line;
    bool read = false;
    if (::isatty(STDIN_FILENO)) {
        std::cerr << prompt << std::flush;
        // Echo is restored when this block ends, right after the one line is read.
        const NoEcho quiet;
        read = static_cast<bool>(std::getline(std::cin, line));
    } else {
        read = static_cast<bool>(std::getline(std::cin, line));
    }
    // Only end of input or a read failure throws; an empty line is returned as an empty password.
    if (!read)
        throw Exception("no password given: standard input ended");
    // Drops a trailing CR, so CRLF input yields the same password as LF input.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void givePasswordIfProtected(const std::string& alias, const std::string& table)
{
    // Each run of the tool starts with no passwords known.
    if (storage::Engine::instance().tableProtected(alias, table))
        givePassword(table);
}

bool giveServerPassword(const storage::EngineError& error)
{
    if (error.code() != storage::code::InsufficientRights)
        return false;
    for (const std::string& line : error.context()) {
        // A prefix test; substr(8) drops the eight characters of "Server: ", so "Server: db1"
        // prompts "Password for db1: ".
        if (line.rfind("Server: ", 0) != 0)
            continue;
        std::string password = readPassword("Password for " + line.substr(8) + ": ");
        storage::Engine::instance().addPassword(password);
        storage::Secret::wipe(password.data(), password.size());
        // Only the first server line is answered.
        return true;
    }
    return false;
}

std::function<bool()> askPasswordOnce(const std::string& table)
{
    // Shared, so every copy of the returned function sees the same flag.
    auto asked = std::make_shared<bool>(false);
    return [asked, table] {
        // A second call returns false without prompting, so the caller stops retrying.
        if (*asked)
            return false;
        *asked = true;
        givePassword(table);
        return true;
    };
}
