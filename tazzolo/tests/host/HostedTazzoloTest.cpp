// Tazzolo's VST3 and LV2 bundles through our console host, as a DAW would run them: state
// blobs in and out, the session clock ticking on the host's message loop, and audio rendered.
#include <gtest/gtest.h>

#include "HostStates.h"
#include "plugin/TazzoloProcessor.h"
#include "vantor_test/Measure.h"
#include "vantor_test/Process.h"
#include "vantor_test/Signals.h"
#include "vantor_test/Wav.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Drives the built plug-in bundles through an external console host and judges them by what it
// hands back: JSON text, saved state files and rendered WAVs. State goes round in a circle: a
// TazzoloProcessor inside the test makes a blob, the Format under test wraps it in that host's
// container, the host loads it and saves its own state, and the fixture unwraps that into a
// ValueTree to compare. The tests run once for each entry of formats(), so LV2 is covered only
// where TAZZOLO_LV2_BUNDLE is defined.
const juce::String kHost = VANTOR_HOST_EXE;
constexpr double kRate = 48000.0;

vantor::test::RunResult host(juce::StringArray args)
{
    args.insert(0, kHost);
    return vantor::test::runTool(args);
}

// A plug-in format as the host keeps its state: how a processor blob is wrapped into the
// host's state file, and unwrapped from one the host saved.
struct Format
{
    const char* name;
    juce::String module;
    // Both work on the same processor blob, so one test body serves either format. unwrap gives an
    // empty block when it can't find the state in the container.
    std::function<juce::MemoryBlock(const juce::MemoryBlock&)> wrap;
    std::function<juce::MemoryBlock(const juce::MemoryBlock&)> unwrap;
};

using taztest::lv2Unwrap;
using taztest::vst3Unwrap;
using taztest::vst3Wrap;

#ifdef TAZZOLO_LV2_BUNDLE
// The template is what the host saves for a fresh instance.
juce::String lv2Template()
{
    // A static local, so the host is started for this once, on first use, and later wraps share
    // the text. A failed run is therefore reported only by the first caller. The file is read into
    // the string before dir goes out of scope.
    static const juce::String text = [] {
        vantor::test::TempDir dir;
        const auto r = host({ "state", TAZZOLO_LV2_BUNDLE, "--save-state", (dir / "fresh.ttl").getFullPathName() });
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return (dir / "fresh.ttl").loadFileAsString();
    }();
    return text;
}

// Supplies the template, which leaves the one-argument signature that Format::wrap needs.
// taztest::lv2Wrap is left out of the using declarations above, so the bare name in formats()
// stays a single function; an overloaded one could not be turned into a std::function.
juce::MemoryBlock lv2Wrap(const juce::MemoryBlock& processorBlob)
{
    const auto wrapped = taztest::lv2Wrap(lv2Template(), processorBlob);
    // An empty block means the template has no state key to splice the blob in after, so the
    // template is printed.
    EXPECT_GT(wrapped.getSize(), 0u) << lv2Template();
    return wrapped;
}
#endif

// Stores the wrappers without calling them, so building the list of tests starts no host.
std::vector<Format> formats()
{
    std::vector<Format> f { { "VST3", TAZZOLO_VST3_MODULE, vst3Wrap, vst3Unwrap } };
#ifdef TAZZOLO_LV2_BUNDLE
    f.push_back({ "LV2", TAZZOLO_LV2_BUNDLE, lv2Wrap, lv2Unwrap });
#endif
    return f;
}

// GoogleTest finds this by argument-dependent lookup and shows the name in its messages instead of
// the struct's raw bytes.
void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

class HostedTazzolo : public testing::TestWithParam<Format>
{
protected:
    const juce::String& plugin() const { return GetParam().module; }

    // Gives an invalid tree when the unwrapped blob isn't the framework's binary XML. The load is
    // checked with EXPECT because ASSERT can't be used in a function that returns a value.
    juce::ValueTree sessionIn(const juce::File& hostStateFile) const
    {
        juce::MemoryBlock hostState;
        EXPECT_TRUE(hostStateFile.loadFileAsData(hostState));
        const auto blob = GetParam().unwrap(hostState);
        if (auto session = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize()))
            return juce::ValueTree::fromXml(*session);
        return {};
    }

    void writeStateFile(const juce::File& f, const juce::MemoryBlock& processorBlob) const
    {
        const auto wrapped = GetParam().wrap(processorBlob);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(f.replaceWithData(wrapped.getData(), wrapped.getSize()));
    }

    void writeStateFile(const juce::File& f, TazzoloProcessor& p) const
    {
        juce::MemoryBlock blob;
        p.getStateInformation(blob);
        writeStateFile(f, blob);
    }
};

// The session as text without "worked", which moves on whenever the clock ticks.
juce::String withoutWorked(juce::ValueTree t)
{
    // A ValueTree is a handle to shared data. Without the copy, the removal would strip "worked"
    // from the processor's live state, which the restore test still reads afterwards.
    t = t.createCopy();
    t.removeProperty(taz::pWorked, nullptr);
    return t.createXml()->toString(juce::XmlElement::TextFormat().singleLine());
}

juce::AudioBuffer<float> readOutput(const juce::File& f)
{
    juce::AudioBuffer<float> b;
    EXPECT_TRUE(vantor::test::readWav(f, b));
    return b;
}

// Measures the left channel over 2048 samples, about 43 ms, starting at `seconds`. The buffer must
// reach that far past the start.
double amplitudeAt(const juce::AudioBuffer<float>& b, double seconds, double hz)
{
    return vantor::test::toneAmplitude(b.getReadPointer(0, (int) (seconds * kRate)), 2048, kRate, hz);
}
} // namespace

TEST_P(HostedTazzolo, IdentityAndNoParametersOfItsOwn)
{
    const auto r = host({ "info", plugin(), "--json" });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto info = juce::JSON::parse(r.output);
    EXPECT_EQ(info["name"].toString(), "Tazzolo");
    EXPECT_EQ(info["vendor"].toString(), "Vantor Audio");
    EXPECT_EQ(info["version"].toString(), "1.0.0");
    EXPECT_FALSE((bool) info["acceptsMidi"]);
    ASSERT_EQ(info["buses"].size(), 2);
    EXPECT_EQ(info["buses"][0]["name"].toString(), "Input");
    EXPECT_EQ(info["buses"][1]["name"].toString(), "Output");
    EXPECT_EQ(info["buses"][1]["layout"].toString(), "stereo");
    ASSERT_EQ(info["programs"].size(), 1);
    EXPECT_EQ(info["programs"][0].toString(), "Tazzolo");
    // The wrapper's own bypass switch is the only parameter the host sees.
    ASSERT_EQ(info["parameters"].size(), 1);
    EXPECT_TRUE((bool) info["parameters"][0]["bypass"]);
}

TEST_P(HostedTazzolo, StateSavedByTheHostRestoresTheSession)
{
    vantor::test::TempDir dir;
    TazzoloProcessor edited;
    edited.stopTimer();
    edited.addCoffee(4);
    edited.setWorkLen(50);
    edited.setTrim(-7.5);
    edited.state.setProperty(taz::pTrack, juce::String(juce::CharPointer_UTF8("Caff\xc3\xa8 mix")), nullptr);
    edited.state.setProperty(taz::pMin, false, nullptr);
    edited.state.setProperty(taz::pWorked, 3600.0, nullptr);
    edited.getOrMake(taz::tLinks).appendChild(juce::ValueTree(taz::tLink)
                                                   .setProperty(taz::pLabel, "refs", nullptr)
                                                   .setProperty(taz::pUrl, "https://example.org/a?b=1&c=2", nullptr),
                                               nullptr);
    // The board needs at least three children here: getChild(2) on a shorter one gives an invalid
    // tree, and the card would go nowhere.
    edited.getOrMake(taz::tKanban).getChild(2).appendChild(
        juce::ValueTree(taz::tCard).setProperty(taz::pText, "master", nullptr), nullptr);
    writeStateFile(dir / "edited.bin", edited);

    juce::Random rng(99);
    juce::MemoryBlock garbage(300);
    rng.fillBitsRandomly(garbage.getData(), garbage.getSize());
    writeStateFile(dir / "garbage.bin", garbage);

    TazzoloProcessor fresh;
    fresh.stopTimer();
    struct Case
    {
        const char* name;
        juce::File in;
        // A reference, so the processors must outlive the cases.
        TazzoloProcessor& expected;
    };
    const Case cases[] = { { "edited session", dir / "edited.bin", edited }, { "random bytes", dir / "garbage.bin", fresh } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto out = dir / "out.bin";
        // Otherwise a host run that saved nothing would be judged by the previous case's file.
        out.deleteFile();
        const auto r = host({ "state", plugin(), "--state", c.in.getFullPathName(), "--save-state", out.getFullPathName() });
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto session = sessionIn(out);
        ASSERT_TRUE(session.isValid());
        EXPECT_EQ(withoutWorked(session), withoutWorked(c.expected.state));
        const double worked = session[taz::pWorked];
        const double stored = c.expected.state[taz::pWorked];
        // The host's clock may tick before it saves, so a stored 3600 may come back as anything
        // from 3600 up to, but not including, 3605.
        EXPECT_GE(worked, stored);
        EXPECT_LT(worked, stored + 5.0);
    }
}

TEST_P(HostedTazzolo, StoredRunningFocusReachesTheBreakOnTheMessageLoopAndChimes)
{
    for (const bool chime : { true, false })
    {
        SCOPED_TRACE(chime ? "chime on" : "chime off");
        vantor::test::TempDir dir;
        TazzoloProcessor session;
        session.stopTimer();
        session.startPause();
        session.state.setProperty(taz::pLeft, 2, nullptr);
        session.state.setProperty(taz::pEnChime, chime, nullptr);
        writeStateFile(dir / "in.bin", session);

        // Two ticks end the round: the clock ticks a second after the plug-in is created, and
        // again a second later. Half a second more of the loop allows for a late timer.
        const auto r = host({ "render", plugin(), "--state", (dir / "in.bin").getFullPathName(), "--save-state",
                              (dir / "after.bin").getFullPathName(), "--signal", "silence", "--seconds", "2",
                              "--idle", "2.5", "--output", (dir / "out.wav").getFullPathName() });
        ASSERT_EQ(r.exitCode, 0) << r.output;

        const auto after = sessionIn(dir / "after.bin");
        EXPECT_EQ((int) after[taz::pMode], 2);
        EXPECT_EQ((int) after[taz::pPomos], 1);
        // A lower bound, as the break may already have ticked down before the state is saved.
        EXPECT_GE((int) after[taz::pLeft], 298);
        EXPECT_TRUE((bool) after[taz::pRunning]);

        const auto out = readOutput(dir / "out.wav");
        // The idle time adds no audio: 2 s at 48 kHz is 96000 samples.
        ASSERT_EQ(out.getNumSamples(), 2 * (int) kRate);
        if (! chime)
        {
            EXPECT_EQ(vantor::test::peak(out), 0.0f);
            continue;
        }
        // The strike lands in the first block of the render: 880 Hz, fading by e in 0.55 s.
        const double a0 = amplitudeAt(out, 0.1, 880.0);
        // The window's middle lies 1024 samples after its start, so the decay is taken at 0.1 +
        // 0.0213 s: 0.168 * exp(-0.1213 / 0.55) is about 0.135.
        EXPECT_NEAR(a0, 0.168 * std::exp(-(0.1 + 1024.0 / kRate) / 0.55), 0.004);
        // 0.65 s is one time constant after 0.1 s, so the ratio is 1/e, about 0.368, whatever the
        // strike's level.
        EXPECT_NEAR(amplitudeAt(out, 0.65, 880.0) / a0, std::exp(-1.0), 0.01);
        EXPECT_LT(amplitudeAt(out, 0.1, 659.26), 0.002);
        EXPECT_NE(out.getSample(0, 1), 0.0f);
        for (int i = 0; i < out.getNumSamples(); i += 97)
            ASSERT_EQ(out.getSample(0, i), out.getSample(1, i));
    }
}

TEST_P(HostedTazzolo, StoredTrimScalesTheTrack)
{
    vantor::test::TempDir dir;
    juce::AudioBuffer<float> input(2, 24000);
    vantor::test::fillNoise(input, 0.25f, 17);
    // Written at 32 bits because the comparison below allows no rounding at all.
    ASSERT_TRUE(vantor::test::writeWav(dir / "in.wav", input, kRate, 32));

    for (const double trim : { 0.0, 6.0, -120.0 })
    {
        SCOPED_TRACE(trim);
        TazzoloProcessor session;
        session.stopTimer();
        session.setTrim(trim);
        writeStateFile(dir / "state.bin", session);
        const auto r = host({ "render", plugin(), "--state", (dir / "state.bin").getFullPathName(), "--input",
                              (dir / "in.wav").getFullPathName(), "--output", (dir / "out.wav").getFullPathName() });
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto out = readOutput(dir / "out.wav");
        ASSERT_EQ(out.getNumSamples(), input.getNumSamples());
        // 6 dB is 10^(6/20) = 10^0.3, about 1.995. At -120 the track must be fully mute, not
        // merely scaled by 10^-6.
        const float g = trim == 6.0 ? (float) std::pow(10.0, 0.3) : trim == 0.0 ? 1.0f : 0.0f;
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                worst = std::max(worst, std::abs(out.getSample(c, i) - input.getSample(c, i) * g));
        // Exact equality also demands that the stored gain holds from the first sample: a ramp
        // from another gain, or a delay of one sample, would show here.
        EXPECT_EQ(worst, 0.0f);
    }
}

// The format's name ends each test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Formats, HostedTazzolo, testing::ValuesIn(formats()),
                         [](const testing::TestParamInfo<Format>& p) { return std::string(p.param.name); });
