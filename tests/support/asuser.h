#pragma once
// Runs a check as a user whose rights a file's mode does restrict: this
// process when it is not root, else a child made into "nobody" (root reads
// and writes files whatever their mode, so read-only cases need another
// user). The check returns what went wrong, empty when nothing did; an
// exception it lets out is reported the same way. The files it uses must be
// reachable by that user (a directory of mode 0777 or 0755 on the way).
#include <exception>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

constexpr uid_t kNobody = 65534;

inline bool runningAsRoot() { return ::geteuid() == 0; }

inline std::string asUserWithoutWriteRights(const std::function<std::string()>& check)
{
    const auto guarded = [&]() -> std::string {
        try {
            return check();
        } catch (const std::exception& e) {
            return std::string("raised: ") + e.what();
        }
    };
    if (!runningAsRoot())
        return guarded();
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string result =
            (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) ? guarded() : "cannot become nobody";
        if (::write(fds[1], result.data(), result.size()) < 0)
            ::_exit(3);
        // No destructors, no atexit handlers: they belong to the parent.
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result += " (the check's process did not end normally)";
    return result;
}
