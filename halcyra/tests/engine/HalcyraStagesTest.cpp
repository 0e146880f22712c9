#include "HalcyraEngineProbe.h"

#include "vantor_test/Measure.h"
#include "vantor_test/Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double kTwoPi = vantor::test::kTwoPi;

// Frequency of the strongest component of x[start .. start + 4096) (Hann window, parabolic
// interpolation between bins).
double peakFrequency(const std::vector<float>& x, int start, double sr)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft(order);
    std::vector<float> data(2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
        data[(size_t) i] = x[(size_t) (start + i)] * (float) (0.5 - 0.5 * std::cos(kTwoPi * i / (size - 1)));
    fft.performFrequencyOnlyForwardTransform(data.data());
    int best = 2;
    for (int k = 2; k < size / 2 - 1; ++k)
        if (data[(size_t) k] > data[(size_t) best])
            best = k;
    const double a = std::log(data[(size_t) best - 1] + 1e-12), b = std::log(data[(size_t) best] + 1e-12),
                 c = std::log(data[(size_t) best + 1] + 1e-12);
    const double shift = 0.5 * (a - c) / (a - 2 * b + c);
    return (best + shift) * sr / size;
}

struct Fixture
{
    HalcyraEngine e;
    HalcyraEngineProbe probe { e };
    explicit Fixture(double sr, const HalcyraParams& p = {}) : e(sr, 2)
    {
        e.prepare(sr, 512, 2);
        e.setParams(p);
    }
};

// The haze stage's output for a sine on both channels, as the tape voice takes it (the mean
// of the two), after the filters settle.
std::vector<float> hazeSine(const HalcyraParams& p, double sr, double hz, float amp, int n)
{
    Fixture f(sr, p);
    std::vector<float> y((size_t) n);
    for (int i = 0; i < n + 4800; ++i)
    {
        const float x = amp * (float) std::sin(kTwoPi * hz * i / sr);
        const float v = 0.5f * (f.probe.haze(0, x) + f.probe.haze(1, x));
        if (i >= 4800)
            y[(size_t) (i - 4800)] = v;
    }
    return y;
}
} // namespace

TEST(HalcyraStages, PitchFadesInFromTheDryInputOver150Ms)
{
    // An impulse at i0 reaches the output directly only through the fade's dry share: the
    // pitch heads read at least two samples back.
    for (double sr : { 48000.0, 44100.0 })
        for (double at : { 0.0, 0.25, 0.5, 0.75, 1.0, 1.5 })
        {
            Fixture f(sr);
            const int i0 = (int) std::round(at * 0.15 * sr);
            float y = 0.0f;
            for (int i = 0; i <= i0; ++i)
                y = f.probe.pitch(i == i0 ? 1.0f : 0.0f);
            EXPECT_NEAR(y, std::max(0.0, 1.0 - i0 / std::floor(0.15 * sr)), 1.0e-3) << sr << " Hz at " << at;
        }

    // reset() starts the fade again.
    Fixture f(48000.0);
    for (int i = 0; i < 20000; ++i)
        f.probe.pitch(0.1f);
    f.e.reset();
    EXPECT_NEAR(f.probe.pitch(1.0f), 1.0f, 1.0e-6f);
}

TEST(HalcyraStages, SlowedSetsThePitchAndTheWobbleKeepsTheStageRunning)
{
    const double sr = 48000.0, tone = 1000.0;
    struct Case
    {
        float slow, wobble;
        bool active;
        double ratio;
        double minSpread; // peak-to-peak frequency change over 2 s, relative (the head cross-fades alone
                          // give under 1 %)
    } cases[] = {
        { 0.5f, 0.55f, true, 1.0, 0.02 },
        { 0.5f, 0.0f, false, 1.0, 0.0 },
        { 0.25f, 0.0f, true, std::pow(2.0, -0.25), 0.0 },
        { 1.0f, 0.0f, true, std::sqrt(2.0), 0.0 },
        { 0.0f, 0.55f, true, std::sqrt(0.5), 0.02 },
    };
    for (const auto& c : cases)
    {
        HalcyraParams p;
        p.slow = c.slow;
        p.wobble = c.wobble;
        Fixture f(sr, p);
        EXPECT_EQ(f.probe.pitchActive(), c.active) << c.slow << " " << c.wobble;
        if (! c.active)
            continue;
        const int n = (int) (3.0 * sr);
        std::vector<float> y((size_t) n);
        for (int i = 0; i < n; ++i)
            y[(size_t) i] = f.probe.pitch((float) (0.5 * std::sin(kTwoPi * tone * i / sr)));
        double lo = 1e9, hi = 0, sum = 0;
        int count = 0;
        for (int start = (int) (0.6 * sr); start + 4096 < n; start += 2400)
        {
            const double fr = peakFrequency(y, start, sr) / (tone * c.ratio);
            lo = std::min(lo, fr);
            hi = std::max(hi, fr);
            sum += fr;
            ++count;
        }
        EXPECT_NEAR(sum / count, 1.0, 0.004) << "slow " << c.slow << " wobble " << c.wobble;
        if (c.minSpread > 0)
            EXPECT_GT(hi - lo, c.minSpread) << "wow and flutter audible at slow " << c.slow;
        else
            EXPECT_LT(hi - lo, 0.012) << "steady pitch at slow " << c.slow;
    }
}

TEST(HalcyraStages, ReverseHeadsPlayTheBufferBackwards)
{
    // A rising chirp: the input's frequency tells when it was recorded. Where a head's window
    // is near its peak (the other head near silence) the output's frequency must fall, at
    // the chirp's own rate: that head plays the buffered audio backwards at normal speed.
    for (double sr : { 48000.0, 44100.0 })
    {
        Fixture f(sr);
        const int N = f.probe.reverseLength();
        ASSERT_EQ(N, (int) std::floor(1.3 * sr));
        const double f0 = 300.0, rise = 1500.0; // Hz, Hz per second
        const int n = 4 * N;
        std::vector<float> y((size_t) n);
        double ph = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = i / sr;
            ph += kTwoPi * (f0 + rise * t) / sr;
            y[(size_t) i] = f.probe.reverse((float) (0.5 * std::sin(ph)));
        }
        const double gap = 0.2 * N / sr; // seconds between the two measurements
        for (int cycle = 1; cycle <= 2; ++cycle)
            for (double head : { 0.0, 0.5 }) // head A's window peaks at phase 0.5, head B's at 0.0
            {
                const double mid = cycle * N + (head == 0.0 ? 0.5 : 1.0) * N;
                const int a = (int) (mid - 0.1 * N) - 2048, b = (int) (mid + 0.1 * N) - 2048;
                const double fa = peakFrequency(y, a, sr), fb = peakFrequency(y, b, sr);
                // Backwards at normal speed: later output, earlier input.
                EXPECT_NEAR(fb - fa, -rise * gap, 0.15 * rise * gap)
                    << sr << " Hz, cycle " << cycle << ", head " << (head == 0.0 ? "A" : "B") << ": " << fa
                    << " -> " << fb << " Hz";
            }
    }
}

TEST(HalcyraStages, HazeDriveSaturatesLoudSignalsAndLeavesTheFilterAlone)
{
    const double sr = 48000.0;
    const int n = 8192;
    auto harmonic3 = [&](float haze, float drive) {
        HalcyraParams p;
        p.haze = haze;
        p.hiCut = 0.0f;
        p.hazeDrive = drive;
        p.smear = 0.0f;
        const auto y = hazeSine(p, sr, 250.0, 0.5f, n);
        return vantor::test::toneAmplitude(y.data(), n, sr, 750.0) / vantor::test::toneAmplitude(y.data(), n, sr, 250.0);
    };
    // More drive, more third harmonic; with no haze the drive has nothing to push.
    const double h0 = harmonic3(0.6f, 0.0f), h5 = harmonic3(0.6f, 0.5f), h10 = harmonic3(0.6f, 1.0f);
    EXPECT_LT(h0, h5);
    EXPECT_LT(h5, h10);
    EXPECT_GT(h10, 0.04);
    EXPECT_GT(h10, 2.0 * h0);
    EXPECT_NEAR(harmonic3(0.0f, 0.0f), harmonic3(0.0f, 1.0f), 1.0e-9);

    // Quiet signals see only the haze low-pass (its one-pole response), whatever the drive.
    for (float drive : { 0.0f, 1.0f })
        for (double hz : { 200.0, 1500.0, 6000.0 })
        {
            HalcyraParams p;
            p.haze = 0.8f;
            p.hiCut = 0.7f;
            p.hazeDrive = drive;
            p.smear = 0.0f;
            const double fc = 1600.0 + 13400.0 * (1.0 - 0.85 * 0.8);
            const double c = 1.0 - std::exp(-kTwoPi * fc / sr);
            const std::complex<double> z = std::polar(1.0, -kTwoPi * hz / sr);
            const double expected = std::abs(c / (1.0 - (1.0 - c) * z));
            const auto y = hazeSine(p, sr, hz, 0.001f, n);
            EXPECT_NEAR(vantor::test::toneAmplitude(y.data(), n, sr, hz) / 0.001, expected, 0.003 * expected)
                << "drive " << drive << ", " << hz << " Hz";
        }
}

TEST(HalcyraStages, SmearBlursAttacksWithoutChangingToneOrLevel)
{
    const double sr = 48000.0;
    auto params = [](float smear) {
        HalcyraParams p;
        p.haze = 1.0f;
        p.hiCut = 0.0f;
        p.hazeDrive = 0.0f;
        p.smear = smear;
        return p;
    };
    // Time (ms) that holds 90 % of an impulse's energy, and the total energy.
    auto spread = [&](float smear, double& energy) {
        Fixture f(sr, params(smear));
        std::vector<double> e;
        energy = 0.0;
        for (int i = 0; i < (int) sr; ++i)
        {
            const double v = f.probe.haze(0, i == 0 ? 0.001f : 0.0f) * 1000.0;
            e.push_back(v * v);
            energy += v * v;
        }
        double acc = 0.0, first = -1, last = -1;
        for (size_t i = 0; i < e.size(); ++i)
        {
            acc += e[i];
            if (first < 0 && acc > 0.05 * energy)
                first = (double) i;
            if (last < 0 && acc > 0.95 * energy)
                last = (double) i;
        }
        return (last - first) * 1000.0 / sr;
    };
    double e0, e5, e10;
    const double s0 = spread(0.0f, e0), s5 = spread(0.5f, e5), s10 = spread(1.0f, e10);
    EXPECT_LT(s0, 0.3);
    EXPECT_GT(s5, 1.0);
    EXPECT_GT(s10, 2.0 * s5);
    EXPECT_NEAR(e5 / e0, 1.0, 0.01);
    EXPECT_NEAR(e10 / e0, 1.0, 0.01);

    // Steady tones keep their level at any smear.
    for (double hz : { 120.0, 700.0, 2500.0 })
    {
        const auto a = hazeSine(params(0.0f), sr, hz, 0.01f, 8192);
        const auto b = hazeSine(params(1.0f), sr, hz, 0.01f, 8192);
        EXPECT_NEAR(vantor::test::toneAmplitude(b.data(), 8192, sr, hz) / vantor::test::toneAmplitude(a.data(), 8192, sr, hz),
                    1.0, 0.01)
            << hz;
    }
}

TEST(HalcyraStages, StaticBedsHaveTheirOwnCharacter)
{
    const double sr = 48000.0;
    const int n = (int) (4.0 * sr);
    struct Bed
    {
        double hum;      // 60 Hz amplitude
        double bright;   // mean square of the first difference (the hiss)
        int clicks;      // jumps between neighbouring samples larger than 0.15
        double peak;
    };
    auto measure = [&](int noise, float tone) {
        HalcyraParams p;
        p.staticAmt = 1.0f;
        p.noise = noise;
        p.staticTone = tone;
        Fixture f(sr, p);
        std::vector<float> y((size_t) n);
        for (int i = 0; i < n; ++i)
            y[(size_t) i] = f.probe.staticSample();
        Bed b { vantor::test::toneAmplitude(y.data(), n, sr, 60.0), 0.0, 0, 0.0 };
        double d = 0.0;
        for (int i = 1; i < n; ++i)
        {
            const double step = y[(size_t) i] - y[(size_t) i - 1];
            d += step * step;
            b.clicks += std::abs(step) > 0.15 ? 1 : 0;
            b.peak = std::max(b.peak, (double) std::abs(y[(size_t) i]));
        }
        b.bright = d / n;
        return b;
    };
    const Bed fan = measure(0, 0.5f), tape = measure(1, 0.5f), vinyl = measure(2, 0.5f), rain = measure(3, 0.5f);
    // The mains hum (0.13 at 60 Hz, times 0.9 + 0.2 tone) under the rumble.
    EXPECT_NEAR(fan.hum, 0.13, 0.04);
    // Tape adds hiss: brighter than the fan.
    EXPECT_GT(tape.bright, 2.0 * fan.bright);
    // Vinyl crackles about ten times as often as the others; Rain's drops add jumps too.
    EXPECT_GT(vinyl.clicks, 10 * fan.clicks);
    EXPECT_GT(rain.clicks, 2 * fan.clicks);
    // A higher tone brings more crackle.
    EXPECT_GT(measure(0, 1.0f).clicks, 2 * measure(0, 0.0f).clicks);
    for (const auto& b : { fan, tape, vinyl, rain })
        EXPECT_LT(b.peak, 10.0);
}

TEST(HalcyraStages, StaticBedTakesItsRandomValuesInOrder)
{
    // The bed worked out plainly: the framework's Random called in the order of the steps,
    // library sines. The engine's generator runs inline and its oscillators turn by rotation,
    // so only rounding may differ; a value taken out of turn changes the noise completely.
    const double sr = 48000.0;
    for (int type = 0; type < 4; ++type)
        for (float tone : { 0.0f, 1.0f })
        {
            HalcyraParams p;
            p.staticAmt = 1.0f;
            p.noise = type;
            p.staticTone = tone;
            Fixture f(sr, p);
            juce::Random rng(f.probe.staticSeed());
            double b = 0, c = 0, h = 0, amp = 0, sign = 1, drop = 0;
            float ph[4] = {}; // the engine's phases are floats
            const double rates[4] = { 60.0, 120.0, 1.9, 5.3 };
            double worst = 0.0;
            for (int i = 0; i < (int) (4.0 * sr); ++i)
            {
                const double w = 2.0 * rng.nextFloat() - 1.0;
                b = std::clamp(0.985 * b + 0.05 * w, -1.2, 1.2);
                c += (b - c) * 0.05;
                double s[4];
                for (int k = 0; k < 4; ++k)
                {
                    ph[k] += (float) (rates[k] / sr);
                    ph[k] -= ph[k] >= 1.0f ? 1.0f : 0.0f;
                    s[k] = std::sin(kTwoPi * ph[k]);
                }
                double bed = 0.13 * s[0] + 0.05 * s[1] + 0.5 * c * (0.84 + 0.11 * s[2] + 0.05 * s[3]);
                h += (w - h) * 0.14;
                double chance = 0.0004;
                if (type == 1)
                    bed += (0.3 + 0.25 * tone) * 0.7 * h;
                if (type == 2)
                {
                    bed *= 0.75;
                    chance = 0.0045;
                }
                if (type == 3)
                {
                    if (rng.nextFloat() < 0.004f)
                        drop = 0.6 + 0.4 * rng.nextFloat();
                    drop *= 0.86;
                    bed = 0.6 * bed + 1.3 * drop * 0.7 * h;
                }
                if (rng.nextFloat() < (float) (chance + 0.0016 * tone))
                {
                    amp = 0.4 + 0.5 * rng.nextFloat();
                    sign = rng.nextBool() ? 1.0 : -1.0;
                }
                amp *= type == 2 ? 0.6 : 0.5;
                const double click = (type == 2 ? 1.0 : 0.45) * sign * amp;
                const double expected = bed * (0.9 + 0.2 * tone) + click * (tone + 0.35);
                worst = std::max(worst, std::abs(f.probe.staticSample() - expected));
            }
            EXPECT_LT(worst, 1.0e-4) << "noise " << type << ", tone " << tone;
        }
}
