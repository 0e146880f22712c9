/*
 * Turns the argument list into an Args value, driven by a table that says which options, plug-in
 * options and plug-in counts each command takes. parse looks the command up first, then walks the
 * remaining tokens once, filing each as a plug-in, a chain start, an option of the latest plug-in,
 * or an option of the command. Numbers stay as text until a command asks for them through
 * getNumber or getInt, so range errors appear then and not in parse. Misuse found here is thrown
 * as UsageError.
 */
#include "Args.h"

#include "HostError.h"

#include <cmath>

namespace vantor::host::cli
{
namespace
{
// The table is built on first use and lives until the program ends, so the pointers findCommand
// hands out stay valid.
const std::vector<CommandSpec>& commands()
{
    // Fields are positional, in CommandSpec's order: name, value options, flags, then
    // pluginOptions, sidechainOption, chains, and the least and most plug-ins per chain. An option
    // left out here is refused by parse, even if a command reads it.
    static const std::vector<CommandSpec> all = {
        { "info", {}, { "--json" }, true, false, false, 1, 1 },
        { "layouts", { "--in", "--out", "--sc" }, {}, false, false, false, 1, 1 },
        { "list", {}, {}, false, false, false, 0, 0 },
        { "render",
          { "--input", "--signal", "--output", "--rate", "--block", "--seconds", "--level", "--channels", "--tail",
            "--bits", "--idle", "--bpm" },
          { "--realtime", "--optional-unconnected" },
          true,
          true,
          false,
          1,
          64 },
        { "compare",
          { "--input", "--signal", "--rate", "--block", "--seconds", "--level", "--channels", "--passes", "--bpm" },
          { "--offline" },
          true,
          true,
          true,
          1,
          64 },
        { "state", {}, {}, true, false, false, 1, 1 },
        { "gui", { "--screenshot", "--after", "--size" }, {}, true, false, false, 1, 1 },
    };
    return all;
}

// Accepted only where the command's pluginOptions is true; --sidechain has its own switch because
// info, state and gui take these four but not that one.
const std::set<juce::String> kPluginOptions { "--param", "--param-norm", "--state", "--save-state" };
} // namespace

// Returns null for an unknown name, which parse turns into a usage error.
const CommandSpec* findCommand(const juce::String& name)
{
    for (auto& c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

juce::File fileArg(const juce::String& path)
{
    // A shell may leave the tilde alone in a form such as --state=~/a.bin, so it is resolved here.
    if (path.startsWith("~/"))
        return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(path.substring(2));
    return juce::File::isAbsolutePath(path) ? juce::File(path)
                                           : juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

juce::String Args::get(const juce::String& option, const juce::String& fallback) const
{
    auto it = values.find(option);
    return it != values.end() ? it->second : fallback;
}

// The fallback is returned as it is, without the range check, so a caller may pass one outside min
// and max.
double Args::getNumber(const juce::String& option, double fallback, double min, double max) const
{
    if (! values.count(option))
        return fallback;
    const auto text = get(option).trim();
    const auto v = text.getDoubleValue();
    // The character test rejects text such as "12abc" or "nan", and the finite test rejects a
    // value too large for a double.
    if (text.isEmpty() || ! text.containsOnly("0123456789.-+eE") || ! std::isfinite(v))
        throw UsageError(option + " takes a number, not \"" + text + "\"");
    if (v < min || v > max)
        throw UsageError(option + " " + text + " is out of range (" + juce::String(min) + " to " + juce::String(max)
                         + ")");
    return v;
}

// Goes through getNumber, so "1e3" is accepted as 1000 while "2.5" is refused. The int bounds keep
// the final cast in range.
int Args::getInt(const juce::String& option, int fallback, int min, int max) const
{
    const double v = getNumber(option, fallback, min, max);
    if (v != std::floor(v))
        throw UsageError(option + " takes a whole number, not \"" + get(option) + "\"");
    return (int) v;
}

juce::File Args::getFile(const juce::String& option) const
{
    // An absent option gives a default File, which callers compare with juce::File() to see that
    // nothing was asked for.
    return values.count(option) ? fileArg(get(option)) : juce::File();
}

Args parse(const juce::StringArray& argv)
{
    if (argv.isEmpty())
        throw UsageError("no command given (see vantor-host --help)");
    Args args;
    args.command = argv[0];
    const auto* spec = findCommand(args.command);
    if (spec == nullptr)
        throw UsageError("unknown command \"" + args.command + "\" (see vantor-host --help)");

    // Commands without --chain get one chain up front, so plug-ins always have a chain to go to
    // and plugin() can read the first.
    if (! spec->chains)
        args.chains.emplace_back();

    for (int i = 1; i < argv.size(); ++i)
    {
        auto token = argv[i];
        juce::String inlineValue;
        bool hasInline = false;
        if (token.startsWith("--") && token.containsChar('='))
        {
            // Splits at the first "=" only: --param=dirt=70 becomes the token --param with the
            // value dirt=70.
            inlineValue = token.fromFirstOccurrenceOf("=", false, false);
            token = token.upToFirstOccurrenceOf("=", false, false);
            hasInline = true;
        }
        // Without an inline value the next token is consumed whatever it looks like, so --level
        // -12 works. Advancing i through the reference keeps the loop from reading that value
        // again as a plug-in.
        const auto takeValue = [&]() -> juce::String {
            if (hasInline)
                return inlineValue;
            if (i + 1 >= argv.size())
                throw UsageError(token + " needs a value");
            return argv[++i];
        };

        if (! token.startsWith("--") || token == "-")
        {
            if (spec->chains && args.chains.empty())
                throw UsageError("start each chain with --chain");
            args.chains.back().push_back(PluginSpec { token, {}, {}, {}, {} });
            continue;
        }
        if (spec->chains && token == "--chain")
        {
            args.chains.emplace_back();
            continue;
        }
        const bool isPluginOption = (spec->pluginOptions && kPluginOptions.count(token) > 0)
                                    || (spec->sidechainOption && token == "--sidechain");
        if (isPluginOption)
        {
            if (args.chains.empty() || args.chains.back().empty())
                throw UsageError(token + " must follow the plug-in it applies to");
            // The option belongs to the plug-in named last: in "A --state s B" the file s goes to
            // A.
            auto& p = args.chains.back().back();
            const auto value = takeValue();
            try
            {
                if (token == "--param" || token == "--param-norm")
                    p.params.push_back(parseAssignment(value, token == "--param-norm"));
            }
            catch (const HostError& e)
            {
                // Rethrown so that a malformed assignment counts as bad usage and not as a failure
                // while running.
                throw UsageError(e.what());
            }
            if (token == "--state")
                p.stateIn = fileArg(value);
            else if (token == "--save-state")
                p.stateOut = fileArg(value);
            else if (token == "--sidechain")
                p.sidechain = fileArg(value);
            continue;
        }
        if (spec->valueOptions.count(token) > 0)
        {
            // A repeated option overwrites the earlier value, whereas repeated --param settings
            // accumulate in order.
            args.values[token] = takeValue();
            continue;
        }
        // A flag written with a value, such as --json=1, falls through to the unknown-option
        // error.
        if (spec->flagOptions.count(token) > 0 && ! hasInline)
        {
            args.flags.insert(token);
            continue;
        }
        throw UsageError("unknown option " + token + " for " + args.command + " (see vantor-host help "
                         + args.command + ")");
    }

    if (spec->chains && args.chains.empty())
        throw UsageError(args.command + " needs at least one --chain");
    for (auto& chain : args.chains)
    {
        // Checked per chain, so an empty chain between two --chain tokens is refused even when the
        // others have plug-ins.
        if ((int) chain.size() < spec->minPlugins)
            throw UsageError(args.command + (spec->minPlugins == 1 ? " needs a plug-in" : " needs more plug-ins"));
        if ((int) chain.size() > spec->maxPlugins)
            throw UsageError(spec->maxPlugins == 0 ? args.command + " takes no plug-in"
                                                   : args.command + " takes one plug-in, not "
                                                         + juce::String((int) chain.size()));
    }
    return args;
}
} // namespace vantor::host::cli
