// The factory presets as hosts see them: the LV2 bundle's presets through a lilv host (the
// framework's LV2 host lists a plug-in's presets as programs and restores one through
// lilv), the generated .vstpreset files through the framework's VST3 host. Each must list
// every factory preset and set that preset's values.
#include "PluginLoader.h"

#include <gtest/gtest.h>

namespace
{
struct Expected
{
    const char* product;
    juce::StringArray names; // every factory preset
    const char* preset;
    std::vector<std::pair<const char*, float>> plain; // display name, plain value
    juce::String lv2Bundle, vst3Bundle, vst3Presets;
};

std::vector<Expected> cases()
{
    return {
        { "Torvak",
          { "Init", "Clean Sub", "SVT Growl", "The Torvak", "Royal", "Dance-Punk Wall", "Wah Punk", "Synth Bass",
            "Fizz Riot" },
          "Wah Punk",
          { { "Filter Cutoff", 700.0f }, { "Filter Reso", 72.0f }, { "Output dB", 0.0f }, { "Sub", 60.0f } },
          TORVAK_LV2_BUNDLE, TORVAK_VST3_BUNDLE, TORVAK_VST3_PRESETS },
        { "Halcyra",
          { "Halcyra", "After School", "Dial-Up Dream", "Summer '05", "Faded Photo", "Basement Tape", "Underwater",
            "Wide Awake", "Clean Room" },
          "Wide Awake",
          { { "Slowed", 100.0f }, { "High Cut", 68.0f }, { "Mix", 68.0f }, { "Size", 62.0f } },
          HALCYRA_LV2_BUNDLE, HALCYRA_VST3_BUNDLE, HALCYRA_VST3_PRESETS },
    };
}

juce::AudioProcessorParameter* named(juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName(100) == name)
            return param;
    return nullptr;
}

void expectValues(juce::AudioPluginInstance& p, const Expected& e, const char* how)
{
    for (const auto& [name, value] : e.plain)
    {
        auto* param = named(p, name);
        ASSERT_NE(param, nullptr) << e.product << " " << name;
        EXPECT_NEAR(param->getText(param->getValue(), 100).getFloatValue(), value, 0.05f)
            << e.product << " " << how << ": " << name;
    }
}

// Every parameter moved off the preset first, so a preset that sets nothing fails.
void scramble(juce::AudioPluginInstance& p)
{
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost(param->getValue() < 0.5f ? 0.93f : 0.07f);
}
} // namespace

TEST(HostPresets, Lv2BundlePresetsAreListedAndRestoredByALilvHost)
{
    vantor::host::PluginLoader loader;
    for (const auto& e : cases())
    {
        auto p = loader.load(e.lv2Bundle);
        ASSERT_NE(p, nullptr) << e.product;
        juce::StringArray listed;
        for (int i = 0; i < p->getNumPrograms(); ++i)
            listed.add(p->getProgramName(i));
        for (const auto& name : e.names)
            EXPECT_TRUE(listed.contains(name)) << e.product << " lists no preset " << name << ": "
                                               << listed.joinIntoString(", ");
        // Values travel between host and plug-in in the blocks: the scrambled ones reach the
        // plug-in before the preset is chosen, the preset's come back after.
        p->prepareToPlay(48000.0, 512);
        juce::AudioBuffer<float> buffer(std::max(2, p->getTotalNumInputChannels()), 512);
        juce::MidiBuffer midi;
        const auto run = [&] {
            for (int block = 0; block < 4; ++block)
            {
                buffer.clear();
                p->processBlock(buffer, midi);
            }
        };
        scramble(*p);
        run();
        p->setCurrentProgram(listed.indexOf(e.preset));
        run();
        expectValues(*p, e, "LV2 preset");
    }
}

TEST(HostPresets, Vst3PresetFilesLoadThroughAVst3Host)
{
    vantor::host::PluginLoader loader;
    for (const auto& e : cases())
    {
        const juce::File folder(e.vst3Presets);
        juce::StringArray files;
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*.vstpreset"))
            files.add(f.getFileNameWithoutExtension());
        files.sort(true);
        auto names = e.names;
        names.sort(true);
        EXPECT_EQ(files, names) << e.product;

        auto p = loader.load(e.vst3Bundle);
        ASSERT_NE(p, nullptr) << e.product;
        scramble(*p);
        juce::MemoryBlock preset;
        ASSERT_TRUE(folder.getChildFile(juce::String(e.preset) + ".vstpreset").loadFileAsData(preset));
        ASSERT_TRUE(juce::VST3PluginFormat::setStateFromVSTPresetFile(p.get(), preset)) << e.product;
        expectValues(*p, e, "VST3 preset");
    }
}
