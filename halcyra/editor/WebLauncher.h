#pragma once
// Opens web addresses in the desktop's browser. The editor holds the opener as a
// replaceable function so tests can see what would be opened without a browser.
#include <juce_core/juce_core.h>

#include <functional>

namespace halcyra
{
using UrlOpener = std::function<void(const juce::String& url)>;

// Only plain http(s) addresses with no white space or control characters qualify:
// the text goes to another program, which must not read it as an option or a file.
bool isLaunchableWebAddress(const juce::String& url);

// Starts the desktop's opener ("xdg-open", looked up on PATH) with the address as its
// one argument; no shell sees the text. Silently does nothing if that fails.
void openInDesktopBrowser(const juce::String& url);
} // namespace halcyra
