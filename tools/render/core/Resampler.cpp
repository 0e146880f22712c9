#include "Resampler.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace vantor::render
{
namespace
{
constexpr int kZeroCrossings = 24; // on each side of the kernel's centre
constexpr int kStepsPerCrossing = 512;
constexpr double kBeta = 8.0; // Kaiser window: about -80 dB side lobes
constexpr double kPassFraction = 0.95;

double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// sinc(x) times the window, for x from 0 to kZeroCrossings (in zero crossings of the sinc).
const std::vector<float>& kernelTable()
{
    static const std::vector<float> table = [] {
        const int n = kZeroCrossings * kStepsPerCrossing;
        std::vector<float> t((size_t) n + 2, 0.0f);
        const double norm = besselI0(kBeta);
        for (int i = 0; i <= n; ++i)
        {
            const double x = (double) i / kStepsPerCrossing;
            const double sinc = i == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double r = x / kZeroCrossings;
            const double w = besselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
            t[(size_t) i] = (float) (sinc * w);
        }
        return t; // the extra zero at the end serves the interpolation at the edge
    }();
    return table;
}
} // namespace

std::vector<float> resample(const std::vector<float>& in, double fromRate, double toRate)
{
    if (fromRate == toRate || in.empty())
        return in;

    const double step = fromRate / toRate;                              // input samples per output sample
    const double cutoff = kPassFraction * std::min(1.0, toRate / fromRate); // of the input's Nyquist
    const double halfWidth = kZeroCrossings / cutoff;                   // in input samples
    const auto& table = kernelTable();
    const double tableScale = cutoff * kStepsPerCrossing;
    const auto outLength = (size_t) std::llround((double) in.size() * toRate / fromRate);
    const auto inLength = (long long) in.size();

    std::vector<float> out(outLength);
    const auto run = [&](size_t begin, size_t end) {
        for (size_t n = begin; n < end; ++n)
        {
            const double centre = (double) n * step;
            const long long first = std::max(0LL, (long long) std::ceil(centre - halfWidth));
            const long long last = std::min(inLength - 1, (long long) std::floor(centre + halfWidth));
            double acc = 0.0;
            for (long long k = first; k <= last; ++k)
            {
                const double pos = std::abs(centre - (double) k) * tableScale;
                const auto i = (size_t) pos;
                if (i >= table.size() - 1)
                    continue;
                const double frac = pos - (double) i;
                const double h = table[i] + (table[i + 1] - table[i]) * frac;
                acc += (double) in[(size_t) k] * h;
            }
            out[n] = (float) (acc * cutoff);
        }
    };

    // Every output sample stands on its own, so long signals are shared out among threads.
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    if (threads == 1 || outLength < 65536)
        run(0, outLength);
    else
    {
        std::vector<std::thread> pool;
        const size_t chunk = (outLength + threads - 1) / threads;
        for (size_t t = 0; t < threads; ++t)
            pool.emplace_back(run, std::min(outLength, t * chunk), std::min(outLength, (t + 1) * chunk));
        for (auto& th : pool)
            th.join();
    }
    return out;
}
} // namespace vantor::render
