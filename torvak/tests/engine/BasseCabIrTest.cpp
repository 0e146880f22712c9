/*
 * Checks how a cabinet response file becomes the engine's filter taps, and how those taps are then
 * applied to sound. The helpers write WAV files by hand and work out the expected taps separately:
 * source samples are cut or resampled, faded, then divided by their spectrum peak. Tests load a
 * file after prepare(), because prepare() itself loads the user's file and would otherwise decide
 * the taps. Files that give no usable response must leave exactly the built-in taps and a status
 * saying why. The last test runs in a temporary home folder, since it writes where the engine
 * itself looks.
 */
#include "BasseEngineTestUtil.h"

#include "vantor_test/ScopedHome.h"
#include "vantor_test/Signals.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

using namespace torvak_test;
using vantor::test::ScopedHome;

namespace
{
// Writes a 32-bit float WAV by hand, so the header can claim what the data does not hold.
// Every channel of a frame carries the same sample.
void writeRawWav(const juce::File& f, int channels, std::uint32_t rate, const std::vector<float>& samples,
                 std::uint32_t declaredDataBytes = 0)
{
    juce::MemoryOutputStream m;
    const auto dataBytes = (std::uint32_t) (samples.size() * (size_t) channels * 4);
    m.write("RIFF", 4);
    // The 36 counts what follows this field besides the samples: 4 bytes of WAVE, 24 of the format
    // chunk and 8 of the data chunk's header. It stays true even when the data chunk below claims
    // another size.
    m.writeInt((int) (36 + dataBytes));
    m.write("WAVEfmt ", 8);
    m.writeInt(16);
    m.writeShort(3); // IEEE float
    m.writeShort((short) channels);
    m.writeInt((int) rate);
    m.writeInt((int) (rate * (std::uint32_t) channels * 4));
    m.writeShort((short) (channels * 4));
    m.writeShort(32);
    m.write("data", 4);
    m.writeInt((int) (declaredDataBytes != 0 ? declaredDataBytes : dataBytes));
    for (float s : samples)
        for (int c = 0; c < channels; ++c)
            m.writeFloat(s);
    ASSERT_TRUE(f.replaceWithData(m.getData(), m.getDataSize()));
}

std::vector<float> decayingNoise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v((size_t) n);
    // The decay scales with the length: 300 samples fall by a factor of e every 91, so the
    // envelope ends near 0.04. The added 1 keeps the divisor away from zero.
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = u(rng) * std::exp(-(float) i / (0.3f * (float) n + 1.0f));
    return v;
}

// The taps a file must give, from the whole of its first channel: the first 1024 samples
// at the engine's rate, otherwise linear interpolation, then the fade over the last sixth.
std::vector<double> expectedShape(const std::vector<float>& src, double fileRate, double fs)
{
    std::vector<double> t;
    if (std::abs(fileRate - fs) < 1.0)
        t.assign(src.begin(), src.begin() + (long) std::min<size_t>(src.size(), 1024));
    else
    {
        const double ratio = fileRate / fs;
        // Only whole taps count: 3000 samples at ratio 2 give 1500, cut to 1024, while 20 samples
        // taken from 8 to 48 kHz (ratio 1/6) give 120. A single sample at ratio 4 gives none.
        const int count = (int) std::min(1024.0, std::floor((double) src.size() / ratio));
        for (int j = 0; j < count; ++j)
        {
            const double p = j * ratio;
            const auto i = (size_t) p;
            const double f = p - (double) i;
            // Past the last sample the neighbour counts as zero. With 20 samples at ratio 1/6, tap
            // 119 sits at 19.83, so it is the last sample times about 0.17.
            t.push_back(src[i] * (1.0 - f) + (i + 1 < src.size() ? src[i + 1] * f : 0.0));
        }
    }
    const int n = (int) t.size();
    // The fade starts at a factor of exactly 1 and ends just above 0: for 300 taps it covers 50,
    // the last scaled by about 0.001. Below 12 taps it is one tap long with factor 1, so very
    // short responses keep their shape.
    const int l = std::max(1, n / 6);
    for (int j = 0; j < l; ++j)
        t[(size_t) (n - l + j)] *= 0.5 * (std::cos(M_PI * j / l) + 1.0);
    return t;
}

// Largest magnitude of the 4096-point spectrum of `taps`.
double spectrumPeak(const std::vector<double>& taps)
{
    double peak = 0.0;
    // Real taps have a mirrored spectrum, so bins 0 to 2048 of the 4096 are enough to find the
    // peak.
    for (int k = 0; k <= 2048; ++k)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < taps.size(); ++i)
        {
            const double w = 2.0 * M_PI * (double) k * (double) i / 4096.0;
            re += taps[i] * std::cos(w);
            im -= taps[i] * std::sin(w);
        }
        peak = std::max(peak, std::hypot(re, im));
    }
    return peak;
}

// The engine's taps against the expected shape scaled to a spectrum peak of 1.
void expectTapsMatch(const std::vector<float>& taps, const std::vector<double>& shape, const char* what)
{
    // The sizes must agree before the loop indexes both. A failed ASSERT leaves only this helper,
    // not the test that called it.
    ASSERT_EQ(taps.size(), shape.size()) << what;
    const double peak = spectrumPeak(shape);
    double worst = 0.0, largest = 0.0;
    for (size_t i = 0; i < taps.size(); ++i)
    {
        worst = std::max(worst, std::abs(taps[i] - shape[i] / peak));
        largest = std::max(largest, std::abs(shape[i] / peak));
    }
    EXPECT_LT(worst, 2.0e-6 * std::max(1.0, largest)) << what;
}

std::vector<double> toDouble(const std::vector<float>& v) { return { v.begin(), v.end() }; }
} // namespace

TEST(BasseCabIr, BuiltInResponseHasItsReflectionFadeAndUnitPeak)
{
    // The reflection comes about a sixth of a millisecond late, given here in whole samples at
    // each rate.
    struct Case
    {
        double fs;
        int reflection;
    } cases[] = { { 48000.0, 8 }, { 96000.0, 16 }, { 44100.0, 7 } };
    for (const auto& c : cases)
    {
        BasseEngine e;
        e.prepare(c.fs, kBlock, 2);
        e.loadCabIR(juce::File());
        EXPECT_FALSE(e.hasUserCabIr());

        // Reference: the six-filter chain's impulse response plus its 0.3 copy.
        using AC = juce::dsp::IIR::ArrayCoefficients<float>;
        using C = juce::dsp::IIR::Coefficients<float>;
        // Keeps the low-pass corners under half the sample rate. At 44.1 kHz the limit is 19845
        // Hz, so both corners stay as given at the rates tested here.
        const auto lp = [&](float hz) { return (float) std::min((double) hz, 0.45 * c.fs); };
        juce::dsp::IIR::Filter<float> chain[] = {
            { new C(AC::makeHighPass(c.fs, 95.0f, 0.7f)) },
            { new C(AC::makePeakFilter(c.fs, 420.0f, 1.0f, 1.2589254f)) },
            { new C(AC::makePeakFilter(c.fs, 1800.0f, 1.3f, 1.4125376f)) },
            { new C(AC::makePeakFilter(c.fs, 3200.0f, 1.1f, 1.4962356f)) },
            { new C(AC::makeLowPass(c.fs, lp(4300.0f), 1.6f)) },
            { new C(AC::makeLowPass(c.fs, lp(5400.0f), 0.7f)) },
        };
        std::vector<double> h(620);
        for (size_t i = 0; i < h.size(); ++i)
        {
            float v = i == 0 ? 1.0f : 0.0f;
            for (auto& f : chain)
                v = f.processSample(v);
            h[i] = v;
        }
        std::vector<double> shape(620);
        for (size_t i = 0; i < shape.size(); ++i)
            shape[i] = h[i] + (i >= (size_t) c.reflection ? 0.3 * h[i - (size_t) c.reflection] : 0.0);
        const int l = 620 / 6; // 103
        for (int j = 0; j < l; ++j)
            shape[(size_t) (620 - l + j)] *= 0.5 * (std::cos(M_PI * j / l) + 1.0);
        expectTapsMatch(e.getCabIrTaps(), shape, "built-in");
        // Each tap may be off by 2e-6 above, which over 620 taps could add up to about 0.0012 in
        // the spectrum. This holds the peak itself to 1e-5.
        EXPECT_NEAR(spectrumPeak(toDouble(e.getCabIrTaps())), 1.0, 1.0e-5);
    }
}

TEST(BasseCabIr, FileResponsesAreReadResampledLimitedFadedAndNormalised)
{
    // The tap counts are worked out by hand: 100000 samples at 4 MHz last as long as 1200 at 48
    // kHz, limited to 1024. All channels of a file carry the same samples, so the cases with
    // several channels show that whole frames are stepped over, not which channel is read.
    struct Case
    {
        const char* what;
        int length, channels;
        std::uint32_t fileRate;
        double engineRate;
        size_t taps;
    } cases[] = {
        { "300 samples at the engine rate", 300, 1, 48000, 48000.0, 300 },
        { "3000 at 96 kHz: ratio 2, limited", 3000, 1, 96000, 48000.0, 1024 },
        { "within 1 Hz: no resampling", 300, 1, 48000, 48000.5, 300 },
        { "44.1 kHz, interpolated", 1500, 2, 44100, 48000.0, 1024 },
        { "8 kHz, upsampled", 20, 1, 8000, 48000.0, 120 },
        { "a very high rate: sparse reads", 100000, 1, 4000000, 48000.0, 1024 },
        { "one tap", 1, 1, 48000, 48000.0, 1 },
        { "longer than the limit", 5000, 3, 48000, 48000.0, 1024 },
    };
    for (const auto& c : cases)
    {
        vantor::test::TempDir dir;
        const auto src = decayingNoise(c.length, (unsigned) c.length);
        writeRawWav(dir / "cab.wav", c.channels, c.fileRate, src);
        BasseEngine e;
        e.prepare(c.engineRate, kBlock, 2);
        e.loadCabIR(dir / "cab.wav");
        EXPECT_TRUE(e.hasUserCabIr()) << c.what;
        EXPECT_EQ(e.getCabIrTaps().size(), c.taps) << c.what;
        expectTapsMatch(e.getCabIrTaps(), expectedShape(src, c.fileRate, c.engineRate), c.what);
    }
}

TEST(BasseCabIr, UnreadableOrHostileFilesFallBackOrAreReadOnlyAsFarAsNeeded)
{
    vantor::test::TempDir dir;
    (dir / "text.wav").replaceWithText("not a wave file");
    writeRawWav(dir / "empty.wav", 1, 48000, {});
    writeRawWav(dir / "wide.wav", 2000, 48000, decayingNoise(8, 2)); // frames wider than the reader can step
    writeRawWav(dir / "silent.wav", 1, 48000, std::vector<float>(200, 0.0f));
    writeRawWav(dir / "faint.wav", 1, 48000, std::vector<float>(200, 1.0e-12f)); // no frequency above 1e-6
    writeRawWav(dir / "nan.wav", 1, 48000, std::vector<float>(50, std::nanf("")));
    writeRawWav(dir / "one-at-192k.wav", 1, 192000, { 0.5f }); // a quarter of a tap at 48 kHz
    using CabFile = BasseEngine::CabFile;
    struct Case
    {
        const char* name;
        CabFile status;
    } fallBack[] = {
        { "missing.wav", CabFile::none },         { "text.wav", CabFile::notWav },
        { "empty.wav", CabFile::noSamples },      { "wide.wav", CabFile::tooManyChannels },
        { "silent.wav", CabFile::silent },        { "faint.wav", CabFile::silent },
        { "nan.wav", CabFile::notFinite },        { "one-at-192k.wav", CabFile::tooShort },
    };
    BasseEngine builtIn;
    builtIn.prepare(kFs, kBlock, 2);
    builtIn.loadCabIR(juce::File());
    EXPECT_EQ(builtIn.getCabFileStatus(), CabFile::none);
    for (const auto& c : fallBack)
    {
        // A fresh engine for each file, so that taps left by the previous one cannot pass for a
        // fall-back.
        BasseEngine e;
        e.prepare(kFs, kBlock, 2);
        e.loadCabIR(dir / c.name);
        EXPECT_FALSE(e.hasUserCabIr()) << c.name;
        EXPECT_EQ(e.getCabFileStatus(), c.status) << c.name << ": " << BasseEngine::describe(e.getCabFileStatus());
        EXPECT_EQ(e.getCabIrTaps(), builtIn.getCabIrTaps()) << c.name; // exactly the built-in response
    }

    // A header claiming 4 GB of data over 3000 real samples: only what can become taps is
    // read, and the taps are those the real samples give.
    const auto src = decayingNoise(3000, 9);
    writeRawWav(dir / "huge.wav", 1, 48000, src, 0xfffffff0u);
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    e.loadCabIR(dir / "huge.wav");
    EXPECT_TRUE(e.hasUserCabIr());
    EXPECT_EQ(e.getCabFileStatus(), CabFile::used);
    expectTapsMatch(e.getCabIrTaps(), expectedShape(src, 48000, kFs), "huge header");


}

TEST(BasseCabIr, ConvolutionIsTheDirectSumAcrossTheHistoryWrap)
{
    vantor::test::TempDir dir;
    writeRawWav(dir / "cab.wav", 1, 48000, decayingNoise(300, 4));
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    e.loadCabIR(dir / "cab.wav");
    const auto& taps = e.getCabIrTaps();
    const auto input = decayingNoise(2000, 5);
    // Channel 1 starts only after channel 0 has taken all its input, yet its reference assumes an
    // empty past, so the two must not share a history. The 2000 samples run well beyond the 300
    // taps, so old samples also have to drop out of the sum.
    for (int ch = 0; ch < 2; ++ch)
        for (size_t j = 0; j < input.size(); ++j)
        {
            double ref = 0.0; // the newest sample meets tap 0
            for (size_t i = 0; i < taps.size() && i <= j; ++i)
                ref += (double) taps[i] * input[j - i];
            ASSERT_NEAR(e.cabConv(ch, input[j]), ref, 1.0e-5) << "channel " << ch << " sample " << j;
        }

    writeRawWav(dir / "one.wav", 1, 48000, { 0.25f });
    e.loadCabIR(dir / "one.wav");
    // The fade leaves a lone tap as it is, and 0.25 divided by its own spectrum peak of 0.25 is
    // exactly 1.
    ASSERT_EQ(e.getCabIrTaps(), std::vector<float>({ 1.0f })); // normalised to unit gain
    // With a single tap, nothing of the input channel 0 took earlier may come through, so the
    // output equals the input to the last bit.
    for (float v : { 0.5f, -0.125f, 1.0e-3f })
        EXPECT_EQ(e.cabConv(0, v), v);
}

TEST(BasseCabIr, PrepareReadsTheUsersFolderEveryTime)
{
    // Has to come before the path is asked for and before the first prepare(), or the test would
    // read and write the user's own folder.
    ScopedHome home;
    const auto file = BasseEngine::userCabIrFile();
    EXPECT_EQ(file.getFullPathName(),
              home.dir.dir.getChildFile(".config/Vantor Audio/Torvak/IR/cab.wav").getFullPathName());

    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    EXPECT_FALSE(e.hasUserCabIr());
    EXPECT_EQ(e.getCabIrTaps().size(), 620u);

    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    writeRawWav(file, 1, 48000, decayingNoise(400, 6));
    BasseParams p;
    p.cabIr = false; // read whether the stage runs or not
    e.setParams(p);
    e.prepare(kFs, kBlock, 2);
    EXPECT_TRUE(e.hasUserCabIr());
    EXPECT_EQ(e.getCabIrTaps().size(), 400u);

    // The same 400 samples, now labelled 96 kHz, give 200 taps at ratio 2, so the tap count shows
    // which version of the file is in use.
    writeRawWav(file, 1, 96000, decayingNoise(400, 6)); // replaced: effective at the next prepare
    EXPECT_EQ(e.getCabIrTaps().size(), 400u);
    e.prepare(kFs, kBlock, 2);
    EXPECT_EQ(e.getCabIrTaps().size(), 200u);
}
