// The reverb of HalcyraEngine: pre-delay, two four-stage diffuser chains, an eight-line
// feedback network with a Householder reflection, and an octave-up shimmer voice.
#include "HalcyraEngine.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
constexpr float kPi = juce::MathConstants<float>::pi;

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
        preBuf[(size_t) ch].assign((size_t) std::floor(0.2 * sr + 8.0), 0.0f);
        preIndex[ch] = 0;
        for (int k = 0; k < 4; ++k)
        {
            const float len = c * kDiffLen48k[k] * (ch == 0 ? 1.0f : 1.17f);
            auto& st = diffusers[(size_t) ch][(size_t) k];
            st.buf.assign((size_t) juce::jmax(8, (int) std::floor(len)), 0.0f);
            st.index = 0;
        }
    }

    for (int j = 0; j < 8; ++j)
    {
        auto& line = lines[(size_t) j];
        line.buf.assign((size_t) std::floor(c * kBaseLen48k[j] * 2.6f) + 64, 0.0f);
        line.index = 0;
        line.phase = 0.11f * (float) j;
        line.gain = 0.5f;
    }

    shimBuf.assign((size_t) juce::jmax((int) std::floor(0.045 * sr), 512), 0.0f);
    shimIndex = 0;
    shimPhase = 0.0f;
}

void HalcyraEngine::resetReverb()
{
    for (auto& b : preBuf)
        std::fill(b.begin(), b.end(), 0.0f);
    for (auto& chain : diffusers)
        for (auto& st : chain)
            std::fill(st.buf.begin(), st.buf.end(), 0.0f);
    for (auto& line : lines)
    {
        std::fill(line.buf.begin(), line.buf.end(), 0.0f);
        line.damp = line.dc = 0.0f;
    }
    std::fill(shimBuf.begin(), shimBuf.end(), 0.0f);
    shimLp = shimSt = 0.0f;
}

void HalcyraEngine::setReverbParams(const HalcyraParams& p, float u, float decayMultiplier, float dampMultiplier)
{
    // Float is the main macro: a bigger room, a longer decay and brighter damping together.
    roomTarget = juce::jlimit(0.6f, 2.5f, (1.1f * p.size + 0.5f) * (1.5f * u + 0.9f));
    sizeRamp.setTargetValue(roomTarget);

    t60 = juce::jlimit(0.5f, 24.0f, (1.1f * p.decay + 0.5f) * (14.4f * u + 1.6f) * decayMultiplier);

    shimmerRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, p.shimmer));

    const float maxPre = (float) preBuf[0].size() - 4.0f;
    predelayRamp.setTargetValue(juce::jlimit(1.0f, maxPre, 0.001f * p.predelayMs * (float) sampleRate));

    const float fd = juce::jlimit(1500.0f, 12000.0f, (3200.0f + 3600.0f * u) * dampMultiplier);
    dampCoef = (float) (1.0 - std::exp(-2.0 * juce::MathConstants<double>::pi * fd / sampleRate));

    // Each line loses 60 dB in T60 at its nominal length for this room size.
    for (int j = 0; j < 8; ++j)
        lines[(size_t) j].gain =
            juce::jmin(0.999f, std::pow(10.0f, -3.0f * kBaseLen48k[j] * roomTarget / (48000.0f * t60)));
}

float HalcyraEngine::shimmerVoice(float avg) noexcept
{
    shimLp += (avg - shimLp) * 0.012f;
    shimSt += ((avg - shimLp) - shimSt) * 0.55f;
    shimBuf[(size_t) shimIndex] = shimSt;

    const float V = (float) shimBuf.size();
    shimPhase = wrap01(shimPhase + 1.0f / V);
    const float phase2 = wrap01(shimPhase + 0.5f);
    // Each head's delay shrinks one sample per sample: it reads at twice the write speed.
    const float d1 = juce::jlimit(2.0f, V - 2.0f, (1.0f - shimPhase) * V);
    const float d2 = juce::jlimit(2.0f, V - 2.0f, (1.0f - phase2) * V);
    const float z = readInterp(shimBuf, shimIndex, d1) * std::sin(kPi * shimPhase)
                    + readInterp(shimBuf, shimIndex, d2) * std::sin(kPi * phase2);
    if (++shimIndex >= (int) shimBuf.size())
        shimIndex = 0;
    return z;
}

void HalcyraEngine::processReverb(float& left, float& right) noexcept
{
    // Pre-delay.
    const float d = juce::jmax(1.0f, predelayRamp.getNextValue());
    float in[2] = { left, right };
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& buf = preBuf[(size_t) ch];
        int& index = preIndex[ch];
        buf[(size_t) index] = in[ch];
        in[ch] = readInterp(buf, index, d);
        if (++index >= (int) buf.size())
            index = 0;
    }

    // Diffusion.
    for (int ch = 0; ch < 2; ++ch)
        for (auto& st : diffusers[(size_t) ch])
        {
            const float stored = st.buf[(size_t) st.index];
            const float v = in[ch] + kDiffusion * stored;
            st.buf[(size_t) st.index] = v;
            in[ch] = stored - kDiffusion * v;
            if (++st.index >= (int) st.buf.size())
                st.index = 0;
        }
    const float dL = in[0], dR = in[1];

    // Taps of the eight modulated lines.
    const float s = sizeRamp.getNextValue();
    const float c = lenScale;
    const float inv = (float) (1.0 / sampleRate);
    float tap[8];
    float sum = 0.0f;
    for (int j = 0; j < 8; ++j)
    {
        auto& line = lines[(size_t) j];
        line.phase = wrap01(line.phase + kLineModRate[j] * inv);
        float delay = c * kBaseLen48k[j] * s + 6.0f * c * std::sin(kTwoPi * line.phase);
        delay = delay < 16.0f ? 16.0f : juce::jmin(delay, (float) line.buf.size() - 4.0f);
        tap[j] = readInterp(line.buf, line.index, delay);
        sum += tap[j];
    }
    const float avg = 0.25f * sum;

    // Shimmer: an octave-up copy of the tail, fed back with alternating signs.
    const float k = shimmerRamp.getNextValue();
    const float z = k > 0.001f ? shimmerVoice(avg) : 0.0f;

    // Feedback through the Householder reflection I - (2/8) * ones (tap - avg).
    const float K = 0.36f * k * z;
    const float H = 0.5f * dL, J = 0.5f * dR;
    const float inject[8] = { H + K, J + K, H - K, J - K, H + K, J + K, H - K, J - K };
    for (int j = 0; j < 8; ++j)
    {
        auto& line = lines[(size_t) j];
        line.damp += ((tap[j] - avg) * line.gain - line.damp) * dampCoef;
        line.dc += (line.damp - line.dc) * dcCoef;
        line.buf[(size_t) line.index] = (line.damp - line.dc) + inject[j];
        if (++line.index >= (int) line.buf.size())
            line.index = 0;
    }

    left = 0.4f * (tap[0] - tap[1] + tap[2] - tap[3]);
    right = 0.4f * (tap[4] - tap[5] + tap[6] - tap[7]);
}
