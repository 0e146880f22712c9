#pragma once
// Runs one of our command-line tools and captures what it prints.
#include <juce_core/juce_core.h>

namespace vantor::test
{
struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

inline RunResult runTool(const juce::StringArray& args, int timeoutMs = 120000)
{
    RunResult r;
    juce::ChildProcess p;
    if (! p.start(args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return r;
    r.output = p.readAllProcessOutput();
    if (! p.waitForProcessToFinish(timeoutMs))
    {
        p.kill();
        return r;
    }
    r.exitCode = (int) p.getExitCode();
    return r;
}
} // namespace vantor::test
