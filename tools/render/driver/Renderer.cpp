/*
 * Runs one product's renderer from argv to exit code. Preset and parameter names are resolved
 * first, then the audio files are read, and only then is the processor changed, in layers: state
 * file, preset, single parameters, so a later layer overrides an earlier one. The audio is brought
 * to one rate and sent through the processor block by block into a PendingFile, which is committed
 * only after the render and all writes have succeeded. Failures travel as exceptions to
 * runRenderer, which prints them and picks the exit code.
 */
#include "Product.h"

#include "CommandLine.h"
#include "PendingFile.h"
#include "ProgressBar.h"
#include "RenderError.h"
#include "Resampler.h"
#include "WavFile.h"

#include "vantor/UserPresets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace vantor::render
{
namespace
{
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char) std::tolower(c); });
    return s;
}

const char* widthName(int channels) { return channels == 1 ? "mono" : "stereo"; }

std::string seconds(double s)
{
    char t[32];
    std::snprintf(t, sizeof(t), "%.2f s", s);
    return t;
}

//==============================================================================
// Everything the command line names, looked up before any file is touched, so a typo
// fails at once with exit code 2.
struct Resolved
{
    // -1 means no factory preset was named. resolvePreset sets either this or userPreset, not
    // both.
    int presetIndex = -1;
    std::optional<PresetValues> userPreset;
    // The pointers lead into the settings vector given to resolve, so that vector must outlive
    // this struct and must not be resized meanwhile.
    std::vector<std::pair<const Setting*, float>> values;
};

// Factory names come first: a preset of the player's that has a factory preset's name
// (the windows do not save one, but a file may be made by hand) is reached as "user:NAME".
void resolvePreset(const std::string& wanted, const Product& product, Resolved& r)
{
    const std::string prefix = "user:";
    // The prefix is matched without regard to case, so "User:Warm" works as well. substr stops at
    // the end of a shorter name, which then just does not match.
    const bool userOnly = lower(wanted.substr(0, prefix.size())) == prefix;
    if (! userOnly)
        for (size_t i = 0; i < product.presets.size(); ++i)
            if (lower(product.presets[i]) == lower(wanted))
                r.presetIndex = (int) i;
    if (r.presetIndex >= 0)
        return;
    if (product.presets.empty() && ! product.userPresets)
        throw UsageError(product.id + " has no factory presets");
    if (product.userPresets)
    {
        const UserPresets store(product.name);
        // Without the prefix the whole name is looked up here, which happens only after no factory
        // preset matched.
        r.userPreset = store.find(userOnly ? wanted.substr(prefix.size()) : wanted);
        if (r.userPreset)
            return;
    }
    std::string names;
    for (auto& n : product.presets)
        names += (names.empty() ? "" : ", ") + n;
    throw UsageError("unknown preset \"" + wanted + "\" for " + product.id + " (" + names
                     + (product.userPresets ? "; --list-presets lists your own too" : "") + ")");
}

// One line per preset, its kind first: "factory", "user", or "unusable" for a file of the
// preset folder that cannot be read (with the reason).
void listPresets(const Product& product)
{
    if (product.presets.empty() && ! product.userPresets)
    {
        std::printf("%s has no factory presets.\n", product.name.c_str());
        return;
    }
    for (auto& p : product.presets)
        std::printf("factory   %s\n", p.c_str());
    if (! product.userPresets)
        return;
    for (const auto& f : UserPresets(product.name).list())
    {
        if (! f.readable())
        {
            std::printf("unusable  %s (%s)\n", f.file.getFileName().toRawUTF8(), f.problem.toRawUTF8());
            continue;
        }
        // resolvePreset would pick the factory preset for this name, so the line also shows the
        // spelling that reaches the player's own.
        const bool hidden = std::any_of(product.presets.begin(), product.presets.end(),
                                        [&](const std::string& n) { return lower(n) == lower(f.name.toStdString()); });
        std::printf("user      %s%s\n", f.name.toRawUTF8(), hidden ? (" (as --preset \"user:" + f.name.toStdString() + "\")").c_str() : "");
    }
}

// Turns the names and texts of the command line into an index, pointers and plain values without
// changing the processor. A wrong name or value throws UsageError here, before any audio or state
// file is opened.
Resolved resolve(const Options& o, const Product& product, const std::vector<Setting>& settings,
                 const juce::AudioProcessor& processor)
{
    Resolved r;
    if (o.preset)
        resolvePreset(*o.preset, product, r);
    for (auto& [id, text] : o.params)
    {
        const Setting* s = findSetting(settings, id);
        if (s == nullptr)
            throw UsageError(settings.empty() ? product.id + " has no parameters (--param " + id + ")"
                                              : "unknown parameter \"" + id + "\" for " + product.id
                                                    + " (--list-params lists them)");
        // Values keep the order of o.params and are applied in it, so if one ID is given twice the
        // later value stands.
        r.values.emplace_back(s, parseSettingValue(*s, text));
    }
    // Input bus 0 is the main input and bus 1 the side-chain, so a processor with fewer than two
    // input buses has none.
    if (! o.sidechainPath.empty() && processor.getBusCount(true) < 2)
        throw UsageError(product.id + " has no side-chain input (--sidechain)");
    return r;
}

//==============================================================================
// State files: the processor's own blob, or the XML inside it.
std::vector<char> readWholeFile(const std::string& path, const char* what)
{
    // Looked at before opening, so that a missing file and a folder each get a clear message;
    // opening a folder may succeed on some systems and fail only when read.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw RenderError(errno == ENOENT ? "no such " + std::string(what) + " file: " + path
                                          : "cannot read " + path + ": " + systemErrorText(errno));
    if (S_ISDIR(st.st_mode))
        throw RenderError(path + " is a folder, not a " + what + " file");
    std::ifstream in(path, std::ios::binary);
    if (! in)
        throw RenderError("cannot read " + path + ": " + systemErrorText(errno));
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw RenderError("cannot read " + path);
    return bytes;
}

// Brings either kind of file into the processor's binary form, lets the product check it, and only
// then hands it over, so a refused file leaves the processor as it was. product.stateRefusal is
// called without a test, so each product must set it.
void loadState(juce::AudioProcessor& processor, const std::string& path, const Product& product)
{
    const auto bytes = readWholeFile(path, "state");
    const auto notState = [&](const std::string& why) {
        return RenderError(path + " is not a " + product.id + " state file (" + why + ")");
    };

    juce::MemoryBlock blob;
    // The decoded text serves to spot XML by its first visible character. For a binary file it is
    // dropped and the raw bytes are used.
    const juce::String text = juce::String::fromUTF8(bytes.data(), (int) bytes.size()).trimStart();
    if (text.startsWithChar('<'))
    {
        const auto xml = juce::parseXML(text);
        if (xml == nullptr)
            throw notState("its XML does not parse");
        // setStateInformation below gets the same binary form for both kinds of file, so the XML
        // is wrapped in it here.
        juce::AudioProcessor::copyXmlToBinary(*xml, blob);
    }
    else
    {
        blob.append(bytes.data(), bytes.size());
        // Yields null when the bytes do not carry JUCE's XML wrapping, which sorts out unrelated
        // files before the product's own check sees them.
        if (juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize()) == nullptr)
            throw notState("no state inside");
    }
    // The processor ignores a state it refuses and plays as before: defaults here, which
    // is not what a user who names a state file asks for.
    if (const auto why = product.stateRefusal(processor, blob); ! why.empty())
        throw notState(why);
    processor.setStateInformation(blob.getData(), (int) blob.getSize());
}

// The bytes --save-state writes: XML text for a ".xml" name, the processor's blob otherwise.
juce::MemoryBlock stateBytes(juce::AudioProcessor& processor, const std::string& path)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    const auto name = lower(path);
    // The length test protects the subtraction: for a name under 4 characters size() - 4 would
    // wrap round. The name is already in lower case, so ".XML" counts too.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0)
        return blob;
    juce::MemoryBlock text;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize()))
    {
        const auto s = xml->toString();
        // The byte count leaves out the terminating zero, so the file ends with the XML text.
        text.append(s.toRawUTF8(), s.getNumBytesAsUTF8());
    }
    return text;
}

void writeAll(PendingFile& file, const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() > 0 && std::fwrite(bytes.getData(), 1, bytes.getSize(), file.stream()) != bytes.getSize())
        throw RenderError("cannot write " + file.target() + ": " + systemErrorText(errno != 0 ? errno : EIO));
}

//==============================================================================
bool sameFile(const std::string& a, const std::string& b)
{
    // Compares device and inode instead of the path text, so a relative path, a symbolic link or a
    // hard link to the same file is recognised. If either file does not exist, the answer is
    // false, the usual case for a new output.
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

juce::AudioChannelSet channelSet(int channels)
{
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

void resampleAll(WavAudio& a, int rate)
{
    // At equal rates the samples stay untouched, which also spares them the resampling filter.
    if (a.sampleRate == rate)
        return;
    for (auto& c : a.channels)
        c = resample(c, a.sampleRate, rate);
    a.sampleRate = rate;
}

struct RenderReport
{
    std::int64_t frames = 0, tailFrames = 0;
    double wallSeconds = 0.0;
    bool progressShown = false;
};

// Feeds the input, then silence for the tail, through the processor and writes the result as it
// comes. Both in and side must already be at rate, and in must have one or two channels. The
// caller commits out; here it is only filled.
RenderReport render(juce::AudioProcessor& processor, const Options& o, const WavAudio& in,
                    const std::optional<WavAudio>& side, int rate, SampleFormat format, double tailSeconds,
                    PendingFile& out)
{
    const int channels = in.numChannels();
    const std::int64_t inFrames = in.numFrames();
    // A tail of 1.5 s at 48000 Hz is 72000 frames.
    const auto tailFrames = (std::int64_t) std::llround(tailSeconds * rate);
    const std::int64_t total = inFrames + tailFrames;
    // Checked before the processor is prepared, so a render that is too long fails at once and not
    // after all the work.
    if (total > WavWriter::maxFrames(channels, format))
        throw RenderError("cannot write " + o.output + ": " + seconds((double) total / rate) + " of "
                          + widthName(channels) + " " + describe(format) + " is more than a WAV file holds");

    // Main buses as wide as the file; the side-chain bus as wide as its file, or off.
    auto layout = processor.getBusesLayout();
    for (int i = 0; i < layout.inputBuses.size(); ++i)
        layout.inputBuses.getReference(i) = i == 0   ? channelSet(channels)
                                             : i == 1 && side ? channelSet(side->numChannels())
                                                              : juce::AudioChannelSet::disabled();
    for (int i = 0; i < layout.outputBuses.size(); ++i)
        layout.outputBuses.getReference(i) = i == 0 ? channelSet(channels) : juce::AudioChannelSet::disabled();
    // Must come before prepareToPlay and before the channel counts are read below, as both depend
    // on the layout in force.
    if (! processor.setBusesLayout(layout))
        throw RenderError(processor.getName().toStdString() + " cannot process " + widthName(channels) + " audio"
                          + (side ? std::string(" with a ") + widthName(side->numChannels()) + " side-chain" : ""));

    const int block = o.block;
    processor.setNonRealtime(true);
    // Stores the rate and block size in the processor first, so code in prepareToPlay that asks
    // the processor for them gets the new values.
    processor.setRateAndBufferSizeDetails(rate, block);
    processor.prepareToPlay(rate, block);

    // processBlock takes the channels of all input buses in a row, so the side-chain starts right
    // after the main bus: at channel 2 for stereo input, at channel 1 for mono.
    const int sideFirst = processor.getChannelCountOfBus(true, 0);
    // One buffer serves as input and output, so it needs the larger of the two counts: stereo with
    // a stereo side-chain is 4 in and 2 out, hence 4.
    juce::AudioBuffer<float> buffer(std::max(processor.getTotalNumInputChannels(),
                                             processor.getTotalNumOutputChannels()),
                                    block);
    juce::MidiBuffer midi;
    WavWriter writer(out.stream(), o.output, rate, channels, format);
    const float* outPtrs[2] = {};

    ProgressBar bar(! o.quiet && ProgressBar::stderrIsTerminal(), (double) total / rate,
                    [](const std::string& s) {
                        std::fputs(s.c_str(), stderr);
                        std::fflush(stderr);
                    },
                    steadySeconds);

    const double start = steadySeconds();
    for (std::int64_t pos = 0; pos < total; pos += block)
    {
        // Every block is full size: the end of the file and the tail are silence.
        buffer.clear();
        if (pos < inFrames)
        {
            // With 1000 input frames and a block of 512, the second block copies 488 frames, and
            // the rest keeps the zeros from clear().
            const int n = (int) std::min<std::int64_t>(block, inFrames - pos);
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom(c, 0, in.channels[(size_t) c].data() + pos, n);
        }
        // The side-chain has its own length. A shorter one turns to silence, a longer one is cut
        // where the render ends, and neither changes the output's length.
        if (side && pos < side->numFrames())
        {
            const int n = (int) std::min<std::int64_t>(block, side->numFrames() - pos);
            for (int c = 0; c < side->numChannels(); ++c)
                buffer.copyFrom(sideFirst + c, 0, side->channels[(size_t) c].data() + pos, n);
        }

        processor.processBlock(buffer, midi);
        // The processor may leave MIDI of its own in the buffer, which would otherwise come back
        // as input with the next block.
        midi.clear();

        // The processor gets a full block, but only the frames up to total are written, so the
        // file's length does not depend on the block size.
        const int n = (int) std::min<std::int64_t>(block, total - pos);
        for (int c = 0; c < channels; ++c)
            outPtrs[c] = buffer.getReadPointer(c);
        writer.write(outPtrs, n);
        bar.update((double) (pos + n) / rate);
    }
    writer.finish();

    RenderReport r;
    // Taken after writer.finish(), so the time covers writing the samples and the sizes as well as
    // the processing.
    r.wallSeconds = steadySeconds() - start;
    r.progressShown = bar.wasShown();
    bar.finish();
    processor.releaseResources();
    r.frames = total;
    r.tailFrames = tailFrames;
    return r;
}

std::string productSummary(const Product& product, juce::AudioProcessor& processor, size_t numSettings)
{
    std::string s = product.name + ": ";
    s += numSettings == 0 ? "no parameters" : std::to_string(numSettings) + " parameters (--list-params)";
    s += ", ";
    s += product.presets.empty() ? "no factory presets" : std::to_string(product.presets.size())
                                                              + " factory presets (--list-presets)";
    if (product.userPresets)
        s += " and your own, in " + UserPresets::defaultFolder(product.name).getFullPathName().toStdString();
    // The same test for a second input bus as in resolve, so the help offers a side-chain exactly
    // when --sidechain is accepted.
    s += processor.getBusCount(true) >= 2 ? ", a side-chain input" : ", no side-chain input";
    if (! product.sidechainSwitch.empty() && processor.getBusCount(true) >= 2)
        s += " (heard when " + product.sidechainSwitch + " is on)";
    s += "; tail " + formatNumber(processor.getTailLengthSeconds()) + " s.\n";
    return s + product.notes;
}
} // namespace

//==============================================================================
std::vector<Setting> parameterSettings(juce::AudioProcessor& processor)
{
    std::vector<Setting> out;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        // A parameter without a range has no plain units to convert to and from, so it is left out
        // and --param cannot reach it.
        if (ranged == nullptr)
            continue;
        Setting s;
        s.id = ranged->getParameterID().toStdString();
        s.name = ranged->getName(256).toStdString();
        const auto& range = ranged->getNormalisableRange();
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(ranged))
        {
            s.kind = Setting::Kind::Choice;
            // Pushed in the parameter's own order, because a choice's position in this list is its
            // plain value.
            for (auto& c : choice->choices)
                s.choices.push_back(c.toStdString());
        }
        else if (dynamic_cast<juce::AudioParameterBool*>(ranged) != nullptr)
            s.kind = Setting::Kind::Switch;
        // Filled in for every kind, though the parsing and the table use these limits only for
        // numbers.
        s.min = range.start;
        s.max = range.end;
        s.step = range.interval;
        // JUCE keeps defaults and values normalised from 0 to 1. On a linear range of 0 to 100, a
        // stored 0.7 becomes the plain 70.
        s.defaultValue = ranged->convertFrom0to1(ranged->getDefaultValue());
        // Both functions hold a bare pointer to a parameter the processor owns, so the settings
        // must not be used after the processor is gone.
        s.apply = [ranged](float plain) { ranged->setValueNotifyingHost(ranged->convertTo0to1(plain)); };
        s.current = [ranged] { return ranged->convertFrom0to1(ranged->getValue()); };
        out.push_back(std::move(s));
    }
    return out;
}

int runRenderer(int argc, char** argv, const Product& product)
{
    // Installed ahead of everything else, so that it is in place before the first PendingFile is
    // made.
    PendingFile::installSignalCleanup();
    try
    {
        const Options o = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        // Only the typed name is put in lower case, so product.id must itself be lower case to
        // match.
        if (lower(o.product) != product.id)
            throw UsageError("this is " + product.name + "'s renderer, not \"" + o.product
                             + "\"'s (run it as vantor-render " + product.id + " ...)");

        // JUCE must be initialised before the processor is created and shut down after it is
        // destroyed. Locals go in reverse order, so this one has to stay above processor and
        // settings.
        juce::ScopedJuceInitialiser_GUI framework;
        const auto processor = product.create();
        const auto settings = product.settings ? product.settings(*processor) : parameterSettings(*processor);

        // Answered only after the processor exists, because the summary reports its parameter
        // count, buses and tail length.
        if (o.help)
        {
            std::fputs(helpText(product.id, productSummary(product, *processor, settings.size()), product.example)
                           .c_str(),
                       stdout);
            return kExitOk;
        }
        if (o.listParams || o.listPresets)
        {
            if (o.listParams)
            {
                if (! product.settingsHeading.empty())
                    std::printf("%s\n", product.settingsHeading.c_str());
                std::fputs(settings.empty() ? (product.name + " has no parameters.\n").c_str()
                                            : settingsTable(settings).c_str(),
                           stdout);
            }
            if (o.listPresets)
                listPresets(product);
            return kExitOk;
        }

        const Resolved r = resolve(o, product, settings, *processor);

        // Files the render reads, all before the settings change anything.
        std::optional<WavAudio> in, side;
        if (o.renders())
        {
            in = readWav(o.input);
            // Comes after readWav, so the input is known to exist and a match means that the
            // render would replace its own source.
            if (sameFile(o.input, o.output))
                throw UsageError(o.output + " is the input file; write the render to another file");
            if (! o.sidechainPath.empty())
                side = readWav(o.sidechainPath);
        }

        // The widest layer goes first: a state file sets everything, a preset goes over it, and
        // the --param values come last. In another order a state or preset could undo a value the
        // user asked for.
        if (! o.statePath.empty())
            loadState(*processor, o.statePath, product);
        if (r.presetIndex >= 0)
            product.applyPreset(*processor, r.presetIndex);
        if (r.userPreset)
            applyPresetValues(*processor, *r.userPreset);
        for (auto& [setting, value] : r.values)
            setting->apply(value);

        // Outputs are made before the render, so a folder that cannot be written fails at once.
        std::optional<PendingFile> stateOut, audioOut;
        // Both output files are declared outside their conditions so that they live until the
        // commits below. An exception on the way destroys them uncommitted.
        if (! o.saveStatePath.empty())
            stateOut.emplace(o.saveStatePath);

        // Without input audio the run only saves a state. stateOut is used without a test, so the
        // options must name a file for --save-state whenever they do not ask for a render.
        if (! in)
        {
            writeAll(*stateOut, stateBytes(*processor, o.saveStatePath));
            stateOut->commit();
            if (! o.quiet)
                std::printf("saved %s\n", o.saveStatePath.c_str());
            return kExitOk;
        }

        audioOut.emplace(o.output);

        // Kept aside, like sideRate, because resampleAll overwrites the rate in the audio itself
        // and the closing message needs the original.
        const int inputRate = in->sampleRate;
        const int rate = o.rate.value_or(inputRate);
        const int sideRate = side ? side->sampleRate : rate;
        resampleAll(*in, rate);
        if (side)
            resampleAll(*side, rate);
        const SampleFormat format = o.bits.value_or(in->format);
        double tail = o.tail.value_or(processor->getTailLengthSeconds());
        // A processor may report an endless tail as infinity. That counts as no tail, not as the
        // longest one; only a finite length is held to kMaxTailSeconds.
        if (! std::isfinite(tail) || tail < 0.0)
            tail = 0.0;
        tail = std::min(tail, kMaxTailSeconds);

        // Only a hint: the render goes on. The current function is tested first because a setting
        // may come without one, and a switch below 0.5 is off.
        if (side && ! product.sidechainSwitch.empty() && ! o.quiet)
            if (const Setting* sw = findSetting(settings, product.sidechainSwitch); sw != nullptr && sw->current
                                                                                      && sw->current() < 0.5f)
                std::fprintf(stderr, "vantor-render: note: the side-chain is not heard while %s (%s) is off\n",
                             sw->id.c_str(), sw->name.c_str());

        const RenderReport report = render(*processor, o, *in, side, rate, format, tail, *audioOut);

        // Taken after the render, so the saved state is the one the processor ends with. It is
        // written before either commit, so a failure here leaves both outputs uncommitted.
        if (stateOut)
            writeAll(*stateOut, stateBytes(*processor, o.saveStatePath));
        audioOut->commit();
        if (stateOut)
            stateOut->commit();

        if (! o.quiet)
        {
            const double audioSeconds = (double) report.frames / rate;
            // Guards the division when the clock shows no time passed. Otherwise 60 s of audio in
            // 2 s of work gives 30.0x.
            const double factor = report.wallSeconds > 0.0 ? audioSeconds / report.wallSeconds : 0.0;
            std::string what = seconds(audioSeconds) + ", " + std::to_string(rate) + " Hz";
            // True as well when only the side-chain was converted. Without one, sideRate was set
            // equal to rate and adds nothing.
            if (rate != inputRate || (side && sideRate != rate))
                what += " (resampled)";
            what += ", " + std::string(widthName(in->numChannels())) + ", " + describe(format);
            if (report.tailFrames > 0)
                what += ", tail " + seconds((double) report.tailFrames / rate);
            char speed[96];
            std::snprintf(speed, sizeof(speed), "in %.2f s: %.1fx real time", report.wallSeconds, factor);
            std::printf("rendered %s through %s: %s %s\n", o.output.c_str(), product.name.c_str(), what.c_str(),
                        speed);
        }
        return kExitOk;
    }
    catch (const RenderError& e)
    {
        std::fprintf(stderr, "vantor-render: error: %s\n", e.what());
        // The exception brings its own exit code, so a mistake on the command line and a failed
        // render can end differently.
        return e.exitCode();
    }
    catch (const std::exception& e)
    {
        // Other exceptions, such as running out of memory, also end in a message and an exit code
        // instead of leaving the function. By now unwinding has already destroyed the pending
        // outputs.
        std::fprintf(stderr, "vantor-render: error: %s\n", e.what());
        return kExitFailed;
    }
}
} // namespace vantor::render
