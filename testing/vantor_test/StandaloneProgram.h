#pragma once
// Drives a built standalone program as a user would: starts it with a home folder of its
// own, clicks and types into its window with xdotool, kills it outright, and reads back
// what its shell keeps in the settings file. Needs an X display (tests labelled gui).
#include "Process.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantor::test
{
class StandaloneProgram
{
public:
    // The program's output goes to program.log in the home folder.
    StandaloneProgram(juce::File executableFile, juce::File homeFolder)
        : exe(std::move(executableFile)), home(std::move(homeFolder))
    {
    }

    ~StandaloneProgram() { kill(); }

    // Variables named in `changes` are set to their value there, or left out when it is
    // empty: {{ "DISPLAY", "" }} starts the program with no DISPLAY at all.
    bool start(const juce::StringPairArray& changes = {})
    {
        if (pid > 0)
            return false;
        juce::StringPairArray vars(changes);
        vars.set("HOME", home.getFullPathName());
        vars.set("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName());
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (! vars.containsKey(juce::String(*e).upToFirstOccurrenceOf("=", false, false)))
                env.emplace_back(*e);
        for (const auto& key : vars.getAllKeys())
            if (vars[key].isNotEmpty())
                env.push_back((key + "=" + vars[key]).toStdString());
        std::vector<char*> envp;
        for (auto& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);

        std::string path = exe.getFullPathName().toStdString();
        std::string log = home.getChildFile("program.log").getFullPathName().toStdString();
        char* argv[] = { path.data(), nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            pid = -1;
        return pid > 0;
    }

    // SIGKILL: no handler, no shutdown, nothing flushed. Reaps the process.
    void kill()
    {
        if (pid <= 0)
            return;
        if (! ended)
        {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
        ended = false;
    }

    // Still running (not exited or crashed on its own).
    bool running() const
    {
        if (pid <= 0 || ended)
            return false;
        int status = 0;
        const auto r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
        {
            ended = true;
            endStatus = status;
        }
        return r == 0;
    }

    // Waits for the program to end on its own; false when it still runs after the time.
    bool waitForEnd(int timeoutMs) const
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        while (running())
        {
            if (juce::Time::getMillisecondCounterHiRes() >= end)
                return false;
            juce::Thread::sleep(20);
        }
        return ended;
    }

    // Its exit code once it has ended by itself with one; -1 while running or after a signal.
    int exitCode() const { return ended && WIFEXITED(endStatus) ? WEXITSTATUS(endStatus) : -1; }

    // Everything it has printed, on stdout and stderr, in this home folder.
    juce::String output() const { return home.getChildFile("program.log").loadFileAsString(); }

    // How the program ended on its own, and the end of what it printed: for failure messages.
    juce::String endReport() const
    {
        juce::String how = ! ended                      ? "still running"
                           : WIFSIGNALED(endStatus)     ? "killed by signal " + juce::String(WTERMSIG(endStatus))
                                                        : "exit code " + juce::String(WEXITSTATUS(endStatus));
        const auto printed = output();
        return how + "; its output ends with:\n" + printed.substring(juce::jmax(0, printed.length() - 4000));
    }

    // The id of this process's visible top-level window with that title, or empty when none
    // appears in time.
    juce::String waitForWindow(const juce::String& title, int timeoutMs) const
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        while (juce::Time::getMillisecondCounterHiRes() < end && running())
        {
            const auto found = runTool({ "xdotool", "search", "--all", "--onlyvisible", "--pid", juce::String(pid),
                                         "--name", "^" + title + "$" },
                                       5000);
            const auto id = found.output.trim().upToFirstOccurrenceOf("\n", false, false);
            if (found.exitCode == 0 && id.isNotEmpty())
                return id;
            juce::Thread::sleep(100);
        }
        return {};
    }

    juce::File settingsFile(const juce::String& applicationName) const
    {
        return home.getChildFile(".config").getChildFile(applicationName + ".settings");
    }

    pid_t pid = -1;

private:
    juce::File exe, home;
    mutable bool ended = false;
    mutable int endStatus = 0;
};

// A window's frame on screen, as X reports it.
inline juce::Rectangle<int> windowFrame(const juce::String& windowId)
{
    const auto r = runTool({ "xdotool", "getwindowgeometry", "--shell", windowId }, 5000);
    juce::StringPairArray v;
    for (const auto& line : juce::StringArray::fromLines(r.output))
        v.set(line.upToFirstOccurrenceOf("=", false, false), line.fromFirstOccurrenceOf("=", false, false));
    return { v["X"].getIntValue(), v["Y"].getIntValue(), v["WIDTH"].getIntValue(), v["HEIGHT"].getIntValue() };
}

// Waits until the window's frame satisfies the condition (after a resize, say).
inline bool waitForFrame(const juce::String& windowId, const std::function<bool(juce::Rectangle<int>)>& done,
                         int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done(windowFrame(windowId)))
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        juce::Thread::sleep(50);
    }
    return true;
}

// The shell's window puts its border evenly round the content and the plug-in's editor at
// the bottom of it (the shell's own notices sit above). Maps the centre of an area of an
// editor of that size to a point in the window.
inline juce::Point<int> windowPointOf(juce::Rectangle<int> frame, juce::Rectangle<int> editorArea,
                                      juce::Point<int> editorSize)
{
    const int border = (frame.getWidth() - editorSize.x) / 2;
    const juce::Point<int> editorOrigin { border, frame.getHeight() - border - editorSize.y };
    return editorOrigin + editorArea.getCentre();
}

inline bool clickAt(const juce::String& windowId, juce::Point<int> p)
{
    return runTool({ "xdotool", "mousemove", "--window", windowId, juce::String(p.x), juce::String(p.y), "click", "1" },
                   5000)
               .exitCode
           == 0;
}

// Presses the left button there, moves the pointer by `by` in a few steps and lets go.
inline bool dragBy(const juce::String& windowId, juce::Point<int> from, juce::Point<int> by)
{
    juce::StringArray args { "xdotool", "mousemove", "--window", windowId, juce::String(from.x), juce::String(from.y),
                             "mousedown", "1" };
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i)
        args.addArray({ "sleep", "0.03", "mousemove", "--window", windowId, juce::String(from.x + by.x * i / kSteps),
                        juce::String(from.y + by.y * i / kSteps) });
    args.addArray({ "sleep", "0.03", "mouseup", "1" });
    return runTool(args, 5000).exitCode == 0;
}

inline bool typeText(const juce::String& text)
{
    return runTool({ "xdotool", "type", "--delay", "15", text }, 30000).exitCode == 0;
}

inline bool pressKey(const juce::String& key) { return runTool({ "xdotool", "key", key }, 5000).exitCode == 0; }

inline bool screenshotWindow(const juce::String& windowId, const juce::File& png)
{
    png.deleteFile();
    return runTool({ "import", "-window", windowId, png.getFullPathName() }, 30000).exitCode == 0 && png.existsAsFile();
}

// The processor state the shell keeps in its settings file ("filterState", base64 of the
// processor's state blob), read the way the shell reads it; empty when there is none.
inline juce::MemoryBlock savedProcessorState(const juce::File& settings)
{
    juce::MemoryBlock block;
    if (! settings.existsAsFile())
        return block;
    juce::PropertiesFile file(settings, {});
    if (! block.fromBase64Encoding(file.getValue("filterState")))
        block.reset();
    return block;
}

// Reads the saved state again until the condition holds or the time runs out; the last
// state read is left in `state`.
inline bool waitForSavedState(const juce::File& settings, const std::function<bool(const juce::MemoryBlock&)>& done,
                              int timeoutMs, juce::MemoryBlock& state)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        state = savedProcessorState(settings);
        if (done(state))
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        juce::Thread::sleep(50);
    }
}
} // namespace vantor::test
