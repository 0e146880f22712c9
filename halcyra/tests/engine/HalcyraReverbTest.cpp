/*
 * Feeds impulses and tones to the engine's reverb alone, through the probe, and checks the wet
 * output together with the lengths, gains and targets the probe exposes. Reverb prepares an engine
 * and then sets one parameter record for its whole life; run() pushes two send vectors through it
 * sample by sample, and the state carries over from one call to the next. The free functions turn
 * the resulting vectors into an onset, an energy or a decay rate. Dividing by the sample rate lets
 * responses at 48 and 96 kHz be set side by side.
 */
#include "HalcyraEngineProbe.h"

#include "vantor_test/Measure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

struct Reverb
{
    // The engine must stay declared before the probe, because members are built in that order and
    // the probe is built from it.
    HalcyraEngine e;
    HalcyraEngineProbe probe { e };
    double sr;
    Reverb(double rate, const HalcyraParams& p = {}) : e(rate, 2), sr(rate)
    {
        e.prepare(rate, 512, 2);
        e.setParams(p);
    }
    // Runs the send through the reverb; returns the wet left and right.
    void run(const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
             std::vector<float>& outR)
    {
        outL.resize(inL.size());
        outR.resize(inL.size());
        for (size_t i = 0; i < inL.size(); ++i)
        {
            float l = inL[i], r = inR[i];
            probe.reverb(l, r);
            outL[i] = l;
            outR[i] = r;
        }
    }
};

std::vector<float> impulse(int n, int at = 0)
{
    std::vector<float> v((size_t) n, 0.0f);
    v[(size_t) at] = 1.0f;
    return v;
}

// Gives the first index where either channel passes the threshold, or -1 if neither does; the
// callers' lower bounds on the onset then fail.
int onset(const std::vector<float>& l, const std::vector<float>& r, float threshold)
{
    for (size_t i = 0; i < l.size(); ++i)
        if (std::abs(l[i]) > threshold || std::abs(r[i]) > threshold)
            return (int) i;
    return -1;
}

double energy(const std::vector<float>& x, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to && i < x.size(); ++i)
        s += (double) x[i] * x[i];
    return s;
}

// Seconds for the backward-integrated energy of l + r to fall from -5 dB to -25 dB.
double t20(const std::vector<float>& l, const std::vector<float>& r, double sr)
{
    // tail[i] is the energy from sample i to the end, summed backwards from an extra zero element.
    // It never rises along i, so each threshold is crossed once, however much the response itself
    // fluctuates.
    std::vector<double> tail(l.size() + 1, 0.0);
    for (size_t i = l.size(); i-- > 0;)
        tail[i] = tail[i + 1] + (double) l[i] * l[i] + (double) r[i] * r[i];
    double t5 = -1, t25 = -1;
    for (size_t i = 0; i < l.size(); ++i)
    {
        const double db = 10.0 * std::log10(tail[i] / tail[0]);
        if (t5 < 0 && db < -5.0)
            t5 = (double) i;
        if (t25 < 0 && db < -25.0)
            t25 = (double) i;
    }
    return (t25 - t5) / sr;
}

// Decay rate (dB per second) of the output's 50 ms RMS envelope between two times.
double decayDbPerSecond(const std::vector<float>& x, double sr, double from, double to)
{
    const int w = (int) (0.05 * sr);
    auto level = [&](double t) {
        const auto start = (size_t) (t * sr);
        return vantor::test::toDb(std::sqrt(energy(x, start, start + (size_t) w) / w));
    };
    // Least-squares slope over windows spaced 50 ms apart.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (double t = from; t + 0.05 <= to; t += 0.05, ++n)
    {
        const double y = level(t);
        sx += t;
        sy += y;
        sxx += t * t;
        sxy += t * y;
    }
    // The fitted slope is negative for a falling level; the sign is turned so that a decay comes
    // out positive. Two windows are the least it needs, as with one the divisor is zero.
    return -(n * sxy - sx * sy) / (n * sxx - sx * sx);
}
} // namespace

TEST(HalcyraReverb, LengthsDoubleAt96kHzAndTheTailKeepsItsTiming)
{
    Reverb a(48000.0), b(96000.0);
    // Each length is a scaled part plus a fixed guard; the scaled part doubles.
    auto doubled = [](int at48, int at96, int guard) { return std::abs((at96 - guard) - 2 * (at48 - guard)) <= 1; };
    EXPECT_EQ(b.probe.preDelayLength() - 8, 2 * (a.probe.preDelayLength() - 8));
    EXPECT_EQ(a.probe.preDelayLength(), 9608);
    EXPECT_EQ(b.probe.shimmerLength(), 2 * a.probe.shimmerLength());
    EXPECT_EQ(a.probe.shimmerLength(), 2160);
    EXPECT_EQ(b.probe.reverseLength(), 2 * a.probe.reverseLength());
    EXPECT_EQ(b.probe.pitchWindow(), 2 * a.probe.pitchWindow());
    for (int j = 0; j < 8; ++j)
        EXPECT_TRUE(doubled(a.probe.lineLength(j), b.probe.lineLength(j), 64)) << "line " << j;
    for (int chain = 0; chain < 2; ++chain)
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(doubled(a.probe.diffuserLength(chain, k), b.probe.diffuserLength(chain, k), 0))
                << "diffuser " << chain << "/" << k;
    EXPECT_EQ(a.probe.lineLength(0), 3789);
    EXPECT_EQ(a.probe.diffuserLength(1, 2), 443);

    // Same impulse response timing, in seconds, at both rates.
    std::vector<float> l48, r48, l96, r96;
    a.run(impulse(48000 * 8), std::vector<float>(48000 * 8, 0.0f), l48, r48);
    b.run(impulse(96000 * 8), std::vector<float>(96000 * 8, 0.0f), l96, r96);
    const double on48 = onset(l48, r48, 1.0e-4f) / 48000.0, on96 = onset(l96, r96, 1.0e-4f) / 96000.0;
    EXPECT_GT(on48, 0.030);
    EXPECT_NEAR(on96, on48, 0.0005);
    const double d48 = t20(l48, r48, 48000.0), d96 = t20(l96, r96, 96000.0);
    EXPECT_GT(d48, 0.5);
    EXPECT_NEAR(d96 / d48, 1.0, 0.05) << d48 << " s vs " << d96 << " s";
}

TEST(HalcyraReverb, DecayTimeFollowsTheControlsWithinItsLimits)
{
    struct Case
    {
        float decay, floatAmt;
        int mood;
        float t60;
    } cases[] = {
        { 1.0f, 1.0f, 3, 24.0f },  // 32 s computed
        { 0.0f, 0.0f, 2, 0.5f },   // 0.44 s computed
        { 0.0f, 0.3f, 1, 2.716f }, // 0.5 * (14.4 * 0.3^1.1 + 1.6)
        { 0.5f, 0.0f, 0, 1.932f }, // 1.05 * 1.6 * 1.15
    };
    // With float at 0 the base time is 1.6 s and at 1 it is 16 s, by the formula in the third row.
    // The first two rows fall outside 0.5 to 24 s and so must come back as those limits.
    for (const auto& c : cases)
    {
        HalcyraParams p;
        p.decay = c.decay;
        p.floatAmt = c.floatAmt;
        p.mood = c.mood;
        Reverb rv(48000.0, p);
        EXPECT_NEAR(rv.probe.t60(), c.t60, 0.002f) << c.decay << " " << c.floatAmt << " " << c.mood;
    }

    // The line gains make the tail lose 60 dB in about T60 (a mid-band tone, where damping is
    // slight). Decay measured after a 400 Hz tone stops.
    HalcyraParams p;
    p.decay = 0.0f;
    p.floatAmt = 0.3f;
    Reverb rv(48000.0, p);
    const int n = 48000 * 5;
    std::vector<float> in((size_t) n, 0.0f), l, r;
    for (int i = 0; i < 48000; ++i)
        in[(size_t) i] = 0.3f * (float) std::sin(kTwoPi * 400.0 * i / 48000.0);
    rv.run(in, in, l, r);
    // The tone stops at 1 s and the fit starts at 1.5 s, once the pre-delay has run out. A T60 of
    // 2.716 s would show as 22.1 dB per second.
    const double rate = decayDbPerSecond(l, 48000.0, 1.5, 4.0);
    EXPECT_NEAR(60.0 / rate, rv.probe.t60(), 0.12 * rv.probe.t60()) << rate << " dB/s";
}

TEST(HalcyraReverb, NoLineGainEverReachesOne)
{
    juce::Random rng(21);
    for (int k = 0; k < 3000; ++k)
    {
        HalcyraParams p;
        // Past the ends of every range too.
        p.size = rng.nextFloat() * 3.0f - 1.0f;
        p.decay = rng.nextFloat() * 3.0f - 1.0f;
        p.floatAmt = rng.nextFloat() * 3.0f - 1.0f;
        // Each float lies in -1 to 2 and mood in -2 to 4, so the ranges are passed on both sides.
        p.mood = rng.nextInt(7) - 2;
        // The first four cases are fixed at the top setting, two at each rate, so that extreme is
        // tried whatever the generator yields.
        if (k < 4)
            p.size = p.decay = p.floatAmt = 1.0f, p.mood = 3;
        Reverb rv(k % 2 ? 48000.0 : 44100.0, p);
        ASSERT_GE(rv.probe.t60(), 0.5f);
        ASSERT_LE(rv.probe.t60(), 24.0f);
        for (int j = 0; j < 8; ++j)
        {
            ASSERT_LE(rv.probe.lineGain(j), 0.999f) << "case " << k << " line " << j;
            ASSERT_GT(rv.probe.lineGain(j), 0.0f);
        }
    }
}

TEST(HalcyraReverb, PreDelayFromOneSampleTo120Ms)
{
    for (double sr : { 48000.0, 96000.0 })
    {
        int on[2] = {};
        for (int k = 0; k < 2; ++k)
        {
            HalcyraParams p;
            p.predelayMs = k == 0 ? 0.0f : 120.0f;
            Reverb rv(sr, p);
            EXPECT_FLOAT_EQ(rv.probe.preDelayTarget(), k == 0 ? 1.0f : (float) (0.12 * sr));
            EXPECT_LE(rv.probe.preDelayTarget(), rv.probe.preDelayLength() - 4);
            std::vector<float> l, r;
            rv.run(impulse((int) sr), std::vector<float>((size_t) sr, 0.0f), l, r);
            on[k] = onset(l, r, 1.0e-6f);
            ASSERT_GT(on[k], 0);
        }
        // The shortest delay is one sample, not zero, which accounts for the 1 subtracted: at 48
        // kHz the onsets should lie 5760 - 1 = 5759 samples apart.
        EXPECT_NEAR(on[1] - on[0], 0.12 * sr - 1.0, 1.0) << sr;
    }
}

TEST(HalcyraReverb, ShimmerAddsTheOctaveAboveOnlyWhenItIsUp)
{
    const double sr = 48000.0;
    const int n = (int) (3.0 * sr);
    std::vector<float> in((size_t) n);
    for (int i = 0; i < n; ++i)
        in[(size_t) i] = 0.2f * (float) std::sin(kTwoPi * 300.0 * i / sr);

    // Energy of the tail within +-10 % of a frequency (the voice's head cross-fades spread
    // the octave into sidebands, so a single bin would miss it).
    auto band = [&](const std::vector<float>& x, double centre) {
        double e = 0.0;
        // For 600 Hz this sums 540 to 660 Hz in 2 Hz steps. The window starts at 2 s and its 32768
        // samples end before 3 s, while the input tone still plays.
        for (double f = 0.9 * centre; f <= 1.1 * centre; f += 2.0)
            e += std::pow(vantor::test::toneAmplitude(x.data() + (int) (2.0 * sr), 32768, sr, f), 2.0);
        return e;
    };
    double octave[2] = {};
    for (int k = 0; k < 2; ++k)
    {
        HalcyraParams p;
        p.shimmer = k == 0 ? 0.0f : 1.0f;
        Reverb rv(sr, p);
        std::vector<float> l, r;
        rv.run(in, in, l, r);
        if (k == 0)
        {
            // At zero the shimmer must be skipped, not just turned down: its buffer stays silent
            // and its write position stays at 0.
            EXPECT_TRUE(rv.probe.shimmerBufferSilent());
            EXPECT_EQ(rv.probe.shimmerWriteIndex(), 0);
        }
        else
            EXPECT_FALSE(rv.probe.shimmerBufferSilent());
        octave[k] = band(l, 600.0) / band(l, 300.0);
    }
    EXPECT_GT(octave[1], 1.0e-3) << "shimmer on: octave " << 10.0 * std::log10(octave[1]) << " dB";
    EXPECT_GT(octave[1], 100.0 * octave[0]) << octave[0] << " -> " << octave[1];
}

TEST(HalcyraReverb, LeftOnlySendReachesTheRightOutput)
{
    Reverb rv(48000.0);
    std::vector<float> l, r;
    rv.run(impulse(48000 * 2), std::vector<float>(48000 * 2, 0.0f), l, r);
    const double el = energy(l, 0, l.size()), er = energy(r, 0, r.size());
    ASSERT_GT(el, 0.0);
    // The right output must hold between a quarter and four times the left's energy, that is,
    // within 6 dB. The right send is silent, so all of it has crossed over from the left.
    EXPECT_GT(er / el, 0.25);
    EXPECT_LT(er / el, 4.0);
}

TEST(HalcyraReverb, LongestShimmeringTailStaysFiniteAndDies)
{
    HalcyraParams p;
    p.decay = 1.0f;
    p.floatAmt = 1.0f;
    p.size = 1.0f;
    p.mood = 3;
    p.shimmer = 1.0f;
    const double sr = 48000.0;
    Reverb rv(sr, p);
    ASSERT_FLOAT_EQ(rv.probe.t60(), 24.0f);
    const int n = (int) (60.0 * sr);
    std::vector<float> l, r;
    rv.run(impulse(n), std::vector<float>((size_t) n, 0.0f), l, r);
    float pk = 0.0f;
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << i;
        pk = std::max({ pk, std::abs(l[i]), std::abs(r[i]) });
    }
    EXPECT_LT(pk, 1.0f);
    const auto sec = [&](double t) { return (size_t) (t * sr); };
    const double early = energy(l, sec(1), sec(3)) + energy(r, sec(1), sec(3));
    const double late = energy(l, sec(56), sec(58)) + energy(r, sec(56), sec(58));
    ASSERT_GT(early, 0.0);
    // The windows are 55 s apart, which at a T60 of 24 s means about 137 dB. Asking for 40 dB is
    // far looser: it catches a tail that sustains itself, not a small change in decay.
    EXPECT_LT(10.0 * std::log10(late / early), -40.0);
}
