#pragma once
// The sample rates the products run at. Their engines size delay lines and step oscillators
// and filters from the rate: at a rate far outside this range that means gigabytes of
// buffers (1 GHz) or oscillators stepping past half a turn per sample (a few hundred Hz and
// below), which hangs the audio thread. A processor asked for such a rate does no engine
// work until it is prepared at a supported one.
#include <array>

namespace vantor
{
// A few per cent beyond the lowest and highest standard rates (8 kHz and 384 kHz), so that
// a host reporting its measured clock rather than the nominal rate is still served there.
inline constexpr double kMinSampleRate = 7500.0;
inline constexpr double kMaxSampleRate = 400000.0;

// False for NaN as well: it fails both comparisons.
constexpr bool isSupportedSampleRate(double rate) noexcept { return rate >= kMinSampleRate && rate <= kMaxSampleRate; }

// The standard rates; every product must run at each.
inline constexpr std::array<double, 12> kStandardSampleRates { 8000.0,  11025.0, 16000.0,  22050.0,  32000.0,  44100.0,
                                                               48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };

constexpr bool allStandardRatesSupported() noexcept
{
    for (double r : kStandardSampleRates)
        if (! isSupportedSampleRate(r))
            return false;
    return true;
}
static_assert(allStandardRatesSupported());
} // namespace vantor
