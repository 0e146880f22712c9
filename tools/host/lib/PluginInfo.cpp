/*
 * Reads a hosted plug-in's identity, buses, parameters and programs into plain structs, and prints
 * those as text or JSON. The other half sets parameters: parseAssignment splits the user's text,
 * applyAssignments finds the parameter through the recovered string IDs, turns the value into 0..1
 * and sets it, and exchangeParameterValues then runs an LV2 plug-in briefly so that it receives
 * the values. Both halves share the ID and number helpers below, so an ID shown in the listing is
 * also a key that findParameter accepts.
 */
#include "PluginInfo.h"

#include "HostError.h"
#include "PluginLoader.h"
#include "Vst3Programs.h"

#include <cmath>
#include <cstdlib>

namespace vantor::host
{
namespace
{
bool isVst3(juce::AudioPluginInstance& p)
{
    return p.getPluginDescription().pluginFormatName == juce::VST3PluginFormat::getFormatName();
}

// The ID used for listing and for lookup alike. Without a hosted parameter the index itself, as
// decimal text, stands in for it.
juce::String formatIdOf(juce::AudioPluginInstance& plugin, int index)
{
    if (auto* hosted = plugin.getHostedParameter(index))
        return hosted->getParameterID();
    return juce::String(index);
}

// Parses a leading number; true when the text starts with one.
bool leadingNumber(const juce::String& text, double& value, juce::String* rest = nullptr)
{
    // The std::string must outlive the parsing, since `end` points into its characters.
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(utf8.c_str(), &end);
    // strtod leaves `end` at the start when it finds no number, and it also reads "inf" and "nan",
    // which are refused here. So "-6.0 dB" gives -6 with the rest "dB", while "-inf dB" counts as
    // text without a number. `value` may have been overwritten even when the result is false.
    if (end == utf8.c_str() || ! std::isfinite(value))
        return false;
    if (rest != nullptr)
        *rest = juce::String(end).trim();
    return true;
}

// Whole means that the entire text is a number, not that it is an integer: "0.5" passes, "50 %"
// does not. Callers that need an integer compare with std::floor themselves.
bool isWholeNumber(const juce::String& text, double& value)
{
    juce::String rest;
    return leadingNumber(text, value, &rest) && rest.isEmpty();
}

// Bounds the number of getText calls for one parameter; a list with more steps is handled as a
// plain value.
constexpr int kMaxListedSteps = 1000;

// A switch or list whose steps are named ("On", "1/4", "BP") rather than numbered.
bool hasWordSteps(juce::AudioProcessorParameter& p)
{
    const int n = p.getNumSteps();
    // The lower limit of two steps also keeps the divisor n - 1 below from being zero.
    if (! p.isDiscrete() || n < 2 || n > kMaxListedSteps)
        return false;
    double v = 0.0;
    // Step k sits at k / (n - 1), so three steps are read at 0, 0.5 and 1. One text that is not a
    // plain number is enough: "Off", "1", "2" counts as a list of words.
    for (int k = 0; k < n; ++k)
        if (! isWholeNumber(p.getText((float) k / (float) (n - 1), 256), v))
            return true;
    return false;
}

// The texts in step order, so that an index into the array is the step number. Call it only after
// hasWordSteps returned true, which guarantees at least two steps.
juce::StringArray stepTexts(juce::AudioProcessorParameter& p)
{
    juce::StringArray texts;
    const int n = p.getNumSteps();
    for (int k = 0; k < n; ++k)
        texts.add(p.getText((float) k / (float) (n - 1), 256));
    return texts;
}

// Cuts raw bytes into the longest runs of ID characters and files them under their string hash.
// The data may be binary, so it is walked by size and not up to a terminating zero.
void addTokens(const char* data, size_t size, std::map<juce::uint32, juce::String>& byHash)
{
    const auto isIdChar = [](char c) {
        // The cast to unsigned char keeps bytes above 127 from turning into negative character
        // codes.
        return juce::CharacterFunctions::isLetterOrDigit((juce::juce_wchar) (unsigned char) c) || c == '_' || c == '-'
               || c == '.';
    };
    size_t i = 0;
    while (i < size)
    {
        if (! isIdChar(data[i]))
        {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < size && isIdChar(data[j]))
            ++j;
        // A longer run is skipped whole, so an ID of more than 128 bytes is not recovered.
        if (j - i <= 128)
        {
            const juce::String token(juce::CharPointer_UTF8(data + i), j - i);
            // emplace keeps the token that came first when two share a hash.
            byHash.emplace((juce::uint32) token.hashCode(), token);
        }
        // j is past i here because data[i] was an ID character, so the outer loop moves on in both
        // branches.
        i = j;
    }
}
} // namespace

PluginIdentity identify(juce::AudioPluginInstance& plugin)
{
    const auto d = plugin.getPluginDescription();
    PluginIdentity id;
    // The description's name can be empty; the instance's own name then takes its place.
    id.name = d.name.isNotEmpty() ? d.name : plugin.getName();
    id.vendor = d.manufacturerName;
    id.version = d.version;
    id.category = d.category;
    id.format = d.pluginFormatName;
    id.identifier = d.fileOrIdentifier;
    id.isInstrument = d.isInstrument;
    id.acceptsMidi = plugin.acceptsMidi();
    id.producesMidi = plugin.producesMidi();
    id.hasEditor = plugin.hasEditor();
    id.tailSeconds = plugin.getTailLengthSeconds();
    id.latencySamples = plugin.getLatencySamples();
    return id;
}

std::vector<BusInfo> listBuses(juce::AudioPluginInstance& plugin)
{
    std::vector<BusInfo> buses;
    // Inputs come first, then outputs, and the index starts again at 0 for the outputs. A bus is
    // therefore identified by direction and index together.
    for (const bool input : { true, false })
        for (int i = 0; i < plugin.getBusCount(input); ++i)
        {
            auto* bus = plugin.getBus(input, i);
            BusInfo b;
            b.isInput = input;
            b.index = i;
            b.name = bus->getName();
            b.defaultLayout = bus->getDefaultLayout();
            b.currentLayout = bus->getCurrentLayout();
            b.enabledByDefault = bus->isEnabledByDefault();
            b.enabled = bus->isEnabled();
            buses.push_back(b);
        }
    return buses;
}

std::map<int, juce::String> recoverStringIds(juce::AudioPluginInstance& plugin)
{
    std::map<int, juce::String> ids;
    const auto& params = plugin.getParameters();

    if (! isVst3(plugin))
    {
        for (int i = 0; i < params.size(); ++i)
        {
            // "sym:NAME" for a control port, "des:URI" for a parameter whose URI ends
            // in the ID after '#', '/' or ':'.
            auto id = formatIdOf(plugin, i);
            // The last of the three separators wins: "sym:gain" has ':' at 3 and leaves "gain".
            // With no separator the maximum is -1 and the whole text stays; an ID that ends in a
            // separator leaves nothing and gets no entry.
            const int cut = std::max({ id.lastIndexOfChar('#'), id.lastIndexOfChar('/'), id.lastIndexOfChar(':') });
            id = id.substring(cut + 1);
            if (id.isNotEmpty())
                ids[i] = id;
        }
        return ids;
    }

    // Words of the saved state (the host's wrapper and the component's own blob inside it).
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    std::map<juce::uint32, juce::String> byHash;
    addTokens(static_cast<const char*>(state.getData()), state.getSize(), byHash);
    // The scan above sees the state as raw bytes, where a base64 blob hides its words. If the
    // state is the framework's binary XML, the text of its direct children is decoded and scanned
    // as well; otherwise the pointer is null and the raw words have to do.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize()))
        for (auto* child : xml->getChildIterator())
        {
            juce::MemoryBlock inner;
            if (inner.fromBase64Encoding(child->getAllSubText().trim()))
                addTokens(static_cast<const char*>(inner.getData()), inner.getSize(), byHash);
        }

    // The framework clears the hash's top bit by default (some hosts take ParamIDs as signed).
    std::map<juce::uint32, juce::String> byMaskedHash;
    // Example: the hash 0x90000001 is filed again as 0x10000001. Where two hashes differ only in
    // the top bit, the lower one keeps the entry.
    for (const auto& [hash, token] : byHash)
        byMaskedHash.emplace(hash & 0x7fffffffu, token);
    for (int i = 0; i < params.size(); ++i)
    {
        // A ParamID can use all 32 bits, for example 4000000000, which an int cannot hold. It is
        // read as 64 bits and then cut to 32.
        const auto number = (juce::uint32) formatIdOf(plugin, i).getLargeIntValue();
        // The full hash is tried before the masked one. A parameter that matches neither is left
        // out of the map, and listParameters then leaves its stringId empty.
        if (auto it = byHash.find(number); it != byHash.end())
            ids[i] = it->second;
        else if (auto m = byMaskedHash.find(number); m != byMaskedHash.end())
            ids[i] = m->second;
    }
    return ids;
}

std::vector<ParamInfo> listParameters(juce::AudioPluginInstance& plugin)
{
    // Done once for the whole list, because recovering the IDs of a VST3 reads and scans its
    // complete state.
    const auto stringIds = recoverStringIds(plugin);
    // Compared by address below; when it is null, no parameter is marked as bypass.
    const auto* bypassParam = plugin.getBypassParameter();
    std::vector<ParamInfo> out;
    const auto& params = plugin.getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = params[i];
        ParamInfo info;
        info.index = i;
        info.id = formatIdOf(plugin, i);
        if (auto it = stringIds.find(i); it != stringIds.end())
            info.stringId = it->second;
        info.name = p->getName(256);
        info.label = p->getLabel();
        info.defaultValue = p->getDefaultValue();
        info.defaultText = p->getText(info.defaultValue, 256);
        info.value = p->getValue();
        // The value's text is asked for the value just stored, so the pair fits together even if
        // the parameter moves in the meantime.
        info.valueText = p->getText(info.value, 256);
        info.numSteps = p->getNumSteps();
        info.continuous = info.numSteps == juce::AudioProcessor::getDefaultNumParameterSteps();
        info.textAt0 = p->getText(0.0f, 256);
        info.textAt1 = p->getText(1.0f, 256);
        info.discrete = p->isDiscrete();
        info.boolean = p->isBoolean();
        info.automatable = p->isAutomatable();
        info.bypass = p == bypassParam;
        out.push_back(info);
    }
    return out;
}

juce::StringArray listPrograms(juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.add(plugin.getProgramName(i));
    // The test is on the number of entries, so programs with empty names still count and keep the
    // fallback from running.
    if (names.isEmpty() && isVst3(plugin))
        names = vst3ProgramNames(plugin);
    return names;
}

PluginInfo describePlugin(juce::AudioPluginInstance& plugin, PluginLoader* loader)
{
    PluginInfo info;
    info.identity = identify(plugin);
    // The lookup can make the loader read the whole LV2 path, so it is done just for an LV2
    // plug-in whose version is still missing.
    if (loader != nullptr && info.identity.version.isEmpty()
        && info.identity.format == juce::LV2PluginFormat::getFormatName())
        info.identity.version = loader->lv2Version(info.identity.identifier);
    info.buses = listBuses(plugin);
    info.params = listParameters(plugin);
    info.programs = listPrograms(plugin);
    // The count is the framework's own. It is 0 when the names came from vst3ProgramNames, and the
    // current program is then given as 0 without asking.
    info.currentProgram = plugin.getNumPrograms() > 0 ? plugin.getCurrentProgram() : 0;
    return info;
}

juce::AudioProcessorParameter& findParameter(juce::AudioPluginInstance& plugin, const juce::String& key,
                                             const std::map<int, juce::String>& stringIds)
{
    // One full pass for each kind of key, so an ID match late in the list beats a name match early
    // in it. Comparison is exact, including case, and the reference returned points into the
    // plug-in, so it must not outlive it.
    const auto& params = plugin.getParameters();
    for (int i = 0; i < params.size(); ++i)
        if (formatIdOf(plugin, i) == key)
            return *params[i];
    // The map was built by an earlier call, so its indices are checked against the present
    // parameter list.
    for (const auto& [index, id] : stringIds)
        if (id == key && index < params.size())
            return *params[index];
    for (auto* p : params)
        if (p->getName(1024) == key)
            return *p;
    throw HostError("no parameter \"" + key + "\" in " + plugin.getName() + " (see: vantor-host info)");
}

// There are two ways through: a list of words is matched against its step texts, and anything else
// goes through the parameter's own conversion, whose result is checked afterwards because the
// conversion itself reports no error.
float normalisedFromText(juce::AudioProcessorParameter& param, const juce::String& textIn)
{
    const auto text = textIn.trim();
    const auto name = param.getName(256);
    if (text.isEmpty())
        throw HostError("no value given for " + name);

    double number = 0.0;
    if (hasWordSteps(param))
    {
        const auto texts = stepTexts(param);
        const int last = texts.size() - 1;
        if (isWholeNumber(text, number))
        {
            // With three steps `last` is 2, so "1" gives 0.5, while "1.5", "-1" and "3" are
            // errors.
            if (number != std::floor(number) || number < 0 || number > last)
                throw HostError(name + " takes a step 0 to " + juce::String(last) + " or one of: "
                                + texts.joinIntoString(", "));
            return (float) number / (float) last;
        }
        // Exact case goes first, so steps that differ only in case can still be told apart. Among
        // equal texts the first step is taken.
        int found = texts.indexOf(text);
        if (found < 0)
            found = texts.indexOf(text, true);
        if (found < 0)
            throw HostError("\"" + text + "\" is not a value of " + name + "; one of: " + texts.joinIntoString(", "));
        return (float) found / (float) last;
    }

    const float norm = param.getValueForText(text);
    if (leadingNumber(text, number))
    {
        double lo = 0.0, hi = 0.0;
        // The range is read from the texts at both ends. If either does not begin with a finite
        // number, such as "-inf dB", there is nothing to compare with and the converted value is
        // returned unchecked.
        if (leadingNumber(param.getText(0.0f, 256), lo) && leadingNumber(param.getText(1.0f, 256), hi))
        {
            // The tolerance allows for rounding in the displayed ends: for 0 to 100 it is about
            // 0.01, so 100.005 passes and 100.02 does not. The small constant keeps it above zero
            // when both ends read the same. Taking min and max below also covers a range that runs
            // downwards.
            const double tol = 1.0e-4 * std::abs(hi - lo) + 1.0e-9;
            if (number < std::min(lo, hi) - tol || number > std::max(lo, hi) + tol)
                throw HostError(name + " = " + text + " is out of range (" + param.getText(0.0f, 256) + " to "
                                + param.getText(1.0f, 256) + ")");
        }
        return norm;
    }

    // Text without a number is checked by a round trip: the converted value must read back as the
    // same text, apart from case. A typo that was turned into some default value fails here.
    if (! param.getText(norm, 256).equalsIgnoreCase(text))
        throw HostError("cannot read \"" + text + "\" as a value of " + name);
    return norm;
}

void exchangeParameterValues(juce::AudioPluginInstance& plugin, bool hostValuesWin)
{
    if (plugin.getPluginDescription().pluginFormatName != juce::LV2PluginFormat::getFormatName())
        return;
    // Preparing rebuilds the instance from its own saved state, in which values the host
    // has not delivered yet are missing: they are set again once it is prepared.
    std::vector<float> hostValues;
    // Taken before prepareToPlay, which can replace these values with those of the saved state.
    for (auto* p : plugin.getParameters())
        hostValues.push_back(p->getValue());

    plugin.enableAllBuses(); // the framework leaves a disabled bus's ports unconnected
    // An instance that has no rate or block size yet gets usable ones, as the blocks below need a
    // real length.
    const double rate = plugin.getSampleRate() > 0.0 ? plugin.getSampleRate() : 48000.0;
    const int block = plugin.getBlockSize() > 0 ? plugin.getBlockSize() : 512;
    plugin.prepareToPlay(rate, block);
    // This has to sit between preparing and the first block: earlier the values would be lost in
    // the rebuild, later the plug-in would run without them. The saved values are matched to the
    // parameters by index.
    if (hostValuesWin)
        for (int i = 0; i < plugin.getParameters().size(); ++i)
            plugin.getParameters()[i]->setValue(hostValues[(size_t) i]);

    // processBlock reads its input from and writes its output to the same buffer, so it needs the
    // larger of the two channel counts, and at least one channel.
    juce::AudioBuffer<float> buffer(
        std::max({ plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 1 }), block);
    juce::MidiBuffer midi;
    for (int i = 0; i < 2; ++i)
    {
        // Cleared on both rounds, since the first block leaves the plug-in's output in the buffer
        // and perhaps events in the MIDI list; the second must start from silence too.
        buffer.clear();
        midi.clear();
        plugin.processBlock(buffer, midi);
    }
    // Leaves the plug-in unprepared, as the caller handed it over. The buses enabled above are not
    // switched back.
    plugin.releaseResources();
}

ParamAssignment parseAssignment(const juce::String& text, bool normalised)
{
    // The first '=' splits, so a value may contain more of them: "a=b=c" sets a to "b=c". The
    // check refuses a missing '=' (-1), an empty ID (0) and an '=' at the very end. A value of
    // blanks gets past it and is refused when the assignment is applied.
    const int eq = text.indexOfChar('=');
    if (eq <= 0 || eq == text.length() - 1)
        throw HostError("a parameter is set as ID=VALUE, not \"" + text + "\"");
    return { text.substring(0, eq).trim(), text.substring(eq + 1).trim(), normalised };
}

std::vector<std::pair<juce::AudioProcessorParameter*, float>>
applyAssignments(juce::AudioPluginInstance& plugin, const std::vector<ParamAssignment>& assignments)
{
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> applied;
    // Nothing to set, so the state is not read and the plug-in is not run.
    if (assignments.empty())
        return applied;
    const auto stringIds = recoverStringIds(plugin);
    // Values are set as the loop goes. If an assignment throws, those before it stay set and the
    // exchange after the loop does not take place. A parameter named twice appears twice in the
    // result, and its later value holds.
    for (const auto& a : assignments)
    {
        auto& param = findParameter(plugin, a.key, stringIds);
        float norm = 0.0f;
        if (a.normalised)
        {
            double v = 0.0;
            // NaN and infinity are already refused by the number parser, so the two comparisons
            // are enough.
            if (! isWholeNumber(a.value, v) || v < 0.0 || v > 1.0)
                throw HostError("a normalised value is a number from 0 to 1, not \"" + a.value + "\"");
            norm = (float) v;
        }
        else
        {
            norm = normalisedFromText(param, a.value);
        }
        param.setValueNotifyingHost(norm);
        applied.emplace_back(&param, norm);
    }
    // Once for all assignments, after the last one: it delivers the values of all parameters
    // together.
    exchangeParameterValues(plugin, true);
    return applied;
}

// "mono", "stereo" and "disabled" can be given back to parseChannelSet; the longer forms with a
// channel count are for display and are not parsed.
juce::String channelSetName(const juce::AudioChannelSet& set)
{
    if (set.isDisabled())
        return "disabled";
    if (set == juce::AudioChannelSet::mono())
        return "mono";
    if (set == juce::AudioChannelSet::stereo())
        return "stereo";
    if (set.isDiscreteLayout())
        return juce::String(set.size()) + " discrete ch";
    return set.getDescription() + " (" + juce::String(set.size()) + " ch)";
}

juce::AudioChannelSet parseChannelSet(const juce::String& textIn)
{
    const auto text = textIn.trim().toLowerCase();
    if (text == "mono")
        return juce::AudioChannelSet::mono();
    if (text == "stereo")
        return juce::AudioChannelSet::stereo();
    if (text == "disabled" || text == "off" || text == "none")
        return juce::AudioChannelSet::disabled();
    double n = 0.0;
    // "2" and "2.0" both mean two channels, while "2.5", "-1" and "65" end in the error below.
    // Zero is turned into the disabled set explicitly.
    if (isWholeNumber(text, n) && n == std::floor(n) && n >= 0 && n <= 64)
        return n == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet((int) n);
    throw HostError("a channel layout is mono, stereo, disabled or a channel count, not \"" + textIn + "\"");
}

juce::String formatInfo(const PluginInfo& info)
{
    const auto& id = info.identity;
    juce::String s;
    const auto yesNo = [](bool b) { return juce::String(b ? "yes" : "no"); };
    s << "Name:       " << id.name << "\n"
      << "Vendor:     " << id.vendor << "\n"
      << "Version:    " << id.version << "\n"
      << "Format:     " << id.format << "\n"
      << "Identifier: " << id.identifier << "\n"
      << "Category:   " << id.category << "\n"
      << "Kind:       " << (id.isInstrument ? "instrument" : "effect") << "\n"
      << "MIDI:       in " << yesNo(id.acceptsMidi) << ", out " << yesNo(id.producesMidi) << "\n"
      << "Editor:     " << yesNo(id.hasEditor) << "\n"
      << "Latency:    " << id.latencySamples << " samples\n"
      << "Tail:       " << id.tailSeconds << " s\n";

    s << "Buses:\n";
    // Whether the bus is on is taken from its enabled flag, not from the layout, here and in the
    // JSON.
    for (const auto& b : info.buses)
        s << "  " << (b.isInput ? "in  " : "out ") << b.index << "  \"" << b.name << "\"  default "
          << channelSetName(b.defaultLayout) << ", " << (b.enabledByDefault ? "enabled" : "disabled")
          << " by default; now " << (b.enabled ? channelSetName(b.currentLayout) : juce::String("disabled")) << "\n";

    s << "Programs:   " << info.programs.size() << "\n";
    for (int i = 0; i < info.programs.size(); ++i)
        s << "  " << i << "  \"" << info.programs[i] << "\"" << (i == info.currentProgram ? "  (current)" : "")
          << "\n";

    s << "Parameters: " << (int) info.params.size() << "\n";
    s << "  #   ID (string ID)  \"name\"  default (normalised)  steps  text at 0 .. text at 1  [flags]\n";
    for (const auto& p : info.params)
    {
        s << "  " << juce::String(p.index).paddedRight(' ', 3) << " " << p.id;
        // Shown in brackets only where it adds something: an LV2 symbol can be the same as the
        // format's ID.
        if (p.stringId.isNotEmpty() && p.stringId != p.id)
            s << " (" << p.stringId << ")";
        s << "  \"" << p.name << "\"";
        if (p.label.isNotEmpty())
            s << " [" << p.label << "]";
        s << "  default \"" << p.defaultText << "\" (" << juce::String(p.defaultValue, 6) << ")";
        s << "  steps " << (p.continuous ? juce::String("continuous") : juce::String(p.numSteps));
        s << "  \"" << p.textAt0 << "\" .. \"" << p.textAt1 << "\"";
        juce::StringArray flags;
        // A boolean parameter may be discrete as well; only the more specific word is printed.
        if (p.boolean)
            flags.add("boolean");
        else if (p.discrete)
            flags.add("discrete");
        if (p.bypass)
            flags.add("bypass");
        if (! p.automatable)
            flags.add("not automatable");
        if (! flags.isEmpty())
            s << "  [" << flags.joinIntoString(", ") << "]";
        s << "\n";
    }
    return s;
}

juce::String infoToJson(const PluginInfo& info)
{
    const auto& id = info.identity;
    auto* root = new juce::DynamicObject();
    // Takes the reference count of the new object at once, so the tree is freed when this goes out
    // of scope. The objects made in the loops below are handed over in the same way when they are
    // added to their arrays.
    juce::var rootVar(root);
    root->setProperty("name", id.name);
    root->setProperty("vendor", id.vendor);
    root->setProperty("version", id.version);
    root->setProperty("format", id.format);
    root->setProperty("identifier", id.identifier);
    root->setProperty("category", id.category);
    root->setProperty("isInstrument", id.isInstrument);
    root->setProperty("acceptsMidi", id.acceptsMidi);
    root->setProperty("producesMidi", id.producesMidi);
    root->setProperty("hasEditor", id.hasEditor);
    root->setProperty("latencySamples", id.latencySamples);
    root->setProperty("tailSeconds", id.tailSeconds);

    juce::Array<juce::var> buses;
    for (const auto& b : info.buses)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty("direction", b.isInput ? "in" : "out");
        o->setProperty("index", b.index);
        o->setProperty("name", b.name);
        o->setProperty("defaultLayout", channelSetName(b.defaultLayout));
        o->setProperty("enabledByDefault", b.enabledByDefault);
        o->setProperty("enabled", b.enabled);
        o->setProperty("layout", b.enabled ? channelSetName(b.currentLayout) : juce::String("disabled"));
        buses.add(juce::var(o));
    }
    // Comes after the loop because the var takes a copy of the array; buses added later would not
    // show up.
    root->setProperty("buses", buses);

    juce::Array<juce::var> programs;
    for (auto& p : info.programs)
        programs.add(p);
    root->setProperty("programs", programs);
    root->setProperty("currentProgram", info.currentProgram);

    juce::Array<juce::var> params;
    for (const auto& p : info.params)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty("index", p.index);
        o->setProperty("id", p.id);
        // Present even when empty, unlike in the text form, so a reader of the JSON finds the same
        // keys for each parameter.
        o->setProperty("stringId", p.stringId);
        o->setProperty("name", p.name);
        o->setProperty("label", p.label);
        o->setProperty("default", p.defaultValue);
        o->setProperty("defaultText", p.defaultText);
        o->setProperty("value", p.value);
        o->setProperty("valueText", p.valueText);
        // An empty var is written as null, which tells "any value" apart from a real step count.
        o->setProperty("steps", p.continuous ? juce::var() : juce::var(p.numSteps));
        o->setProperty("textAt0", p.textAt0);
        o->setProperty("textAt1", p.textAt1);
        o->setProperty("discrete", p.discrete);
        o->setProperty("boolean", p.boolean);
        o->setProperty("automatable", p.automatable);
        o->setProperty("bypass", p.bypass);
        params.add(juce::var(o));
    }
    root->setProperty("parameters", params);
    // false asks for output over several lines instead of one.
    return juce::JSON::toString(rootVar, false);
}
} // namespace vantor::host
