#pragma once
// Opening the inspiration links. A link is user text that travels in session files between
// machines, so it never reaches a shell: only http(s) addresses qualify, and they go to the
// desktop's opener as one argument of a fixed argument list.
#include <juce_core/juce_core.h>

#include <functional>

namespace taz
{
// An http or https address with a host and no white space or control characters.
bool isWebLink(const juce::String& url);

// What the user meant by a link typed without a scheme: a bare host name ("youtube.com/x",
// "example.org:8080") gains "https://"; anything else comes back trimmed and unchanged.
juce::String withScheme(const juce::String& typed);

// Starts a program with exactly these arguments (argv[0] looked up on PATH, no shell), or
// fails saying why.
using ProcessLauncher = std::function<juce::Result(const juce::StringArray& argv)>;

// The real launcher. The program runs detached (its parent, a short-lived child of ours,
// is waited for at once), so no opener is ever left behind as a zombie of this process;
// it fails when the program is not on PATH or cannot be started.
juce::Result launchDetached(const juce::StringArray& argv);

// Hands a link to the desktop's opener ("xdg-open" <url>), after withScheme; fails with a
// reason for the user when it is no web address or the opener cannot be started.
juce::Result openLink(const juce::String& url, const ProcessLauncher& launch);
} // namespace taz
