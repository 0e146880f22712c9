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
        line.allocate((int) std::floor(c * kBaseLen48k[j] * 2.6f) + 64);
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
    dampCoef = (float) (1.0 - std::exp(-2.0 * juce::MathConstants<double>::pi * fd / sampleRate));

    // Each line loses 60 dB in T60 at its nominal length for this room size.
    for (int j = 0; j < 8; ++j)
        lineGain[j] = juce::jmin(0.999f, std::pow(10.0f, -3.0f * kBaseLen48k[j] * roomTarget / (48000.0f * t60)));
}

float HalcyraEngine::shimmerVoice(float avg) noexcept
{
    shimLp += (avg - shimLp) * 0.012f;
    shimSt += ((avg - shimLp) - shimSt) * 0.55f;
    shimBuf.write(shimSt);

    const float V = (float) shimBuf.len;
    shimPhase = wrap01(shimPhase + invShimLen);
    shimWindow.advance();
    const float phase2 = wrap01(shimPhase + 0.5f);
    // Each head's delay shrinks one sample per sample: it reads at twice the write speed.
    const float d1 = juce::jlimit(2.0f, V - 2.0f, (1.0f - shimPhase) * V);
    const float d2 = juce::jlimit(2.0f, V - 2.0f, (1.0f - phase2) * V);
    // Windows sin(pi phase) and sin(pi phase2) = |cos(pi phase)|.
    const float z = readInterp(shimBuf, d1) * std::abs(shimWindow.s) + readInterp(shimBuf, d2) * std::abs(shimWindow.c);
    shimBuf.advance();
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
        buf.write(in[ch]);
        in[ch] = readInterp(buf, d);
        buf.advance();
    }

    // Diffusion: Schroeder all-passes.
    for (int ch = 0; ch < 2; ++ch)
        for (auto& st : diffusers[(size_t) ch])
        {
            float* data = st.buf.data();
            const float stored = data[st.index];
            const float v = in[ch] + kDiffusion * stored;
            data[st.index] = v;
            in[ch] = stored - kDiffusion * v;
            st.advance();
        }
    const float dL = in[0], dR = in[1];

    // Taps of the eight modulated lines. The modulation sines turn by rotation; their
    // phases advance alongside for the next anchoring.
    const float s = sizeRamp.getNextValue();
    const float depth = 6.0f * lenScale;
    alignas(16) float delay[8];
    for (int j = 0; j < 8; ++j)
    {
        const float ph = linePhase[j] + lineInc[j];
        linePhase[j] = ph - (float) (ph >= 1.0f);
        const float nc = lineCos[j] * lineStepC[j] - lineSin[j] * lineStepS[j];
        lineSin[j] = lineSin[j] * lineStepC[j] + lineCos[j] * lineStepS[j];
        lineCos[j] = nc;
        const float dl = lineBase[j] * s + depth * lineSin[j];
        const float capped = dl < lineMax[j] ? dl : lineMax[j];
        delay[j] = capped > 16.0f ? capped : 16.0f;
    }
    alignas(16) float tap[8];
    float sum = 0.0f;
    for (int j = 0; j < 8; ++j)
    {
        tap[j] = readInterp(lines[(size_t) j], delay[j]);
        sum += tap[j];
    }
    const float avg = 0.25f * sum;

    // Shimmer: an octave-up copy of the tail, fed back with alternating signs.
    const float k = shimmerRamp.getNextValue();
    const float z = k > 0.001f ? shimmerVoice(avg) : 0.0f;

    // Feedback through the Householder reflection I - (2/8) * ones (tap - avg), damped and
    // DC-blocked per line.
    const float K = 0.36f * k * z;
    const float H = 0.5f * dL, J = 0.5f * dR;
    alignas(16) const float inject[8] = { H + K, J + K, H - K, J - K, H + K, J + K, H - K, J - K };
    alignas(16) float feed[8];
    for (int j = 0; j < 8; ++j)
    {
        lineDamp[j] += ((tap[j] - avg) * lineGain[j] - lineDamp[j]) * dampCoef;
        lineDc[j] += (lineDamp[j] - lineDc[j]) * dcCoef;
        feed[j] = (lineDamp[j] - lineDc[j]) + inject[j];
    }
    for (int j = 0; j < 8; ++j)
    {
        auto& line = lines[(size_t) j];
        line.write(feed[j]);
        line.advance();
    }

    left = 0.4f * (tap[0] - tap[1] + tap[2] - tap[3]);
    right = 0.4f * (tap[4] - tap[5] + tap[6] - tap[7]);
}
