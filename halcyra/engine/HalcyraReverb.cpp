// The reverb of HalcyraEngine: pre-delay, two four-stage diffuser chains, an eight-line
// feedback network with a Householder reflection, and an octave-up shimmer voice.
#include "HalcyraEngine.h"

#include <cmath>

namespace
{
namespace fast = halcyra::fast;


// Nominal sizes at 48 kHz; every length scales with the sample rate.
constexpr float kBaseLen48k[8] = { 1433, 1601, 1867, 2053, 2251, 2399, 2687, 2999 };
constexpr float kDiffLen48k[4] = { 141, 107, 379, 277 };
constexpr float kLineModRate[8] = { 0.071f, 0.097f, 0.113f, 0.127f, 0.151f, 0.179f, 0.199f, 0.223f };

constexpr float kDiffusion = 0.62f;

inline float wrap01(float p) noexcept { return p >= 1.0f ? p - 1.0f : p; }
} // namespace

void HalcyraEngine::prepareReverb()
{
    const double sr = sampleRate;
    lenScale = (float) (sr / 48000.0);
    const float c = lenScale;

    for (int ch = 0; ch < 2; ++ch)
    {
        preBuf[(size_t) ch].allocate((int) std::floor(0.2 * sr + 8.0));
        for (int k = 0; k < 4; ++k)
        {
            const float len = c * kDiffLen48k[k] * (ch == 0 ? 1.0f : 1.17f);
            diffusers[(size_t) ch][(size_t) k].allocate(juce::jmax(8, (int) std::floor(len)));
        }
    }

    for (int j = 0; j < 8; ++j)
    {
        auto& line = lines[(size_t) j];
        line.allocate((int) std::floor(c * kBaseLen48k[j] * 2.6f) + 64, 1);
        linePhase[j] = 0.11f * (float) j;
        lineGain[j] = 0.5f;
        lineInc[j] = (float) (kLineModRate[j] / sr);
        lineBase[j] = c * kBaseLen48k[j];
        lineMax[j] = (float) line.len - 4.0f;
        const double step = 2.0 * juce::MathConstants<double>::pi * kLineModRate[j] / sr;
        lineStepC[j] = (float) std::cos(step);
        lineStepS[j] = (float) std::sin(step);
    }

    shimBuf.allocate(juce::jmax((int) std::floor(0.045 * sr), 512));
    shimPhase = 0.0f;
    invShimLen = 1.0f / (float) shimBuf.len;
    shimWindow.setStep(juce::MathConstants<double>::pi / shimBuf.len);
}

void HalcyraEngine::resetReverb()
{
    for (auto& b : preBuf)
        b.clear();
    for (auto& chain : diffusers)
        for (auto& st : chain)
            st.clear();
    for (int j = 0; j < 8; ++j)
    {
        lines[(size_t) j].clear();
        lineDamp[j] = lineDc[j] = 0.0f;
    }
    shimBuf.clear();
    shimLp = shimSt = 0.0f;
}

void HalcyraEngine::setReverbParams(const HalcyraParams& p, float u, float decayMultiplier, float dampMultiplier)
{
    // Float is the main macro: a bigger room, a longer decay and brighter damping together.
    roomTarget = juce::jlimit(0.6f, 2.5f, (1.1f * p.size + 0.5f) * (1.5f * u + 0.9f));
    sizeRamp.setTargetValue(roomTarget);

    t60 = juce::jlimit(0.5f, 24.0f, (1.1f * p.decay + 0.5f) * (14.4f * u + 1.6f) * decayMultiplier);

    shimmerRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, p.shimmer));

    const float maxPre = (float) preBuf[0].len - 4.0f;
    predelayRamp.setTargetValue(juce::jlimit(1.0f, maxPre, 0.001f * p.predelayMs * (float) sampleRate));

    const float fd = juce::jlimit(1500.0f, 12000.0f, (3200.0f + 3600.0f * u) * dampMultiplier);
    const double sr = sampleRate;
    dampCoef = memo.dampCoef(fd, [sr](float f) { return (float) (1.0 - std::exp(-2.0 * juce::MathConstants<double>::pi * f / sr)); });

    // Each line loses 60 dB in T60 at its nominal length for this room size.
    if (! (roomTarget == memo.gainRoom && t60 == memo.gainT60))
    {
        memo.gainRoom = roomTarget;
        memo.gainT60 = t60;
        for (int j = 0; j < 8; ++j)
            lineGain[j] = juce::jmin(0.999f, std::pow(10.0f, -3.0f * kBaseLen48k[j] * roomTarget / (48000.0f * t60)));
    }
}

void HalcyraEngine::processReverb(float& left, float& right) noexcept
{
    const float predelay = predelayRamp.getNextValue(), size = sizeRamp.getNextValue(), shimmer = shimmerRamp.getNextValue();
    reverbBlock(&left, &right, &left, &right, &predelay, &size, &shimmer, 1, false);
}

HALCYRA_HOT void HalcyraEngine::reverbBlock(const float* inL, const float* inR, float* left, float* right, const float* predelay,
                                const float* size, const float* shimmer, int n, bool highPass) noexcept
{
    // Pre-delay: each sample is written before the read, which reaches at least one back.
    // process() hands over the dry path and has the 130 Hz high-pass of the send done here,
    // in the same loop.
    float* pre = rampA;
    for (int i = 0; i < n; ++i)
        pre[i] = juce::jmax(1.0f, predelay[i]);
    auto run = [&](auto filtered) HALCYRA_INLINE {
        float* dataL = preBuf[0].buf.data();
        float* dataR = preBuf[1].buf.data();
        const int len = preBuf[0].len;
        int index = preBuf[0].index; // both buffers move together
        float lpL = preLp[0], lpR = preLp[1];
        const float c = preCoef;
        for (int i = 0; i < n; ++i)
        {
            float sL = inL[i], sR = inR[i];
            if constexpr (decltype(filtered)::value)
            {
                lpL += (sL - lpL) * c;
                lpR += (sR - lpR) * c;
                sL -= lpL;
                sR -= lpR;
            }
            dataL[index] = sL;
            dataR[index] = sR;
            left[i] = readAt(dataL, len, index, pre[i]);
            right[i] = readAt(dataR, len, index, pre[i]);
            if (++index >= len)
                index = 0;
        }
        preBuf[0].index = preBuf[1].index = index;
        preLp[0] = lpL;
        preLp[1] = lpR;
    };
    if (highPass)
        run(std::true_type {});
    else
        run(std::false_type {});

    // Diffusion: Schroeder all-passes.
    for (auto& st : diffusers[0])
        allPassRun(st, left, kDiffusion, n);
    for (auto& st : diffusers[1])
        allPassRun(st, right, kDiffusion, n);

    // The shortest delay any line can take in this chunk bounds the sub-blocks: then no tap
    // of a sub-block reaches a sample the same sub-block writes, and the network can read
    // all its taps first and write all its lines after. (The size ramp is linear, so its
    // smallest value is at one end.)
    const float smallest = juce::jmin(size[0], size[n - 1]);
    float shortest = 1.0e9f;
    for (int j = 0; j < 8; ++j)
        shortest = juce::jmin(shortest, juce::jmin(lineMax[j], lineBase[j] * smallest - 6.0f * lenScale));
    // Delays never fall below 16 samples; a sample of margin covers rounding.
    const int safe = juce::jmax(16, (int) shortest - 1);
    const int step = juce::jmin(safe, kNetBlock);
    for (int done = 0; done < n; done += step)
    {
        const int m = juce::jmin(step, n - done);
        networkBlock(left + done, right + done, size + done, shimmer + done, m);
    }
}

// The shimmer voice, with its state in locals for the length of a loop: an octave-up copy
// of the tail, fed back with alternating signs. Each head's delay shrinks one sample per
// sample: it reads at twice the write speed.
struct HalcyraEngine::ShimmerVoice
{
    HalcyraEngine& e;
    float* const buf;
    const int len;
    int index;
    float lp, st, phase;
    fast::Rotor window;
    bool idle;
    const float V, inv;

    explicit ShimmerVoice(HalcyraEngine& engine)
        : e(engine), buf(e.shimBuf.buf.data()), len(e.shimBuf.len), index(e.shimBuf.index), lp(e.shimLp), st(e.shimSt),
          phase(e.shimPhase), window(e.shimWindow), idle(e.shimIdle), V((float) len), inv(e.invShimLen)
    {
    }
    ~ShimmerVoice()
    {
        e.shimBuf.index = index;
        e.shimLp = lp;
        e.shimSt = st;
        e.shimPhase = phase;
        e.shimWindow = window;
        e.shimIdle = idle;
    }

    // The level is at or below 0.001: nothing runs and the buffer is not written.
    HALCYRA_INLINE float rest() noexcept
    {
        idle = true;
        return 0.0f;
    }

    HALCYRA_INLINE float run(float avg) noexcept
    {
        if (idle)
        {
            // Back from a rest: start from silence, not from the tail it heard before.
            std::fill(buf, buf + len, 0.0f);
            lp = st = 0.0f;
            idle = false;
        }
        lp += (avg - lp) * 0.012f;
        st += ((avg - lp) - st) * 0.55f;
        buf[index] = st;
        phase = wrap01(phase + inv);
        window.advance();
        const float phase2 = wrap01(phase + 0.5f);
        const float d1 = juce::jlimit(2.0f, V - 2.0f, (1.0f - phase) * V);
        const float d2 = juce::jlimit(2.0f, V - 2.0f, (1.0f - phase2) * V);
        // Windows sin(pi phase) and sin(pi phase2) = |cos(pi phase)|.
        const float z = readAt(buf, len, index, d1) * std::abs(window.s) + readAt(buf, len, index, d2) * std::abs(window.c);
        if (++index >= len)
            index = 0;
        return z;
    }
};

HALCYRA_HOT void HalcyraEngine::networkBlock(float* left, float* right, const float* size, const float* shimmer, int m) noexcept
{
    using namespace halcyra::simd;

    // The lines' delays, sample by sample and four lines to a vector. The modulation sines
    // turn by rotation; their phases advance alongside for the next anchoring.
    {
        f4 ph[2], lc[2], ls[2], base[2], cap[2], inc[2], sc[2], ss[2];
        for (int h = 0; h < 2; ++h)
        {
            ph[h] = load(linePhase + 4 * h);
            lc[h] = load(lineCos + 4 * h);
            ls[h] = load(lineSin + 4 * h);
            base[h] = load(lineBase + 4 * h);
            cap[h] = load(lineMax + 4 * h);
            inc[h] = load(lineInc + 4 * h);
            sc[h] = load(lineStepC + 4 * h);
            ss[h] = load(lineStepS + 4 * h);
        }
        const f4 depth = splat(6.0f * lenScale), one = splat(1.0f), zero = splat(0.0f), shortest = splat(16.0f);
        for (int i = 0; i < m; ++i)
        {
            const f4 s = splat(size[i]);
            for (int h = 0; h < 2; ++h)
            {
                const f4 p = ph[h] + inc[h];
                ph[h] = p - (p >= one ? one : zero);
                const f4 nc = lc[h] * sc[h] - ls[h] * ss[h];
                ls[h] = ls[h] * sc[h] + lc[h] * ss[h];
                lc[h] = nc;
                store(netDelay[i] + 4 * h, max(min(base[h] * s + depth * ls[h], cap[h]), shortest));
            }
        }
        for (int h = 0; h < 2; ++h)
        {
            store(linePhase + 4 * h, ph[h]);
            store(lineCos + 4 * h, lc[h]);
            store(lineSin + 4 * h, ls[h]);
            // The rest of the last group reads as far back as each line allows: always
            // inside the line, and never used.
            for (int i = m; i < ((m + 3) & ~3); ++i)
                store(netDelay[i] + 4 * h, cap[h]);
        }
    }

    // Taps, line by line, four samples at a time. Each line's write index stands i samples
    // further on at sample i and its delay is more than i, so every read lands in what the
    // line held before this sub-block. Where a group's four delays share their whole part
    // and do not straddle the line's end, the group reads two runs of neighbouring samples
    // (the copy of the first sample after the last covers the far end).
    for (int g = 0; g < m; g += 4)
    {
        for (int h = 0; h < 2; ++h)
        {
            f4 d[4] = { load(netDelay[g] + 4 * h), load(netDelay[g + 1] + 4 * h), load(netDelay[g + 2] + 4 * h),
                        load(netDelay[g + 3] + 4 * h) };
            transpose(d);
            for (int k = 0; k < 4; ++k)
            {
                const int j = 4 * h + k;
                const auto& line = lines[(size_t) j];
                const float* data = line.buf.data();
                const i4 whole = truncate(d[k]);
                const f4 frac = d[k] - toFloat(whole);
                // The sample one past the whole delay (readAt's far one) for the group's first
                // sample; lane t reads at q + t - shift[t].
                int q = line.index + g - whole[0] - 1;
                if (q < 0)
                    q += line.len;
                const i4 shift = whole - whole[0];
                if (all(shift == 0) && q + 4 <= line.len)
                {
                    const f4 far = load(data + q), near = load(data + q + 1);
                    store(netTap[j] + g, near + (far - near) * frac);
                }
                else
                {
                    // The room is moving, or the group straddles the line's end: each lane
                    // finds its own pair.
                    i4 lane = line.index + g + i4 { 0, 1, 2, 3 } - whole - 1;
                    lane += (lane < 0) & line.len;
                    const float* const rows[4] = { data, data, data, data };
                    f4 far, near;
                    loadPairs(rows, lane, far, near);
                    store(netTap[j] + g, near + (far - near) * frac);
                }
            }
        }

        // The taps' sum in the lines' order; the wet outputs.
        const f4 t0 = load(netTap[0] + g), t1 = load(netTap[1] + g), t2 = load(netTap[2] + g), t3 = load(netTap[3] + g),
                 t4 = load(netTap[4] + g), t5 = load(netTap[5] + g), t6 = load(netTap[6] + g), t7 = load(netTap[7] + g);
        store(netAvg + g, 0.25f * (t0 + t1 + t2 + t3 + t4 + t5 + t6 + t7));
        store(netOutL + g, 0.4f * (t0 - t1 + t2 - t3));
        store(netOutR + g, 0.4f * (t4 - t5 + t6 - t7));
    }

    {
        ShimmerVoice voice(*this);
        for (int i = 0; i < m; ++i)
            netShim[i] = shimmer[i] > 0.001f ? voice.run(netAvg[i]) : voice.rest();
    }

    // Feedback through the Householder reflection I - (2/8) * ones (tap - avg), damped and
    // DC-blocked per line: sample by sample across the lines (the filters' chains run four
    // lines to a vector), turned back into runs per line for the writes.
    {
        f4 damp[2], dc[2], gain[2];
        for (int h = 0; h < 2; ++h)
        {
            damp[h] = load(lineDamp + 4 * h);
            dc[h] = load(lineDc + 4 * h);
            gain[h] = load(lineGain + 4 * h);
        }
        const f4 dampC = splat(dampCoef), dcC = splat(dcCoef);
        for (int g = 0; g < m; g += 4)
        {
            const int count = juce::jmin(4, m - g);
            f4 tap[2][4], feed[2][4];
            for (int h = 0; h < 2; ++h)
            {
                for (int k = 0; k < 4; ++k)
                    tap[h][k] = load(netTap[4 * h + k] + g);
                transpose(tap[h]); // tap[h][t]: lines 4h..4h+3 at sample g + t
            }
            for (int t = 0; t < count; ++t)
            {
                const int i = g + t;
                const float K = 0.36f * shimmer[i] * netShim[i];
                const float H = 0.5f * left[i], J = 0.5f * right[i];
                // Lines 0 and 4 take H + K, 1 and 5 J + K, 2 and 6 H - K, 3 and 7 J - K.
                const f4 inject = f4 { H, J, H, J } + f4 { K, K, -K, -K };
                const f4 avg = splat(netAvg[i]);
                for (int h = 0; h < 2; ++h)
                {
                    damp[h] += ((tap[h][t] - avg) * gain[h] - damp[h]) * dampC;
                    dc[h] += (damp[h] - dc[h]) * dcC;
                    feed[h][t] = (damp[h] - dc[h]) + inject;
                }
            }
            for (int h = 0; h < 2; ++h)
            {
                transpose(feed[h]);
                for (int k = 0; k < 4; ++k)
                    store(netFeed[4 * h + k] + g, feed[h][k]);
            }
        }
        for (int h = 0; h < 2; ++h)
        {
            store(lineDamp + 4 * h, damp[h]);
            store(lineDc + 4 * h, dc[h]);
        }
    }

    // Each line takes its run of feedback in up to two pieces around its end, and keeps the
    // copy of its first sample.
    for (int j = 0; j < 8; ++j)
    {
        auto& line = lines[(size_t) j];
        float* d = line.buf.data();
        const int first = juce::jmin(m, line.len - line.index);
        std::copy(netFeed[j], netFeed[j] + first, d + line.index);
        std::copy(netFeed[j] + first, netFeed[j] + m, d);
        line.index += m;
        if (line.index >= line.len)
            line.index -= line.len;
        d[line.len] = d[0];
    }

    std::copy(netOutL, netOutL + m, left);
    std::copy(netOutR, netOutR + m, right);
}
