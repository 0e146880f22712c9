// vantor-render torvak against Torvak's processor run in this process.
#include "RenderTestSupport.h"

#include "plugin/TorvakProcessor.h"

#include <vantor_test/ProcessorState.h>
#include <vantor_test/ScopedHome.h>
#include <vantor_test/Signals.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace vantor::render::test;
using vantor::test::TempDir;

// A bass riff, the right channel with a little noise so the channels differ.
juce::AudioBuffer<float> bassInput(int channels, double rate, double seconds)
{
    // The cast truncates, so a product that lands just below a whole number loses a frame. The
    // tests compare buffers built from this one and never work the length out again from the
    // seconds.
    juce::AudioBuffer<float> b(channels, (int) (rate * seconds));
    vantor::test::fillBassRiff(b, rate, 0.6f);
    if (channels > 1)
    {
        // With equal channels, a render that swapped the two or copied one over the other would
        // still match the reference. Mono input skips this, as there is no channel 1 to add to.
        juce::AudioBuffer<float> n(1, b.getNumSamples());
        vantor::test::fillNoise(n, 0.02f, 7);
        b.addFrom(1, 0, n, 0, 0, b.getNumSamples());
    }
    return b;
}

// Kick-like pulses twice a second for the side-chain.
juce::AudioBuffer<float> kicks(double rate, double seconds)
{
    juce::AudioBuffer<float> b(1, (int) (rate * seconds));
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        // Time restarts every 0.5 s: at 48 kHz, sample 24000 is back at t = 0. By then the decay
        // has reached exp(-15), so the restart makes no audible step.
        const double t = std::fmod(i / rate, 0.5);
        b.setSample(0, i, (float) (0.9 * std::exp(-t * 30.0) * std::sin(vantor::test::kTwoPi * 60.0 * t)));
    }
    return b;
}

// The match is exact, including case, unlike the tool's own lookup, which takes "royal" for
// "Royal". An unknown name gives -1, which must not reach applyPreset().
int presetIndex(const std::string& name)
{
    const auto& all = TorvakProcessor::factoryPresets();
    for (size_t i = 0; i < all.size(); ++i)
        if (name == all[i].name)
            return (int) i;
    return -1;
}

// Hosts see parameters as 0 to 1, so the plain value is converted first. A failed assertion
// returns from this helper only: the calling test is marked as failed but carries on.
void setPlain(TorvakProcessor& p, const char* id, float plain)
{
    auto* param = p.apvts.getParameter(id);
    ASSERT_NE(param, nullptr) << id;
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

// One render described twice: params goes to the tool as text, plain goes to the reference
// processor as numbers. The two lists must stay in step, or the test compares different settings.
struct BitExactCase
{
    const char* name;
    int channels;
    int block;         // 0: the tool's default (512)
    double tailSeconds; // < 0: the tool's default
    bool sidechain;
    std::string preset; // empty: none
    std::vector<std::pair<const char*, const char*>> params; // as typed on the command line
    std::vector<std::pair<const char*, float>> plain;         // the same in plain values
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages; otherwise
// it would dump the struct as raw bytes.
void PrintTo(const BitExactCase& c, std::ostream* os)
{
    *os << c.name;
}

class TorvakBitExact : public ::testing::TestWithParam<BitExactCase>
{
};

TEST_P(TorvakBitExact, RenderEqualsTheProcessorInProcess)
{
    const auto& c = GetParam();
    TempDir tmp;
    const double rate = 48000.0;
    const auto input = bassInput(c.channels, rate, 2.3);
    // 32 bits is written as float, so the tool reads exactly the samples that the reference is
    // given. An integer width would round them and break the bit comparison.
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", input, rate, 32));
    const auto side = kicks(rate, 1.7); // shorter than the input: silence after it
    if (c.sidechain)
    {
        ASSERT_TRUE(vantor::test::writeWav(tmp / "kick.wav", side, rate, 32));
    }

    // Options are added only where the case asks for them, so the other cases also check that the
    // tool's defaults agree with the values assumed for the reference below.
    std::vector<std::string> args { "torvak", path(tmp / "in.wav"), path(tmp / "out.wav") };
    if (! c.preset.empty())
        args.insert(args.end(), { "--preset", c.preset });
    for (auto& [id, value] : c.params)
        args.insert(args.end(), { "--param", std::string(id) + "=" + value });
    if (c.block > 0)
        args.insert(args.end(), { "--block", std::to_string(c.block) });
    // Zero would be passed on as an explicit "--tail 0"; only a negative value leaves the option
    // out.
    if (c.tailSeconds >= 0.0)
        args.insert(args.end(), { "--tail", juce::String(c.tailSeconds).toStdString() });
    if (c.sidechain)
        args.insert(args.end(), { "--sidechain", path(tmp / "kick.wav") });

    const auto run = runRender(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    juce::AudioBuffer<float> rendered;
    double outRate = 0.0;
    ASSERT_TRUE(vantor::test::readWav(tmp / "out.wav", rendered, &outRate));
    EXPECT_EQ(outRate, rate);

    // A new processor starts from the parameter defaults, as a run of the tool does. The preset
    // goes first and the single parameters after it, because applying the preset later would
    // overwrite them: "Wah Punk" must end with fcutoff at 1500.
    TorvakProcessor reference;
    if (! c.preset.empty())
    {
        ASSERT_GE(presetIndex(c.preset), 0);
        reference.applyPreset(presetIndex(c.preset));
    }
    for (auto& [id, v] : c.plain)
        setPlain(reference, id, v);
    // A negative tail means the tool's default, which is expected to add nothing, so it becomes 0
    // here. A tail of 0.3 s at 48 kHz is 14400 frames.
    const int tail = (int) std::llround(std::max(0.0, c.tailSeconds) * rate);
    // Block 0 stands for the tool's default of 512. The reference has to be cut into the same
    // blocks as the tool's run, since parameter and envelope updates may depend on block
    // boundaries.
    const auto expected = renderInProcess(reference, input, rate, c.block > 0 ? c.block : 512, tail,
                                          c.sidechain ? &side : nullptr);
    // Two silent buffers would compare as equal, so the reference must first be shown to carry
    // sound.
    ASSERT_GT(peakOf(expected), 0.01);
    EXPECT_TRUE(sameBits(rendered, expected));
}

// Choices and switches are typed as words but set as indices in the plain list: "1/8" is the
// fourth entry of 1/1, 1/2, 1/4, 1/8 and so 3, and "on" is 1. The names become part of the test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Renders, TorvakBitExact,
    ::testing::Values(
        BitExactCase { "PresetStereo", 2, 0, -1.0, false, "SVT Growl", {}, {} },
        BitExactCase { "ParamsMono", 1, 256, -1.0, false, "",
                       { { "dirt", "82.5" }, { "fmode", "BP" }, { "filton", "on" }, { "cab", "1.4" }, { "out", "-3" } },
                       { { "dirt", 82.5f }, { "fmode", 1.0f }, { "filton", 1.0f }, { "cab", 1.4f }, { "out", -3.0f } } },
        BitExactCase { "PresetThenParamsOddBlockWithTail", 2, 1000, 0.3, false, "Wah Punk",
                       { { "fcutoff", "1500" }, { "choron", "on" }, { "chormix", "40" }, { "div", "1/8" } },
                       { { "fcutoff", 1500.0f }, { "choron", 1.0f }, { "chormix", 40.0f }, { "div", 3.0f } } },
        BitExactCase { "SidechainPump", 2, 480, -1.0, true, "Dance-Punk Wall",
                       { { "pump", "100" }, { "scext", "on" } }, { { "pump", 100.0f }, { "scext", 1.0f } } }),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TorvakRender, StateFileCarriesThePresetAndParameters)
{
    TempDir tmp;
    const double rate = 44100.0;
    const auto input = bassInput(2, rate, 1.0);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", input, rate, 32));

    // Settings alone: no audio, only the state.
    auto run = runRender({ "torvak", "--preset", "royal", "--param", "bite=10", "--save-state", path(tmp / "royal.state") });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The same settings with the preset's name in other case and another file extension; the .xml
    // file must be readable as plain XML.
    run = runRender({ "torvak", "--preset", "Royal", "--param", "bite=10", "--save-state", path(tmp / "royal.xml") });
    ASSERT_EQ(run.exitCode, 0) << run.err;

    auto xml = juce::parseXML(tmp / "royal.xml");
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMS");
    // Counts the parameters found, since a missing element would otherwise skip its check and let
    // the test pass.
    int checked = 0;
    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute("id");
        if (id == "bite" || id == "octon" || id == "pump")
        {
            // The file holds plain values, not 0 to 1: bite is 10 from the command line, while
            // octon and pump were not given there and keep what the preset run left them at.
            EXPECT_EQ(child->getDoubleAttribute("value"), id == "bite" ? 10.0 : id == "octon" ? 1.0 : 0.0) << id;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3);

    // Both forms of the state give the render the preset-plus-parameter settings.
    for (const char* state : { "royal.state", "royal.xml" })
    {
        // Each state gets its own output, such as royal.state.wav, so the second pass can't read
        // the first one's render.
        const auto out = tmp / (juce::String(state) + ".wav").toRawUTF8();
        // No preset or parameter is given here, so the settings can come only from the state file.
        run = runRender({ "torvak", path(tmp / "in.wav"), path(out), "--state", path(tmp / state) });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        juce::AudioBuffer<float> rendered;
        ASSERT_TRUE(vantor::test::readWav(out, rendered));

        TorvakProcessor reference;
        reference.applyPreset(presetIndex("Royal"));
        setPlain(reference, "bite", 10.0f);
        EXPECT_TRUE(sameBits(rendered, renderInProcess(reference, input, rate, 512))) << state;
    }
}

TEST(TorvakRender, ListsItsParametersAndPresets)
{
    const auto params = runRender({ "torvak", "--list-params" });
    ASSERT_EQ(params.exitCode, 0) << params.err;
    TorvakProcessor p;
    juce::StringArray lines;
    lines.addLines(params.out);
    lines.removeEmptyStrings();
    ASSERT_EQ(lines.size(), TorvakProcessor::kNumParameters + 1); // a heading, then one line each
    for (int i = 0; i < TorvakProcessor::kNumParameters; ++i)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(p.getParameters()[i]);
        // The space after the id keeps a longer id that starts the same way from matching.
        EXPECT_TRUE(lines[i + 1].startsWith(param->getParameterID() + " ")) << lines[i + 1];
    }
    // An id that isn't listed gives an empty string, which then fails the pattern it is matched
    // with.
    const auto line = [&](const char* id) {
        for (auto& l : lines)
            if (l.startsWith(juce::String(id) + " "))
                return l.toStdString();
        return std::string();
    };
    // The pattern must match the whole line: id, name, range or choices, then the default. The "
    // +" parts leave the column widths free, so realigning the table doesn't break the test.
    EXPECT_THAT(line("dirt"), ::testing::MatchesRegex("dirt +Dirt +0 to 100, step 0.1 +70"));
    EXPECT_THAT(line("cab"), ::testing::MatchesRegex("cab +Cab Trim +0.25 to 4 +1"));
    EXPECT_THAT(line("div"), ::testing::MatchesRegex("div +Pump Rate +1/1 \\| 1/2 \\| 1/4 \\| 1/8 +1/4"));
    EXPECT_THAT(line("monolow"), ::testing::MatchesRegex("monolow +Mono Low +off \\| on +on"));

    vantor::test::ScopedHome home; // no presets of the player's
    const auto presets = runRender({ "torvak", "--list-presets" });
    ASSERT_EQ(presets.exitCode, 0) << presets.err;
    // Comparing the whole output also fixes the order of the presets and rules out extra lines.
    std::string expected;
    for (auto& preset : TorvakProcessor::factoryPresets())
        expected += "factory   " + std::string(preset.name) + "\n";
    EXPECT_EQ(presets.out, expected);
}

// A preset saved through the processor (as the window saves it) is found by name, renders
// as the processor plays it, and is listed among the factory ones; a factory name wins a
// clash unless "user:" asks for the player's own.
TEST(TorvakRender, RendersThePlayersOwnPresetAsThePlugInPlaysIt)
{
    // Declared first so that it is in place before the processor saves anything and is destroyed
    // only after the last run.
    vantor::test::ScopedHome home;
    TempDir tmp;
    const double rate = 48000.0;
    const auto input = bassInput(2, rate, 1.0);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", input, rate, 32));

    TorvakProcessor saver;
    vantor::test::randomiseParameters(saver, 23);
    // The side-chain case above turns this on together with a --sidechain file. The runs here pass
    // no such file, so the random value is replaced with 0.
    setPlain(saver, "scext", 0.0f);
    // This must come before applyPreset(1) below, which replaces the random values being saved.
    ASSERT_TRUE(saver.saveUserPreset("My Growl").wasOk());
    // Made by hand: the windows refuse a factory preset's name.
    saver.applyPreset(1);
    // The player's "Royal" holds the values of factory preset 1, which is why the "user:Royal"
    // case below expects applyPreset(1).
    ASSERT_TRUE(saver.userPresets().save(vantor::currentValues(saver, "Royal")).wasOk());
    saver.userPresets().folder().getChildFile("broken.vantorpreset").replaceWithText("not xml");

    const auto listed = runRender({ "torvak", "--list-presets" });
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("factory   Royal\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("user      My Growl\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("user      Royal (as --preset \"user:Royal\")\n"), std::string::npos) << listed.out;
    // A file that can't be read is reported with its reason, and the listing still ends with exit
    // code 0.
    EXPECT_NE(listed.out.find("unusable  broken.vantorpreset (it is not a preset file)\n"), std::string::npos) << listed.out;

    struct Case
    {
        std::string preset;
        // The assertion macros return without a value on failure, so these functions have to
        // return void.
        std::function<void(TorvakProcessor&)> reference;
    } cases[] = {
        { "my growl", [](TorvakProcessor& p) { ASSERT_TRUE(p.applyUserPreset("My Growl")); } },
        { "Royal", [](TorvakProcessor& p) { p.applyPreset(presetIndex("Royal")); } },
        { "user:Royal", [](TorvakProcessor& p) { p.applyPreset(1); } },
    };
    for (const auto& c : cases)
    {
        // Every case writes the same out.wav, so the exit code is checked before reading; after a
        // failed run the file could still be the previous case's render.
        const auto run = runRender({ "torvak", path(tmp / "in.wav"), path(tmp / "out.wav"), "--preset", c.preset });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        juce::AudioBuffer<float> rendered;
        ASSERT_TRUE(vantor::test::readWav(tmp / "out.wav", rendered));
        TorvakProcessor reference;
        c.reference(reference);
        EXPECT_TRUE(sameBits(rendered, renderInProcess(reference, input, rate, 512))) << c.preset;
    }
    // The unusable file can't be picked by its name either: the run ends with exit code 2.
    const auto unknown = runRender({ "torvak", path(tmp / "in.wav"), path(tmp / "out.wav"), "--preset", "broken" });
    EXPECT_EQ(unknown.exitCode, 2);
}

TEST(TorvakRender, HelpShowsEveryOptionAndAnExample)
{
    for (const std::vector<std::string>& args : { std::vector<std::string> { "--help" },
                                                  std::vector<std::string> { "torvak", "--help" } })
    {
        const auto run = runRender(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const char* option : { "--preset", "--param", "--state", "--save-state", "--rate", "--block",
                                    "--sidechain", "--tail", "--bits", "--list-params", "--list-presets" })
            EXPECT_NE(run.out.find(option), std::string::npos) << option;
        // The line break and the two spaces are part of the match, so the example must start on
        // its own indented line.
        EXPECT_NE(run.out.find("Example:\n  vantor-render torvak "), std::string::npos) << run.out;
    }
}
} // namespace
