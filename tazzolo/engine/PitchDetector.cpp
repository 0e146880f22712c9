#include "engine/PitchDetector.h"

#include <algorithm>
#include <cmath>

namespace taz
{
namespace
{
constexpr double kGateRms = 0.004;
constexpr double kLowestSearchHz = 45.0, kHighestSearchHz = 1050.0;
constexpr double kLowestHz = 40.0, kHighestHz = 2000.0;
constexpr double kAssumedRate = 48000.0;
constexpr int kAssumedMinLag = 45, kAssumedMaxLag = 1066;
constexpr float kInTuneCents = 5.0f;

typedef double Lanes2 __attribute__((vector_size(16)));
typedef double Lanes4 __attribute__((vector_size(32)));

// A lane's worth of samples from any address.
template <typename Lanes>
inline __attribute__((always_inline)) void load(Lanes& v, const double* p) noexcept
{
    __builtin_memcpy(&v, p, sizeof v);
}

// sum of a[k] * b[k] for k < m, in double, in W-wide lanes with four independent sums so the
// adders never wait on each other. Samples come from floats, so every product is exact and
// only the order of the additions differs from a plain loop.
template <typename Lanes, int W>
inline __attribute__((always_inline)) double dotLanes(const double* a, const double* b, int m) noexcept
{
    Lanes acc[4] = {};
    int k = 0;
    for (; k + 4 * W <= m; k += 4 * W)
        for (int j = 0; j < 4; ++j)
        {
            Lanes x, y;
            load(x, a + k + W * j);
            load(y, b + k + W * j);
            acc[j] += x * y;
        }
    for (; k + W <= m; k += W)
    {
        Lanes x, y;
        load(x, a + k);
        load(y, b + k);
        acc[0] += x * y;
    }
    const Lanes total = (acc[0] + acc[1]) + (acc[2] + acc[3]);
    double s = 0.0;
    for (int j = 0; j < W; ++j)
        s += total[j];
    for (; k < m; ++k)
        s += a[k] * b[k];
    return s;
}

// The analysis spends nearly all its time here, so on x86 the four-wide form is used
// wherever the processor has AVX2 (chosen once, at start-up).
double dot2(const double* a, const double* b, int m) noexcept { return dotLanes<Lanes2, 2>(a, b, m); }
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"))) double dot4(const double* a, const double* b, int m) noexcept
{
    return dotLanes<Lanes4, 4>(a, b, m);
}
using DotFn = double (*)(const double*, const double*, int) noexcept;
const DotFn dot = [] {
    __builtin_cpu_init(); // this runs among the static constructors
    return __builtin_cpu_supports("avx2") ? dot4 : dot2;
}();
#else
const auto dot = dot2;
#endif

// Autocorrelation of x at one lag: the sum of x[k] * x[k + lag] over the overlap.
double autocorrelation(const double* x, int n, int lag) noexcept
{
    return dot(x, x + lag, n - lag);
}

// Autocorrelation at one lag normalised by the energy of the two overlapping stretches
// (1 at the period of a perfectly periodic signal). Unlike the plain sum, whose overlap
// shrinks with the lag, its peak sits on the period itself.
struct NormalisedAutocorrelation
{
    const double* x;
    int n;
    const double* energyPrefix; // energyPrefix[i] = sum of x[k]^2 for k < i

    double operator()(int lag) const noexcept
    {
        const double m = energyPrefix[n - lag] + (energyPrefix[n] - energyPrefix[lag]);
        return m > 0.0 ? 2.0 * autocorrelation(x, n, lag) / m : 0.0;
    }
};
} // namespace

bool detectPitch(float* x, int n, double sampleRate, PitchReading& reading) noexcept
{
    if (x == nullptr || n < kTunerMinSamples)
        return false;
    n = std::min(n, kTunerWindow);

    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    const auto mean = (float) (sum / n);
    double xd[kTunerWindow];
    double energy[kTunerWindow + 1];
    energy[0] = 0.0;
    for (int i = 0; i < n; ++i)
    {
        x[i] -= mean;
        xd[i] = x[i];
        energy[i + 1] = energy[i] + xd[i] * xd[i];
    }

    reading.valid = false;
    if (std::sqrt(energy[n] / n) < kGateRms)
        return true;

    double sr = sampleRate;
    int minLag, maxLag;
    if (sr > 0.0)
    {
        maxLag = std::min(n - 1, (int) (sr / kLowestSearchHz));
        minLag = std::max(2, (int) (sr / kHighestSearchHz));
        if (maxLag < minLag)
            return true;
    }
    else
    {
        sr = kAssumedRate;
        minLag = kAssumedMinLag;
        maxLag = std::min(n - 1, kAssumedMaxLag);
    }

    // Global maximum of the autocorrelation, taken only past the lobe around lag 0: a slow
    // waveform resembles itself at any short lag, and that lobe must not pass for a period.
    // A later lag must be strictly better, so the shortest wins a tie and only a positive
    // correlation is ever taken.
    double best = 0.0;
    int period = -1;
    bool inZeroLagLobe = true;
    for (int lag = 1; lag <= maxLag; ++lag)
    {
        if (lag < minLag && ! inZeroLagLobe)
            lag = minLag;
        const double r = autocorrelation(xd, n, lag);
        if (r <= 0.0)
            inZeroLagLobe = false;
        if (lag >= minLag && ! inZeroLagLobe && r > best)
        {
            best = r;
            period = lag;
        }
    }
    if (period < 0)
        return true;

    // The plain sum's peak leans toward shorter lags (its overlap shrinks as the lag grows),
    // so the period is refined on the normalised function: climb to its peak, then fit a
    // parabola through the peak and its two neighbours. The climb may leave the search range:
    // a low E's period lies past its top, where the plain sum's slope ends at the boundary.
    const NormalisedAutocorrelation nsdf { xd, n, energy };
    int peak = period;
    double here = nsdf(peak);
    for (double next; peak + 1 < n - 1 && (next = nsdf(peak + 1)) > here; here = next)
        ++peak;
    for (double prev; peak - 1 > 1 && (prev = nsdf(peak - 1)) > here; here = prev)
        --peak;

    double lag = peak;
    if (peak > 1 && peak < n - 1)
    {
        const double rm = nsdf(peak - 1), rp = nsdf(peak + 1);
        const double d = rm - 2.0 * here + rp;
        if (std::abs(2.0 * d) > 1e-12)
            lag += (rm - rp) / (2.0 * d);
    }

    const double f = sr / lag;
    if (! (f >= kLowestHz && f <= kHighestHz))
        return true;

    const double m = 69.0 + 12.0 * std::log2(f / 440.0);
    reading.note = (int) std::round(m);
    reading.cents = (float) ((m - reading.note) * 100.0);
    reading.freq = (float) f;
    reading.valid = true;
    return true;
}

juce::String noteName(int note)
{
    static const char* const nn[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (note < 0)
        return {};
    return juce::String(nn[note % 12]) + juce::String(note / 12 - 1);
}

juce::String centsText(float cents)
{
    return juce::String(cents >= 0.0f ? "+" : "") + juce::String((int) cents)
           + juce::String(juce::CharPointer_UTF8(" \xc2\xa2"));
}

juce::String tunerPrompt()
{
    return "TUNER  -  play a note on this track";
}

TunerShade shadeFor(float cents) noexcept
{
    if (std::abs(cents) < kInTuneCents)
        return TunerShade::inTune;
    return cents < 0.0f ? TunerShade::flat : TunerShade::sharp;
}

float indicatorFraction(float cents) noexcept
{
    return juce::jlimit(-1.0f, 1.0f, cents / 50.0f);
}
} // namespace taz
