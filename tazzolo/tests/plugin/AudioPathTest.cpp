// The audio path: trim, levels, tuner capture and the chime voice.
#include <gtest/gtest.h>

#include "plugin/TazzoloProcessor.h"
#include "vantor_test/Measure.h"
#include "engine/MeterBallistics.h"
#include "vantor_test/RealtimeGuard.h"
#include "vantor_test/SampleRateChecks.h"
#include "vantor_test/Signals.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using vantor::test::toneAmplitude;

// amplitudeAt also assumes this rate, so audio rendered at another rate must be measured through
// toneAmplitude directly.
constexpr double kRate = 48000.0;

// The processor gets this as a raw pointer. The tests declare it after the Rig, so it is destroyed
// first and has to be detached with setPlayHead(nullptr) before the test ends.
struct FakePlayHead : juce::AudioPlayHead
{
    bool hasPosition = true;
    bool playing = false;
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty result means "no position known", which is a different answer from a position
        // that says stopped.
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying(playing);
        return info;
    }
};

// A processor prepared at 48 kHz with the given input and output widths.
struct Rig
{
    TazzoloProcessor p;
    juce::MidiBuffer midi;

    // The arguments are channel counts, and 0 inputs means a disabled bus rather than a missing
    // one, because JUCE expects a layout to list as many buses as the processor has.
    explicit Rig(int ins = 2, int outs = 2, double rate = kRate)
    {
        // With the timer stopped, no timer callback can come between a test's own calls.
        p.stopTimer();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(ins == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet(ins));
        layout.outputBuses.add(juce::AudioChannelSet::canonicalChannelSet(outs));
        // ASSERT_TRUE cannot be used in a constructor, since it returns from the function. A
        // refused layout is therefore reported while the set-up carries on.
        EXPECT_TRUE(p.setBusesLayout(layout));
        // prepareToPlay alone does not update what getSampleRate() and getBlockSize() return, so
        // both are set first, as a host would.
        p.setRateAndBufferSizeDetails(rate, 512);
        p.prepareToPlay(rate, 512);
    }

    // JUCE processes in place, so a buffer needs the wider of the two sides: one input and two
    // outputs take two channels, the second holding only output.
    int channels() const { return std::max(p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()); }

    void process(juce::AudioBuffer<float>& b) { p.processBlock(b, midi); }

    // Renders silence in blocks and returns output channel `ch`.
    std::vector<float> renderSilence(int numSamples, int block = 512, int ch = 0)
    {
        // The input is cleared for each block, so whatever comes back was made by the processor
        // itself. The last block is cut to fit: 4800 samples in blocks of 512 are nine full blocks
        // and one of 192.
        std::vector<float> out;
        juce::AudioBuffer<float> b(channels(), block);
        for (int done = 0; done < numSamples; done += block)
        {
            const int n = std::min(block, numSamples - done);
            // Resizing keeps the allocation but leaves the contents undefined, hence the clear
            // that follows.
            b.setSize(channels(), n, false, false, true);
            b.clear();
            process(b);
            out.insert(out.end(), b.getReadPointer(ch), b.getReadPointer(ch) + n);
        }
        return out;
    }
};

// The window is centred on `seconds`: 0.1 s reads samples 4288 to 5311. There is no range check,
// so the centre must lie at least half a window (512 samples, 10.7 ms) from either end of `x`.
double amplitudeAt(const std::vector<float>& x, double seconds, double hz, int window = 1024)
{
    const int start = (int) std::lround(seconds * kRate) - window / 2;
    return toneAmplitude(x.data() + start, window, kRate, hz);
}

// Reading consumes, so this leaves the ring empty, and a later drain in the same test returns only
// what was captured since.
std::vector<float> drain(TazzoloProcessor& p)
{
    std::vector<float> all, chunk(4096);
    for (int n; (n = p.readTuner(chunk.data(), (int) chunk.size())) > 0;)
        all.insert(all.end(), chunk.begin(), chunk.begin() + n);
    return all;
}
} // namespace

TEST(TazzoloAudio, TrimScalesTheTrackAndZeroDecibelsLeavesItBitIdentical)
{
    juce::AudioBuffer<float> input(2, 480);
    vantor::test::fillNoise(input, 0.9f, 3);
    // Values a multiplication by one would still keep, but any other arithmetic might not.
    input.setSample(0, 0, -0.0f);
    // A subnormal, which flushing to zero would lose.
    input.setSample(0, 1, 1.0e-40f);
    input.setSample(1, 2, std::nextafter(1.0f, 2.0f));

    for (const double dB : { 0.0, 6.0, -12.5, -120.0 })
    {
        SCOPED_TRACE(dB);
        Rig r;
        r.p.setTrim(dB);
        juce::AudioBuffer<float> b(input);
        r.process(b);
        const float g = TazzoloProcessor::trimToGain(dB);
        if (dB == 0.0)
        {
            // Compared as bytes because -0.0f == 0.0f, so a lost sign would pass an ordinary
            // comparison.
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(std::memcmp(b.getReadPointer(c), input.getReadPointer(c), sizeof(float) * 480), 0);
            continue;
        }
        float worst = 0.0f;
        // Samples 0 to 2 hold the special values, where the product can depend on whether
        // subnormals are flushed to zero, so they are left out.
        for (int c = 0; c < 2; ++c)
            for (int i = 3; i < 480; ++i)
                worst = std::max(worst, std::abs(b.getSample(c, i) - input.getSample(c, i) * g));
        // Exact equality means the new trim holds for the whole block. A ramp from the old gain to
        // the new one would fail here.
        EXPECT_EQ(worst, 0.0f);
    }
}

TEST(TazzoloAudio, LevelsAreTakenAfterTheTrimAndBeforeTheChime)
{
    struct Case
    {
        const char* name;
        int ins, outs, samples;
        float ampL, ampR; // sine amplitudes per input channel
        double trimDb;
        float peakL, peakR, rmsL, rmsR;
    };
    // Over whole cycles a sine's RMS is its amplitude times the root of one half, so 0.5 gives
    // about 0.3536. The factor 0.501187 in the trimmed row is -6 dB as a gain, 10^(-6/20).
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        { "stereo", 2, 2, 960, 0.5f, 0.25f, 0.0, 0.5f, 0.25f, 0.5f * s, 0.25f * s },
        { "trimmed", 2, 2, 960, 0.5f, 0.25f, -6.0, 0.5f * 0.501187f, 0.25f * 0.501187f, 0.5f * s * 0.501187f, 0.25f * s * 0.501187f },
        { "mono shows on both sides", 1, 2, 960, 0.8f, 0.0f, 0.0, 0.8f, 0.8f, 0.8f * s, 0.8f * s },
        { "empty block", 2, 2, 0, 0.5f, 0.5f, 0.0, 0.0f, 0.0f, 0.0f, 0.0f },
        { "no inputs", 0, 2, 960, 0.0f, 0.0f, 0.0, 0.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        Rig r(k.ins, k.outs);
        r.p.setTrim(k.trimDb);
        // Stale values from an earlier block must not survive.
        r.p.peakL = r.p.peakR = r.p.rmsL = r.p.rmsR = 9.0f;
        juce::AudioBuffer<float> b(r.channels(), k.samples);
        for (int i = 0; i < k.samples; ++i)
        {
            // 1 kHz at 48 kHz: 48 samples a cycle, so 960 samples hold whole cycles and the peak.
            const float v = (float) std::sin(vantor::test::kTwoPi * (i + 12) / 48.0);
            b.setSample(0, i, k.ampL * v);
            // With fewer than two inputs, channel 1 is output only. Its 0.77 must not be metered:
            // the right side should show the mono input's 0.8, or 0 when there are no inputs.
            if (b.getNumChannels() > 1)
                b.setSample(1, i, k.ins >= 2 ? k.ampR * v : 0.77f);
        }
        // Requested before the block, so the chime sounds in the very block being measured. In the
        // "no inputs" row it is the only sound, and the levels must still be 0.
        r.p.requestChime(81);
        // The empty row also covers the RMS division: a mean over zero samples would be NaN, which
        // fails the comparisons below.
        r.process(b);
        EXPECT_NEAR(r.p.peakL.load(), k.peakL, 1e-5);
        EXPECT_NEAR(r.p.peakR.load(), k.peakR, 1e-5);
        EXPECT_NEAR(r.p.rmsL.load(), k.rmsL, 1e-5);
        EXPECT_NEAR(r.p.rmsR.load(), k.rmsR, 1e-5);
    }
}

TEST(TazzoloAudio, MonoInputFillsBothMetersFeedsTheTunerWholeAndChimesOnBothOutputs)
{
    Rig r(1, 2);
    juce::AudioBuffer<float> b(2, 512);
    b.clear();
    vantor::test::fillSine(b, kRate, 220.0, 0.5f);
    for (int i = 0; i < 512; ++i)
        b.setSample(1, i, 0.3f); // whatever the host left in the output-only channel
    // Processing overwrites the buffer, so the expected values need a copy.
    const juce::AudioBuffer<float> in(b);

    r.process(b);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ(b.getSample(0, i), in.getSample(0, i));
        // The track stays on output 0 alone. The leftover 0.3 is cleared, or the chime would later
        // be added on top of it.
        ASSERT_EQ(b.getSample(1, i), 0.0f);
    }
    const auto captured = drain(r.p);
    ASSERT_EQ(captured.size(), 512u);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(captured[(size_t) i], in.getSample(0, i)); // not halved
    EXPECT_EQ(r.p.peakL.load(), r.p.peakR.load());
    EXPECT_EQ(r.p.rmsL.load(), r.p.rmsR.load());
    EXPECT_NEAR(r.p.peakL.load(), 0.5f, 1e-3);

    r.p.requestChime(81);
    b.clear();
    r.process(b);
    EXPECT_GT(b.getMagnitude(1, 0, 512), 0.1f);
    // The input is silent now, so output 0 holds only the chime and can be compared directly with
    // output 1.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(b.getSample(0, i), b.getSample(1, i));
    // Silence is captured like any other input: 512 samples went in, so 512 come out.
    EXPECT_TRUE(drain(r.p).size() == 512u);
}

TEST(TazzoloAudio, StereoCaptureIsTheMonoMixOfTheTrimmedTrack)
{
    Rig r;
    r.p.setTrim(6.0);
    const float g = TazzoloProcessor::trimToGain(6.0);
    juce::AudioBuffer<float> b(2, 300);
    vantor::test::fillNoise(b, 0.5f, 11);
    const juce::AudioBuffer<float> in(b);
    r.p.requestChime(76); // the chime stays out of the capture
    r.process(b);
    const auto captured = drain(r.p);
    ASSERT_EQ(captured.size(), 300u);
    // Exact equality fixes the order of the arithmetic: each channel is trimmed, then the two are
    // added, then the sum is halved. Applying the gain after the mix could round differently.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(captured[(size_t) i], (in.getSample(0, i) * g + in.getSample(1, i) * g) * 0.5f) << i;
}

TEST(TazzoloAudio, UnreadCaptureSettlesBelowTheHighWaterMarkWithTheNewestAudio)
{
    for (const int block : { 64, 500, 512, 3000 })
    {
        SCOPED_TRACE(block);
        Rig r(1, 1);
        juce::AudioBuffer<float> b(1, block);
        int written = 0;
        // The count matters for the smallest block: 200 x 64 is 12800 samples, which has to be
        // enough to reach the mark for the lower bound after the loop to hold.
        for (int blockIndex = 0; blockIndex < 200; ++blockIndex)
        {
            // A float holds whole numbers exactly up to 2^24, far above the largest position here,
            // 200 x 3000 = 600000.
            for (int i = 0; i < block; ++i)
                b.setSample(0, i, (float) (written + i)); // each sample names its position
            written += block;
            r.process(b);
            EXPECT_LE(r.p.tunerRing.getNumReady(), TazzoloProcessor::kTunerHighWater);
        }
        // The lower bound shows that old samples are dropped only as far as needed. Emptying the
        // ring on reaching the mark would leave too little.
        EXPECT_GT(r.p.tunerRing.getNumReady(), TazzoloProcessor::kTunerHighWater - block);

        std::vector<float> dest(16384);
        const int n = r.p.readTuner(dest.data(), 2048);
        ASSERT_EQ(n, 2048);
        // The oldest held samples, in order, ending a whole ring's worth before the newest.
        const int held = n + r.p.tunerRing.getNumReady();
        const float first = (float) (written - held);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(dest[(size_t) i], first + (float) i) << i;
    }
}

TEST(TazzoloAudio, ReadTunerCopiesAcrossTheWrapAndOnlyWhatIsThere)
{
    Rig r(1, 1);
    juce::AudioBuffer<float> b(1, 1000);
    std::vector<float> dest(20000, -1.0f);
    float next = 0.0f, expected = 0.0f;
    for (int round = 0; round < 40; ++round) // 40000 samples through a 16384 ring
    {
        for (int i = 0; i < 1000; ++i)
            b.setSample(0, i, next++);
        r.process(b);
        // The sizes repeat every three rounds. 700 of 1000 leaves 300 behind, 1300 then takes
        // exactly all that is held, and the next 1300 finds only 1000 and must return short.
        const int want = round % 3 == 0 ? 700 : 1300;
        const int n = r.p.readTuner(dest.data(), want);
        // `next - expected` is the number of samples written but not yet read.
        ASSERT_EQ(n, std::min(want, (int) (next - expected)));
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(dest[(size_t) i], expected++);
    }
    // The last round left 300 samples unread, so this 0 comes from the request and not from an
    // empty ring.
    EXPECT_EQ(r.p.readTuner(dest.data(), 0), 0);
}

TEST(TazzoloAudio, ChimeAt880HzStrikesAtItsFullLevelAndFallsByEIn055Seconds)
{
    Rig r;
    // Notes are MIDI numbers with 69 at 440 Hz, so 81 is an octave up, 880 Hz.
    r.p.requestChime(81);
    const auto out = r.renderSilence((int) (4.2 * kRate));

    // First samples of the very next block, from the strike at zero phase.
    const double inc = vantor::test::kTwoPi * 880.0 / kRate;
    const float decay = (float) std::exp(-1.0 / (kRate * 0.55));
    EXPECT_EQ(out[0], 0.0f);
    float amp = 0.28f;
    // The decay is applied after each sample, so the strike itself has the full 0.28. Sample 1
    // comes to about 0.28 x 0.153 = 0.043.
    for (int k = 0; k < 4; ++k, amp *= decay)
    {
        const double ph = inc * k;
        EXPECT_NEAR(out[(size_t) k], amp * (0.6 * std::sin(ph) + 0.22 * std::sin(2 * ph) + 0.1 * std::sin(3 * ph)), 1e-6);
    }

    // Harmonic levels near the start (a 21 ms window centred 10.7 ms in).
    const double t0 = 512.0 / kRate;
    const double env = std::exp(-t0 / 0.55);
    EXPECT_NEAR(amplitudeAt(out, t0, 880.0), 0.28 * 0.6 * env, 0.002);
    EXPECT_NEAR(amplitudeAt(out, t0, 1760.0), 0.28 * 0.22 * env, 0.002);
    EXPECT_NEAR(amplitudeAt(out, t0, 2640.0), 0.28 * 0.1 * env, 0.002);
    EXPECT_LT(amplitudeAt(out, t0, 440.0), 0.001);

    // The decay, measured: 0.55 s later the fundamental is down by a factor e.
    for (const double t : { 0.1, 0.6, 1.2 })
        EXPECT_NEAR(amplitudeAt(out, t + 0.55, 880.0) / amplitudeAt(out, t, 880.0), std::exp(-1.0), 0.002) << t;

    // It stops at the first block that starts at or below 0.0003, about 3.76 s after the strike.
    const double stop = 0.55 * std::log(0.28 / 0.0003);
    // 50 ms before the stop the amplitude is still about 0.00033. The 200 samples before it span
    // more than three cycles of 880 Hz and so include a crest, at about 0.73 of the amplitude:
    // 0.00024, just over the limit below.
    const int lastLoud = (int) ((stop - 0.05) * kRate);
    EXPECT_GT(std::abs(*std::max_element(out.begin() + lastLoud - 200, out.begin() + lastLoud,
                                         [](float a, float b) { return std::abs(a) < std::abs(b); })),
              0.0002f);
    // The level is tested only where a block starts, so the voice may run up to one block (10.7
    // ms) past the computed time. After that the output must be exactly zero.
    const auto silentFrom = out.begin() + (int) ((stop + 512.0 / kRate) * kRate);
    EXPECT_TRUE(std::all_of(silentFrom, out.end(), [](float v) { return v == 0.0f; }));
}

TEST(TazzoloAudio, ChimeDoesNotDependOnTheBlockSizeAndFollowsTheSampleRate)
{
    // The voice as a formula: amplitude 0.28 decaying per sample, three partials on one phase.
    const double inc = vantor::test::kTwoPi * 659.2551138257398 / kRate;
    const float decay = (float) std::exp(-1.0 / (kRate * 0.55));
    // Two seconds is well short of the 3.76 s at which the voice stops. That stop falls on a block
    // boundary, so it would differ between the block sizes.
    std::vector<float> reference(2 * (size_t) kRate);
    float amp = 0.28f;
    for (size_t k = 0; k < reference.size(); ++k, amp *= decay)
    {
        const double ph = inc * (double) k;
        reference[k] = (float) (0.6 * std::sin(ph) + 0.22 * std::sin(2 * ph) + 0.1 * std::sin(3 * ph)) * amp;
    }
    // 1 puts a block boundary at every sample, 37 divides neither the rate nor 512, and 4096 is
    // larger than the 512 the Rig prepared for.
    for (const int block : { 512, 1, 37, 4096 })
    {
        SCOPED_TRACE(block);
        Rig r;
        r.p.requestChime(76);
        auto out = r.renderSilence(3 * (int) kRate, block);
        float worst = 0.0f;
        for (size_t k = 0; k < reference.size(); ++k)
            worst = std::max(worst, std::abs(out[k] - reference[k]));
        EXPECT_LT(worst, 1.0e-6f);
    }

    // At another rate both the pitch and the decay time stay put.
    constexpr double slowRate = 22050.0;
    Rig slow(2, 2, slowRate);
    slow.p.requestChime(69);
    const auto out = slow.renderSilence((int) slowRate);
    // Unlike amplitudeAt, `t` here is the start of the window. The level check below adds half a
    // window (512 samples) to the decay time for that reason; the ratio needs no such correction,
    // since both windows are offset alike.
    const auto at = [&](double t, double hz) { return toneAmplitude(out.data() + (int) (t * slowRate), 1024, slowRate, hz); };
    EXPECT_NEAR(at(0.1, 440.0), 0.168 * std::exp(-(0.1 + 512.0 / slowRate) / 0.55), 0.003);
    EXPECT_NEAR(at(0.65, 440.0) / at(0.1, 440.0), std::exp(-1.0), 0.002);
    EXPECT_LT(at(0.1, 480.0), 0.01);
}

TEST(TazzoloAudio, TheLatestRequestWinsAndANewStrikeRestartsTheVoice)
{
    Rig r;
    r.p.requestChime(81);
    r.p.requestChime(76); // same block interval: only this one plays
    auto out = r.renderSilence(24000);
    EXPECT_LT(amplitudeAt(out, 0.1, 880.0), 0.001);
    EXPECT_GT(amplitudeAt(out, 0.1, 659.2551), 0.1);

    // Half a second later a new strike starts again at full level and zero phase.
    r.p.requestChime(81);
    out = r.renderSilence(4800);
    // The earlier note is still ringing at this point. A first sample of exactly zero shows that
    // it was cut off, not mixed with the new one, and that the phase was reset.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(amplitudeAt(out, 0.05, 880.0), 0.168 * std::exp(-0.05 / 0.55), 0.002);
    EXPECT_LT(amplitudeAt(out, 0.05, 659.2551), 0.01);
}

TEST(TazzoloAudio, ChimeSoundsOnOutputsWithoutInputsAndWhenNothingIsCaptured)
{
    Rig r(0, 2);
    juce::AudioBuffer<float> b(2, 512);
    b.clear();
    r.p.requestChime(81);
    r.process(b);
    EXPECT_GT(b.getMagnitude(0, 0, 512), 0.1f);
    EXPECT_GT(b.getMagnitude(1, 0, 512), 0.1f);
    EXPECT_EQ(r.p.peakL.load(), 0.0f);
    EXPECT_EQ(r.p.rmsR.load(), 0.0f);
    // With no input channel nothing is captured at all, unlike a silent input, which is captured
    // as zeros.
    EXPECT_EQ(r.p.tunerRing.getNumReady(), 0);

    // An empty block takes the request without harm; the strike starts in the next block.
    Rig e;
    juce::AudioBuffer<float> none(2, 0);
    e.p.requestChime(81);
    e.process(none);
    // -1 marks "no request", so the empty block did take the note. The strike must then live on in
    // the voice, with no phase or decay used up.
    EXPECT_EQ(e.p.pendingNote.load(), -1);
    const auto out = e.renderSilence(512);
    const double inc = vantor::test::kTwoPi * 880.0 / kRate;
    EXPECT_EQ(out[0], 0.0f);
    // The formula leaves out one sample of decay, a change of about 2e-6, which the tolerance
    // covers.
    EXPECT_NEAR(out[1], 0.28 * (0.6 * std::sin(inc) + 0.22 * std::sin(2 * inc) + 0.1 * std::sin(3 * inc)), 1e-4);
}

TEST(TazzoloAudio, TransportStateComesFromThePlayHeadWhenItHasAPosition)
{
    Rig r;
    FakePlayHead head;
    juce::AudioBuffer<float> b(2, 64);
    b.clear();

    r.process(b); // no play head: unchanged
    EXPECT_FALSE(r.p.hostPlaying.load());
    r.p.setPlayHead(&head);
    head.playing = true;
    r.process(b);
    EXPECT_TRUE(r.p.hostPlaying.load());
    head.hasPosition = false; // a play head with nothing to say: keep the last state
    // Changed while the position is withheld: if the processor took "no position" as stopped, the
    // next check would fail.
    head.playing = false;
    r.process(b);
    EXPECT_TRUE(r.p.hostPlaying.load());
    head.hasPosition = true;
    r.process(b);
    EXPECT_FALSE(r.p.hostPlaying.load());
    r.p.setPlayHead(nullptr);
}

TEST(TazzoloAudio, PrepareTakesTheRateOrFallsBackTo44100)
{
    TazzoloProcessor p;
    p.prepareToPlay(96000.0, 256);
    EXPECT_EQ(p.sampleRate, 96000.0);
    // The fallback is a fixed rate and not the last good one: after 96000, a rate of 0 gives
    // 44100.
    p.prepareToPlay(0.0, 256);
    EXPECT_EQ(p.sampleRate, 44100.0);
    p.prepareToPlay(-48000.0, 256);
    EXPECT_EQ(p.sampleRate, 44100.0);
}

TEST(TazzoloAudio, BlockPathNeitherAllocatesNorLocks)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "allocation guard unavailable in this build (sanitizers own the allocator)";
    Rig r;
    FakePlayHead head;
    head.playing = true;
    r.p.setPlayHead(&head);
    juce::AudioBuffer<float> b(2, 512);
    vantor::test::fillNoise(b, 0.3f);

    // Declared outside the guarded scope and filled while the check is still alive, so that the
    // allocations of the expectations below are not counted.
    vantor::rt::Counts counts;
    {
        vantor::rt::ScopedRealtimeCheck check;
        for (int i = 0; i < 400; ++i) // past the capture ring's high-water mark
        {
            // The atomics are written directly, which keeps whatever requestChime and setTrim do
            // out of the count. The notes run from 60 to 67.
            if (i % 50 == 0)
                r.p.pendingNote.exchange(60 + i / 50);
            // One dB more every 30 blocks, from -12 to +1. trimToGain runs under the guard too, so
            // it must not allocate or lock either.
            if (i % 30 == 0)
                r.p.trimGain.store(TazzoloProcessor::trimToGain(-12.0 + i / 30));
            r.process(b);
        }
        counts = check.counts();
    }
    EXPECT_TRUE(counts.clean()) << counts.allocations << " allocations, " << counts.frees << " frees, "
                                << counts.locks << " locks";
    // Confirms that the capture was running and had filled up. Without this, clean counts could
    // come from a path that did nothing.
    EXPECT_GT(r.p.tunerRing.getNumReady(), 12000);
    r.p.setPlayHead(nullptr);
}

TEST(TazzoloAudio, SamplesThatAreNotFinitePlayAsSilenceForTheOutputTheMeterAndTheTuner)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float largest = std::numeric_limits<float>::max();
    for (const double dB : { 0.0, 24.0 })
        for (const float bad : { nan, inf, -inf })
        {
            SCOPED_TRACE(std::to_string(dB) + " dB, " + std::to_string(bad));
            juce::AudioBuffer<float> poisoned(2, 512);
            vantor::test::fillSine(poisoned, kRate, 220.0, 0.5f);
            // The largest floats stay finite at 0 dB (the squares of the RMS and the sum of the
            // tuner's mono mix must not overflow) and leave the float range at +24 dB.
            for (int ch = 0; ch < 2; ++ch)
                poisoned.setSample(ch, 460, largest);
            // Finite even at +24 dB (about 1.6e21), but its square is beyond the float range, so
            // the RMS has to be summed in something wider.
            poisoned.setSample(0, 450, 1.0e20f);
            juce::AudioBuffer<float> silenced(poisoned);
            // The same samples are made bad in one buffer and zero in the other. If both then give
            // equal results, a bad sample is worth exactly silence and does not disturb its
            // neighbours.
            auto spoil = [&](int ch, int i) {
                poisoned.setSample(ch, i, bad);
                silenced.setSample(ch, i, 0.0f);
            };
            // Only one channel is bad at samples 10 and 200, so the other channel's sample must
            // come through untouched.
            spoil(0, 10);
            spoil(1, 200);
            for (int i = 300; i < 310; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    spoil(ch, i);
            // The +24 dB gain is about 15.8, which turns the largest float into infinity. It must
            // be silenced as well, so the samples have to be tested after the trim, not before.
            if (dB > 0.0)
                for (int ch = 0; ch < 2; ++ch)
                    silenced.setSample(ch, 460, 0.0f);

            Rig a, b;
            a.p.setTrim(dB);
            b.p.setTrim(dB);
            a.process(poisoned);
            b.process(silenced);
            ASSERT_TRUE(vantor::test::allFinite(poisoned));
            EXPECT_EQ(vantor::test::maxAbsDiff(poisoned, silenced), 0.0f);
            const auto captured = drain(a.p);
            // NaN never equals itself, so a NaN in either capture fails this too.
            EXPECT_EQ(captured, drain(b.p));
            for (const float v : captured)
                ASSERT_TRUE(std::isfinite(v));
            const float levels[] = { a.p.peakL.load(), a.p.peakR.load(), a.p.rmsL.load(), a.p.rmsR.load() };
            EXPECT_EQ(levels[0], b.p.peakL.load());
            EXPECT_EQ(levels[2], b.p.rmsL.load());
            taz::MeterBallistics meter;
            for (int tick = 0; tick < 24; ++tick)
            {
                meter.tick(levels[0], levels[1], levels[2], levels[3]);
                // The meter carries its smoothed values from tick to tick, so a NaN let in here
                // would still be there after the remaining eleven ticks.
                if (tick == 12)
                    meter.tick(nan, inf, nan, inf); // levels from anywhere else are refused as well
            }
            for (const float v : { levels[0], levels[1], levels[2], levels[3], meter.rmsSmoothL, meter.rmsSmoothR,
                                   meter.peakHoldL, meter.peakHoldR, meter.needlePos, meter.needleVel })
                EXPECT_TRUE(std::isfinite(v)) << v;
        }
}

TEST(TazzoloAudio, AtARefusedRateTheTrackPassesTrimmedAndNothingElseRuns)
{
    // A pass-through that went silent would take the track away with it; the trim is a plain
    // gain. The meter, the tuner and the chime depend on the rate and stay out.
    Rig r;
    r.p.setTrim(-6.0);
    const float g = TazzoloProcessor::trimToGain(-6.0);
    vantor::test::expectRatesHandled(r.p, 0.8f * g, [&](const vantor::test::RateRun& run) {
        juce::AudioBuffer<float> trimmed(run.in);
        trimmed.applyGain(g);
        EXPECT_EQ(vantor::test::maxAbsDiff(run.out, trimmed), 0.0f);
        EXPECT_EQ(r.p.peakL.load() + r.p.peakR.load() + r.p.rmsL.load() + r.p.rmsR.load(), 0.0f);
    });

    // Removes anything captured during the runs above, so the last check concerns only the block
    // at 1 Hz.
    drain(r.p);
    r.p.prepareToPlay(1.0, 512);
    // Requested after the prepare, so the silence below cannot be explained by preparing having
    // cleared the request.
    r.p.requestChime(81);
    juce::AudioBuffer<float> b(2, 512);
    b.clear();
    r.process(b);
    EXPECT_EQ(vantor::test::peak(b), 0.0f);
    EXPECT_TRUE(drain(r.p).empty());
}

TEST(TazzoloAudio, EveryRateAndTrimGivesFiniteBoundedOutputLevelsAndCapture)
{
    // The chime at its strongest adds at most 0.28 x (0.6 + 0.22 + 0.1).
    for (const double rate : vantor::test::runnableSampleRates())
        for (const double dB : { -24.0, 0.0, 24.0 })
        {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(dB) + " dB");
            Rig r(2, 2, rate);
            r.p.setTrim(dB);
            const float g = TazzoloProcessor::trimToGain(dB);
            juce::AudioBuffer<float> b(2, 2048);
            vantor::test::fillNoise(b, 0.9f, 7);
            r.p.requestChime(127); // far above the lower rates' Nyquist frequency
            r.process(b);
            ASSERT_TRUE(vantor::test::allFinite(b));
            // Track and chime may peak together: at 0 dB that is 0.9 + 0.2576 = 1.1576. Above
            // Nyquist the partials alias, but each is still a sine and keeps within its amplitude.
            EXPECT_LE(vantor::test::peak(b), 0.9f * g + 0.28f * 0.92f + 1.0e-5f);
            // The margin is relative because float rounding grows with the gain.
            EXPECT_LE(r.p.peakL.load(), 0.9f * g * (1.0f + 1.0e-6f));
            // The upper bounds alone would also pass if nothing were metered; this shows that the
            // level was really measured.
            EXPECT_GT(r.p.rmsL.load(), 0.1f * g);
            // Half the sum of two channels cannot exceed the larger of them, so the capture has
            // the same limit as one trimmed channel, with nothing added for the chime.
            for (const float v : drain(r.p))
                ASSERT_LE(std::abs(v), 0.9f * g * (1.0f + 1.0e-6f));
        }
}

