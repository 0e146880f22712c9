#pragma once
// Runs one of our command-line tools and captures what it prints.
//
// The framework's ChildProcess reports a child killed by a signal as exit code 0, so a
// crash would pass for success; this waits for the child itself and reports such an end
// as 128 + the signal's number, as a shell does.
#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace vantor::test
{
struct RunResult
{
    int exitCode = -1; // -1: could not start, or still running at the time-out (then killed)
    juce::String output; // standard output and standard error, interleaved
};

inline int exitCodeFromStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

inline RunResult runTool(const juce::StringArray& args, int timeoutMs = 120000)
{
    RunResult r;
    if (args.isEmpty())
        return r;

    std::vector<std::string> words;
    for (const auto& a : args)
        words.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return r;
    const pid_t pid = fork();
    if (pid < 0)
    {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return r;
    }
    if (pid == 0)
    {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);

    juce::MemoryOutputStream out;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    bool timedOut = false;
    for (;;)
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0)
        {
            timedOut = true;
            break;
        }
        pollfd fd { pipeEnds[0], POLLIN, 0 };
        const int ready = poll(&fd, 1, (int) juce::jmin(left, 1000.0));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buf[4096];
        const auto n = read(pipeEnds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // every writer has closed: the child (and anything it left running) is done writing
        out.write(buf, (size_t) n);
    }
    close(pipeEnds[0]);

    int status = 0;
    if (timedOut)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    else
    {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        r.exitCode = exitCodeFromStatus(status);
    }
    r.output = out.toString();
    return r;
}
} // namespace vantor::test
