/*
 * Runs the console host's commands and maps their outcome to an exit code. run answers help
 * requests first, then redirects stdout, parses the arguments and calls one cmd function, which
 * loads its plug-ins through loadConfigured, directly or by way of buildChain, or straight from
 * the loader. Results go through out to the stream held in gResults, while errors travel as
 * exceptions back to run. State files are saved after a command's main work, so an exception
 * before that point leaves them unwritten.
 */
#include "Commands.h"

#include "Args.h"
#include "AudioIO.h"
#include "Chain.h"
#include "EditorWindow.h"
#include "HostError.h"
#include "Layouts.h"
#include "PluginInfo.h"
#include "PluginLoader.h"
#include "Signals.h"
#include "StateIO.h"
#include "StrictLv2.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace vantor::host::cli
{
namespace
{
// Plug-ins print to stdout as they please (guitarix reports its mlock calls). While a
// command runs, file descriptor 1 points at stderr and only our own results go to the
// real stdout, so what the host prints stays parseable.
class ResultStream
{
public:
    // Keeps a private copy of the real stdout in stream, then makes descriptor 1 a second name for
    // stderr.
    ResultStream()
    {
        // Text already buffered in stdout has to leave before the switch, or it would come out on
        // stderr.
        std::fflush(stdout);
        const int fd = dup(STDOUT_FILENO);
        if (fd >= 0)
        {
            stream = fdopen(fd, "w");
            dup2(STDERR_FILENO, STDOUT_FILENO);
        }
    }
    // Undoes the redirection in reverse: flush both streams, point descriptor 1 back at the saved
    // one, then close the copy.
    ~ResultStream()
    {
        if (stream == nullptr)
            return;
        // Flushed while descriptor 1 still leads to stderr, so plug-in text waiting in the buffer
        // does not slip into the results.
        std::fflush(stdout);
        std::fflush(stream);
        dup2(fileno(stream), STDOUT_FILENO);
        std::fclose(stream);
    }
    FILE* get() const { return stream != nullptr ? stream : stdout; }

private:
    // Stays null when the descriptor could not be duplicated or opened; get then falls back to
    // plain stdout and the destructor has nothing to restore.
    FILE* stream = nullptr;
};

// Plain stdout until run points it at the ResultStream, so help text printed before that goes out
// normally.
FILE* gResults = stdout;

// Flushes after each line, so results already printed survive if a plug-in later brings the
// process down.
void out(const juce::String& s)
{
    std::fputs(s.toRawUTF8(), gResults);
    std::fputc('\n', gResults);
    std::fflush(gResults);
}

const char* kUsage = R"(vantor-host: a console host for VST3 and LV2 plug-ins

Usage: vantor-host COMMAND [ARGUMENTS]

Commands:
  info PLUGIN [--json]          identity, buses, programs and every parameter
  layouts PLUGIN [--in SET --out SET [--sc SET]]
                                which bus layouts the plug-in accepts
  list                          the LV2 plug-ins on the LV2 path
  render PLUGIN [PLUGIN...] (--input IN.wav | --signal KIND) --output OUT.wav
                                render audio through a plug-in or a chain in series
  compare --chain PLUGIN [PLUGIN...] --chain ... (--input IN.wav | --signal KIND)
                                speed of several chains on the same input, side by side
  state PLUGIN [--state IN] [--save-state OUT]
                                load, change and save a state blob; print the values
  gui PLUGIN [--screenshot OUT.png] [--after MS] [--size WxH]
                                open the plug-in's editor in a window
  help [COMMAND]                this text, or a command's own

PLUGIN is a .vst3 bundle (a path; "PATH#NAME" picks one class of several), an LV2
bundle folder, or an LV2 plug-in URI. LV2 plug-ins are looked up in LV2_PATH,
~/.lv2, /usr/local/lib/lv2 and /usr/lib/lv2, and in the folder of a bundle given
by path.

Options that follow a plug-in apply to that plug-in:
  --param ID=VALUE       set a parameter to a plain value, read by the parameter's
                         own text-to-value (e.g. dirt=70, fmode=BP or fmode=1);
                         ID is the format's ID, the plug-in's string ID or the
                         exact display name
  --param-norm ID=X      set a parameter to a normalised value 0..1
  --state FILE           restore a state blob (before the --param settings)
  --save-state FILE      save the state blob (after the command's work)
  --sidechain FILE.wav   (render, compare) feed the side-chain input

Exit codes: 0 done, 1 failed, 2 bad command line, 3 layout refused (layouts).
Run "vantor-host help COMMAND" for a command's options.
)";

// An empty result means the command is unknown, and run relies on that. A new command therefore
// needs a text here as well as its entry in the table in Args.cpp and its branch in run.
juce::String commandHelp(const juce::String& c)
{
    if (c == "info")
        return R"(vantor-host info PLUGIN [PLUGIN OPTIONS] [--json]

Prints name, vendor, version, format, category, MIDI in/out, buses (name, default
layout, enabled by default, current layout), programs, and every parameter in
order: the format's ID (a VST3 ParamID, an LV2 symbol or URI) with the plug-in's
string ID where it can be recovered, name, default (text and normalised), number
of steps, the text at 0 and at 1, and whether it is boolean, discrete or bypass.
--json prints the same as one JSON object (with each parameter's current value).)";
    if (c == "layouts")
        return R"(vantor-host layouts PLUGIN [--in SET --out SET [--sc SET]]

SET is mono, stereo, disabled or a channel count (3 is L C R). With --in and
--out, asks the plug-in about that one layout (--sc sets the second input bus)
and exits 0 if accepted, 3 if refused. Without them, prints a table of common
layouts, each accepted or refused.)";
    if (c == "list")
        return "vantor-host list\n\nPrints the URI of every LV2 plug-in on the LV2 path.";
    if (c == "render")
        return R"(vantor-host render PLUGIN [PLUGIN OPTIONS] [PLUGIN [PLUGIN OPTIONS]...]
                   (--input IN.wav | --signal KIND) --output OUT.wav [OPTIONS]

Several plug-ins run in series. Between plug-ins of different widths one channel
is spread to all, several are folded to one by their mean.
  --input FILE       WAV or AIFF input (resampled when --rate differs)
  --signal KIND      a generated input: sine[:HZ] (110 Hz), noise, riff (a bass
                     line), impulse, silence
  --seconds S        length of a generated signal (5)
  --level DB         peak level of a generated signal in dBFS (-12)
  --channels N       channels of a generated signal (2)
  --rate HZ          sample rate (the input file's, or 48000)
  --block N          block size (512); every block has this size (the end of the
                     input is padded with silence, the output cut to length)
  --tail S           silence appended to the input, for reverb and delay tails (0)
  --bits B           output WAV: 16, 24 or 32 (float, the default)
  --idle S           run the message loop S seconds before rendering, so the
                     plug-ins' timers tick
  --bpm BPM          give the plug-ins a playing transport at this tempo
  --realtime         run the plug-ins as in live use; by default they run offline
                     (as in a bounce: an LV2 plug-in's scheduled work runs at once)
  --optional-unconnected
                     run LV2 plug-ins by this host's own strict LV2 host instead of
                     the framework's: ports marked lv2:connectionOptional (audio and
                     control alike) are connected to nothing, the others get buffers,
                     defaults and empty event input; no parameters or state
  --sidechain FILE   (after a plug-in) its side-chain input; shorter files are
                     padded with silence
The same input and settings always give the same output file (offline, with
plug-ins that are themselves deterministic). Prints the render's CPU time and
real-time factor (seconds of audio per second of CPU).)";
    if (c == "compare")
        return R"(vantor-host compare --chain PLUGIN [PLUGIN OPTIONS] [PLUGIN...] --chain ...
                    (--input IN.wav | --signal KIND) [OPTIONS]

Renders the same input through every chain: one untimed warm-up each, then
--passes rounds (5) in which each chain renders once from a reset, interleaved.
Prints each chain's best and median real-time factor (seconds of audio per second
of process CPU time, which counts the plug-ins' own threads) and the wall-clock
factor, and the ratio of every chain's median CPU time to the first chain's.
Plug-ins run as in live use (real-time mode); --offline runs them as in a bounce.
Takes the input options of render (--input, --signal, --seconds, --level,
--channels, --rate, --block, --bpm) and --passes N.)";
    if (c == "state")
        return R"(vantor-host state PLUGIN [--state IN] [--param ID=VALUE...] [--save-state OUT]

Restores IN (if given), applies the parameters, saves OUT (if given) and prints
every parameter's value.)";
    if (c == "gui")
        return R"(vantor-host gui PLUGIN [PLUGIN OPTIONS] [--screenshot OUT.png] [--after MS] [--size WxH]

Opens the editor in a top-level window (an X display is needed; Xvfb will do),
runs the message loop for --after milliseconds (1000), saves a PNG of the window
if asked, then closes the window and deletes the editor. --size asks the editor
for a new size through the host first. Prints the editor's sizes.)";
    return {};
}

// Pairs an instance with the options it was loaded with, so the caller still knows where to save
// its state.
struct LoadedPlugin
{
    // Owns the plug-in until buildChain moves it into a chain; the other commands keep it here
    // until they return.
    std::unique_ptr<juce::AudioPluginInstance> instance;
    PluginSpec spec;
};

// Loads one plug-in and applies its options. The state comes first and the parameters second, so
// with --state a.bin --param dirt=70 the value 70 wins over the one in the blob.
LoadedPlugin loadConfigured(PluginLoader& loader, const PluginSpec& spec, double rate, int block, bool strict = false)
{
    LoadedPlugin p { strict ? loader.loadStrictLv2(spec.what, rate, block) : loader.load(spec.what, rate, block), spec };
    if (spec.stateIn != juce::File())
        loadStateFromFile(*p.instance, spec.stateIn);
    applyAssignments(*p.instance, spec.params);
    return p;
}

// Does nothing without --save-state. Commands call it after loadConfigured, so the blob reflects
// both the restored state and the parameter settings.
void saveRequestedState(juce::AudioPluginInstance& plugin, const PluginSpec& spec)
{
    if (spec.stateOut != juce::File())
    {
        saveStateToFile(plugin, spec.stateOut);
        out("saved the state of " + plugin.getName() + " to " + spec.stateOut.getFullPathName());
    }
}

juce::String fixed(double v, int decimals)
{
    return juce::String(v, decimals);
}

juce::String describeTiming(const RenderTiming& t)
{
    return fixed(t.audioSeconds, 3) + " s of audio in " + fixed(t.cpuSeconds, 4) + " s CPU ("
           + fixed(t.wallSeconds, 4) + " s wall): " + fixed(t.realtimeFactor(), 1) + "x real time";
}

// The input of render and compare: a file or a generated signal at the render rate.
struct Input
{
    juce::AudioBuffer<float> buffer;
    // Replaced by makeInput in both of its branches; the chains are prepared at this rate too.
    double rate = 48000.0;
    juce::String description;
};

// Builds the complete input before any plug-in is loaded, so a missing file or a bad option is
// reported without waiting for plug-ins.
Input makeInput(const Args& args)
{
    Input in;
    const bool file = args.has("--input"), signal = args.has("--signal");
    // Equal flags mean both options were given or neither was; exactly one is needed.
    if (file == signal)
        throw UsageError(args.command + " takes either --input FILE or --signal KIND");

    if (file)
    {
        auto audio = readAudioFile(args.getFile("--input"));
        // With no --rate the file's own rate is kept, and as a fallback it is not held to the 8000
        // to 768000 range.
        in.rate = args.getNumber("--rate", audio.sampleRate, 8000, 768000);
        in.buffer = resample(audio.buffer, audio.sampleRate, in.rate);
        in.description = args.getFile("--input").getFileName();
        if (in.rate != audio.sampleRate)
            in.description << " (resampled from " << audio.sampleRate << " Hz)";
        // These options shape a generated signal and would have no effect on a file, so they are
        // refused instead of being ignored.
        for (auto opt : { "--seconds", "--level", "--channels" })
            if (args.has(opt))
                throw UsageError(juce::String(opt) + " applies to --signal only");
    }
    else
    {
        SignalSpec spec;
        try
        {
            spec = parseSignal(args.get("--signal"));
        }
        catch (const HostError& e)
        {
            // A signal kind that cannot be parsed is a mistake on the command line, so it must end
            // with exit code 2 and not 1.
            throw UsageError(e.what());
        }
        spec.seconds = args.getNumber("--seconds", 5.0, 0.001, 3600.0);
        spec.levelDb = args.getNumber("--level", -12.0, -200.0, 24.0);
        spec.channels = args.getInt("--channels", 2, 1, 32);
        in.rate = args.getNumber("--rate", 48000.0, 8000, 768000);
        in.buffer = generateSignal(spec, in.rate);
        in.description = args.get("--signal") + ", " + fixed(spec.seconds, 3) + " s";
    }

    // compare does not list --tail among its options, so there the fallback of 0 applies and the
    // input keeps its length.
    const double tail = args.getNumber("--tail", 0.0, 0.0, 3600.0);
    if (tail > 0.0)
    {
        // The tail is rounded to whole samples: 0.5 s at 48000 Hz adds 24000.
        const int extra = (int) std::llround(tail * in.rate);
        // The two true arguments keep the existing audio and clear the added part; without the
        // second, the tail could hold stray memory instead of silence.
        in.buffer.setSize(in.buffer.getNumChannels(), in.buffer.getNumSamples() + extra, true, true);
    }
    return in;
}

// Loads every plug-in of one chain at the input's rate and adds them in command-line order. kept
// receives one spec per stage in the same order, so index i means the same plug-in in both; the
// callers depend on this when they save states.
Chain buildChain(PluginLoader& loader, const std::vector<PluginSpec>& specs, const Input& in, int block,
                 std::optional<double> bpm, bool offline, std::vector<PluginSpec>& kept, bool strict = false)
{
    Chain chain;
    // An empty bpm means no --bpm was given. Transport and offline mode are set before the first
    // plug-in is added and well before prepare.
    chain.setTransport(bpm);
    chain.setOffline(offline);
    for (const auto& spec : specs)
    {
        auto p = loadConfigured(loader, spec, in.rate, block, strict);
        auto& stage = chain.add(std::move(p.instance), {});
        if (spec.sidechain != juce::File())
        {
            auto sc = readAudioFile(spec.sidechain);
            // The side-chain file is brought to the rate of the main input, since both are fed to
            // the plug-in sample by sample.
            stage.sidechain = resample(sc.buffer, sc.sampleRate, in.rate);
        }
        kept.push_back(spec);
    }
    // Prepared only when all stages are in place, with the input's channel count as the width
    // entering the first one.
    chain.prepare(in.rate, block, in.buffer.getNumChannels());
    return chain;
}

// No audio is rendered here, so the rate and block size are just fixed values to load with.
// --state and --param are applied before the description is made, so current values show their
// effect.
int cmdInfo(PluginLoader& loader, const Args& args)
{
    auto p = loadConfigured(loader, args.plugin(), 48000.0, 512);
    const auto info = describePlugin(*p.instance, &loader);
    if (args.flags.count("--json"))
        out(infoToJson(info));
    else
        out(formatInfo(info).trimEnd());
    saveRequestedState(*p.instance, p.spec);
    return 0;
}

constexpr const char* kHostChoiceNote = " (VST3 leaves bus deactivation to the host: its wrapper takes it whatever the plug-in says)";

// Has two modes: with --in and --out it asks about one layout and answers through the exit code as
// well; without them it prints a table and returns 0 even when some rows are refused.
int cmdLayouts(PluginLoader& loader, const Args& args)
{
    auto plugin = loader.load(args.plugin().what);
    // Turns an unreadable channel set into a usage error, so that exit code 3 is left to mean a
    // real refusal by the plug-in.
    const auto parseSet = [&](const char* opt) {
        try
        {
            return parseChannelSet(args.get(opt));
        }
        catch (const HostError& e)
        {
            throw UsageError(e.what());
        }
    };

    if (args.has("--in") || args.has("--out") || args.has("--sc"))
    {
        // --sc alone also lands here, because a side-chain is only asked about as part of a main
        // layout.
        if (! args.has("--in") || ! args.has("--out"))
            throw UsageError("layouts takes --in and --out together");
        LayoutRequest r { parseSet("--in"), parseSet("--out"), std::nullopt };
        if (args.has("--sc"))
            r.sidechain = parseSet("--sc");
        const bool ok = layoutSupported(*plugin, r);
        out(describeLayout(r) + ": " + (ok ? "accepted" : "refused")
            + (deactivationIsHostChoice(*plugin, r) ? kHostChoiceNote : ""));
        return ok ? 0 : 3;
    }

    using Set = juce::AudioChannelSet;
    // Each row is input, output, side-chain. An empty third value leaves the side-chain out of the
    // request, which differs from asking for it to be disabled.
    std::vector<LayoutRequest> table = {
        { Set::mono(), Set::mono(), std::nullopt },         { Set::stereo(), Set::stereo(), std::nullopt },
        { Set::mono(), Set::stereo(), std::nullopt },       { Set::stereo(), Set::mono(), std::nullopt },
        { Set::createLCR(), Set::createLCR(), std::nullopt }, { Set::stereo(), Set::disabled(), std::nullopt },
        { Set::disabled(), Set::stereo(), std::nullopt },
    };
    // More than one input bus means there is a second one to test, so three rows are added and the
    // table grows from 7 to 10.
    if (plugin->getBusCount(true) > 1)
        for (auto sc : { Set::disabled(), Set::mono(), Set::stereo() })
            table.push_back({ Set::stereo(), Set::stereo(), sc });
    for (const auto& r : table)
        out(describeLayout(r).paddedRight(' ', 46) + (layoutSupported(*plugin, r) ? "accepted" : "refused")
            + (deactivationIsHostChoice(*plugin, r) ? kHostChoiceNote : ""));
    return 0;
}

int cmdList(PluginLoader& loader)
{
    for (auto& uri : loader.listLv2())
        out(uri);
    return 0;
}

// Checks its own options first, then builds the input, loads the chain, renders, writes the WAV
// and finally saves the states. An exception at one step leaves the later ones undone.
int cmdRender(PluginLoader& loader, const Args& args)
{
    if (! args.has("--output"))
        throw UsageError("render needs --output FILE.wav");
    const auto output = args.getFile("--output");
    const int bits = args.getInt("--bits", 32, 16, 32);
    // The range check alone would let through values such as 20, so the three permitted depths are
    // compared one by one.
    if (bits != 16 && bits != 24 && bits != 32)
        throw UsageError("--bits is 16, 24 or 32");
    const int block = args.getInt("--block", 512, 1, 65536);
    std::optional<double> bpm;
    // bpm stays empty unless the option was given; the 120 is only there to fill getNumber's
    // fallback and is never used.
    if (args.has("--bpm"))
        bpm = args.getNumber("--bpm", 120.0, 1.0, 999.0);
    const double idle = args.getNumber("--idle", 0.0, 0.0, 3600.0);
    const bool strict = args.flags.count("--optional-unconnected") > 0;
    // The strict host offers no parameters or state, so such options are refused before anything
    // loads. A side-chain file is still allowed.
    if (strict)
        for (const auto& spec : args.chains.front())
            if (! spec.params.empty() || spec.stateIn != juce::File() || spec.stateOut != juce::File())
                throw UsageError("--optional-unconnected runs plug-ins without their parameters and state "
                                 "(no --param, --param-norm, --state or --save-state)");

    const auto in = makeInput(args);
    std::vector<PluginSpec> specs;
    // Offline is the default here and --realtime turns it off; compare does the opposite, with
    // real-time as its default and --offline to change it.
    auto chain = buildChain(loader, args.chains.front(), in, block, bpm, ! args.flags.count("--realtime"), specs,
                            strict);

    out("render: " + chain.label() + "; " + in.description + " at " + juce::String(in.rate) + " Hz, block "
        + juce::String(block) + ", " + juce::String(in.buffer.getNumChannels()) + " ch in, "
        + juce::String(chain.outputChannels()) + " ch out");
    for (auto& note : chain.layoutNotes())
        out("note: " + note);
    // The strict condition is part of the loop test, so the loop does not run at all for plug-ins
    // loaded the normal way.
    for (int i = 0; strict && i < chain.size(); ++i)
    {
        const auto ports = portsLeftUnconnected(*chain.stage(i).plugin);
        out("note: " + chain.stage(i).label + ": "
            + (ports.isEmpty() ? juce::String("no optional ports") : "left unconnected: " + ports.joinIntoString(", ")));
    }

    // Timers and other message-thread work run only while this loop does. It comes after loading
    // and before timedProcess, so the time spent here is not in the reported figures. 2.5 s
    // becomes 2500 ms.
    if (idle > 0.0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil((int) std::llround(idle * 1000.0));

    juce::AudioBuffer<float> result;
    const auto timing = timedProcess(chain, in.buffer, result);
    // Processing is over, so the chain is released before the result is written; the plug-in
    // instances stay alive in it for the state saving below.
    chain.release();

    writeWav(output, result, in.rate, bits);
    out("render: " + describeTiming(timing));
    out("wrote " + output.getFullPathName() + " (" + juce::String(result.getNumChannels()) + " ch, "
        + juce::String(result.getNumSamples()) + " samples, " + (bits == 32 ? "32-bit float" : juce::String(bits) + "-bit")
        + ")");
    // Saved after the render, so a state includes whatever processing changed in the plug-in.
    // specs was filled by buildChain in stage order, which makes the shared index valid.
    for (int i = 0; i < chain.size(); ++i)
        saveRequestedState(*chain.stage(i).plugin, specs[(size_t) i]);
    return 0;
}

// Loads all chains before timing any of them and feeds them the same input buffer, so differences
// come from the chains and not from their input.
int cmdCompare(PluginLoader& loader, const Args& args)
{
    const int block = args.getInt("--block", 512, 1, 65536);
    const int passes = args.getInt("--passes", 5, 1, 1000);
    std::optional<double> bpm;
    if (args.has("--bpm"))
        bpm = args.getNumber("--bpm", 120.0, 1.0, 999.0);
    const auto in = makeInput(args);

    std::vector<Chain> chains;
    // Sized in advance so that each chain has its own list of specs, filled by buildChain through
    // the reference.
    std::vector<std::vector<PluginSpec>> specs(args.chains.size());
    for (size_t i = 0; i < args.chains.size(); ++i)
        chains.push_back(buildChain(loader, args.chains[i], in, block, bpm, args.flags.count("--offline") > 0, specs[i]));

    out("compare: " + in.description + " at " + juce::String(in.rate) + " Hz, block " + juce::String(block) + ", "
        + juce::String(in.buffer.getNumChannels()) + " ch, " + (chains.front().offline() ? "offline" : "real-time")
        + " mode; 1 warm-up and " + juce::String(passes) + " timed passes per chain, interleaved");
    // The pointers are taken only after the last push_back into chains; one more would let the
    // vector move its elements and leave them dangling.
    std::vector<Chain*> ptrs;
    for (auto& c : chains)
    {
        ptrs.push_back(&c);
        for (auto& note : c.layoutNotes())
            out("note: " + note);
    }
    // Results are matched to chains by position: the first is the baseline for the ratios below.
    const auto results = compareChains(ptrs, in.buffer, passes);

    out(juce::String("  #  ") + juce::String("chain").paddedRight(' ', 44) + "best RTF   median RTF   median CPU s   median wall RTF");
    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& r = results[i];
        const auto b = r.best(), m = r.median();
        out("  " + juce::String((int) i + 1) + "  " + r.label.paddedRight(' ', 44)
            + (fixed(b.realtimeFactor(), 1) + "x").paddedLeft(' ', 8)
            + (fixed(m.realtimeFactor(), 1) + "x").paddedLeft(' ', 13)
            + fixed(m.cpuSeconds, 5).paddedLeft(' ', 15) + (fixed(m.wallRealtimeFactor(), 1) + "x").paddedLeft(' ', 18));
    }
    // Starts at the second chain, so a run with a single chain prints no ratio.
    for (size_t i = 1; i < results.size(); ++i)
    {
        // Medians are compared because one disturbed pass hardly moves them. The small floor
        // prevents a division by zero when chain 1 used no measurable CPU time. With 0.03 s
        // against 0.02 s the ratio is 1.5 and chain 1 is reported as 1.50x faster; with 0.01 s it
        // is 0.5, and the inverse gives chain 2 as 2.00x faster.
        const double ratio = results[i].median().cpuSeconds / std::max(1.0e-12, results[0].median().cpuSeconds);
        out("ratio: chain " + juce::String((int) i + 1) + " takes " + fixed(ratio, 3) + "x the CPU time of chain 1 ("
            + (ratio >= 1.0 ? "chain 1 is " + fixed(ratio, 2) + "x faster"
                            : "chain " + juce::String((int) i + 1) + " is " + fixed(1.0 / ratio, 2) + "x faster")
            + ")");
    }
    // Releasing and saving wait until every pass has been timed, so the disk work does not disturb
    // a measurement.
    for (size_t i = 0; i < chains.size(); ++i)
    {
        chains[i].release();
        for (int s = 0; s < chains[i].size(); ++s)
            saveRequestedState(*chains[i].stage(s).plugin, specs[i][(size_t) s]);
    }
    return 0;
}

// Saves before it lists, so when --save-state is given the confirmation line comes ahead of the
// parameter values.
int cmdState(PluginLoader& loader, const Args& args)
{
    auto p = loadConfigured(loader, args.plugin(), 48000.0, 512);
    saveRequestedState(*p.instance, p.spec);
    for (const auto& param : listParameters(*p.instance))
        out(juce::String(param.index) + "  " + (param.stringId.isNotEmpty() ? param.stringId : param.id) + "  \""
            + param.name + "\" = " + param.valueText + " (" + juce::String(param.value, 6) + ")");
    return 0;
}

// Reads and checks every option before loading, so a mistyped size is reported without starting
// the plug-in.
int cmdGui(PluginLoader& loader, const Args& args)
{
    EditorOptions opts;
    opts.showMilliseconds = args.getInt("--after", 1000, 0, 600000);
    opts.screenshot = args.getFile("--screenshot");
    if (args.has("--size"))
    {
        // Lowercased so that 900X600 works as well; the split at the first "x" gives 900 and 600.
        const auto size = args.get("--size").toLowerCase();
        const auto w = size.upToFirstOccurrenceOf("x", false, false), h = size.fromFirstOccurrenceOf("x", false, false);
        // A second "x", as in 9x6x7, stays in the height and fails the digit test. A missing side
        // reads as 0 and fails the lower bound.
        if (! size.containsChar('x') || ! w.containsOnly("0123456789") || ! h.containsOnly("0123456789")
            || w.getIntValue() < 1 || h.getIntValue() < 1 || w.getIntValue() > 16384 || h.getIntValue() > 16384)
            throw UsageError("--size is WIDTHxHEIGHT, e.g. 900x600, not \"" + args.get("--size") + "\"");
        opts.width = w.getIntValue();
        opts.height = h.getIntValue();
    }
    auto p = loadConfigured(loader, args.plugin(), 48000.0, 512);
    const auto r = showEditor(*p.instance, opts);
    out("editor: opened at " + juce::String(r.initialWidth) + "x" + juce::String(r.initialHeight) + ", closed at "
        + juce::String(r.width) + "x" + juce::String(r.height));
    // Printed only when the editor run reports the image as saved, not merely because one was
    // requested.
    if (r.screenshotSaved)
        out("screenshot: " + opts.screenshot.getFullPathName());
    saveRequestedState(*p.instance, p.spec);
    return 0;
}
} // namespace

// An empty command gives the general text; an unknown one gives an empty string.
juce::String helpText(const juce::String& command)
{
    return command.isEmpty() ? juce::String(kUsage) : commandHelp(command);
}

// Settles help requests before the redirection and the parser, then dispatches on the command
// name. Exceptions end here as a message on stderr and an exit code.
int run(const juce::StringArray& argv)
{
    if (argv.isEmpty() || argv[0] == "--help" || argv[0] == "-h" || (argv[0] == "help" && argv.size() == 1))
    {
        std::cout << kUsage;
        // Running with no arguments prints the same usage text as --help but counts as bad usage.
        return argv.isEmpty() ? 2 : 0;
    }
    // --help anywhere on the line wins over the command, so "render --help" needs no plug-in or
    // output file.
    if (argv[0] == "help" || argv.contains("--help") || argv.contains("-h"))
    {
        const auto command = argv[0] == "help" ? argv[1] : argv[0];
        const auto text = commandHelp(command);
        if (text.isEmpty())
        {
            std::cerr << "vantor-host: unknown command \"" << command << "\" (see vantor-host --help)" << std::endl;
            return 2;
        }
        out(text);
        return 0;
    }

    // Declared outside the try block so that it outlives the loader and the plug-ins: what they
    // print while being torn down still goes to stderr.
    ResultStream results;
    gResults = results.get();
    try
    {
        const auto args = parse(argv);
        // Created before the command function runs and destroyed after it returns, so the loader
        // outlives every instance the command made.
        PluginLoader loader;
        if (args.command == "info")
            return cmdInfo(loader, args);
        if (args.command == "layouts")
            return cmdLayouts(loader, args);
        if (args.command == "list")
            return cmdList(loader);
        if (args.command == "render")
            return cmdRender(loader, args);
        if (args.command == "compare")
            return cmdCompare(loader, args);
        if (args.command == "state")
            return cmdState(loader, args);
        if (args.command == "gui")
            return cmdGui(loader, args);
        // parse already refuses names outside its table, so this is reached only by a command that
        // was added there without a branch here.
        throw UsageError("unknown command \"" + args.command + "\"");
    }
    catch (const UsageError& e)
    {
        // UsageError derives from std::runtime_error, so its handler has to stand before the
        // std::exception one, or bad usage would end with 1 instead of 2.
        std::cerr << "vantor-host: " << e.what() << std::endl;
        return 2;
    }
    catch (const HostError& e)
    {
        std::cerr << "vantor-host: error: " << e.what() << std::endl;
        return 1;
    }
    catch (const std::exception& e)
    {
        // Catches what the libraries throw, such as a failed allocation, so that it ends with a
        // message and exit code 1 and not with an abort.
        std::cerr << "vantor-host: error: " << e.what() << std::endl;
        return 1;
    }
}
} // namespace vantor::host::cli
