// The resampler against ideal sines at the new rate, and its rejection of what the lower
// rate cannot hold.
#include "Resampler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vantor::render::resample;

std::vector<float> sine(double rate, double hz, int n, double amp = 0.5)
{
    std::vector<float> v((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) (amp * std::sin(2.0 * M_PI * hz * i / rate));
    return v;
}

struct RateCase
{
    double from, to, hz;
};

void PrintTo(const RateCase& c, std::ostream* os)
{
    *os << c.from << " -> " << c.to << " Hz at " << c.hz << " Hz";
}

class ResampleSine : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(ResampleSine, MatchesTheSameSineAtTheNewRate)
{
    const auto& c = GetParam();
    const int n = (int) c.from; // one second
    const auto out = resample(sine(c.from, c.hz, n), c.from, c.to);
    ASSERT_EQ(out.size(), (size_t) std::llround(n * c.to / c.from));

    const auto ideal = sine(c.to, c.hz, (int) out.size());
    const size_t edge = (size_t) (c.to * 0.01); // the kernel's reach past the ends
    double worst = 0.0;
    for (size_t i = edge; i + edge < out.size(); ++i)
        worst = std::max(worst, (double) std::abs(out[i] - ideal[i]));
    EXPECT_LT(worst, 5e-5) << c.from << " -> " << c.to << " at " << c.hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Rates, ResampleSine,
                         ::testing::Values(RateCase { 44100, 48000, 1000 }, RateCase { 48000, 44100, 1000 },
                                           RateCase { 48000, 44100, 15000 }, RateCase { 96000, 48000, 5000 },
                                           RateCase { 22050, 96000, 3000 }, RateCase { 8000, 44100, 440 }));

double rms(const std::vector<float>& v, size_t edge)
{
    double s = 0.0;
    for (size_t i = edge; i + edge < v.size(); ++i)
        s += (double) v[i] * v[i];
    return std::sqrt(s / (double) (v.size() - 2 * edge));
}

TEST(Resampler, DownsamplingRemovesWhatTheLowerRateCannotHold)
{
    // 30 kHz fits at 96 kHz, not at 48 kHz, where it would fold down to 18 kHz.
    const auto above = resample(sine(96000, 30000, 96000), 96000, 48000);
    EXPECT_LT(rms(above, 500), 0.5 / std::sqrt(2.0) * 1e-4); // below -80 dB

    // 20 kHz is kept at its level.
    const auto below = resample(sine(96000, 20000, 96000), 96000, 48000);
    EXPECT_NEAR(20.0 * std::log10(rms(below, 500) / (0.5 / std::sqrt(2.0))), 0.0, 0.05);
}

TEST(Resampler, SameRateIsTheSameSignal)
{
    const auto in = sine(48000, 100, 1000);
    EXPECT_EQ(resample(in, 48000, 48000), in);
}
} // namespace
