// A VST3 host that sends a longer block than it declared in setupProcessing: the block is
// processed in pieces no longer than the declared size, so it sounds exactly as the same
// audio sent in declared-size blocks, and allocates nothing on the way. A negative sample
// count is an invalid argument.
#include <gtest/gtest.h>

#include "WrapperBundles.h"
#include "WrapperChild.h"
#include "WrapperVst3.h"
#include "vantor_test/RealtimeGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantor::wrapper
{
namespace
{
constexpr int kDeclared = 64;
constexpr int kLong = 64 * kDeclared + 13; // many times the declared size, and a partial piece

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo(int n) : left((size_t) n), right((size_t) n) {}

    // The two channels from this sample on.
    float* const* at(int offset)
    {
        from[0] = left.data() + offset;
        from[1] = right.data() + offset;
        return from;
    }

private:
    float* from[2] {};
};

// A bass-like tone with a little noise, the same every time.
void fillInput(Stereo& in)
{
    std::uint32_t seed = 12345;
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const auto noise = ((float) (seed >> 8) / 16777216.0f - 0.5f) * 0.02f;
        in.left[i] = 0.4f * std::sin(0.0144f * (float) i) + noise;
        in.right[i] = 0.4f * std::sin(0.0151f * (float) i) - noise;
    }
}

std::string runLongBlock(const Bundle& bundle)
{
    Vst3Plugin whole(bundle.vst3), pieces(bundle.vst3);
    if (! whole.error().empty() || ! pieces.error().empty())
        return whole.error() + pieces.error();
    if (! whole.start(48000.0, kDeclared) || ! pieces.start(48000.0, kDeclared))
        return "did not start processing";

    Stereo in(kDeclared + kLong), outWhole(kDeclared + kLong), outPieces(kDeclared + kLong);
    fillInput(in);
    // One declared-size block first, so nothing is set up lazily inside the long one.
    whole.process(in.at(0), outWhole.at(0), kDeclared);

    Steinberg::tresult result;
    rt::Counts counts;
    {
        rt::ScopedRealtimeCheck check;
        result = whole.process(in.at(kDeclared), outWhole.at(kDeclared), kLong);
        counts = check.counts();
    }
    for (int done = 0; done < kDeclared + kLong; done += kDeclared)
        pieces.process(in.at(done), outPieces.at(done), std::min(kDeclared, kDeclared + kLong - done));

    if (result != Steinberg::kResultOk)
        return "the long block gave " + std::to_string(result);
    if (rt::guardAvailable() && (counts.allocations != 0 || counts.frees != 0))
        return "the long block allocated " + std::to_string(counts.allocations) + " times";
    double energy = 0;
    for (size_t i = 0; i < outPieces.left.size(); ++i)
    {
        if (outWhole.left[i] != outPieces.left[i] || outWhole.right[i] != outPieces.right[i])
            return "the long block sounds different from declared-size blocks from sample " + std::to_string(i);
        energy += (double) outPieces.left[i] * outPieces.left[i];
    }
    return energy > 0 ? "" : "silent output: nothing to compare";
}

std::string runNegativeCount(const Bundle& bundle)
{
    Vst3Plugin plugin(bundle.vst3);
    if (! plugin.error().empty() || ! plugin.start(48000.0, kDeclared))
        return "did not start processing " + plugin.error();
    Stereo in(kDeclared), out(kDeclared);
    const auto result = plugin.process(in.at(0), out.at(0), -kDeclared);
    return result == Steinberg::kInvalidArgument ? "" : "a negative count gave " + std::to_string(result);
}

class WrapperVst3Block : public ::testing::TestWithParam<Bundle>
{
};

TEST_P(WrapperVst3Block, LongerBlockThanDeclaredIsProcessedInPieces)
{
    EXPECT_EQ(runInChild([&] { return runLongBlock(GetParam()); }), "ok");
}

TEST_P(WrapperVst3Block, NegativeSampleCountIsRefused)
{
    EXPECT_EQ(runInChild([&] { return runNegativeCount(GetParam()); }), "ok");
}

INSTANTIATE_TEST_SUITE_P(Products, WrapperVst3Block, ::testing::ValuesIn(bundles()), bundleName);
} // namespace
} // namespace vantor::wrapper
