// vantor-presetgen-<product>: writes the product's factory presets as the plug-in formats'
// own preset files, at build time, so hosts list them in their own preset browsers while
// the plug-in still shows one program.
//
//   vantor-presetgen-torvak --lv2 BUNDLE --vst3 FOLDER
//
// Each preset carries the state blob the processor saves after applying the preset, which
// is what the framework's wrappers restore:
// - LV2: BUNDLE/presets.ttl holds one pset:Preset per factory preset whose state is the
//   wrapper's state string (the blob in the framework's base64), and the bundle's
//   manifest.ttl names each preset (hosts find presets through the manifest). The manifest
//   is the framework's, written anew whenever the plug-in links; the entries are added
//   once after it.
// - VST3: FOLDER/<Preset>.vstpreset, the SDK's preset file ("VST3" header with the
//   component's class ID, a "Comp" chunk with the blob, the chunk list).
#include VANTOR_PRESETGEN_HEADER

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <string>

namespace
{
using Processor = VANTOR_PRESETGEN_PROCESSOR;

juce::MemoryBlock stateOf(int index)
{
    Processor p;
    p.applyPreset(index);
    juce::MemoryBlock blob;
    p.getStateInformation(blob);
    return blob;
}

// A preset's URI part: lower case, words joined by hyphens ("Summer '05" gives "summer-05").
juce::String slug(const juce::String& name)
{
    juce::String s;
    for (auto c : name.toLowerCase())
        s << (juce::CharacterFunctions::isLetterOrDigit(c) ? juce::String::charToString(c)
                                                           : (s.endsWithChar('-') || s.isEmpty() ? "" : "-"));
    return s.trimCharactersAtEnd("-");
}

juce::String turtleString(const juce::String& s)
{
    return "\"" + s.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

juce::String presetUri(const juce::String& name) { return juce::String(JucePlugin_LV2URI) + ":factory/" + slug(name); }

bool writeText(const juce::File& f, const juce::String& text)
{
    juce::TemporaryFile temp(f);
    return temp.getFile().replaceWithText(text, false, false, "\n") && temp.overwriteTargetFileWithTemporary();
}

bool writeLv2(const juce::File& bundle)
{
    const juce::String plugin = "<" JucePlugin_LV2URI ">";
    juce::String presets = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";
    juce::String manifest;
    const auto& list = Processor::factoryPresets();
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto uri = "<" + presetUri(list[i].name) + ">";
        presets << uri << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << plugin << " ;\n\trdfs:label "
                << turtleString(list[i].name) << " ;\n\tstate:state [\n\t\t<" JucePlugin_LV2URI ":StateString> "
                << turtleString(stateOf((int) i).toBase64Encoding()) << "\n\t] .\n\n";
        manifest << uri << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << plugin << " ;\n\trdfs:seeAlso <presets.ttl> .\n\n";
    }
    const auto manifestFile = bundle.getChildFile("manifest.ttl");
    auto current = manifestFile.loadFileAsString();
    if (current.isEmpty())
        return false;
    const juce::String marker = "# Factory presets (presets.ttl)\n";
    if (current.contains(marker))
        current = current.upToFirstOccurrenceOf(marker, false, false);
    return writeText(bundle.getChildFile("presets.ttl"), presets)
           && writeText(manifestFile, current.trimEnd() + "\n\n" + marker + "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n\n" + manifest);
}

// The component's class ID as the SDK writes it in a preset file on this platform: the
// four 32-bit words of the framework's component UID, in hexadecimal.
std::string vst3ClassId()
{
    char id[33];
    std::snprintf(id, sizeof id, "%08X%08X%08X%08X", 0xABCDEF01u, 0x9182FAEBu, (unsigned) JucePlugin_ManufacturerCode,
                  (unsigned) JucePlugin_PluginCode);
    return id;
}

juce::MemoryBlock vstPreset(const juce::MemoryBlock& state)
{
    juce::MemoryOutputStream out;
    const auto id = vst3ClassId();
    const juce::int64 header = 4 + 4 + 32 + 8;
    out.write("VST3", 4);
    out.writeInt(1);
    out.write(id.data(), 32);
    out.writeInt64((juce::int64) (header + (juce::int64) state.getSize())); // where the chunk list starts
    out.write(state.getData(), state.getSize());
    out.write("List", 4);
    out.writeInt(1);
    out.write("Comp", 4);
    out.writeInt64(header);
    out.writeInt64((juce::int64) state.getSize());
    return out.getMemoryBlock();
}

bool writeVst3(const juce::File& folder)
{
    if (! folder.createDirectory())
        return false;
    const auto& list = Processor::factoryPresets();
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto preset = vstPreset(stateOf((int) i));
        juce::TemporaryFile temp(folder.getChildFile(juce::String(list[i].name) + ".vstpreset"));
        if (! temp.getFile().replaceWithData(preset.getData(), preset.getSize()) || ! temp.overwriteTargetFileWithTemporary())
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    bool ok = argc > 1 && argc % 2 == 1;
    for (int i = 1; ok && i + 1 < argc; i += 2)
    {
        const juce::String option(argv[i]);
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile(argv[i + 1]);
        if (option == "--lv2")
            ok = writeLv2(target);
        else if (option == "--vst3")
            ok = writeVst3(target);
        else
            ok = false;
        if (! ok)
            std::fprintf(stderr, "vantor-presetgen: cannot write %s presets to %s\n", argv[i], argv[i + 1]);
    }
    if (argc < 2 || argc % 2 == 0)
        std::fprintf(stderr, "usage: %s [--lv2 BUNDLE] [--vst3 FOLDER]\n", argv[0]);
    return ok ? 0 : 1;
}
