/*
 * Exercises HalcyraProcessor through the calls a host makes and through its parameter tree.
 * Processors are local to a test, so none sees state left by another. The state tests compare the
 * parameter values and, apart from them, the properties notes, scheme and snakeHi, which sit on
 * the root of the tree and not among the parameters. The audio tests prepare the processor first,
 * then feed it buffers and measure what is left in them. The allocation tests need a guard that
 * some builds lack, and skip themselves there.
 */
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/Measure.h"
#include "vantor_test/ProcessorState.h"
#include "vantor_test/RealtimeBlock.h"
#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

using juce::AudioChannelSet;
using vantor::test::plainValues;
using vantor::test::randomiseParameters;
using vantor::test::stateOf;

namespace
{
// Snapshot of the tree properties that plainValues does not cover, so that a test can tell whether
// a load touched them.
struct Extras
{
    juce::var notes, scheme, snakeHi;
    bool operator==(const Extras& o) const
    {
        return notes == o.notes && scheme == o.scheme && snakeHi == o.snakeHi;
    }
};

// Reads the live tree, so call it again after a load. A property that was never set comes back as
// a void var, which differs from any stored number.
Extras extrasOf(HalcyraProcessor& p)
{
    const auto& s = p.apvts.state;
    return { s.getProperty("notes"), s.getProperty("scheme"), s.getProperty("snakeHi") };
}

juce::AudioProcessor::TrackProperties track(const juce::String& name)
{
    juce::AudioProcessor::TrackProperties t;
    t.name = name;
    return t;
}
} // namespace

TEST(HalcyraProcessor, Identity)
{
    HalcyraProcessor p;
    EXPECT_EQ(p.getName(), "Halcyra");
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(0), "Halcyra");
    // With one program there is nothing to select or rename: an index past the end and a new name
    // must both leave the program name as it was.
    p.setCurrentProgram(3);
    p.changeProgramName(0, "Other");
    EXPECT_EQ(p.getProgramName(0), "Halcyra");
    EXPECT_FALSE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_TRUE(p.hasEditor());
    EXPECT_DOUBLE_EQ(p.getTailLengthSeconds(), 14.0);

    ASSERT_EQ(p.getBusCount(true), 1);
    ASSERT_EQ(p.getBusCount(false), 1);
    EXPECT_EQ(p.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p.getBus(true, 0)->getDefaultLayout(), AudioChannelSet::stereo());
    EXPECT_EQ(p.getBus(false, 0)->getDefaultLayout(), AudioChannelSet::stereo());
    EXPECT_TRUE(p.getBus(true, 0)->isEnabledByDefault());
    EXPECT_TRUE(p.getBus(false, 0)->isEnabledByDefault());
}

TEST(HalcyraProcessor, AcceptsMatchingMonoOrStereoOnly)
{
    HalcyraProcessor p;
    const auto mono = AudioChannelSet::mono(), stereo = AudioChannelSet::stereo();
    const auto none = AudioChannelSet::disabled(), lcr = AudioChannelSet::createLCR();
    const auto quad = AudioChannelSet::quadraphonic();
    struct Case
    {
        AudioChannelSet in, out;
        bool ok;
    } cases[] = {
        { mono, mono, true },   { stereo, stereo, true }, { mono, stereo, false }, { stereo, mono, false },
        { lcr, lcr, false },    { quad, quad, false },    { none, none, false },   { none, stereo, false },
        { stereo, none, false },
    };
    // The layout is only asked about and never applied, so the cases cannot influence each other
    // and their order does not matter.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add(c.in);
        l.outputBuses.add(c.out);
        EXPECT_EQ(p.checkBusesLayoutSupported(l), c.ok) << c.in.getDescription() << " / " << c.out.getDescription();
    }
}

TEST(HalcyraProcessor, StateRoundTripsParametersAndTheThreeProperties)
{
    HalcyraProcessor a;
    juce::Random rng(7);
    randomiseParameters(a, rng);
    // Line breaks, a non-ASCII letter, angle brackets, an ampersand and quotes all have to be
    // escaped in an XML attribute and come back unchanged.
    const juce::String notes = juce::String("U|hello there\nS|hiiii <3\nU|") + juce::String::fromUTF8("caf\xc3\xa9 & <tags> \"q\"");
    a.setNotes(notes);
    a.apvts.state.setProperty("scheme", 4, nullptr);
    a.apvts.state.setProperty("snakeHi", 37, nullptr);
    const auto blob = stateOf(a);

    HalcyraProcessor b;
    b.setStateInformation(blob.getData(), (int) blob.getSize());
    // The values pass through text on their way from a to b, so they are compared with a small
    // tolerance rather than exactly.
    const auto va = plainValues(a, a.apvts), vb = plainValues(b, b.apvts);
    ASSERT_EQ(va.size(), (size_t) HalcyraProcessor::kNumParameters);
    for (size_t i = 0; i < va.size(); ++i)
        EXPECT_NEAR(va[i], vb[i], 1.0e-4f) << a.getParameters()[(int) i]->getName(64);
    EXPECT_EQ(b.apvts.state.getProperty("notes").toString(), notes);
    // XML attributes carry text without a type, so the number is compared after a cast and not as
    // the var that was stored.
    EXPECT_EQ((int) b.apvts.state.getProperty("scheme"), 4);
    EXPECT_EQ((int) b.apvts.state.getProperty("snakeHi"), 37);

    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMS");
    // One child per parameter and no other: the three properties are attributes of the root and
    // add no elements.
    EXPECT_EQ(xml->getNumChildElements(), HalcyraProcessor::kNumParameters);

    // A fresh processor stores none of the three properties until they are set.
    HalcyraProcessor fresh;
    const auto freshBlob = stateOf(fresh);
    auto freshXml = juce::AudioProcessor::getXmlFromBinary(freshBlob.getData(), (int) freshBlob.getSize());
    ASSERT_NE(freshXml, nullptr);
    EXPECT_FALSE(freshXml->hasAttribute("notes"));
    EXPECT_FALSE(freshXml->hasAttribute("scheme"));
    EXPECT_FALSE(freshXml->hasAttribute("snakeHi"));
}

TEST(HalcyraProcessor, UnreadableBlobsChangeNothing)
{
    HalcyraProcessor p;
    juce::Random rng(3);
    randomiseParameters(p, rng);
    p.setNotes("U|keep me");
    p.apvts.state.setProperty("scheme", 2, nullptr);
    p.apvts.state.setProperty("snakeHi", 5, nullptr);
    // Both snapshots are taken after all the setup and before the first bad blob, so any
    // difference at the end comes from the loads.
    const auto before = plainValues(p, p.apvts);
    const auto extras = extrasOf(p);

    juce::MemoryBlock noise(4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) rng.nextInt(256);
    // Saved from p itself, so loading it whole would change nothing. Half of it is a different
    // matter: a partial load would lose parameters or properties and show up below.
    const auto real = stateOf(p);
    p.setStateInformation(noise.getData(), (int) noise.getSize());
    p.setStateInformation(nullptr, 0);
    p.setStateInformation(real.getData(), 0);
    p.setStateInformation(real.getData(), (int) real.getSize() / 2); // truncated
    // Exact equality, unlike the round trip above: a refused blob must not even rewrite a value by
    // way of text.
    EXPECT_EQ(plainValues(p, p.apvts), before);
    EXPECT_TRUE(extrasOf(p) == extras);
}

TEST(HalcyraProcessor, UserHandlePrefersTheTrackName)
{
    HalcyraProcessor p;
    // The test runner is no known host.
    EXPECT_EQ(p.userHandle(), "untitled session");
    p.updateTrackProperties(track("Dream Bus"));
    EXPECT_EQ(p.userHandle(), "Dream Bus");
    // An update with an empty name is ignored, so the last real track name stays in use instead of
    // falling back to the default.
    p.updateTrackProperties(track({}));
    EXPECT_EQ(p.userHandle(), "Dream Bus");
    p.updateTrackProperties(track("Vox 2"));
    EXPECT_EQ(p.userHandle(), "Vox 2");
}

TEST(HalcyraProcessor, SetNotesWritesTheStateProperty)
{
    HalcyraProcessor p;
    EXPECT_FALSE(p.apvts.state.hasProperty("notes"));
    p.setNotes("S|hi\nU|yo");
    EXPECT_EQ(p.apvts.state.getProperty("notes").toString(), "S|hi\nU|yo");
    p.setNotes({});
    EXPECT_EQ(p.apvts.state.getProperty("notes").toString(), "");
}

TEST(HalcyraProcessor, AudioCallbackNeitherAllocatesNorLocks)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "allocation guard unavailable in this build";
    HalcyraProcessor p;
    // Preparation lies outside the realtime check, so buffers may be allocated here but not in the
    // blocks that follow.
    p.prepareToPlay(48000.0, 512);
    auto set = [&](const char* id, float v) {
        // Takes values in the parameter's own units, such as 80 for shimmer, and converts them
        // because setValueNotifyingHost expects 0 to 1.
        auto* param = p.apvts.getParameter(id);
        param->setValueNotifyingHost(param->convertTo0to1(v));
    };
    // Every optional stage on.
    set("shimmer", 80);
    set("crt", 1);
    set("static", 60);
    set("reverse", 70);
    set("chorus", 90);
    juce::AudioBuffer<float> buf(2, 512);
    juce::MidiBuffer midi;
    juce::Random rng(11);
    // 300 blocks of 512 samples at 48 kHz make 3.2 seconds of audio. The sets that follow the
    // random moves must stay after them, or a random value could switch a stage off again.
    for (int block = 0; block < 300; ++block)
    {
        // Parameters move between blocks (message thread), switches and choices included, but
        // the optional stages stay audible.
        for (auto* param : p.getParameters())
            if (rng.nextInt(4) == 0)
                param->setValueNotifyingHost(rng.nextFloat());
        set("shimmer", 20.0f + 80.0f * rng.nextFloat());
        set("static", 20.0f + 80.0f * rng.nextFloat());
        set("reverse", 20.0f + 80.0f * rng.nextFloat());
        set("chorus", 20.0f + 80.0f * rng.nextFloat());
        set("crt", 1);
        set("noise", (float) (block % 4));
        // The seed changes with the block, so the input is new each time and not one repeating
        // buffer.
        vantor::test::fillNoise(buf, 0.8f, (std::uint32_t) block + 1);
        ASSERT_TRUE(vantor::test::processesInRealtime(p, buf, midi)) << "block " << block;
    }
    // The buffer is refilled every round, so these two checks look at the last block only.
    EXPECT_TRUE(vantor::test::allFinite(buf));
    EXPECT_GT(vantor::test::rms(buf, 0), 0.01);
}

// Shows that the guard does count, without which a pass in the test above would mean little. The
// vector object is one allocation and its 16 floats are another, hence at least 2.
TEST(HalcyraProcessor, RealtimeGuardCatchesAnAllocation)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "allocation guard unavailable in this build";
    vantor::rt::ScopedRealtimeCheck check;
    auto* leak = new std::vector<float>(16);
    delete leak;
    EXPECT_GE(check.counts().allocations, 2u);
}

TEST(HalcyraProcessor, MonoLayoutProcessesTheSingleChannel)
{
    HalcyraProcessor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(AudioChannelSet::mono());
    mono.outputBuses.add(AudioChannelSet::mono());
    // The layout has to be in place before prepareToPlay, so that the processor is prepared for
    // one channel.
    ASSERT_TRUE(p.setBusesLayout(mono));
    p.prepareToPlay(44100.0, 256);
    juce::MidiBuffer midi;
    // A block of zero samples must be survived before any real audio has arrived.
    juce::AudioBuffer<float> empty(1, 0);
    p.processBlock(empty, midi);

    juce::AudioBuffer<float> buf(1, 22050);
    vantor::test::fillSine(buf, 44100.0, 220.0, 0.5f);
    // A deep copy, because buf owns its samples. It keeps the dry sine for the comparison at the
    // end.
    const juce::AudioBuffer<float> in(buf);
    // 22050 samples are 86 full blocks of 256 and a last one of 34, so a block shorter than the
    // prepared size is covered too.
    for (int start = 0; start < buf.getNumSamples(); start += 256)
    {
        // The view refers to buf's own memory at the given offset, so processing it writes the
        // result straight into buf.
        juce::AudioBuffer<float> view(buf.getArrayOfWritePointers(), 1, start, std::min(256, buf.getNumSamples() - start));
        p.processBlock(view, midi);
    }
    EXPECT_TRUE(vantor::test::allFinite(buf));
    EXPECT_GT(vantor::test::rms(buf, 0, 11025), 0.05);
    EXPECT_GT(vantor::test::maxAbsDiff(buf, in), 0.05f); // processed, not passed through
}
