/*
 * Runs the engine's whole chain on synthetic sound and checks what must hold across its stages:
 * levels and bounds, the weights of the two rigs, and equal results from different ways of
 * processing the same input. Several tests render two engines that differ in one setting, block
 * cut or code path, then compare the outputs, often with no tolerance at all. render() changes the
 * buffer in place and the engine keeps its state between calls, so the order of renders on one
 * engine is part of the test. Where inner state matters, a probe reads it or picks the code path.
 */
#include "BasseEngineTestUtil.h"

#include "vantor_test/Measure.h"
#include "vantor_test/RealtimeGuard.h"
#include "vantor_test/Signals.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace torvak_test;

namespace
{
BasseParams withStages()
{
    BasseParams p;
    p.gritOn = p.filterOn = p.octOn = p.chorusOn = p.phaserOn = true;
    p.octSub = p.octUp = 0.7f;
    p.chorusMix = p.phaserMix = 0.6f;
    p.pump = 0.5f;
    p.cabIr = true;
    return p;
}

void prepareWithBuiltInCab(BasseEngine& e, double fs = kFs)
{
    // The order is fixed: prepare() loads the user's own file, so the built-in response has to be
    // loaded after it, and again after any later prepare() on the same engine.
    e.prepare(fs, kBlock, 2);
    e.loadCabIR(juce::File()); // whatever the user's folder holds, test the built-in response
}
} // namespace

TEST(BasseEngineChain, SilenceAfterSoundDecaysToSilence)
{
    // The same engine renders the sound and then three seconds of silence, so whatever still rings
    // inside it has to die down. Only the last 4800 samples are judged, at 1e-5 (-100 dB), and the
    // sound itself must exceed 0.05 so that a mute engine cannot pass.
    for (const auto& p : { BasseParams {}, withStages(), everyStageAtMaximum() })
    {
        BasseEngine e;
        prepareWithBuiltInCab(e);
        auto sound = riff(2, 1.0);
        render(e, p, sound);
        juce::AudioBuffer<float> silence(2, (int) (3 * kFs));
        silence.clear();
        render(e, p, silence);
        ASSERT_TRUE(vantor::test::allFinite(silence));
        EXPECT_GT(vantor::test::peak(sound), 0.05f);
        EXPECT_LT(vantor::test::peak(silence, silence.getNumSamples() - 4800), 1.0e-5f);
    }

    // Silence from the start never sets a generator going.
    BasseEngine e;
    prepareWithBuiltInCab(e);
    juce::AudioBuffer<float> silence(2, 48000);
    silence.clear();
    render(e, everyStageAtMaximum(), silence);
    EXPECT_EQ(vantor::test::peak(silence), 0.0f);
}

TEST(BasseEngineChain, MixZeroGivesTheInputTimesTheOutputGain)
{
    struct Case
    {
        BasseParams p;
        float outDb;
    } cases[] = { { BasseParams {}, 0.0f }, { everyStageAtMaximum(), 6.0f }, { withStages(), -12.0f } };
    for (auto& c : cases)
    {
        // With mix at 0 even the maximal stages may add nothing, so the output is the input times
        // 10^(dB/20): 6 dB is about 1.995, -12 dB about 0.251.
        c.p.mix = 0.0f;
        c.p.outDb = c.outDb;
        BasseEngine e;
        prepareWithBuiltInCab(e);
        auto in = riff(2, 0.5, 0.9f);
        auto out = in;
        render(e, c.p, out);
        const float g = std::pow(10.0f, c.outDb / 20.0f);
        // The first kRamp samples are left out, so nothing is claimed about how mix and gain reach
        // their settings.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = kRamp; i < in.getNumSamples(); ++i)
                ASSERT_FLOAT_EQ(out.getSample(ch, i), in.getSample(ch, i) * g) << "dB " << c.outDb << " at " << i;
    }
}

TEST(BasseEngineChain, BlendWeighsTheRigsAndTheWetTrim)
{
    // Blend 0: the guitar rig's settings change nothing at all.
    const auto renderWith = [](BasseParams p) {
        BasseEngine e;
        prepareWithBuiltInCab(e);
        auto b = riff(2, 0.5);
        render(e, p, b);
        return b;
    };
    // (Guitar fuzz is left alone: it also moves the presence filter.)
    BasseParams a, b;
    // The two settings differ 16 times in drive trim and by a full 1.0 in guitar octave. An exact
    // match then means the guitar rig has no weight at all, not just a small one.
    a.blend = b.blend = 0.0f;
    a.gtrOct = 0.0f;
    a.driveTrim = 0.25f;
    b.gtrOct = 1.0f;
    b.driveTrim = 4.0f;
    EXPECT_EQ(vantor::test::maxAbsDiff(renderWith(a), renderWith(b)), 0.0f);

    // With a cabinet that has a null at the test tone (zeros on the unit circle at 150 Hz)
    // the guitar rig gives nothing there, leaving the bass rig: at a low level the chain is
    // close to linear, so blend 1 against blend 0 is 0.6 x 0.10 against 1.0 x 0.17.
    vantor::test::TempDir dir;
    // The taps are 0.25 x (1, -2 cos w, 1) with w = 2 pi 150 / kFs, whose response is zero at w.
    // Loading keeps the null: the file is at the engine's rate, the fade on three taps is a single
    // factor of 1, and normalising scales all three alike.
    juce::AudioBuffer<float> notch(1, 3);
    notch.setSample(0, 0, 0.25f);
    notch.setSample(0, 1, (float) (-0.5 * std::cos(vantor::test::kTwoPi * 150.0 / kFs)));
    notch.setSample(0, 2, 0.25f);
    ASSERT_TRUE(vantor::test::writeWav(dir / "cab.wav", notch, kFs));
    const auto quietLevel = [&](float blend) {
        BasseEngine e;
        e.prepare(kFs, kBlock, 2);
        e.loadCabIR(dir / "cab.wav");
        BasseParams p;
        p.cabIr = true;
        p.blend = blend;
        juce::AudioBuffer<float> sine(2, 48000);
        vantor::test::fillSine(sine, kFs, 150.0, 0.001f);
        render(e, p, sine);
        return vantor::test::rms(sine, 0, 24000, 24000);
    };
    // The expected ratio is 0.06 / 0.17, about 0.353. Gains common to both renders cancel out, so
    // only the rig weights and the wet trims are tested.
    EXPECT_NEAR(quietLevel(1.0f) / quietLevel(0.0f), 0.6 * 0.10 / 0.17, 0.003);
}

TEST(BasseEngineChain, FuzzDriveBelowOneActsAsOneButTheGuitarOctaveSeesIt)
{
    // Guitar fuzz 0 makes the drive 1.5 x trim: trim 0.25 gives 0.375, trim 2/3 gives 1.
    for (float octave : { 0.0f, 0.6f })
    {
        BasseParams low, one;
        low.gtrFuzz = one.gtrFuzz = 0.0f;
        low.gtrOct = one.gtrOct = octave;
        low.driveTrim = 0.25f;
        one.driveTrim = 2.0f / 3.0f;
        BasseEngine e1, e2;
        prepareWithBuiltInCab(e1);
        prepareWithBuiltInCab(e2);
        auto a = riff(2, 0.5), b = riff(2, 0.5);
        render(e1, low, a);
        render(e2, one, b);
        // At octave 0 the drives of 0.375 and 1 must give the same bits, since the fuzz takes no
        // drive below 1. At 0.6 the guitar octave gets the drive before that limit, so equal
        // outputs would mean the limit is applied too early.
        if (octave == 0.0f)
            EXPECT_EQ(vantor::test::maxAbsDiff(a, b), 0.0f);
        else
            EXPECT_GT(vantor::test::maxAbsDiff(a, b), 1.0e-4f);
    }
}

TEST(BasseEngineChain, MonoLowSharesTheMidLowBand)
{
    juce::AudioBuffer<float> opposite(2, 24000);
    vantor::test::fillSine(opposite, kFs, 60.0, 0.5f);
    // Channel 1 is the exact negative of channel 0, so their sum is exactly 0 and the shared band
    // can be tested for equality with zero.
    juce::FloatVectorOperations::negate(opposite.getWritePointer(1), opposite.getReadPointer(1), 24000);

    struct Case
    {
        bool monoLow;
        bool sharedLowSilent;
    } cases[] = { { true, true }, { false, false } };
    for (const auto& c : cases)
    {
        BasseEngine e;
        prepareWithBuiltInCab(e);
        BasseEngineProbe probe { e };
        BasseParams p;
        p.monoLow = c.monoLow;
        auto b = opposite;
        render(e, p, b);
        if (c.sharedLowSilent)
        {
            EXPECT_EQ(probe.crossLow(0), 0.0f); // the mid of opposite channels is silent
            EXPECT_EQ(probe.crossLow(1), 0.0f); // and channel 1 keeps no band of its own
        }
        else
        {
            // The probe reads the state left by the last sample, not a level over time. Changing
            // the tone's pitch or the buffer's length moves the phase at which it is read, which
            // could bring it near zero.
            EXPECT_GT(std::abs(probe.crossLow(0)), 0.01f);
            EXPECT_NEAR(probe.crossLow(1), -probe.crossLow(0), 1.0e-3f);
        }
        EXPECT_TRUE(vantor::test::allFinite(b));
        EXPECT_GT(vantor::test::rms(b, 0), 0.01);
    }

    // A mono buffer has no mid to share: the switch makes no difference.
    const auto mono = [](bool monoLow) {
        BasseEngine e;
        prepareWithBuiltInCab(e);
        BasseParams p;
        p.monoLow = monoLow;
        auto b = riff(1, 0.5);
        render(e, p, b);
        return b;
    };
    EXPECT_EQ(vantor::test::maxAbsDiff(mono(true), mono(false)), 0.0f);
}

TEST(BasseEngineChain, FullScaleSquareWithEveryStageAtMaximumStaysWithinOne)
{
    struct Case
    {
        int filterMode; // -1: filter off
        bool grit;      // at full drive the grit stage alone divides by 3.2
        float compTrim, blend;
        double hz;
        bool drivesTheClipper; // loud enough that the bound is what holds it
    } cases[] = {
        { -1, false, 0.25f, 0.0f, 55.0, true }, { -1, false, 4.0f, 0.0f, 110.0, true },
        { 0, false, 1.0f, 0.5f, 41.0, true },   { 0, true, 0.25f, 1.0f, 55.0, false },
        { 1, true, 0.25f, 1.0f, 1000.0, false }, { 2, true, 4.0f, 1.0f, 55.0, false },
    };
    for (const auto& c : cases)
    {
        BasseEngine e;
        prepareWithBuiltInCab(e);
        auto p = everyStageAtMaximum();
        p.filterOn = c.filterMode >= 0;
        // The -1 only marks the filter as off; it is raised to 0 here so that it does not reach
        // the engine as a mode.
        p.filterMode = std::max(0, c.filterMode);
        p.gritOn = c.grit;
        p.compTrim = c.compTrim;
        p.blend = c.blend;
        juce::AudioBuffer<float> b(2, 48000);
        vantor::test::fillSquare(b, kFs, c.hz, 1.0f);
        render(e, p, b);
        ASSERT_TRUE(vantor::test::allFinite(b));
        const float peak = vantor::test::peak(b);
        EXPECT_LE(peak, 1.0f) << c.filterMode << " " << c.compTrim << " " << c.hz;
        // Without a lower limit, a merely quiet output would meet the bound of 1 and prove
        // nothing. The cases with grit are exempt, since dividing by 3.2 brings full scale down to
        // about 0.31.
        if (c.drivesTheClipper)
        {
            EXPECT_GT(peak, 0.95f) << c.filterMode << " " << c.compTrim << " " << c.hz;
        }
    }
}

TEST(BasseEngineChain, OnlyTheFirstTwoChannelsAreProcessed)
{
    BasseEngine e3, e2;
    prepareWithBuiltInCab(e3);
    prepareWithBuiltInCab(e2);
    juce::AudioBuffer<float> three(3, 9000);
    vantor::test::fillNoise(three, 0.7f, 4);
    const juce::AudioBuffer<float> original = three;
    // The first two channels alone, for a second engine: a third channel beside them must change
    // neither their result nor its own samples.
    juce::AudioBuffer<float> two(2, 9000);
    for (int c = 0; c < 2; ++c)
        two.copyFrom(c, 0, three, c, 0, 9000);
    render(e3, withStages(), three);
    render(e2, withStages(), two);
    for (int i = 0; i < 9000; ++i)
        ASSERT_EQ(three.getSample(2, i), original.getSample(2, i));
    EXPECT_EQ(vantor::test::maxAbsDiff(three, two), 0.0f);

    // Empty blocks leave everything as it was.
    juce::AudioBuffer<float> none(0, 64), empty(2, 0);
    // One buffer has no channels, the other no samples. Only e2 gets them, and both engines have
    // had the same input until here, so a difference in the next noise would mean that an empty
    // block moved some state.
    e2.process(none, nullptr);
    e2.process(empty, nullptr);
    auto again = two;
    vantor::test::fillNoise(again, 0.7f, 5);
    auto reference = again;
    render(e2, withStages(), again);
    render(e3, withStages(), reference);
    EXPECT_EQ(vantor::test::maxAbsDiff(again, reference), 0.0f);
}

TEST(BasseEngineChain, ABlockCutShortGivesTheSamplesOfALongerOne)
{
    // A host's last block is often short. Its samples must be those a full block (padded
    // with anything) gives, down to the last bit: nothing may depend on what comes after a
    // sample, not even rounding. Several stretches of the riff end the run, so that many
    // different values pass through the short block's last, odd samples.
    vantor::test::TempDir dir;
    juce::AudioBuffer<float> ir(1, 1500);
    vantor::test::fillNoise(ir, 0.8f, 12);
    ASSERT_TRUE(vantor::test::writeWav(dir / "cab.wav", ir, 44100.0));
    BasseParams grit;
    grit.gritOn = true;
    grit.gritDrive = 0.5f;
    auto maximal = everyStageAtMaximum();
    maximal.pump = 0.6f;
    maximal.filterMode = 2;
    const auto source = riff(2, 2.0);
    // Each short block is three over a multiple of eight (59 = 7 x 8 + 3, 379 = 47 x 8 + 3), so
    // work done eight samples at a time leaves odd ones at the end.
    for (const auto& p : { grit, withStages(), maximal })
        for (int channels : { 2, 1 })
            for (int shortBlock : { 3, 59, 379 })
                for (int start = 0; start < 16; ++start)
                {
                    BasseEngine full, cut;
                    for (auto* e : { &full, &cut })
                    {
                        e->prepare(kFs, kBlock, channels);
                        e->loadCabIR(p.cabIr ? dir / "cab.wav" : juce::File());
                    }
                    // The run is two full blocks and the short one. kBlock has to be at least 379,
                    // or the longest short block would not fit into the third. Samples after this
                    // total stay zero in the buffer: they are the padding that only the full
                    // engine processes.
                    const int total = 2 * kBlock + shortBlock;
                    juce::AudioBuffer<float> a(channels, 3 * kBlock);
                    a.clear();
                    for (int ch = 0; ch < channels; ++ch)
                        a.copyFrom(ch, 0, source, ch, start * 4001, total);
                    auto b = a;
                    juce::ScopedNoDenormals noDenormals;
                    for (int at = 0; at < a.getNumSamples(); at += kBlock)
                    {
                        // Both views point into a and b, so process() overwrites those in place.
                        // On the third pass min() cuts vb to shortBlock while va stays at kBlock.
                        juce::AudioBuffer<float> va(a.getArrayOfWritePointers(), channels, at, kBlock);
                        full.setParams(p);
                        full.process(va, nullptr);
                        juce::AudioBuffer<float> vb(b.getArrayOfWritePointers(), channels, at, std::min(kBlock, total - at));
                        cut.setParams(p);
                        cut.process(vb, nullptr);
                    }
                    for (int ch = 0; ch < channels; ++ch)
                        for (int i = 0; i < total; ++i)
                            ASSERT_EQ(a.getSample(ch, i), b.getSample(ch, i)) << channels << " channels, last block "
                                                                                << shortBlock << ", sample " << i;
                }
}

// A stage that is off skips its work, so what it holds stands still while the music
// plays on (only the chorus line keeps taking the signal, exactly as it would with the
// chorus on). Switched on again in silence, the stage must play nothing of what it held.
TEST(BasseEngineChain, StagesSwitchedOnAgainPlayNothingTheyHeld)
{
    using Stage = BasseEngineProbe::Stage;
    struct Case
    {
        const char* name;
        Stage stage;
        // Here "on" speaks of the stage, not of a parameter's value: the own low band runs when
        // monoLow is false, and stages without a switch are turned off by an amount of 0.
        void (*set)(BasseParams&, bool on);
    } cases[] = {
        { "filter", Stage::filter,
          [](BasseParams& p, bool on) {
              p.filterOn = on;
              p.reso = 1.0f;
              p.filterMode = 1;
          } },
        { "chorus", Stage::chorus,
          [](BasseParams& p, bool on) {
              p.chorusOn = on;
              p.chorusMix = p.chorusDepth = 1.0f;
          } },
        { "phaser", Stage::phaser,
          [](BasseParams& p, bool on) {
              p.phaserOn = on;
              p.phaserMix = p.phaserDepth = 1.0f;
          } },
        { "octave generator", Stage::octave,
          [](BasseParams& p, bool on) {
              p.octOn = on;
              p.octSub = p.octUp = 1.0f;
          } },
        { "sub octave", Stage::sub, [](BasseParams& p, bool on) { p.sub = on ? 0.6f : 0.0f; } },
        { "guitar octave", Stage::gtrOctave, [](BasseParams& p, bool on) { p.gtrOct = on ? 0.5f : 0.0f; } },
        { "growl", Stage::growl, [](BasseParams& p, bool on) { p.growl = on ? 0.6f : 0.0f; } },
        { "cabinet", Stage::cabinet, [](BasseParams& p, bool on) { p.cabIr = on; } },
        { "own low band", Stage::ownLowBand, [](BasseParams& p, bool on) { p.monoLow = ! on; } },
    };
    const auto largest = [](const std::vector<float>& v) {
        float m = 0.0f;
        for (float x : v)
            m = std::max(m, std::abs(x));
        return m;
    };
    for (bool portable : { false, true })
    {
        // Without the wide build the first pass is already the portable one. The temporary engine
        // lives until the whole condition is evaluated, so the probe's reference holds for the
        // call.
        if (portable && ! BasseEngineProbe { *std::make_unique<BasseEngine>() }.wide())
            continue;
        SCOPED_TRACE(portable ? "portable build" : "this CPU's build");
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            BasseEngine e, alwaysOn;
            for (auto* x : { &e, &alwaysOn })
            {
                prepareWithBuiltInCab(*x);
                if (portable)
                    BasseEngineProbe { *x }.usePortableBuild();
            }
            const BasseEngineProbe probe { e }, alwaysOnProbe { alwaysOn };
            BasseParams on, off;
            c.set(on, true);
            c.set(off, false);

            auto sound = riff(2, 0.5), soundToo = sound;
            render(e, on, sound);
            render(alwaysOn, on, soundToo);
            ASSERT_GT(vantor::test::peak(sound), 0.05f);
            const auto held = probe.memory(c.stage);
            // A stage that had stored nothing could pass the checks below, so its memory first has
            // to hold something above 0.001.
            ASSERT_GT(largest(held), 1.0e-3f) << "the stage holds nothing worth replaying";

            auto more = riff(2, 0.3, 0.4f), moreToo = more;
            render(e, off, more);
            render(alwaysOn, on, moreToo);
            // The chorus line has to match the engine that kept its chorus on and took the same
            // input. The other stages have to hold, bit for bit, what they held when they were
            // switched off.
            if (c.stage == Stage::chorus)
                EXPECT_EQ(probe.memory(c.stage), alwaysOnProbe.memory(c.stage));
            else
                EXPECT_EQ(probe.memory(c.stage), held);

            // Half a second of silence with the stage off lets the rest of the chain die away, as
            // the ASSERT checks. What sounds after switching on can then only come from the
            // stage's memory.
            juce::AudioBuffer<float> silence(2, (int) (0.5 * kFs)), after(2, (int) (0.2 * kFs));
            silence.clear();
            after.clear();
            render(e, off, silence);
            ASSERT_LT(vantor::test::peak(silence, silence.getNumSamples() - 4800), 1.0e-5f);
            render(e, on, after);
            EXPECT_LT(vantor::test::peak(after), 1.0e-5f)
                << "switched on in silence, it played " << vantor::test::toDb(vantor::test::peak(after)) << " dBFS";
        }
    }
}

TEST(BasseEngineChain, ChorusReadingAfterTheWholeChunkIsWrittenReadsWhatSampleBySampleReads)
{
    // The longest delay and every rate from the lowest, on chunks cut by odd blocks too.
    BasseParams p;
    p.chorusOn = true;
    // Full depth gives the longest delay, the case in which writing a whole chunk before reading
    // would first overwrite samples still to be read.
    p.chorusDepth = p.chorusMix = p.chorusRate = 1.0f;
    for (const double fs : { 8000.0, 44100.0, 48000.0, 192000.0 })
        for (const int block : { 512, 37 })
        {
            BasseEngine chunked, stepped;
            for (auto* e : { &chunked, &stepped })
                prepareWithBuiltInCab(*e, fs);
            BasseEngineProbe { stepped }.chorusSampleBySample();
            // Confirms that this engine does take the write-first path; otherwise both could run
            // sample by sample and the comparison would prove nothing.
            ASSERT_TRUE(BasseEngineProbe { chunked }.chorusWritesFirst()) << fs;
            auto a = riff(2, 0.5, 0.6f, fs), b = a;
            render(chunked, p, a, nullptr, block);
            render(stepped, p, b, nullptr, block);
            EXPECT_EQ(vantor::test::maxAbsDiff(a, b), 0.0f) << fs << " Hz, blocks of " << block;
        }
}

TEST(BasseEngineChain, MonoAndStereoBuffersAgreeChannelByChannel)
{
    // With identical channels and no shared low band, channel 0 of a stereo buffer is
    // processed as a mono buffer is (the stereo path convolves both channels at once).
    BasseEngine mono, stereo;
    prepareWithBuiltInCab(mono);
    prepareWithBuiltInCab(stereo);
    auto p = withStages();
    p.monoLow = false;
    auto m = riff(1, 0.5), s = riff(2, 0.5);
    render(mono, p, m);
    render(stereo, p, s);
    float worst = 0.0f;
    for (int i = 0; i < m.getNumSamples(); ++i)
        worst = std::max(worst, std::abs(m.getSample(0, i) - s.getSample(0, i)));
    // Not bit for bit: convolving both channels at once may round differently, so the results only
    // have to agree within 1e-5.
    EXPECT_LT(worst, 1.0e-5f);
}

TEST(BasseEngineChain, ProcessNeitherAllocatesNorLocks)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "allocation guard unavailable in this build";
    vantor::test::TempDir dir;
    juce::AudioBuffer<float> ir(1, 3000);
    vantor::test::fillNoise(ir, 0.5f, 8);
    ASSERT_TRUE(vantor::test::writeWav(dir / "cab.wav", ir, kFs));
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    e.loadCabIR(dir / "cab.wav");
    ASSERT_EQ(e.getCabIrTaps().size(), 1024u);

    juce::AudioBuffer<float> block(2, kBlock), side(2, kBlock), mono(1, kBlock);
    juce::Random rng(5);
    for (int i = 0; i < 100; ++i)
    {
        if (i == 50)
            BasseEngineProbe { e }.usePortableBuild(); // the second half through the other build
        // Starts from the maximum each time, so an even block turns on again whatever the odd
        // block before it switched off.
        auto p = everyStageAtMaximum();
        p.scExternal = (i % 3) == 0;
        p.bodyDb = rng.nextFloat() * 12.0f - 6.0f; // redesigns the tone filters
        p.bite = rng.nextFloat();
        p.filterMode = i % 3;
        if (i % 2 == 1) // stages switched off, and on again the next block
        {
            p.filterOn = rng.nextBool();
            p.chorusOn = rng.nextBool();
            p.phaserOn = rng.nextBool();
            p.octOn = rng.nextBool();
            p.cabIr = rng.nextBool();
            p.monoLow = rng.nextBool();
            p.sub = rng.nextBool() ? 1.0f : 0.0f;
            p.gtrOct = rng.nextBool() ? 1.0f : 0.0f;
            p.growl = rng.nextBool() ? 1.0f : 0.0f;
        }
        vantor::test::fillNoise(block, 0.9f, (std::uint32_t) i + 1);
        vantor::test::fillNoise(side, 0.5f, (std::uint32_t) i + 7);
        vantor::test::fillNoise(mono, 0.5f, (std::uint32_t) i + 9);
        // From here until counts() only the engine's own calls run. Parameters and noise are made
        // ready before, and the failure message is built after the counts are taken, so
        // allocations there are not charged to the engine.
        vantor::rt::ScopedRealtimeCheck check;
        e.setParams(p);
        e.process(block, &side);
        // The engine was prepared for two channels and gets a mono block straight after a stereo
        // one, so a change of channel count must not allocate or lock either.
        e.process(mono, nullptr);
        const auto c = check.counts();
        ASSERT_TRUE(c.clean()) << "block " << i << ": " << c.allocations << " allocations, " << c.locks << " locks";
    }
}
