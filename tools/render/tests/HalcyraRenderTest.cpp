// vantor-render halcyra against Halcyra's processor run in this process.
#include "RenderTestSupport.h"

#include "plugin/HalcyraProcessor.h"

#include <vantor_test/Signals.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace vantor::render::test;
using vantor::test::TempDir;

// Runs the built tool on generated audio or a saved session and compares what it writes with a
// HalcyraProcessor driven directly in the test. The parameterised test turns each case into
// command-line options for one side and direct parameter calls for the other, then wants identical
// samples. The remaining tests cover the tail length, how a session and a preset combine, and the
// refusal of a side-chain.
int presetIndex(const std::string& name)
{
    const auto& all = HalcyraProcessor::factoryPresets();
    for (size_t i = 0; i < all.size(); ++i)
        if (name == all[i].name)
            return (int) i;
    return -1;
}

// Mixes a riff with a quiet noise layer into one buffer. The length is cut to whole samples, so
// 0.5 s at 22050 Hz gives 11025.
juce::AudioBuffer<float> guitar(int channels, double rate, double seconds)
{
    juce::AudioBuffer<float> b(channels, (int) (rate * seconds));
    vantor::test::fillBassRiff(b, rate, 0.5f);
    juce::AudioBuffer<float> n(channels, b.getNumSamples());
    vantor::test::fillNoise(n, 0.01f, 3);
    for (int c = 0; c < channels; ++c)
        b.addFrom(c, 0, n, c, 0, b.getNumSamples());
    return b;
}

// One render described twice: params holds the text given to --param, and plain holds the same
// settings as numbers for the reference processor. The two lists must agree, for example mood
// ":-(" with 3 and crt "on" with 1.
struct HalcyraCase
{
    const char* name;
    int channels;
    double rate;
    std::string preset;
    std::vector<std::pair<const char*, const char*>> params;
    std::vector<std::pair<const char*, float>> plain;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show a case by
// name instead of dumping its bytes.
void PrintTo(const HalcyraCase& c, std::ostream* os)
{
    *os << c.name;
}

class HalcyraBitExact : public ::testing::TestWithParam<HalcyraCase>
{
};

TEST_P(HalcyraBitExact, RenderEqualsTheProcessorInProcess)
{
    const auto& c = GetParam();
    TempDir tmp;
    const auto input = guitar(c.channels, c.rate, 1.2);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", input, c.rate, 32));

    std::vector<std::string> args { "halcyra", path(tmp / "in.wav"), path(tmp / "out.wav"), "--preset", c.preset,
                                    "--tail", "0.75" };
    // Each pair becomes two arguments, such as --param and shimmer=40.
    for (auto& [id, value] : c.params)
        args.insert(args.end(), { "--param", std::string(id) + "=" + value });
    const auto run = runRender(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    juce::AudioBuffer<float> rendered;
    ASSERT_TRUE(vantor::test::readWav(tmp / "out.wav", rendered));

    HalcyraProcessor reference;
    // The preset goes first, since applying it after the single values would overwrite those it
    // also sets.
    reference.applyPreset(presetIndex(c.preset));
    for (auto& [id, v] : c.plain)
    {
        auto* param = reference.apvts.getParameter(id);
        ASSERT_NE(param, nullptr) << id;
        // setValueNotifyingHost expects a value from 0 to 1, so the plain number is first mapped
        // through the parameter's own range.
        param->setValueNotifyingHost(param->convertTo0to1(v));
    }
    // The tail must match the --tail 0.75 above: 36000 samples at 48 kHz, 33075 at 44.1 kHz.
    const auto expected = renderInProcess(reference, input, c.rate, 512, (int) std::llround(0.75 * c.rate));
    // Two silent buffers would also be equal, so the reference has to contain audible signal
    // before the comparison means anything.
    ASSERT_GT(peakOf(expected), 0.01);
    EXPECT_TRUE(sameBits(rendered, expected));
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Renders, HalcyraBitExact,
    ::testing::Values(HalcyraCase { "UnderwaterStereo", 2, 48000.0, "Underwater", { { "shimmer", "40" } },
                                    { { "shimmer", 40.0f } } },
                      HalcyraCase { "SummerMonoWithMoodAndNoise", 1, 44100.0, "Summer '05",
                                    { { "mood", ":-(" }, { "noise", "Vinyl" }, { "static", "35" }, { "crt", "on" } },
                                    { { "mood", 3.0f }, { "noise", 2.0f }, { "static", 35.0f }, { "crt", 1.0f } } }),
    [](const auto& p) { return std::string(p.param.name); });

// Without --tail the length comes from the product: 14 s at 22050 Hz adds 308700 samples to the
// 11025 of input. The ringing is measured over one second, starting one second after the input
// ends.
TEST(HalcyraRender, TheProductsOwnTailFollowsTheInput)
{
    TempDir tmp;
    const double rate = 22050.0;
    const auto input = guitar(2, rate, 0.5);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", input, rate, 24));
    const auto run = runRender({ "halcyra", path(tmp / "in.wav"), path(tmp / "out.wav"), "--preset", "Underwater" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::HasSubstr("24-bit integer, tail 14.00 s"));

    juce::AudioBuffer<float> rendered;
    ASSERT_TRUE(vantor::test::readWav(tmp / "out.wav", rendered));
    ASSERT_EQ(rendered.getNumSamples(), input.getNumSamples() + (int) (14.0 * rate));
    // The reverb still rings after the input has stopped.
    EXPECT_GT(rendered.getMagnitude(0, input.getNumSamples() + (int) rate, (int) rate), 1e-3f);
}

// Saves a session with notes, a scheme and a changed haze, then loads it together with a preset.
// Notes and scheme must survive, while haze must take the preset's value.
TEST(HalcyraRender, StateKeepsTheConversationUnderAPreset)
{
    TempDir tmp;
    HalcyraProcessor session;
    session.setNotes("U|hello\nS|hi there");
    session.apvts.state.setProperty("scheme", 4, nullptr);
    // Haze is set to 5 so that it differs from the preset's 30; otherwise the result could not
    // show which of the two won.
    if (auto* haze = session.apvts.getParameter("haze"))
        haze->setValueNotifyingHost(haze->convertTo0to1(5.0f));
    juce::MemoryBlock blob;
    session.getStateInformation(blob);
    ASSERT_TRUE((tmp / "chat.state").replaceWithData(blob.getData(), blob.getSize()));

    const auto run = runRender({ "halcyra", "--state", path(tmp / "chat.state"), "--preset", "Clean Room",
                                 "--save-state", path(tmp / "after.xml") });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto xml = juce::parseXML(tmp / "after.xml");
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("notes"), "U|hello\nS|hi there");
    EXPECT_EQ(xml->getIntAttribute("scheme"), 4);
    bool sawHaze = false;
    for (auto* p : xml->getChildIterator())
        if (p->getStringAttribute("id") == "haze")
        {
            EXPECT_EQ(p->getDoubleAttribute("value"), 30.0); // the preset's, not the session's 5
            sawHaze = true;
        }
    // Without this, an output that had no haze entry at all would pass the loop unnoticed.
    EXPECT_TRUE(sawHaze);
}

TEST(HalcyraRender, HasNoSidechainInput)
{
    TempDir tmp;
    juce::AudioBuffer<float> b(2, 1000);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", b, 48000.0, 16));
    const auto run = runRender(
        { "halcyra", path(tmp / "in.wav"), path(tmp / "out.wav"), "--sidechain", path(tmp / "in.wav") });
    // The refusal must come before an output file is made, and its message is compared word for
    // word.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "vantor-render: error: halcyra has no side-chain input (--sidechain)\n");
    EXPECT_FALSE((tmp / "out.wav").exists());
}
} // namespace
