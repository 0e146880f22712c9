// vantor-host as the product tests and users call it, on Torvak's VST3 bundle.
#include <gtest/gtest.h>
#include <vantor_test/Process.h>
#include <vantor_test/Wav.h>

namespace
{
using vantor::test::runTool;
using vantor::test::TempDir;

const juce::String kHost = VANTOR_HOST_EXE;
const juce::String kTorvak = TORVAK_VST3_MODULE;

// The list is taken by value, so putting the executable in front changes a copy. The tool is
// started directly, not through a shell.
vantor::test::RunResult host(juce::StringArray args)
{
    args.insert(0, kHost);
    return runTool(args);
}

// An unreadable file gives an empty block, and two empty blocks compare equal, so an equality
// check on these needs a size check first.
juce::MemoryBlock bytes(const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData(b);
    return b;
}

// Compares whole WAV files byte for byte, so header and samples must both repeat from run to run.
TEST(TorvakCli, RendersDeterministicallyWithParametersAndState)
{
    TempDir tmp;
    // 700 does not divide the length: 1.5 s at 48000 Hz is 72000 samples, or 102 full blocks and a
    // last one of 600.
    const juce::StringArray input { "--signal", "riff", "--seconds", "1.5", "--block", "700" };
    // The lambda returns a value, so it can use EXPECT but not ASSERT, which returns void; a
    // failed render is reported and the test goes on.
    const auto render = [&](const juce::StringArray& pluginOptions, const char* out) {
        juce::StringArray args { "render", kTorvak };
        args.addArray(pluginOptions);
        args.addArray(input);
        args.addArray({ "--output", (tmp / out).getFullPathName() });
        const auto r = host(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return bytes(tmp / out);
    };

    // All three values differ from the defaults (70, LP, off). The filter must be on, or the mode
    // might make no audible difference.
    const juce::StringArray params { "--param", "dirt=12.3", "--param", "fmode=BP", "--param", "filton=1",
                                     "--save-state", (tmp / "set.state").getFullPathName() };
    const auto a = render(params, "a.wav");
    const auto b = render(params, "b.wav");
    // Must follow the renders above, because their --save-state option writes the file read here.
    const auto viaState = render({ "--state", (tmp / "set.state").getFullPathName() }, "c.wav");
    const auto defaults = render({}, "d.wav");

    ASSERT_GT(a.getSize(), 1000u);
    EXPECT_EQ(a, b) << "same input and settings, same output";
    EXPECT_EQ(a, viaState) << "the saved state carries the same settings";
    EXPECT_NE(a, defaults) << "the parameters reach the processor";

    juce::AudioBuffer<float> out;
    double rate = 0;
    ASSERT_TRUE(vantor::test::readWav(tmp / "a.wav", out, &rate));
    EXPECT_EQ(rate, 48000.0);
    EXPECT_EQ(out.getNumChannels(), 2);
    // Padding to whole blocks would give 103 * 700 = 72100 samples instead.
    EXPECT_EQ(out.getNumSamples(), 72000) << "the output has the input's length, not whole blocks";
}

TEST(TorvakCli, FeedsTheSidechainInput)
{
    TempDir tmp;
    juce::AudioBuffer<float> key(1, 48000);
    key.clear();
    // Eight bursts of 2000 samples, one every 6000; the last runs from 42000 to 43999, inside the
    // 48000 samples. The gaps give a follower something to rise and fall with.
    for (int i = 0; i < key.getNumSamples(); i += 6000)
        for (int k = 0; k < 2000; ++k)
            key.setSample(0, i + k, 0.9f * std::sin(0.05f * (float) k));
    ASSERT_TRUE(vantor::test::writeWav(tmp / "key.wav", key, 48000.0));
    juce::AudioBuffer<float> silence(1, 48000);
    silence.clear();
    ASSERT_TRUE(vantor::test::writeWav(tmp / "quiet.wav", silence, 48000.0));

    // Pump defaults to 0 and the external side-chain to off, so both are set here. The two renders
    // differ in the side-chain file alone.
    const auto render = [&](const char* sidechain, const char* out) {
        const auto r = host({ "render", kTorvak, "--param", "pump=100", "--param", "scext=On", "--sidechain",
                              (tmp / sidechain).getFullPathName(), "--signal", "sine:110", "--seconds", "1", "--output",
                              (tmp / out).getFullPathName() });
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return bytes(tmp / out);
    };
    // Separate output names keep the renders apart whichever argument is evaluated first. If both
    // left no file, the equal empty blocks would fail this check.
    EXPECT_NE(render("key.wav", "keyed.wav"), render("quiet.wav", "unkeyed.wav"));
}

TEST(TorvakCli, InfoAsJsonNamesTheStringIds)
{
    const auto r = host({ "info", kTorvak, "--json" });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto json = juce::JSON::parse(r.output);
    ASSERT_TRUE(json.isObject()) << r.output;
    EXPECT_EQ(json["name"].toString(), "Torvak");
    const auto* params = json["parameters"].getArray();
    // getArray gives null when the value is not an array, so this has to stop the test before the
    // dereferences below.
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->size(), 44); // 43 and the wrapper's bypass
    EXPECT_EQ((*params)[0]["stringId"].toString(), "dirt");
    EXPECT_EQ((*params)[42]["stringId"].toString(), "phason");
    EXPECT_TRUE((bool) (*params)[43]["bypass"]);
}

// The cases share one output path that is not cleared between them, so a file left by one also
// fails those after it.
TEST(TorvakCli, RefusesBadValuesAndLeavesNoOutput)
{
    TempDir tmp;
    const auto out = (tmp / "out.wav").getFullPathName();
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    };
    // The mode has three items, so step 3 is the first one past the end; 1.5 is refused because a
    // normalised value stops at 1.
    const Case cases[] = {
        { { "--param", "dirt=150" }, 1, "out of range (0.0% to 100.0%)" },
        { { "--param", "fmode=notch" }, 1, "one of: LP, BP, HP" },
        { { "--param", "fmode=3" }, 1, "takes a step 0 to 2" },
        { { "--param", "nosuch=1" }, 1, "no parameter \"nosuch\"" },
        { { "--param-norm", "dirt=1.5" }, 1, "from 0 to 1" },
        { { "--state", (tmp / "missing.state").getFullPathName() }, 1, "no state file" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray args { "render", kTorvak };
        args.addArray(c.args);
        args.addArray({ "--signal", "riff", "--seconds", "0.2", "--output", out });
        const auto r = host(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.joinIntoString(" ") << "\n" << r.output;
        EXPECT_TRUE(r.output.contains(c.message)) << r.output;
        EXPECT_FALSE(juce::File(out).exists()) << c.args.joinIntoString(" ");
    }

    // The settings are valid here and the target folder is missing, so the refusal concerns the
    // output path.
    const auto r = host({ "render", kTorvak, "--signal", "riff", "--seconds", "0.2", "--output",
                          (tmp / "no-such-folder").getChildFile("out.wav").getFullPathName() });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("no such folder")) << r.output;
}

// A refused layout exits with 3, which a script can tell from the 1 of the bad values above.
TEST(TorvakCli, LayoutsAnswerWithTheirExitCode)
{
    EXPECT_EQ(host({ "layouts", kTorvak, "--in", "mono", "--out", "mono" }).exitCode, 0);
    const auto refused = host({ "layouts", kTorvak, "--in", "stereo", "--out", "mono" });
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_TRUE(refused.output.contains("refused")) << refused.output;
}
} // namespace
