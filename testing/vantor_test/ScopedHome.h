#pragma once
// HOME pointing at a fresh temporary folder for a scope: the per-user folders the framework,
// the products and any child process started meanwhile find through it. The user's own
// files are never touched, and a test's files go with the folder.
#include "Wav.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace vantor::test
{
struct ScopedHome
{
    TempDir dir;

    ScopedHome() { setenv("HOME", dir.dir.getFullPathName().toRawUTF8(), 1); }

    // HOME as it was, or unset again when it was unset.
    ~ScopedHome()
    {
        if (hadHome)
            setenv("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv("HOME");
    }

    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    const bool hadHome { std::getenv("HOME") != nullptr };
    const juce::String previous { juce::SystemStats::getEnvironmentVariable("HOME", {}) };
};
} // namespace vantor::test
