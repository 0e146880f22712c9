#pragma once
// The command line of vantor-host: a command, plug-ins in order, each followed by its
// own options, and the command's options.
#include "PluginInfo.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace vantor::host::cli
{
// Bad command-line use (exit code 2), as opposed to a failure while running (1).
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const juce::String& m) : std::runtime_error(m.toStdString()) {}
};

struct PluginSpec
{
    juce::String what;
    std::vector<ParamAssignment> params;
    juce::File stateIn, stateOut, sidechain;
};

struct CommandSpec
{
    juce::String name;
    std::set<juce::String> valueOptions; // take a value
    std::set<juce::String> flagOptions;  // take none
    bool pluginOptions = false;          // --param, --param-norm, --state, --save-state
    bool sidechainOption = false;        // --sidechain FILE after a plug-in
    bool chains = false;                 // --chain starts a new chain
    int minPlugins = 1, maxPlugins = 1;  // per chain
};

struct Args
{
    juce::String command;
    std::vector<std::vector<PluginSpec>> chains;
    std::map<juce::String, juce::String> values;
    std::set<juce::String> flags;

    bool has(const juce::String& option) const { return values.count(option) > 0 || flags.count(option) > 0; }
    juce::String get(const juce::String& option, const juce::String& fallback = {}) const;
    double getNumber(const juce::String& option, double fallback, double min, double max) const;
    int getInt(const juce::String& option, int fallback, int min, int max) const;
    juce::File getFile(const juce::String& option) const;
    const PluginSpec& plugin() const { return chains.front().front(); }
};

const CommandSpec* findCommand(const juce::String& name);
Args parse(const juce::StringArray& argv); // argv without the program name
juce::File fileArg(const juce::String& path);
} // namespace vantor::host::cli
