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

// Starts a program with exactly these arguments (argv[0] looked up on PATH, no shell).
using ProcessLauncher = std::function<void(const juce::StringArray& argv)>;

// The real launcher: a child process that is reaped once it has exited; failures are silent.
void launchDetached(const juce::StringArray& argv);

// Hands a web link to the desktop's opener ("xdg-open" <url>); any other text does nothing.
void openLink(const juce::String& url, const ProcessLauncher& launch);
} // namespace taz
