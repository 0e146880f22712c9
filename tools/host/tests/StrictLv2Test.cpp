// Our LV2 bundles in a host that takes their descriptions at their word: vantor-host's
// strict LV2 host (render --optional-unconnected) connects every port marked
// lv2:connectionOptional to nothing, as the strictest hosts do.
#include "PluginLoader.h"

#include <gtest/gtest.h>
#include <vantor_test/Process.h>
#include <vantor_test/RealtimeGuard.h>
#include <vantor_test/Wav.h>

#include <csignal>

namespace
{
using vantor::test::TempDir;

struct Bundle
{
    const char* product;
    juce::File folder;
};

std::vector<Bundle> builtBundles()
{
    return {
#ifdef TORVAK_LV2_BUNDLE
        { "Torvak", juce::File(TORVAK_LV2_BUNDLE) },
#endif
#ifdef HALCYRA_LV2_BUNDLE
        { "Halcyra", juce::File(HALCYRA_LV2_BUNDLE) },
#endif
#ifdef TAZZOLO_LV2_BUNDLE
        { "Tazzolo", juce::File(TAZZOLO_LV2_BUNDLE) },
#endif
    };
}

// vantor-host through the shell, which reports a crash as 128 plus the signal's number
// (the framework's child-process class reports a crash as exit code 0), without a core file.
vantor::test::RunResult host(const juce::StringArray& args)
{
    juce::StringArray sh { "/bin/sh", "-c", "ulimit -c 0; \"$@\"", "sh", VANTOR_HOST_EXE };
    sh.addArray(args);
    return vantor::test::runTool(sh);
}

vantor::test::RunResult render(const juce::File& bundle, const juce::File& out, bool strict)
{
    juce::StringArray args { "render", bundle.getFullPathName(), "--signal", "riff", "--seconds", "0.5",
                             "--output", out.getFullPathName() };
    if (strict)
        args.add("--optional-unconnected");
    return host(args);
}

juce::AudioBuffer<float> wav(const juce::File& f)
{
    juce::AudioBuffer<float> b;
    EXPECT_TRUE(vantor::test::readWav(f, b)) << f.getFullPathName();
    return b;
}

// What the framework's wrapper copes with unconnected: the three control ports it checks
// for null before use. Every audio port must be connected.
const char* kOnlyControlPortsUnconnected = "left unconnected: latency, freeWheeling, enabled\n";
} // namespace

TEST(StrictLv2Host, EveryBundleRunsWithItsOptionalPortsUnconnectedAndSoundsAsInTheFrameworksHost)
{
    TempDir tmp;
    ASSERT_FALSE(builtBundles().empty());
    for (const auto& b : builtBundles())
    {
        SCOPED_TRACE(b.product);
        const auto strict = render(b.folder, tmp / "strict.wav", true);
        ASSERT_EQ(strict.exitCode, 0) << strict.output;
        EXPECT_TRUE(strict.output.contains(kOnlyControlPortsUnconnected)) << strict.output;
        const auto framework = render(b.folder, tmp / "framework.wav", false);
        ASSERT_EQ(framework.exitCode, 0) << framework.output;

        const auto a = wav(tmp / "strict.wav"), f = wav(tmp / "framework.wav");
        ASSERT_EQ(a.getNumChannels(), f.getNumChannels());
        ASSERT_EQ(a.getNumSamples(), f.getNumSamples());
        EXPECT_GT(f.getRMSLevel(0, 0, f.getNumSamples()), 0.01f);
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ(a.getSample(c, i), f.getSample(c, i)) << "channel " << c << ", sample " << i;
    }
}

#ifdef TORVAK_LV2_BUNDLE
// The description as the framework writes it marks the side-chain's audio ports optional;
// the strict host leaves them unconnected and the framework's wrapper reads from the null
// pointer. The fixer the build runs on the description makes the same bundle safe.
TEST(StrictLv2Host, TorvakWithTheFrameworksDescriptionCrashesUntilTheFixerRuns)
{
    TempDir tmp;
    const auto bundle = tmp / "Torvak.lv2";
    ASSERT_TRUE(juce::File(TORVAK_LV2_BUNDLE).copyDirectoryTo(bundle));
    const auto ttl = bundle.getChildFile("dsp.ttl");
    auto text = ttl.loadFileAsString();
    for (const char* port : { "audio_in_3", "audio_in_4" })
    {
        const juce::String symbol = "lv2:symbol \"" + juce::String(port) + "\" ;\n";
        ASSERT_TRUE(text.contains(symbol));
        text = text.replace(symbol, symbol + "\t\tlv2:portProperty lv2:connectionOptional ;\n");
    }
    ASSERT_TRUE(ttl.replaceWithText(text, false, false, "\n"));

    const auto crashed = render(bundle, tmp / "out.wav", true);
    EXPECT_EQ(crashed.exitCode, 128 + SIGSEGV) << crashed.output;
    EXPECT_TRUE(crashed.output.contains("left unconnected: audio_in_3, audio_in_4, latency")) << crashed.output;

    ASSERT_EQ(vantor::test::runTool({ VANTOR_LV2FIX_EXE, ttl.getFullPathName() }).exitCode, 0);
    const auto fixed = render(bundle, tmp / "out.wav", true);
    EXPECT_EQ(fixed.exitCode, 0) << fixed.output;
    EXPECT_TRUE(fixed.output.contains(kOnlyControlPortsUnconnected)) << fixed.output;
}
#endif

#ifdef TORVAK_LV2_BUNDLE
// The strict host's block adds no allocation and no lock to the plug-in's own: the
// framework's LV2 wrapper takes its processor's callback lock once a run, and nothing else.
TEST(StrictLv2Host, ItsBlockAllocatesNothingAndLocksOnlyWhereTheWrapperDoes)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "the allocation guard is off under sanitizers";
    vantor::host::PluginLoader loader;
    auto plugin = loader.loadStrictLv2(TORVAK_LV2_BUNDLE, 48000.0, 256);
    plugin->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(plugin->getTotalNumInputChannels(), 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i) // the first blocks may set things up lazily
        plugin->processBlock(buffer, midi);
    vantor::rt::Counts c;
    {
        vantor::rt::ScopedRealtimeCheck check;
        for (int i = 0; i < 16; ++i)
            plugin->processBlock(buffer, midi);
        c = check.counts();
    }
    EXPECT_EQ(c.allocations, 0u);
    EXPECT_EQ(c.frees, 0u);
    EXPECT_EQ(c.locks, 16u);
    plugin->releaseResources();
}
#endif
