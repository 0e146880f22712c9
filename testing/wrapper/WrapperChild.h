#pragma once
// Runs a piece of a test in a forked child, so a crash, an abort, a hang or a runaway
// allocation in a plug-in fails that one case with a reason instead of ending the test
// program. The child loads the plug-in itself: a module loaded before the fork would have
// lost its own threads in the child.
#include <exception>
#include <functional>
#include <string>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantor::wrapper
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// How the child ended: "ok", or what went wrong. The body returns an empty string when its
// checks held, otherwise what failed.
inline std::string runInChild(const std::function<std::string()>& body, int timeoutMs = 20000)
{
    int report[2];
    if (pipe(report) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0)
    {
        close(report[0]);
        if (! kSanitized)
        {
            // An allocation of gigabytes fails here instead of being granted lazily; the
            // sanitizers reserve address space of their own, so they keep their limits.
            const rlimit memory { 1ul << 30, 1ul << 30 };
            setrlimit(RLIMIT_AS, &memory);
        }
        std::string message;
        try
        {
            message = body();
            if (message.empty())
                message = "ok";
        }
        catch (const std::exception& e)
        {
            message = std::string("threw ") + e.what();
        }
        catch (...)
        {
            message = "threw";
        }
        [[maybe_unused]] auto written = write(report[1], message.data(), message.size());
        _exit(0);
    }
    close(report[1]);
    std::string message;
    pollfd fd { report[0], POLLIN, 0 };
    bool timedOut = false;
    for (;;)
    {
        if (poll(&fd, 1, timeoutMs) <= 0)
        {
            timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        char chunk[512];
        const auto n = read(report[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        message.append(chunk, (size_t) n);
    }
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (timedOut)
        return "no answer within " + std::to_string(timeoutMs / 1000) + " s";
    if (WIFSIGNALED(status))
        return std::string("died of ") + strsignal(WTERMSIG(status));
    if (! WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    return message.empty() ? "ended without a report" : message;
}
} // namespace vantor::wrapper
