// Torvak's sound through the real plug-in: the built VST3 module rendered by vantor-host
// in a child process, compared with a TorvakProcessor run in this process.
#include "plugin/TorvakProcessor.h"

#include "vantor_test/HostedSound.h"
#include "vantor_test/ProcessorState.h"
#include "vantor_test/ScopedHome.h"
#include "vantor_test/Signals.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using vantor::test::ScopedHome;

namespace
{
const juce::String kHost = VANTOR_HOST_EXE;
const juce::String kTorvak = TORVAK_VST3_MODULE;
constexpr double kFs = 48000.0;
constexpr int kBlock = 512;

// The host's ID for each of the processor's parameters, in creation order.
const juce::StringArray& hostIds()
{
    // The static is filled on the first call and then shared by all tests in this run, so the host
    // is asked for the IDs once.
    static const auto ids = vantor::test::hostParameterIds(kHost, kTorvak, TorvakProcessor::kNumParameters);
    return ids;
}

// One rendering job, used unchanged by both the hosted and the in-process path, so that any
// difference in sound comes from the path and not from the settings.
struct Setting
{
    std::vector<float> values;                // normalised, in creation order
    std::optional<double> bpm;                // a playing transport at this tempo
    // Not owned: the buffer must outlive the Setting. Null means that the side-chain stays
    // unconnected.
    const juce::AudioBuffer<float>* sidechain = nullptr;
};

// The host's steady transport: playing from sample 0 at a fixed tempo.
struct Transport : juce::AudioPlayHead
{
    double bpm = 120.0;
    juce::int64 time = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setTimeInSamples(time);
        // Samples become seconds, then quarter notes: at 120 bpm, sample 48000 is 1 s and
        // therefore position 2.0.
        info.setPpqPosition((double) time / kFs * bpm / 60.0);
        info.setIsPlaying(true);
        return info;
    }
};

// Translates the optional parts of a Setting into command-line arguments, leaving out those that
// are not set. The file names inside tmp are fixed, so a later render in the same directory
// replaces the earlier files; the audio is returned as a buffer, so earlier results stay valid.
juce::AudioBuffer<float> renderHosted(const Setting& s, const juce::File& input, const vantor::test::TempDir& tmp)
{
    juce::StringArray extra;
    if (s.sidechain != nullptr)
    {
        vantor::test::writeWav(tmp / "side.wav", *s.sidechain, kFs);
        extra.addArray({ "--sidechain", (tmp / "side.wav").getFullPathName() });
    }
    if (s.bpm)
        extra.addArray({ "--bpm", juce::String(*s.bpm) });
    return vantor::test::renderHosted(kHost, kTorvak, hostIds(), s.values, extra, input, kBlock, tmp / "out.wav");
}

// Repeats by hand what the host does: choose the bus layout, attach the transport, prepare, set
// the parameters, then process blocks of kBlock samples. It must use the same rate and block size
// as the hosted render, or the two outputs cannot be compared.
juce::AudioBuffer<float> renderInProcess(const Setting& s, const juce::AudioBuffer<float>& input)
{
    TorvakProcessor p;
    const int mainChannels = input.getNumChannels();
    if (s.sidechain != nullptr)
    {
        // Input bus 1 is the side-chain. Its width has to be settled before prepareToPlay and
        // before the work buffer is sized, since the channel count comes from the layout.
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference(1) = juce::AudioChannelSet::canonicalChannelSet(s.sidechain->getNumChannels());
        EXPECT_TRUE(p.setBusesLayout(layout));
    }
    Transport transport;
    if (s.bpm)
    {
        transport.bpm = *s.bpm;
        p.setPlayHead(&transport);
    }
    p.prepareToPlay(kFs, kBlock);
    const auto params = p.getParameters();
    for (size_t i = 0; i < s.values.size(); ++i)
        params[(int) i]->setValueNotifyingHost(s.values[i]);

    juce::AudioBuffer<float> out(mainChannels, input.getNumSamples());
    // processBlock works in place, so one buffer serves as input and output and needs the larger
    // of the two channel counts.
    juce::AudioBuffer<float> work(std::max(p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), kBlock);
    juce::MidiBuffer midi;
    for (int at = 0; at < input.getNumSamples(); at += kBlock)
    {
        const int n = std::min(kBlock, input.getNumSamples() - at);
        // The view shares the memory of work but is only n samples long, so the last, shorter
        // block reaches the processor at its true length.
        juce::AudioBuffer<float> view(work.getArrayOfWritePointers(), work.getNumChannels(), n);
        // The view still holds the previous block's output. Without clearing, that would leak into
        // channels not filled below and into the side-chain after its signal has ended.
        view.clear();
        for (int c = 0; c < mainChannels; ++c)
            view.copyFrom(c, 0, input, c, at, n);
        // The side-chain may be shorter than the main input. A key of 48000 samples gives 384 in
        // the block at 47616; in the next block the remainder is -128, which is clamped to 0, and
        // the key stays silent.
        if (s.sidechain != nullptr)
            for (int c = 0; c < s.sidechain->getNumChannels(); ++c)
                view.copyFrom(mainChannels + c, 0, *s.sidechain, c, at, juce::jlimit(0, n, s.sidechain->getNumSamples() - at));
        // The position must be set before processBlock, because it stands for the first sample of
        // this block.
        transport.time = at;
        p.processBlock(view, midi);
        for (int c = 0; c < mainChannels; ++c)
            out.copyFrom(c, at, view, c, 0, n);
    }
    return out;
}

// Reads the values from a temporary processor with the preset applied, so the result contains
// every parameter, including those the preset does not mention.
Setting presetSetting(int index)
{
    TorvakProcessor p;
    p.applyPreset(index);
    return { vantor::test::normalisedValues(p), {}, nullptr };
}
} // namespace

TEST(TorvakHostedSound, EveryPresetSoundsAndEachSoundsDifferent)
{
    ASSERT_EQ(hostIds().size(), TorvakProcessor::kNumParameters);
    ScopedHome home;
    vantor::test::TempDir tmp;
    juce::AudioBuffer<float> riff(2, (int) (kFs * 3));
    vantor::test::fillBassRiff(riff, kFs, 0.5f);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "riff.wav", riff, kFs));

    const auto& presets = TorvakProcessor::factoryPresets();
    std::vector<juce::AudioBuffer<float>> outs;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        auto out = renderHosted(presetSetting(i), tmp / "riff.wav", tmp);
        ASSERT_EQ(out.getNumSamples(), riff.getNumSamples()) << presets[(size_t) i].name;
        EXPECT_TRUE(vantor::test::allFinite(out)) << presets[(size_t) i].name;
        // Mix 100 % and 0 dB out: the wet signal's clipper bounds everything to 1.
        EXPECT_LE(vantor::test::peak(out), 1.0f) << presets[(size_t) i].name;
        // A preset that renders near silence would pass the finite and peak checks, so a minimum
        // level is asked for too.
        const double level = vantor::test::toDb(vantor::test::rms(out, 0, 4800));
        EXPECT_GT(level, -45.0) << presets[(size_t) i].name;
        std::printf("%-16s peak %6.3f  rms %6.1f dBFS\n", presets[(size_t) i].name, vantor::test::peak(out), level);
        // The buffer is moved into the list, so anything that reads out has to come before this
        // line.
        outs.push_back(std::move(out));
    }
    vantor::test::expectEachPairDiffers(outs, [&](size_t i) { return presets[i].name; });
}

TEST(TorvakHostedSound, HostedOutputEqualsTheInProcessProcessor)
{
    ASSERT_EQ(hostIds().size(), TorvakProcessor::kNumParameters);
    vantor::test::TempDir tmp;
    // 96123 samples make 187 full blocks and a last one of 379.
    juce::AudioBuffer<float> riff(2, (int) (kFs * 2) + 123); // a short last block
    vantor::test::fillBassRiff(riff, kFs, 0.6f);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "riff.wav", riff, kFs));
    juce::AudioBuffer<float> kick(1, (int) kFs);
    vantor::test::fillSquare(kick, kFs, 2.0, 0.4f);

    // Applies the preset first and the plain values on top; the other way round the preset would
    // overwrite them.
    const auto withChanges = [](int preset, std::initializer_list<std::pair<const char*, float>> plain) {
        TorvakProcessor p;
        p.applyPreset(preset);
        vantor::test::setPlainValues(p.apvts, plain);
        return vantor::test::normalisedValues(p);
    };
    struct Case
    {
        const char* what;
        Setting setting;
        bool userCab;
    } cases[] = {
        { "The Torvak", presetSetting(3), false },
        { "every stage, pump on the host tempo",
          { withChanges(7, { { "griton", 1 }, { "filton", 1 }, { "phason", 1 }, { "phasmix", 60 }, { "pump", 70 }, { "div", 3 } }),
            128.0, nullptr },
          false },
        { "pump keyed by the side-chain", { withChanges(0, { { "pump", 90 }, { "scext", 1 } }), {}, &kick }, false },
        { "user cabinet file", presetSetting(8), true },
    };
    for (const auto& c : cases)
    {
        // Created anew for each case, so the cabinet file written for one does not carry over to
        // the next. The file has to exist before both renders, as hosted and local must work with
        // the same cabinet.
        ScopedHome home;
        if (c.userCab)
        {
            juce::AudioBuffer<float> ir(1, 1500);
            vantor::test::fillNoise(ir, 0.8f, 12);
            for (int i = 0; i < ir.getNumSamples(); ++i)
                ir.setSample(0, i, ir.getSample(0, i) * std::exp(-(float) i / 200.0f));
            const auto f = BasseEngine::userCabIrFile();
            ASSERT_TRUE(f.getParentDirectory().createDirectory());
            // The file is stored at 44.1 kHz although the render runs at 48 kHz, so this case also
            // covers an impulse response whose rate differs from the session's.
            ASSERT_TRUE(vantor::test::writeWav(f, ir, 44100.0));
        }
        const auto hosted = renderHosted(c.setting, tmp / "riff.wav", tmp);
        const auto local = renderInProcess(c.setting, riff);
        // A fatal failure inside a helper only returns from that helper; this wrapper makes it end
        // the test as well.
        ASSERT_NO_FATAL_FAILURE(vantor::test::expectHostedEqualsInProcess(hosted, local, c.what));
    }
}

TEST(TorvakHostedSound, AUserCabinetFileIsHeard)
{
    vantor::test::TempDir tmp;
    juce::AudioBuffer<float> riff(2, (int) kFs);
    vantor::test::fillBassRiff(riff, kFs, 0.6f);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "riff.wav", riff, kFs));
    const auto setting = presetSetting(8); // guitar-heavy: blend 66 %

    ScopedHome home;
    // Rendered before any cabinet file is written, so it serves as the baseline. Moving it below
    // the other renders would give it a user cabinet.
    const auto without = renderHosted(setting, tmp / "riff.wav", tmp);
    // Two different cabinets: each changes the sound, and differently.
    const auto renderWithCab = [&](const juce::AudioBuffer<float>& ir) {
        const auto f = BasseEngine::userCabIrFile();
        EXPECT_TRUE(f.getParentDirectory().createDirectory());
        EXPECT_TRUE(vantor::test::writeWav(f, ir, kFs));
        return renderHosted(setting, tmp / "riff.wav", tmp);
    };
    // dark is a decaying exponential, which smooths the signal and dulls the highs; flat is a
    // single 1, which as a convolution leaves the signal as it is.
    juce::AudioBuffer<float> dark(1, 600), flat(1, 1);
    for (int i = 0; i < dark.getNumSamples(); ++i)
        dark.setSample(0, i, std::exp(-(float) i / 40.0f));
    flat.setSample(0, 0, 1.0f);
    const auto withDark = renderWithCab(dark);
    const auto withFlat = renderWithCab(flat);

    // The level of a minus b relative to the level of b, on the first channel. The limit of 0.2
    // asks for a difference of at least a fifth of the reference, about -14 dB, far more than
    // rounding could cause.
    const auto differsBy = [](const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
        juce::AudioBuffer<float> d(a);
        d.addFrom(0, 0, b, 0, 0, d.getNumSamples(), -1.0f);
        return vantor::test::rms(d, 0) / vantor::test::rms(b, 0);
    };
    EXPECT_GT(differsBy(withDark, without), 0.2);
    EXPECT_GT(differsBy(withFlat, without), 0.2);
    // Comparing the two cabinets with each other shows that the file's content matters, not merely
    // its presence.
    EXPECT_GT(differsBy(withDark, withFlat), 0.2);
}
