/*
 * Lets tests run a HalcyraEngine's stages one by one, read its derived values and inspect its
 * signal state. Beside the single calls and block forms, processSampleBySample() works the whole
 * chain one frame at a time, as a reference for process(). All of this moves the engine's own
 * ramps, filters and delay lines, so comparing the two paths takes two engines prepared alike and
 * given the same parameters. The helpers at the end supply parameter sets and render a buffer in
 * blocks.
 */
#pragma once
// Test access to HalcyraEngine's per-sample stages and derived control values.
#include "engine/HalcyraEngine.h"

#include <cmath>
#include <string>
#include <vector>

struct HalcyraEngineProbe
{
    // Not owned: the engine must outlive the probe.
    HalcyraEngine& e;

    using Ramp = HalcyraEngine::Ramp;

    // Takes the ramps' end values, so a new setting counts in full at once and the ramps stay
    // where they are.
    float haze(int channel, float x)
    {
        // The haze ramps normally advance once per frame inside process().
        e.driveNow = e.driveRamp.getTargetValue();
        e.smearNow = e.smearRamp.getTargetValue();
        return e.haze(channel, x);
    }
    float hazeCoef() const { return e.hazeCoef; }
    // Direct stage calls: anchor the oscillators first, as process() does every few samples.
    float pitch(float x)
    {
        e.anchorOscillators();
        return e.pitchDownSample(x);
    }
    bool pitchActive() const { return e.pitchActive; }
    int pitchWindow() const { return e.pitchWindow; }
    float reverse(float x)
    {
        e.anchorOscillators();
        return e.processReverse(x);
    }
    int reverseLength() const { return e.reverseLen; }
    // One value of the static bed, from the engine's seeded generator.
    float staticSample()
    {
        // The seed is copied once. Copying it on each call would keep restarting the noise from
        // the same point.
        if (! staticSeeded)
        {
            e.noiseSeed = (juce::uint64) e.rng.getSeed();
            staticSeeded = true;
        }
        e.anchorOscillators();
        return e.genStatic();
    }
    // Shared by staticSample() and processSampleBySample(), whichever runs first. It lives in the
    // probe, so a second probe on the same engine would seed the noise again.
    bool staticSeeded = false;
    juce::int64 staticSeed() const { return e.rng.getSeed(); }
    void reverb(float& l, float& r)
    {
        e.anchorOscillators();
        e.processReverb(l, r);
    }

    // Block forms, for the stage benchmarks (n up to the engine's chunk length).
    static constexpr int kChunk = HalcyraEngine::kChunk;
    // Unlike haze(), this moves both ramps on by n values.
    void hazeBlock(const float* l, const float* r, float* outL, float* outR, int n)
    {
        float drive[kChunk], smear[kChunk];
        HalcyraEngine::fillRamp(e.driveRamp, drive, n);
        HalcyraEngine::fillRamp(e.smearRamp, smear, n);
        e.hazeBlock(l, r, outL, outR, drive, smear, n);
    }
    // Adds no anchoring of its own, unlike pitch(); callers have anchor() for that.
    void pitchBlock(float* x, int n) { e.pitchBlock(x, n); }
    void reverseBlock(const float* x, float* out, int n) { e.reverseBlock(x, out, n); }
    void reverbBlock(float* l, float* r, int n)
    {
        float predelay[kChunk], size[kChunk], shimmer[kChunk];
        HalcyraEngine::fillRamp(e.predelayRamp, predelay, n);
        HalcyraEngine::fillRamp(e.sizeRamp, size, n);
        HalcyraEngine::fillRamp(e.shimmerRamp, shimmer, n);
        // The same arrays serve as input and output, so l and r are overwritten.
        e.reverbBlock(l, r, l, r, predelay, size, shimmer, n, false);
    }
    void staticBlock(const float* level, float* bed, int n) { e.staticBlock(level, bed, n); }
    void crtBlock(float* l, float* r, int n) { e.crtBlock(l, r, n); }
    void anchor() { e.anchorOscillators(); }
    // Every ramp's next n values (process() fills them once per chunk).
    void fillRamps(int n)
    {
        // Row r of the engine's rampValues belongs to the r-th ramp of allRamps(), so the two must
        // be walked in the same order.
        const auto ramps = e.allRamps();
        float* outs[HalcyraEngine::kNumRamps];
        for (int r = 0; r < HalcyraEngine::kNumRamps; ++r)
            outs[r] = e.rampValues[r];
        HalcyraEngine::Ramp::fill(ramps.data(), outs, HalcyraEngine::kNumRamps, n);
    }
    // Sets every ramp moving towards a new target.
    void moveRamps(float to)
    {
        for (auto* r : e.allRamps())
            r->setTargetValue(to);
    }

    // A limiter at 0.86 on the pair: the envelope follows the louder side, and no sample
    // leaves above the ceiling.
    static void limit(float& env, float& oL, float& oR)
    {
        const float level = std::max(std::abs(oL), std::abs(oR));
        // Rises fast and falls slowly, so the gain comes back gradually after a peak.
        env += (level - env) * (level > env ? 0.35f : 0.0006f);
        // Counting the level itself catches a peak the envelope has not reached yet, and the 0.86
        // floor keeps the gain from going above 1. From env 0 and level 1.72, env becomes 0.602,
        // over is 1.72 and the peak leaves at 0.86.
        const float over = std::max({ env, level, 0.86f });
        oL *= 0.86f / over;
        oR *= 0.86f / over;
    }

    // process() as the chain reads, one sample frame at a time through the per-sample
    // stages, with plain arithmetic (the library's power function) between them. The
    // oscillators are anchored where process() anchors them, every chunk from the block's
    // start.
    void processSampleBySample(juce::AudioBuffer<float>& buffer)
    {
        const int n = buffer.getNumSamples(), chs = buffer.getNumChannels();
        if (chs == 0 || n == 0)
            return;
        float* left = buffer.getWritePointer(0);
        // With one channel the left input feeds both sides of the chain, and only the left result
        // is written.
        float* right = chs > 1 ? buffer.getWritePointer(1) : nullptr;
        if (! staticSeeded)
        {
            e.noiseSeed = (juce::uint64) e.rng.getSeed();
            staticSeeded = true;
        }
        for (int i = 0; i < n; ++i)
        {
            if (i % kChunk == 0)
                e.anchorOscillators();
            const float inL = HalcyraEngine::conditioned(left[i]);
            const float inR = right != nullptr ? HalcyraEngine::conditioned(right[i]) : inL;

            e.driveNow = e.driveRamp.getNextValue();
            e.smearNow = e.smearRamp.getNextValue();
            float xL = e.haze(0, inL), xR = e.haze(1, inR);
            // The pitch stage works on the average of both sides, so from here the signal is mono
            // while it is on.
            if (e.pitchActive)
                xL = xR = e.pitchDownSample(0.5f * (xL + xR));
            // The stage is called on every frame, even at a level of 0, so its input has no gaps
            // when the level comes up again.
            const float a = e.reverseRamp.getNextValue();
            const float r = e.processReverse(0.5f * (xL + xR)) * a;
            xL += r;
            xR += r;

            // Subtracting a one-pole low-pass leaves a high-pass. Only the reverb's input is
            // thinned this way; xL and xR keep their lows for the direct part below.
            e.preLp[0] += (xL - e.preLp[0]) * e.preCoef;
            e.preLp[1] += (xR - e.preLp[1]) * e.preCoef;
            float wL = xL - e.preLp[0], wR = xR - e.preLp[1];
            e.processReverb(wL, wR);

            float yL = 0.55f * xL + wL, yR = 0.55f * xR + wR;
            e.postLp[0] += (yL - e.postLp[0]) * e.postCoef;
            e.postLp[1] += (yR - e.postLp[1]) * e.postCoef;
            yL -= e.postLp[0];
            yR -= e.postLp[1];
            // The ramp is read on every frame, outside the test, or it would stand still while the
            // stage is off. The stage gets the frame either way, through processChorus() or
            // chorusListen().
            const float c = e.chorusRamp.getNextValue();
            if (c > 0.001f)
            {
                yL = e.processChorus(0, yL, c);
                yR = e.processChorus(1, yR, c);
            }
            else
            {
                e.chorusListen(0, yL);
                e.chorusListen(1, yR);
            }
            const float s = e.staticRamp.getNextValue();
            if (s > 0.0001f)
            {
                // One value serves both sides. The call stays inside the test because drawing on
                // silent frames would shift the noise that follows.
                const float noise = 0.3f * s * e.genStatic();
                yL += noise;
                yR += noise;
            }
            if (e.warmth > 0.001f)
            {
                e.warmLp[0] += (yL - e.warmLp[0]) * e.warmCoef;
                e.warmLp[1] += (yR - e.warmLp[1]) * e.warmCoef;
                // At warmth 1, lows end up at about 0.65 + 2.2 = 2.85 times their level and highs
                // at 0.65.
                yL = yL * (1.0f - 0.35f * e.warmth) + e.warmLp[0] * 2.2f * e.warmth;
                yR = yR * (1.0f - 0.35f * e.warmth) + e.warmLp[1] * 2.2f * e.warmth;
            }
            if (e.glue > 0.001f)
            {
                const float env = std::max(std::abs(yL), std::abs(yR));
                e.glueEnv += (env - e.glueEnv) * (env > e.glueEnv ? 0.014f : 0.001f);
                // Below an envelope of 0.15 only the make-up gain applies. With glue at 1 and an
                // envelope of 0.6 the gain is 1.5 x 0.25^0.6, about 0.65.
                const float gain = (1.0f + 0.5f * e.glue)
                                   * (e.glueEnv > 0.15f ? std::pow(0.15f / e.glueEnv, 0.6f * e.glue) : 1.0f);
                yL *= gain;
                yR *= gain;
            }
            const float m = e.mixRamp.getNextValue();
            // The dry part is the conditioned input from before the haze stage, not the processed
            // signal.
            float oL = 1.5f * (yL * m + inL * (1.0f - m)), oR = 1.5f * (yR * m + inR * (1.0f - m));
            limit(e.limEnv, oL, oR);
            // Joins the straight part at 0.85 without a jump and can approach 1 at most. After the
            // limiter it only touches the last 0.01, taking 0.86 to just under 0.86.
            for (float* o : { &oL, &oR })
                if (std::abs(*o) > 0.85f)
                    *o = std::copysign(0.85f + 0.15f * halcyra::fast::tanh((std::abs(*o) - 0.85f) / 0.15f), *o);
            if (e.crtOn)
            {
                // Takes a new frame once every crtHold frames and repeats it in between. With
                // crtHold 3 the counter goes 2, 1, 0, and the 0 takes the next one.
                if (--e.holdCounter <= 0)
                {
                    e.heldL = oL;
                    e.heldR = oR;
                    e.holdCounter = e.crtHold;
                }
                // Rounds to the nearest multiple of 1 / crtLevels: with 2048 levels, 0.1 becomes
                // 205 / 2048, about 0.1001.
                float qL = std::round(e.heldL * e.crtLevels) / e.crtLevels, qR = std::round(e.heldR * e.crtLevels) / e.crtLevels;
                if (e.crtMono)
                    qL = qR = 0.5f * (qL + qR);
                const float q = std::max(std::abs(qL), std::abs(qR));
                e.sqEnv += (q - e.sqEnv) * (q > e.sqEnv ? 0.3f : 0.01f);
                if (e.sqEnv > 0.25f)
                {
                    // squash blends between no change and pulling the envelope down to 0.25. At an
                    // envelope of 0.5 the gain is 0.5 with squash 1 and 0.75 with squash 0.5.
                    qL *= (0.25f / e.sqEnv - 1.0f) * e.squash + 1.0f;
                    qR *= (0.25f / e.sqEnv - 1.0f) * e.squash + 1.0f;
                }
                oL = qL * (1.0f + 0.8f * e.squash);
                oR = qR * (1.0f + 0.8f * e.squash);
                // The make-up gain of up to 1.8 can lift the signal over the ceiling again, hence
                // a second limiter with an envelope of its own.
                limit(e.crtLimEnv, oL, oR);
            }
            // The output level comes last, so it does not change how hard the limiters and the CRT
            // stage work.
            const float v = e.outRamp.getNextValue();
            left[i] = oL * v;
            if (right != nullptr)
                right[i] = oR * v;
        }
    }

    // The first of the engine's signal states (filters, envelopes, every delay line)
    // that holds a value that is not finite or above `bound` in size, or "" when none does.
    std::string stateOutside(float bound) const
    {
        // Written as a negated comparison because every comparison with NaN is false; v > bound
        // would let NaN through.
        const auto bad = [bound](float v) { return ! (std::abs(v) <= bound); };
        const auto any = [&](const float* v, size_t n) {
            for (size_t i = 0; i < n; ++i)
                if (bad(v[i]))
                    return true;
            return false;
        };
        const auto line = [&](const HalcyraEngine::Delay& d) { return any(d.buf.data(), d.buf.size()); };
        // Copies of the current values. A pair of pointers copies the range between them, here
        // eight values. These groups are checked before the delay lines, so they are named first
        // when several are out of bounds.
        const std::pair<const char*, std::vector<float>> scalars[] = {
            { "filters", { e.hazeLp[0], e.hazeLp[1], e.preLp[0], e.preLp[1], e.postLp[0], e.postLp[1], e.warmLp[0],
                           e.warmLp[1] } },
            { "envelopes", { e.glueEnv, e.limEnv, e.sqEnv, e.crtLimEnv, e.heldL, e.heldR } },
            { "static bed", { e.rumble, e.rumbleLp, e.hiss, e.crackleAmp, e.drop } },
            { "reverb lines' filters", { e.lineDamp, e.lineDamp + 8 } },
            { "reverb lines' DC blockers", { e.lineDc, e.lineDc + 8 } },
            { "shimmer voice", { e.shimLp, e.shimSt } },
        };
        for (const auto& [name, values] : scalars)
            if (any(values.data(), values.size()))
                return name;
        for (const auto& chain : e.smearStages)
            for (const auto& st : chain)
                if (line(st))
                    return "smear";
        if (line(e.pitchBuf))
            return "pitch buffer";
        if (line(e.reverseBuf))
            return "reverse buffer";
        for (const auto& b : e.chorusBuf)
            if (line(b))
                return "chorus buffer";
        for (const auto& b : e.preBuf)
            if (line(b))
                return "pre-delay";
        for (const auto& chain : e.diffusers)
            for (const auto& st : chain)
                if (line(st))
                    return "diffusers";
        for (const auto& l : e.lines)
            if (line(l))
                return "reverb lines";
        if (line(e.shimBuf))
            return "shimmer buffer";
        return {};
    }

    float t60() const { return e.t60; }
    float lineGain(int j) const { return e.lineGain[j]; }
    int lineLength(int j) const { return e.lines[(size_t) j].len; }
    int diffuserLength(int chain, int k) const { return e.diffusers[(size_t) chain][(size_t) k].len; }
    int preDelayLength() const { return e.preBuf[0].len; }
    float preDelayTarget() const { return e.predelayRamp.getTargetValue(); }
    int shimmerLength() const { return e.shimBuf.len; }
    int shimmerWriteIndex() const { return e.shimBuf.index; }
    bool shimmerBufferSilent() const
    {
        // Compared with exactly zero, so even a tiny leftover counts as sound.
        for (float v : e.shimBuf.buf)
            if (v != 0.0f)
                return false;
        return true;
    }
};

namespace halcyra::test
{
// Every optional stage on.
inline HalcyraParams everyStage()
{
    // Whatever is not set here keeps its HalcyraParams default.
    HalcyraParams p;
    p.shimmer = 0.7f;
    p.crt = true;
    p.crtMono = false;
    p.staticAmt = 0.5f;
    p.noise = 3;
    p.reverse = 0.8f;
    p.chorus = 0.9f;
    return p;
}

// Every stage on, and the controls that lengthen, darken, drive or crush at their ends.
inline HalcyraParams extreme()
{
    HalcyraParams p = everyStage();
    p.noise = 2;
    p.mood = 3;
    p.size = p.decay = p.floatAmt = 1.0f;
    p.predelayMs = 120.0f;
    p.slow = 0.0f;
    p.crtRate = 8000.0f;
    p.squash = p.staticTone = p.glue = p.warmth = p.hazeDrive = p.smear = p.haze = 1.0f;
    return p;
}

// Processes the buffer in place in blocks, handing the record over before each block.
inline void render(HalcyraEngine& e, const HalcyraParams& p, juce::AudioBuffer<float>& buf, int block = 512)
{
    // The last block may be shorter. block must be above 0, as the loop advances by it, and the
    // engine must already be prepared.
    for (int start = 0; start < buf.getNumSamples(); start += block)
    {
        const int n = std::min(block, buf.getNumSamples() - start);
        juce::AudioBuffer<float> view(buf.getArrayOfWritePointers(), buf.getNumChannels(), start, n);
        e.setParams(p);
        e.process(view);
    }
}
} // namespace halcyra::test
