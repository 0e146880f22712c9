/*
 * Turns the command-line words into an Options value and builds the help text. parseCommandLine
 * takes the product from the first word, walks the rest once, sorting them into flags, options
 * with a value and file names, and then checks whether the combination makes sense. Small helpers
 * above it convert and range-check the value texts. Whatever it refuses ends in a UsageError, so a
 * caller gets either a complete Options or none. The product name is stored as given and is not
 * compared with productNames here.
 */
#include "CommandLine.h"

#include "RenderError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace vantor::render
{
namespace
{
// A name listed here also needs its own branch in parseCommandLine, or its value would be accepted
// and then dropped.
const std::vector<std::string> kValueOptions { "--preset", "--param",     "--state", "--save-state", "--rate",
                                               "--block",  "--sidechain", "--tail",  "--bits" };
// The parser's last else takes a flag without its own branch as a request for help, so a new flag
// needs a branch as well.
const std::vector<std::string> kFlags { "--list-params", "--list-presets", "--help", "-h", "--quiet" };

bool contains(const std::vector<std::string>& v, const std::string& s)
{
    for (auto& x : v)
        if (x == s)
            return true;
    return false;
}

// strtod stops at the first character it cannot use, so end has to reach the terminator: "12x" is
// refused, while "1e3" gives 1000. It also reads "inf" and "nan", which isfinite turns away.
double number(const std::string& option, const std::string& text)
{
    // strtod sets errno on a range error but does not clear it on success, so a leftover ERANGE
    // would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || ! std::isfinite(v))
        throw UsageError(option + " takes a number, not \"" + text + "\"");
    return v;
}

// Parses through number, so "4.8e4" is taken as 48000 while "44100.5" is refused. unit is pasted
// right after the upper bound and brings its own leading space: "--block 0" reports "(1 to 16384
// samples)".
int wholeNumber(const std::string& option, const std::string& text, int lo, int hi, const char* unit)
{
    const double v = number(option, text);
    if (v != std::floor(v))
        throw UsageError(option + " takes a whole number, not \"" + text + "\"");
    // The range is tested on the double, before the cast, because converting a value that int
    // cannot hold is undefined.
    if (v < lo || v > hi)
        throw UsageError(option + " " + text + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi)
                         + unit + ")");
    return (int) v;
}

SampleFormat sampleFormat(const std::string& text)
{
    if (text == "16")
        return SampleFormat::Int16;
    if (text == "24")
        return SampleFormat::Int24;
    if (text == "32")
        return SampleFormat::Int32;
    if (text == "float" || text == "32f")
        return SampleFormat::Float32;
    throw UsageError("--bits takes 16, 24, 32 (integer) or float, not \"" + text + "\"");
}
} // namespace

const std::vector<std::string>& productNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> names { "torvak", "halcyra", "tazzolo" };
    return names;
}

// Repeating an option replaces its earlier value, except --param, where each one is added to the
// list in order.
Options parseCommandLine(const std::vector<std::string>& args)
{
    Options o;
    if (args.empty())
        throw UsageError("no product given (vantor-render --help shows how to use it)");
    o.product = args[0];

    std::vector<std::string> positional;
    for (size_t i = 1; i < args.size(); ++i)
    {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0)
        {
            // Only the first '=' splits the word: "--param=dirt=70" becomes the option --param
            // with the value "dirt=70".
            const auto eq = arg.find('=');
            if (eq != std::string::npos)
            {
                // The value has to be cut out first, since the next step shortens arg.
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasValue = true;
            }
        }
        else if (arg != "-h" && (arg.size() < 2 || arg[0] != '-'))
        {
            // An empty word or a lone "-" counts as a file name too. Something like "-x" does not,
            // and ends as an unknown option.
            positional.push_back(arg);
            continue;
        }

        if (contains(kFlags, arg))
        {
            if (hasValue)
                throw UsageError(arg + " takes no value");
            if (arg == "--list-params")
                o.listParams = true;
            else if (arg == "--list-presets")
                o.listPresets = true;
            else if (arg == "--quiet")
                o.quiet = true;
            else
                o.help = true;
            continue;
        }
        if (! contains(kValueOptions, arg))
            throw UsageError("unknown option " + arg + " (vantor-render " + o.product + " --help lists them)");
        // hasValue decides here, not value.empty(): "--preset=" carries an empty value and must
        // not swallow the word after it.
        if (! hasValue)
        {
            if (i + 1 >= args.size())
                throw UsageError(arg + " needs a value");
            // The next word is taken whatever it looks like, so "--tail -1" gets as far as the
            // range check. Advancing i keeps the loop from reading that word again as an option or
            // a file.
            value = args[++i];
        }

        if (arg == "--preset")
            o.preset = value;
        else if (arg == "--param")
        {
            // This '=' parts the ID from the value text. "=70" is refused for lack of an ID, while
            // "dirt=" goes through with an empty text.
            const auto eq = value.find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError("--param takes ID=VALUE, not \"" + value + "\"");
            o.params.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        }
        else if (arg == "--state")
            o.statePath = value;
        else if (arg == "--save-state")
            o.saveStatePath = value;
        else if (arg == "--sidechain")
            o.sidechainPath = value;
        else if (arg == "--rate")
            o.rate = wholeNumber(arg, value, kMinRate, kMaxRate, " Hz");
        else if (arg == "--block")
            o.block = wholeNumber(arg, value, kMinBlock, kMaxBlock, " samples");
        else if (arg == "--bits")
            o.bits = sampleFormat(value);
        else if (arg == "--tail")
        {
            const double t = number(arg, value);
            if (t < 0.0 || t > kMaxTailSeconds)
                throw UsageError("--tail " + value + " is out of range (0 to 3600 seconds)");
            o.tail = t;
        }
        // An empty path in Options means the option was not given, so an explicit empty name such
        // as "--state=" has to be refused.
        if ((arg == "--state" || arg == "--save-state" || arg == "--sidechain") && value.empty())
            throw UsageError(arg + " needs a file name");
    }

    // Tested once the whole line has been read, so a bad option next to --help still throws. input
    // stays empty on this way out, which makes renders() false.
    if (o.help || o.listParams || o.listPresets)
    {
        if (! positional.empty())
            throw UsageError("--help, --list-params and --list-presets take no files");
        return o;
    }
    if (positional.size() == 1)
        throw UsageError("no output file given (vantor-render " + o.product + " IN.wav OUT.wav)");
    if (positional.size() > 2)
        throw UsageError("one input and one output file, not " + std::to_string(positional.size()) + " files");
    // Without files the only job left is --save-state. rate, bits and tail are optionals, so the
    // test below asks whether they were given, not what they hold: "--tail 0" is refused here too.
    if (positional.empty())
    {
        if (o.saveStatePath.empty())
            throw UsageError("no input and output file given (vantor-render " + o.product + " IN.wav OUT.wav)");
        // Settings alone, saved as a state file: nothing to render.
        if (! o.sidechainPath.empty() || o.rate || o.bits || o.tail)
            throw UsageError("--sidechain, --rate, --bits and --tail need an input and an output file");
        return o;
    }
    o.input = positional[0];
    o.output = positional[1];
    return o;
}

std::string helpText(const std::string& product, const std::string& productLines, const std::string& example)
{
    // An empty product selects the general text, with PRODUCT as the placeholder and the list of
    // names added below the usage lines.
    const std::string p = product.empty() ? "PRODUCT" : product;
    std::string products;
    for (auto& n : productNames())
        products += (products.empty() ? "" : ", ") + n;

    std::string h;
    h += "Renders an audio file through one of our products, as a DAW would in a bounce.\n\n";
    h += "Usage:\n";
    h += "  vantor-render " + p + " IN.wav OUT.wav [options]\n";
    h += "  vantor-render " + p + " --list-params | --list-presets | --help\n";
    if (product.empty())
        h += "\nPRODUCT is one of " + products + ".\n";
    h += R"(
Options:
  --preset NAME       start from a preset: a factory one or one of your own (names as
                      --list-presets prints them; a factory name comes first, "user:NAME"
                      takes your own preset of that name)
  --param ID=VALUE    set a parameter, after the preset; repeat for more. VALUE is in the
                      parameter's own units (70, -6.5, 1.4), a choice by name or index
                      (fmode=BP, div=1/8, fmode=1), a switch as on/off
  --state FILE        load a saved state first (a state file from --save-state, or its XML)
  --save-state FILE   save the state the render used; FILE.xml gets readable XML. Without
                      IN and OUT this only saves the settings
  --rate HZ           resample the input (and side-chain) to HZ, render and write at HZ
                      (default: the input's rate)
  --bits B            output samples: 16, 24, 32 (integer) or float (default: the input's)
  --block N           block size in samples, 1 to 16384 (default 512)
  --sidechain SC.wav  audio for the side-chain input (products that have one)
  --tail SECONDS      how long to keep rendering after the input ends (default: the
                      product's own tail)
  --quiet             no progress bar and no summary line
  --list-params       print every parameter: ID, name, range or choices, default
  --list-presets      print the factory presets and your own, each marked
  --help              this text

Files are WAV, 16-, 24- or 32-bit integer or 32-bit float, mono or stereo. The output has
the input's channels, and the input's rate and width unless --rate or --bits say otherwise.
Settings apply in the order --state, --preset, --param. The output is written under a
temporary name beside OUT and renamed when complete: a failed render leaves no OUT.
A progress bar shows on a terminal once a render takes longer than a second; the summary
gives the speed as a real-time factor (seconds of audio per second of wall time).

Exit codes: 0 done, 1 a file could not be read or written or holds nothing the product
can use (such as another product's state), 2 the command line names something that does
not exist or is out of range.
)";
    if (! productLines.empty())
        h += "\n" + productLines;
    h += "\nExample:\n  " + (example.empty() ? std::string(
                                                   "vantor-render torvak bass.wav bass-amped.wav --preset \"SVT Growl\" "
                                                   "--param dirt=70 --param fmode=BP")
                                             : example)
         + "\n";
    return h;
}
} // namespace vantor::render
