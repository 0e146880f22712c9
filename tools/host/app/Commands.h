#pragma once
#include <juce_core/juce_core.h>

namespace vantor::host::cli
{
// Runs one command line (without the program name); prints to stdout and stderr and
// returns the exit code: 0 done, 1 failed, 2 bad usage, 3 a layout was refused.
int run(const juce::StringArray& argv);

juce::String helpText(const juce::String& command = {});
} // namespace vantor::host::cli
