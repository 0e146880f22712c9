// The cabinet's convolution (a directly summed head, partitioned frequency-domain tail)
// against the direct sum it stands for, at every kind of block a host may give.
#include "BasseEngineTestUtil.h"

#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace torvak_test;

namespace
{
std::vector<float> noise(int n, unsigned seed, float amp = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-amp, amp);
    std::vector<float> v((size_t) n);
    for (auto& x : v)
        x = u(rng);
    return v;
}

// Loads the built-in response (count 0) or a file of `count` samples of decaying noise at
// the engine's rate (faded and normalised as any file is).
void loadResponse(BasseEngine& e, int count, const vantor::test::TempDir& dir)
{
    if (count == 0)
    {
        e.loadCabIR(juce::File());
        return;
    }
    juce::AudioBuffer<float> ir(1, count);
    const auto v = noise(count, (unsigned) count);
    for (int i = 0; i < count; ++i)
        ir.setSample(0, i, v[(size_t) i] * std::exp(-(float) i / (0.3f * (float) count + 1.0f)));
    ASSERT_TRUE(vantor::test::writeWav(dir / "cab.wav", ir, kFs));
    e.loadCabIR(dir / "cab.wav");
    ASSERT_TRUE(e.hasUserCabIr());
}

// out[j] = the sum over i of taps[i] x[j - i], in double precision.
std::vector<double> directSum(const std::vector<float>& taps, const std::vector<float>& x)
{
    std::vector<double> y(x.size());
    for (size_t j = 0; j < x.size(); ++j)
    {
        double acc = 0.0;
        for (size_t i = 0; i < taps.size() && i <= j; ++i)
            acc += (double) taps[i] * x[j - i];
        y[j] = acc;
    }
    return y;
}

// Block sizes a host may give: fixed ones, each then run for the whole input, and a
// pattern of sizes that changes every block (pattern 0).
std::vector<int> blockSizes(int pattern, int total)
{
    std::vector<int> sizes;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(1, 700);
    for (int at = 0; at < total;)
    {
        const int n = std::min(total - at, pattern > 0 ? pattern : (at < 3000 ? pick(rng) : 4096));
        sizes.push_back(n);
        at += n;
    }
    return sizes;
}

// The largest difference from the direct sum over both channels (each with an input of
// its own, run block by block as a pair or each on its own), relative to the largest output.
double worstError(basse::CabConvolver& cab, const std::vector<float> (&in)[2], const std::vector<double> (&ref)[2],
                  int pattern, bool paired)
{
    std::vector<float> out[2] = { in[0], in[1] };
    int at = 0;
    for (const int n : blockSizes(pattern, (int) in[0].size()))
    {
        if (paired)
            cab.processPair(out[0].data() + at, out[1].data() + at, n);
        else
            for (int ch = 0; ch < 2; ++ch)
                cab.process(ch, out[ch].data() + at, n);
        at += n;
    }
    double worst = 0.0, largest = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (size_t j = 0; j < ref[ch].size(); ++j)
        {
            worst = std::max(worst, std::abs(out[ch][j] - ref[ch][j]));
            largest = std::max(largest, std::abs(ref[ch][j]));
        }
    return worst / largest;
}
} // namespace

TEST(BasseCabConvolution, EveryResponseAtEveryBlockSizeIsTheDirectSum)
{
    // The built-in response (620 taps), and files of 1, 300 and 1024 taps.
    const int responses[] = { 0, 1, 300, 1024 };
    const int patterns[] = { 1, 2, 3, 31, 32, 33, 63, 64, 65, 100, 128, 129, 512, 1000, 4096, 0 };
    const std::vector<float> in[2] = { noise(9000, 1), noise(9000, 2, 0.5f) };
    vantor::test::TempDir dir;
    for (const int count : responses)
    {
        BasseEngine e;
        e.prepare(kFs, kBlock, 2);
        loadResponse(e, count, dir);
        const auto taps = e.getCabIrTaps();
        ASSERT_EQ(taps.size(), (size_t) (count > 0 ? count : BasseEngine::kSynthCabTaps));
        const std::vector<double> ref[2] = { directSum(taps, in[0]), directSum(taps, in[1]) };
        BasseEngineProbe probe { e };
        // The engine's own convolution (partition 0 here) in each build, then each
        // partition size the convolution offers.
        for (const bool wide : { true, false })
        {
            if (wide && ! probe.wide())
                continue;
            for (const int partition : { 0, 64, 128, 256 })
            {
                if (partition == 0)
                {
                    loadResponse(e, count, dir);
                    if (! wide)
                        probe.usePortableBuild();
                    const bool isLong = (int) taps.size() > BasseEngineProbe::cabDirectTaps();
                    ASSERT_EQ(probe.cab().numPartitions() > 0, isLong) << "only a long response is split";
                }
                for (const int pattern : patterns)
                {
                    SCOPED_TRACE(testing::Message() << taps.size() << " taps, " << (wide ? "AVX2" : "portable")
                                                    << " build, partition " << partition << ", blocks " << pattern);
                    auto& cab = probe.cab();
                    for (const bool paired : { false, true })
                    {
                        if (partition > 0)
                            cab.setTaps(taps, partition, wide);
                        else
                            cab.clear();
                        EXPECT_LT(worstError(cab, in, ref, pattern, paired), 2.0e-6) << (paired ? "paired" : "apart");
                    }
                }
            }
        }
    }
}
