/*
 * Drives the plug-in processor from outside, as a host would: bus layouts are offered, state is
 * saved and loaded, parameters are moved and audio blocks are run. The cases share no processor,
 * and their random values come from fixed seeds, so a failure repeats. State cases compare plain
 * parameter values taken before and after a load, while audio cases call prepareToPlay before the
 * first block. The last case tests the allocation guard itself, on which the realtime case before
 * it depends.
 */
#include "plugin/TorvakProcessor.h"

#include "vantor_test/Measure.h"
#include "vantor_test/ProcessorState.h"
#include "vantor_test/RealtimeBlock.h"
#include "vantor_test/ScopedHome.h"
#include "vantor_test/Signals.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

using juce::AudioChannelSet;
using vantor::test::plainValues;
using vantor::test::randomiseParameters;
using vantor::test::stateOf;

namespace
{
// Bus order carries the meaning: the main input goes in first and the side-chain second, and a
// disabled set is still added so that the side-chain keeps index 1.
juce::AudioProcessor::BusesLayout layout(AudioChannelSet in, AudioChannelSet out, AudioChannelSet side)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add(in);
    l.inputBuses.add(side);
    l.outputBuses.add(out);
    return l;
}
} // namespace

TEST(TorvakProcessor, AcceptsOnlyMatchingMonoOrStereoMainsAndSmallSideChains)
{
    TorvakProcessor p;
    const auto mono = AudioChannelSet::mono(), stereo = AudioChannelSet::stereo();
    const auto none = AudioChannelSet::disabled(), three = AudioChannelSet::createLCR();
    struct Case
    {
        // The side-chain's width need not follow the mains: mono mains with a stereo side pass,
        // while three channels are refused in either place. Main input and output must agree, so
        // stereo into mono fails, and disabled mains fail too.
        AudioChannelSet in, out, side;
        bool ok;
    } cases[] = {
        { mono, mono, none, true },        { stereo, stereo, none, true },   { stereo, stereo, mono, true },
        { stereo, stereo, stereo, true },  { mono, mono, stereo, true },     { stereo, mono, none, false },
        { mono, stereo, none, false },     { three, three, none, false },    { none, none, none, false },
        { stereo, stereo, three, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.checkBusesLayoutSupported(layout(c.in, c.out, c.side)), c.ok)
            << c.in.getDescription() << " / " << c.out.getDescription() << " / " << c.side.getDescription();
}

TEST(TorvakProcessor, StateRoundTripRestoresEveryValueAndNothingElse)
{
    TorvakProcessor a;
    juce::Random rng(7);
    randomiseParameters(a, rng);
    const auto blob = stateOf(a);

    TorvakProcessor b;
    b.setStateInformation(blob.getData(), (int) blob.getSize());
    const auto va = plainValues(a, a.apvts), vb = plainValues(b, b.apvts);
    // A wrong count has to stop the test here, because the loop below indexes the processor's
    // parameter list by the same position.
    ASSERT_EQ(va.size(), (size_t) TorvakProcessor::kNumParameters);
    for (size_t i = 0; i < va.size(); ++i)
        EXPECT_NEAR(va[i], vb[i], 1.0e-4f) << a.getParameters()[(int) i]->getName(64);

    // Only parameters are stored: one PARAM child per parameter, no other properties.
    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMS");
    EXPECT_EQ(xml->getNumAttributes(), 0);
    EXPECT_EQ(xml->getNumChildElements(), TorvakProcessor::kNumParameters);
}

TEST(TorvakProcessor, UnreadableBlobsChangeNothing)
{
    TorvakProcessor p;
    juce::Random rng(3);
    randomiseParameters(p, rng);
    // Taken after randomising, so a load that fell back to the defaults would show up as a
    // difference.
    const auto before = plainValues(p, p.apvts);

    juce::MemoryBlock noise(4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) rng.nextInt(256);
    const auto real = stateOf(p);
    p.setStateInformation(noise.getData(), (int) noise.getSize());
    p.setStateInformation(nullptr, 0);
    p.setStateInformation(real.getData(), (int) real.getSize() / 2); // truncated
    EXPECT_EQ(plainValues(p, p.apvts), before);
}

TEST(TorvakProcessor, ConvertsParametersForTheEngine)
{
    TorvakProcessor p;
    // Takes a value in the parameter's own units and normalises it first, since
    // setValueNotifyingHost expects 0 to 1.
    auto set = [&](const char* id, float v) {
        auto* param = p.apvts.getParameter(id);
        param->setValueNotifyingHost(param->convertTo0to1(v));
    };
    set("div", 3);
    set("fenv", -100);
    set("fmode", 2);
    set("cross", 60);
    set("drive", 0.25f);
    set("scext", 1);
    // The engine gets converted values: div is an index, so 3 arrives as a division of 8 and 0 as
    // 1, and fenv at -100 becomes a factor of -1.0. The filter mode, crossover and drive arrive
    // unscaled.
    auto r = p.readParams();
    EXPECT_EQ(r.pumpDiv, 8);
    EXPECT_FLOAT_EQ(r.envAmt, -1.0f);
    EXPECT_EQ(r.filterMode, 2);
    EXPECT_FLOAT_EQ(r.crossHz, 60.0f);
    EXPECT_FLOAT_EQ(r.driveTrim, 0.25f);
    EXPECT_TRUE(r.scExternal);
    set("div", 0);
    EXPECT_EQ(p.readParams().pumpDiv, 1);

    // A fresh processor hands over its parameter defaults.
    TorvakProcessor fresh;
    const auto d = fresh.readParams();
    EXPECT_FLOAT_EQ(d.mix, 1.0f);
    EXPECT_FLOAT_EQ(d.blend, 0.35f);
    EXPECT_EQ(d.pumpDiv, 4);
    EXPECT_TRUE(d.monoLow);
    EXPECT_FLOAT_EQ(d.cutoffHz, 1200.0f);
}

TEST(TorvakProcessor, MonoLayoutProcessesTheSingleChannel)
{
    TorvakProcessor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(AudioChannelSet::mono());
    mono.inputBuses.add(AudioChannelSet::disabled());
    mono.outputBuses.add(AudioChannelSet::mono());
    ASSERT_TRUE(p.setBusesLayout(mono));
    p.prepareToPlay(48000.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty(1, 0);
    p.processBlock(empty, midi);

    // One call with 4800 samples, far more than the 256 announced to prepareToPlay, so an
    // oversized block has to work as well.
    juce::AudioBuffer<float> buf(1, 4800);
    vantor::test::fillSine(buf, 48000.0, 110.0, 0.5f);
    p.processBlock(buf, midi);
    EXPECT_TRUE(vantor::test::allFinite(buf));
    EXPECT_GT(vantor::test::rms(buf, 0, 2400), 0.01);
}

TEST(TorvakProcessor, AudioCallbackNeitherAllocatesNorLocks)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "allocation guard unavailable in this build";
    TorvakProcessor p;
    {
        // A user cabinet file in the per-user folder, so the convolution runs in the callback
        // (the engine reads it when prepared).
        const vantor::test::ScopedHome home;
        // The lookup and prepareToPlay both belong inside this scope, while the redirected home is
        // alive; otherwise the file would not be where the engine looks for it.
        const auto cab = BasseEngine::userCabIrFile();
        cab.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> ir(1, 2000);
        vantor::test::fillNoise(ir, 0.5f, 3);
        ASSERT_TRUE(vantor::test::writeWav(cab, ir, 48000.0));
        p.prepareToPlay(48000.0, 512);
    }
    juce::AudioBuffer<float> buf(2, 512);
    juce::MidiBuffer midi;
    juce::Random rng(11);
    // 200 blocks of 512 samples are about 2.1 s at 48 kHz. On average a quarter of the parameters
    // move before each block, outside the checked call.
    for (int block = 0; block < 200; ++block)
    {
        // Move every parameter, including the switches, between blocks (message thread).
        for (auto* param : p.getParameters())
            if (rng.nextInt(4) == 0)
                param->setValueNotifyingHost(rng.nextFloat());
        vantor::test::fillNoise(buf, 0.8f, (std::uint32_t) block + 1);
        ASSERT_TRUE(vantor::test::processesInRealtime(p, buf, midi)) << "block " << block;
    }
}

TEST(TorvakProcessor, RealtimeGuardCatchesAnAllocation)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "allocation guard unavailable in this build";
    vantor::rt::ScopedRealtimeCheck check;
    // This makes two allocations, the vector object and its storage for 16 floats, and delete
    // frees both, hence at least 2 on each count.
    auto* leak = new std::vector<float>(16);
    delete leak;
    EXPECT_GE(check.counts().allocations, 2u);
    EXPECT_GE(check.counts().frees, 2u);
}
