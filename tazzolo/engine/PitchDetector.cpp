#include "engine/PitchDetector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace taz
{
namespace
{
constexpr double kGateRms = 0.004;
constexpr double kAssumedRate = 48000.0;
// The period is chosen on the window low-passed here: the harmonics that matter for a
// bass's or a guitar's octave (up to the third of a high E) pass, and what is left is smooth
// enough that a peak between two lags is seen at its height.
constexpr double kLowpassHz = 6000.0;
// A peak at least this close to the highest is the period; the highest below this is no
// pitch at all.
constexpr double kPickRatio = 0.85;
constexpr double kClarity = 0.75;
constexpr int kMinOrder = 12, kMaxOrder = 15; // FFT sizes for the autocorrelation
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

// A second-order Butterworth low-pass (run twice for a fourth-order slope).
struct LowPass
{
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    LowPass(double cutoff, double rate)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * cutoff / rate;
        const double alpha = std::sin(w) / juce::MathConstants<double>::sqrt2; // Q = 1 / sqrt 2
        const double c = std::cos(w), a0 = 1.0 + alpha;
        b0 = (1.0 - c) / 2.0 / a0;
        b1 = (1.0 - c) / a0;
        b2 = b0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double operator()(double x) noexcept
    {
        const double out = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = out;
        return out;
    }
};

// The vertex of the parabola through (-1, a), (0, b), (1, c): its offset and height.
std::pair<double, double> vertex(double a, double b, double c) noexcept
{
    const double d = a - 2.0 * b + c;
    if (! (std::abs(d) > 1e-12))
        return { 0.0, b };
    const double offset = juce::jlimit(-1.0, 1.0, 0.5 * (a - c) / d);
    return { offset, b - 0.25 * (a - c) * offset };
}
} // namespace

int tunerWindowFor(double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : kAssumedRate;
    int w = 2048;
    while (w < kTunerMaxWindow && w < 0.17 * rate)
        w *= 2;
    return w;
}

PitchDetector::PitchDetector()
    : y((size_t) kTunerMaxWindow), energy((size_t) kTunerMaxWindow + 1), fftData((size_t) 2 << kMaxOrder)
{
    for (int order = kMinOrder; order <= kMaxOrder; ++order)
        ffts.emplace_back(order);
}

double PitchDetector::nsdfAt(int lag) const noexcept
{
    if (lag <= 0 || lag >= n)
        return 0.0;
    const double m = energy[(size_t) (n - lag)] + (energy[(size_t) n] - energy[(size_t) lag]);
    return m > 0.0 ? 2.0 * dot(y.data(), y.data() + lag, n - lag) / m : 0.0;
}

// The peak of the exact function nearest this lag, climbed to and fitted between samples.
double PitchDetector::refine(int lag, double& height) const noexcept
{
    double here = nsdfAt(lag);
    for (double next; lag + 2 < n && (next = nsdfAt(lag + 1)) > here; here = next)
        ++lag;
    for (double prev; lag - 1 > 1 && (prev = nsdfAt(lag - 1)) > here; here = prev)
        --lag;
    const auto [offset, top] = vertex(nsdfAt(lag - 1), here, nsdfAt(lag + 1));
    height = top;
    return lag + offset;
}

bool PitchDetector::analyse(const float* x, int count, double sampleRate, PitchReading& reading) noexcept
{
    if (x == nullptr || count < kTunerMinSamples)
        return false;
    n = std::min(count, kTunerMaxWindow);
    const double sr = sampleRate > 0.0 ? sampleRate : kAssumedRate;
    reading.valid = false;

    double sum = 0.0, sumSq = 0.0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    const double mean = sum / n;
    for (int i = 0; i < n; ++i)
        sumSq += (x[i] - mean) * (x[i] - mean);
    if (! std::isfinite(sumSq) || std::sqrt(sumSq / n) < kGateRms)
        return true;

    LowPass first(std::min(kLowpassHz, 0.4 * sr), sr), second(std::min(kLowpassHz, 0.4 * sr), sr);
    energy[0] = 0.0;
    for (int i = 0; i < n; ++i)
    {
        y[(size_t) i] = second(first(x[i] - mean));
        energy[(size_t) i + 1] = energy[(size_t) i] + y[(size_t) i] * y[(size_t) i];
    }
    if (! (energy[(size_t) n] > 0.0))
        return true;

    const int minLag = std::max(2, (int) (sr / kTunerHighestHz));
    const int maxLag = std::min(n / 2, (int) std::ceil(sr / kTunerLowestHz));
    // The peak at the longest period still needs its far side to be seen.
    const int lagLimit = std::min(n / 2, maxLag + maxLag / 2 + 2);
    if (maxLag <= minLag)
        return true;

    // The autocorrelation at every lag at once: the inverse transform of the power spectrum
    // of the zero-padded window.
    int order = kMinOrder;
    while ((1 << order) < n + lagLimit && order < kMaxOrder)
        ++order;
    const int size = 1 << order;
    std::fill(fftData.begin(), fftData.begin() + 2 * size, 0.0f);
    for (int i = 0; i < n; ++i)
        fftData[(size_t) i] = (float) y[(size_t) i];
    auto& fft = ffts[(size_t) (order - kMinOrder)];
    fft.performRealOnlyForwardTransform(fftData.data(), true);
    for (int k = 0; k <= size / 2; ++k)
    {
        const float re = fftData[(size_t) (2 * k)], im = fftData[(size_t) (2 * k + 1)];
        fftData[(size_t) (2 * k)] = re * re + im * im;
        fftData[(size_t) (2 * k + 1)] = 0.0f;
    }
    fft.performRealOnlyInverseTransform(fftData.data());
    const double scale = fftData[0] != 0.0f ? energy[(size_t) n] / fftData[0] : 0.0;
    const auto nsdf = [&](int lag) {
        const double m = energy[(size_t) (n - lag)] + (energy[(size_t) n] - energy[(size_t) lag]);
        return m > 0.0 ? 2.0 * scale * fftData[(size_t) lag] / m : 0.0;
    };

    // Past the lobe around lag 0, each stretch where the function is positive holds one
    // candidate: its highest point, with its height fitted between samples.
    struct Candidate
    {
        int lag;
        double height;
    };
    std::array<Candidate, 128> candidates;
    int found = 0;
    int t = 1;
    while (t < lagLimit && nsdf(t) > 0.0)
        ++t;
    while (t < lagLimit && found < (int) candidates.size())
    {
        while (t < lagLimit && nsdf(t) <= 0.0)
            ++t;
        int best = t;
        double top = t < lagLimit ? nsdf(t) : 0.0;
        for (; t < lagLimit; ++t)
        {
            const double v = nsdf(t);
            if (v <= 0.0)
                break;
            if (v > top)
            {
                top = v;
                best = t;
            }
        }
        if (best >= lagLimit - 1)
            break; // still climbing where the search ends
        if (best >= minLag && best <= maxLag)
            candidates[(size_t) found++] = { best, vertex(nsdf(best - 1), top, nsdf(best + 1)).second };
    }
    if (found == 0)
        return true;
    double highest = 0.0;
    for (int i = 0; i < found; ++i)
        highest = std::max(highest, candidates[(size_t) i].height);
    if (highest < kClarity)
        return true;
    int chosen = 0;
    while (candidates[(size_t) chosen].height < kPickRatio * highest)
        ++chosen;

    // The period, first at its own lag, then at its multiples as far as half the window: a
    // peak m periods out is fitted as finely as the first, so the period m times as finely.
    double height = 0.0;
    double period = refine(candidates[(size_t) chosen].lag, height);
    for (int m = 2; m * period + 3.0 <= n / 2; m *= 2)
    {
        const double predicted = m * period;
        double h = 0.0;
        const double lag = refine((int) std::lround(predicted), h);
        if (std::abs(lag - predicted) > 0.25 * period || h < 0.5 * height)
            break;
        period = lag / m;
    }

    const double f = sr / period;
    if (! (f >= kTunerLowestHz && f <= kTunerHighestHz))
        return true;
    const double note = 69.0 + 12.0 * std::log2(f / 440.0);
    reading.note = (int) std::round(note);
    reading.cents = (float) ((note - reading.note) * 100.0);
    reading.freq = (float) f;
    reading.valid = true;
    return true;
}

void TunerHistory::push(const float* x, int m) noexcept
{
    if (x == nullptr || m <= 0)
        return;
    const int capacity = (int) samples.size();
    if (m >= capacity)
    {
        std::copy(x + m - capacity, x + m, samples.begin());
        count = capacity;
        return;
    }
    const int keep = std::min(count, capacity - m);
    std::copy(samples.begin() + (count - keep), samples.begin() + count, samples.begin());
    std::copy(x, x + m, samples.begin() + keep);
    count = keep + m;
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
