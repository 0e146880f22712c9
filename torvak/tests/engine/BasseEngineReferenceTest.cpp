// The engine's chunked, vectorised chain against the chain written out plainly: one
// sample at a time through every step in order, with the library's transcendental
// functions, in single and in double precision.
#include "BasseEngineTestUtil.h"

#include "vantor_test/Measure.h"
#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

// The chain in number type T, one sample at a time in the order of its steps. It takes
// its engine's smoothed values and control-rate designs (so it sees exactly the same
// parameters) and keeps every state of its own, in T.
template <typename T>
struct BasseEngineReference
{
    struct Section // transposed direct form II, as the framework's filter
    {
        // The default coefficients pass the input through unchanged until `take` is called. s1 and
        // s2 are the running state and are separate from the design.
        T b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;
        // Copies the design only and leaves s1 and s2 alone, so `process` can take a redesigned
        // filter every block without a break in the signal.
        void take(const basse::Biquad& f)
        {
            // JUCE stores a second-order filter as b0, b1, b2, a1, a2, already divided by a0, so
            // there is no a0 to read.
            const float* c = f.coefficients->getRawCoefficients();
            b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
        }
        T operator()(T x)
        {
            // The order matters: y needs the old s1, and the new s1 needs the old s2, so s2 is
            // written last.
            const T y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
        // Sets states of magnitude 1e-8 or less to zero. `process` does this at the end of a
        // block, and only for the cabLp, body and pres filters.
        void flush()
        {
            for (T* v : { &s1, &s2 })
                if (std::abs(*v) <= T(1.0e-8))
                    *v = 0;
        }
    };

    // Held by reference, so the engine must outlive this object. `process` advances the engine's
    // smoothers, so the same engine must not also render audio itself, or its ramps would run too
    // fast.
    BasseEngine& e;
    // compGain starts at 1, meaning no reduction; a start at 0 would fade the signal in.
    T compEnv = 0, compGain = 1, scEnv = 0, filtEnv = 0;
    // The phases accumulate in single precision in either type, as the chain does.
    float pumpPhase = 0, chorusPhase = 0, phaserPhase = 0;
    // octSign and subSign only ever hold +1 or -1; they are flipped by zero crossings and are
    // never 0.
    T octPrev = 0, octSign = 1, octEnv = 0, octUpDc = 0, subSign = 1, subEnv = 0, subPrev = 0, gtrOctEnv = 0;
    // cross[0] has two uses: channel 0's own low band, or the single low band shared by both
    // channels when monoLow is on.
    T dc[2] {}, wetDc1[2] {}, wetDc2[2] {}, cross[2] {}, ic1[2] {}, ic2[2] {}, phaser[2][4] {}, fast[2] {}, slow[2] {};
    Section octTrack, subTrack, subSmooth, gtrOctHp, gtrOctLp, drive[2], growl[2], body[2], pres[2], cabLp[2], out[2];
    std::vector<T> chorus[2], hist[2];
    int chorusPos[2] = { 0, 0 }, histPos[2] = { 0, 0 };
    // Which stages ran in the last block: filter, phaser, cabinet, growl, octave generator,
    // sub, guitar octave, channel 1's own low band.
    bool ran[8] {};

    // Right after the engine's prepare (and any loadCabIR).
    explicit BasseEngineReference(BasseEngine& engine) : e(engine)
    {
        // These designs are read once, here. The body, pres and cabLp designs are read again in
        // every block by `process`.
        octTrack.take(e.octTrackLp);
        subTrack.take(e.subTrackLp);
        subSmooth.take(e.subSmoothLp);
        gtrOctHp.take(e.gtrOctHp);
        gtrOctLp.take(e.gtrOctLp);
        for (int k = 0; k < 2; ++k)
        {
            drive[k].take(e.driveLp[(size_t) k]);
            growl[k].take(e.growlBp[(size_t) k]);
            out[k].take(e.outLp[(size_t) k]);
            chorus[k].assign(e.chorusBuf[(size_t) k].size(), T(0));
            // The history is as long as the impulse response at this moment, so loading another
            // response later would leave it at the wrong length for `cabinet`.
            hist[k].assign(e.cabIrTaps.size(), T(0));
        }
    }

    // Direct convolution over a ring of the last n inputs. With no taps the signal passes through
    // unchanged.
    T cabinet(int k, T v)
    {
        const int n = (int) e.cabIrTaps.size();
        if (n == 0)
            return v;
        hist[k][(size_t) histPos[k]] = v;
        T acc = 0;
        for (int i = 0; i < n; ++i)
        {
            // With n = 4 and histPos = 1, i = 0..3 gives 1, 0, -1, -2, which wrap to slots 1, 0,
            // 3, 2: newest to oldest.
            const int at = histPos[k] - i; // (histPos - i) mod n
            acc += T(e.cabIrTaps[(size_t) i]) * hist[k][(size_t) (at < 0 ? at + n : at)];
        }
        // Advances only after the sum, because the loop counts back from the slot just written.
        histPos[k] = (histPos[k] + 1) % n;
        return acc;
    }

    static T clamp(T v, T lo, T hi) { return v < lo ? lo : v > hi ? hi : v; }
    // A sample that is not a number is silence; a finite one is kept within +-1e4.
    static T input(float v) { return std::isfinite(v) ? clamp(T(v), T(-1.0e4), T(1.0e4)) : T(0); }
    // The weights 0.68 and 0.32 add up to 1, so the result stays within +-1. The v * v term makes
    // the two polarities bend differently.
    static T shape(T v) { return T(0.68) * std::tanh(T(0.22) * v * v + 2 * v) + T(0.32) * clamp(T(1.5) * v, -1, 1); }
    // One step of a one-pole follower. It returns the state after the update, so `x - follow(...)`
    // subtracts the new value, not the previous one. A coefficient of 0 holds the state and 1
    // jumps to x.
    static T follow(T& state, T x, T coef) { return state += (x - state) * coef; }

    // Works in place on at most two channels. An empty buffer returns before anything moves, so
    // neither the states nor `ran` change.
    void process(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* side)
    {
        const int n = buffer.getNumChannels(), numSamples = buffer.getNumSamples();
        if (n == 0 || numSamples == 0)
            return;
        // Must come before the designs and switches are read below, and after the caller's
        // setParams, so that this block runs on its own settings.
        e.updateControlRate();
        for (int k = 0; k < 2; ++k)
        {
            body[k].take(e.bodyPeak[(size_t) k]);
            pres[k].take(e.presPeak[(size_t) k]);
            cabLp[k].take(e.cabLp[(size_t) k]);
        }
        // A stage switched on again starts from rest (channel 1's own low band from the
        // shared one); the chorus line needs nothing, being written while off.
        const bool runs[8] = { e.filterOn,           e.phaserOn,          e.cabIrOn, e.growlAmt > 0.001f, e.octOn,
                               e.subLevel > 0.001f, e.gtrOctAmt > 0.001f, n >= 2 && ! e.monoLow };
        // True only on the change from off to on. `ran` starts all false, so a stage that is on in
        // the very first block also restarts, which finds its states already at rest.
        const auto restarts = [&](int stage) { return runs[stage] && ! ran[stage]; };
        const auto rest = [](std::initializer_list<T*> states) {
            for (T* v : states)
                *v = 0;
        };
        if (restarts(0))
            rest({ &ic1[0], &ic1[1], &ic2[0], &ic2[1], &filtEnv });
        if (restarts(1))
            for (auto& ch : phaser)
                for (T& v : ch)
                    v = 0;
        if (restarts(2))
            for (auto& h : hist)
                std::fill(h.begin(), h.end(), T(0));
        if (restarts(3))
            rest({ &growl[0].s1, &growl[0].s2, &growl[1].s1, &growl[1].s2 });
        if (restarts(4))
        {
            // The divider restarts with its sign at +1 as well as its filter at zero, otherwise
            // its polarity would depend on how the previous run ended.
            rest({ &octTrack.s1, &octTrack.s2, &octPrev, &octEnv, &octUpDc });
            octSign = 1;
        }
        if (restarts(5))
        {
            rest({ &subTrack.s1, &subTrack.s2, &subSmooth.s1, &subSmooth.s2, &subPrev, &subEnv });
            subSign = 1;
        }
        if (restarts(6))
            rest({ &gtrOctHp.s1, &gtrOctHp.s2, &gtrOctLp.s1, &gtrOctLp.s2, &gtrOctEnv });
        if (restarts(7))
            cross[1] = cross[0];
        // Recorded for stopped stages too; that is how their next start is recognised.
        std::copy(runs, runs + 8, ran);

        const T fs = (T) e.sampleRate;
        // Cycles per sample, worked out in double and then rounded to float. At 120 bpm, 48 kHz
        // and pumpDiv 4 it is 2 / 48000 * 4 = 1/6000.
        const auto inc = (float) (e.bpm / 60.0 / e.sampleRate * e.pumpDiv);
        // Sets the phase from the host position once per block; the samples then count on from it.
        // For pumpDiv 4 and ppq 5.1, 20.4 gives 0.4, and the first sample already uses 0.4 plus
        // one increment.
        if (! e.scExternal && e.playing && e.ppq >= 0.0)
            pumpPhase = (float) std::fmod(e.pumpDiv * e.ppq, 1.0);
        const T pi = juce::MathConstants<T>::pi;

        for (int j = 0; j < numSamples; ++j)
        {
            // In mono x1 repeats x0, so the later mid sums equal x0 and need no case of their own.
            const T x0 = input(buffer.getSample(0, j)), x1 = n >= 2 ? input(buffer.getSample(1, j)) : x0;
            // Each smoother is stepped once per sample, whether or not its stage is on. Moving a
            // call inside a stage's condition would stall that ramp while the stage is off.
            const T ed = e.fuzzDriveSmooth.getNextValue(), thresh = e.compThreshSmooth.getNextValue(),
                    ratio = e.compRatioSmooth.getNextValue(), L = e.gtrLevelSmooth.getNextValue();
            T P = e.pumpDepthSmooth.getNextValue();
            const T G = e.outGainSmooth.getNextValue(), m = e.mixSmooth.getNextValue(), b = e.blendSmooth.getNextValue();
            const T A = n >= 2 ? std::max(std::abs(x0), std::abs(x1)) : std::abs(x0);
            follow(compEnv, A, A > compEnv ? e.compAttack : e.compRelease);
            // The level is floored at -100 dB. For silence, 20 * log10(1e-6) is -120, so the floor
            // applies and `over` is -100 - thresh.
            T over = -100 - thresh;
            if (compEnv + T(1.0e-6) > 0 && 20 * std::log10(compEnv + T(1.0e-6)) > -100)
                over = 20 * std::log10(compEnv + T(1.0e-6)) - thresh;
            T target = 1;
            if (over > 0)
            {
                // With ratio 4 and 12 dB over the threshold: (1/4 - 1) * 12 = -9 dB, a gain of
                // about 0.355.
                const T gdb = (1 / std::max(ratio, T(1)) - 1) * over; // never below 1:1
                target = gdb <= -100 ? 0 : std::pow(T(10), gdb / 20);
            }
            // A second smoothing on top of the envelope: the gain covers a fifth of the remaining
            // distance per sample.
            follow(compGain, target, T(0.2));

            T pg = 1;
            // Below this depth the gain is exactly 1, and both pumpPhase and scEnv stand still.
            if (P > T(0.001))
            {
                // Decided per sample, so a side-chain shorter than the block drives its first
                // samples and the tempo takes over for the rest.
                if (e.scExternal && side != nullptr && j < side->getNumSamples())
                {
                    T level = 0;
                    for (int ch = 0; ch < side->getNumChannels(); ++ch)
                        level = std::max(level, std::abs(input(side->getSample(ch, j))));
                    follow(scEnv, level, level > scEnv ? e.scAttack : e.scRelease);
                    // The duck grows with the envelope and is full from 0.25 up: an envelope of
                    // 0.1 gives 0.4 of the depth.
                    if (4 * scEnv < 1)
                        P *= 4 * scEnv;
                }
                else
                {
                    pumpPhase += inc;
                    if (pumpPhase >= 1)
                        pumpPhase -= 1;
                    // Deepest just after the phase wraps, then recovering. With a pumpShape of
                    // 0.95, half a cycle later exp(-0.526), about 0.59 of the depth, is left.
                    P *= std::exp(-T(pumpPhase) / T(e.pumpShape));
                }
                pg = 1 - P;
            }

            const bool shared = e.monoLow && n >= 2;
            T monoLowValue = 0;
            // The shared band follows the raw input, before DC removal, compression and the octave
            // signal, unlike a channel's own band further down.
            if (shared)
                monoLowValue = follow(cross[0], (x0 + x1) * T(0.5), e.crossCoef);

            const T F = e.cutoffSmooth.getNextValue(), Q = e.resoSmooth.getNextValue(), E = e.envAmtSmooth.getNextValue();
            T a1 = 0, a2 = 0, a3 = 0, kd = 0;
            if (e.filterOn)
            {
                follow(filtEnv, A, A > filtEnv ? e.filtAttack : e.filtRelease);
                // The envelope moves the cutoff by up to four octaves and counts as full from 1/3.
                // With F = 500 and E = 0.5, a full envelope gives 500 * 2^2 = 2000 Hz. The upper
                // limit keeps the tangent's argument below pi/2.
                const T fc = clamp(F * std::pow(T(2), 4 * E * std::min(3 * filtEnv, T(1))), 30, T(0.45) * fs);
                const T g = std::tan(pi * fc / fs);
                // Damping falls from 1.41 at Q = 0 to 0.06 at Q = 1, so it stays above zero over
                // that range.
                kd = T(1.41) - T(1.35) * Q;
                a1 = 1 / (1 + g * (g + kd));
                a2 = g * a1;
                a3 = g * a2;
            }

            const T oS = e.octSubSmooth.getNextValue(), oU = e.octUpSmooth.getNextValue();
            T octSig = 0;
            if (e.octOn)
            {
                const T mid = (x0 + x1) * T(0.5);
                const T y = octTrack(mid);
                // Flips on upward crossings only, so a full cycle of the sign takes two periods of
                // the input: 80 Hz in gives 40 Hz out.
                if (y > 0 && octPrev <= 0)
                    octSign = -octSign;
                octPrev = y;
                const T a = std::abs(mid);
                follow(octEnv, a, e.octEnvCoef);
                // Rectifying doubles the frequency but adds a constant offset; this slow average
                // is subtracted from the rectified signal to remove it.
                follow(octUpDc, 2 * a, T(0.0012));
                octSig = (2 * a - octUpDc) * oU + oS * std::tanh(octEnv * octSign * T(1.6));
            }

            const T gD = e.gritDriveSmooth.getNextValue(), gM = e.gritMixSmooth.getNextValue();
            // The phase runs on while the chorus is off, so switching it on does not restart the
            // sweep. The phaser's phase does the same.
            chorusPhase += e.chorusRateHz / (float) fs;
            if (chorusPhase >= 1)
                chorusPhase -= 1;
            phaserPhase += e.phaserRateHz / (float) fs;
            if (phaserPhase >= 1)
                phaserPhase -= 1;
            const T D = e.chorusDepthSmooth.getNextValue(), M = e.chorusMixSmooth.getNextValue(),
                    Dp = e.phaserDepthSmooth.getNextValue(), Mp = e.phaserMixSmooth.getNextValue();

            const T mid = (x0 + x1) * T(0.5), am = std::abs(mid);
            T subSig = 0;
            if (e.subLevel > 0.001f)
            {
                const T y = subTrack(mid);
                if (y > 0 && subPrev <= 0)
                    subSign = -subSign;
                follow(subEnv, am, T(0.002));
                subPrev = y;
                // The squared-off divider signal goes through subSmooth before the level is
                // applied; both channels receive this same value.
                subSig = subSmooth(std::tanh(subEnv * subSign * T(2.2))) * T(e.subLevel);
            }
            T gOct = 0;
            if (e.gtrOctAmt > 0.001f)
            {
                const T a2x = 2 * am;
                follow(gtrOctEnv, a2x, T(0.03));
                // The two branches meet: at ed = 8 the line gives 0.35 * 8 + 2.6 = 5.4.
                const T kg = ed > 8 ? T(5.4) : T(0.35) * ed + T(2.6);
                gOct = gtrOctLp(gtrOctHp(std::tanh((a2x - gtrOctEnv) * kg))) * T(e.gtrOctAmt);
            }
            // At b = 0 the weights are 1, 0 and 0.17; at b = 1 they are 0.6, 1.5 and 0.1.
            const T bassW = 1 - T(0.4) * b, gtrW = T(1.5) * b, wetTrim = T(0.17) - T(0.07) * b;

            for (int k = 0; k < std::min(n, 2); ++k)
            {
                // Read again from the buffer, which still holds the input here: a channel's sample
                // is overwritten only at the end of its own pass. x also serves as the dry signal
                // of the final mix.
                const T x = input(buffer.getSample(k, j));
                T y = compGain * (x - follow(dc[k], x, e.dcCoef));
                if (e.octOn)
                    y += octSig;
                const T low = shared ? monoLowValue : follow(cross[k], y, e.crossCoef);
                // A plain difference, so low and high add up to y again, also when `low` is the
                // shared band.
                const T high = y - low;

                const T dr = std::max(ed, T(1));
                const T s1 = shape(high * dr), s2 = shape(T(1.8) * s1);
                // Fades in the second shaping pass between drive 3 and 15; at dr = 9 both passes
                // count half.
                const T w2 = clamp((dr - 3) / 12, 0, 1);
                // Offsets part of the level that drive adds, judged by the shaper's gain at 0.3.
                // At dr = 1 that gain is about 1.73 and norm about 1.17; at dr = 15, norm is about
                // 1.4.
                const T norm = std::pow(std::max(T(1), shape(T(0.3) * dr) / T(0.3)), T(0.28));
                const T fuzz = ((1 - w2) * s1 + w2 * s2) / norm;

                const T d1 = drive[k](high);
                T drv = T(1.7) * std::tanh(d1 * T(e.bassDriveGain));
                if (e.growlAmt > 0.001f)
                    drv += T(e.growlAmt) * T(1.5) * std::tanh((11 * T(e.growlAmt) + 2) * growl[k](d1));
                const T bass = 3 * low + drv + 2 * subSig;
                T gtr = (fuzz + gOct) * L;
                if (e.cabIrOn)
                    gtr = T(1.95) * cabinet(k, gtr);

                T s = cabLp[k](pres[k](body[k](bass * bassW + gtr * gtrW)));
                if (e.gritOn)
                {
                    const T gc = e.gritChar;
                    const T dd = s * (9 * gD + 1);
                    // gc fades from the tanh curve to the hard clip. The divisor grows with drive:
                    // at gD = 1 the input is raised tenfold and the result divided by 3.2.
                    const T shaped = ((1 - gc) * std::tanh(T(0.12) * dd * dd + dd) + clamp(T(0.8) * dd, -1, 1) * gc)
                                     / (T(2.2) * gD + 1);
                    s = shaped * gM + (1 - gM) * s;
                }
                if (e.filterOn)
                {
                    // All of band, lowOut and the high-pass output need the integrators' old
                    // values and the unfiltered s, so ic1 and ic2 are updated only after both
                    // sums, and s is replaced last.
                    const T t = s - ic2[k];
                    const T band = a1 * ic1[k] + a2 * t;
                    const T lowOut = ic2[k] + a2 * ic1[k] + a3 * t;
                    ic1[k] = 2 * band - ic1[k];
                    ic2[k] = 2 * lowOut - ic2[k];
                    s = e.filterMode == 0 ? lowOut : e.filterMode == 1 ? band : s - kd * band - lowOut;
                }
                if (e.chorusOn)
                {
                    auto& line = chorus[k];
                    const int len = (int) line.size();
                    // Channel 1 runs half a cycle away from channel 0, so one delay lengthens
                    // while the other shortens.
                    const T lfo = std::sin(2 * pi * (T(chorusPhase) + T(0.5) * T(k)));
                    // The delay sweeps from 0.5 ms to 2.5 ms at D = 0 and to 11.5 ms at D = 1,
                    // which is 552 samples at 48 kHz.
                    const T dl = ((9 * D + 2) * (T(0.5) * lfo + T(0.5)) + T(0.5)) * T(0.001) * fs;
                    int& p = chorusPos[k];
                    line[(size_t) p] = s;
                    T r = (T) p - dl;
                    while (r < 0)
                        r += (T) len;
                    const int i = (int) r;
                    const T f = r - (T) i;
                    // The modulo on i is needed: a tiny negative r plus len can round to exactly
                    // len, one past the end.
                    const T a = line[(size_t) (i % len)], c = line[(size_t) ((i % len + 1) % len)];
                    p = (p + 1) % len;
                    s = s * (1 - T(0.5) * M) + (a + f * (c - a)) * M;
                }
                else if (! chorus[k].empty())
                {
                    chorus[k][(size_t) chorusPos[k]] = s;
                    chorusPos[k] = (chorusPos[k] + 1) % (int) chorus[k].size();
                }
                if (e.phaserOn)
                {
                    // c lies between 0.1 and 0.95 for Dp up to 1. Staying below 1 keeps the
                    // all-pass stages stable. Both channels share one sweep, unlike the chorus.
                    const T c = (T(0.5) + T(0.5) * std::sin(2 * pi * T(phaserPhase))) * T(0.85) * Dp + T(0.1);
                    T u = s;
                    // Four first-order all-pass stages in series, each fed with the output of the
                    // one before.
                    for (T& st : phaser[k])
                    {
                        const T yy = st - c * u;
                        st = u + c * yy;
                        u = yy;
                    }
                    s = u * Mp + s * (1 - T(0.5) * Mp);
                }
                const T a = std::abs(s);
                // The fast follower runs ahead of the slow one on an onset. The boost is full,
                // 1.45 times, from a lead of 1/7; when the level falls, the lead is negative and
                // nothing changes.
                const T lead = follow(fast[k], a, T(0.12)) - follow(slow[k], a, T(0.008));
                if (lead > 0)
                    s *= 1 + T(0.45) * std::min(7 * lead, T(1));
                // The wet path's DC blocker: twice the signal less its one-pole low-pass.
                T z = out[k](s);
                z -= follow(wetDc1[k], z, e.wetDcCoef);
                z -= follow(wetDc2[k], z, e.wetDcCoef);
                z *= pg * wetTrim;
                // Linear below 0.9, then bent towards 1 without reaching beyond it: 1.2 becomes
                // 0.9 + 0.1 * tanh(0.9), about 0.972.
                if (std::abs(z) >= T(0.9))
                    z = std::copysign(T(0.9) + T(0.1) * std::tanh(3 * (std::abs(z) - T(0.9))), z);
                // The dry signal and the gain G come after the clipper, so the output itself is
                // not held within +-1.
                buffer.setSample(k, j, (float) (((1 - m) * x + m * z) * G));
            }
        }
        for (int k = 0; k < 2; ++k)
        {
            cabLp[k].flush();
            body[k].flush();
            pres[k].flush();
        }
    }
};

using namespace torvak_test;

namespace
{
// Renders `in` through the engine and through the plain chain in float and in double,
// block by block with `params(block)`.
struct Renders
{
    // In order: the engine's own output, the plain chain in float, and the plain chain in double,
    // which serves as the yardstick.
    juce::AudioBuffer<float> fast, plain, exact;
};

// `params` is called once per block with a rising index, and all three engines get the same
// record. A side-chain must be at least as long as `in`, because it is cut with the same offsets
// and lengths.
template <typename Params>
Renders render3(const juce::AudioBuffer<float>& in, Params params, int block, bool portable,
                juce::AudioBuffer<float>* side = nullptr)
{
    BasseEngine engines[3];
    for (auto& e : engines)
    {
        e.prepare(kFs, block, in.getNumChannels());
        e.loadCabIR(juce::File()); // the built-in response, whatever the user's folder holds
    }
    if (portable)
        BasseEngineProbe { engines[0] }.usePortableBuild();
    // Built only after prepare and loadCabIR, since the constructor copies designs and sizes its
    // lines from the engine. Each chain has an engine of its own, so each set of smoothers is
    // stepped once per sample.
    BasseEngineReference<float> plain(engines[1]);
    BasseEngineReference<double> exact(engines[2]);
    Renders r { in, in, in };
    juce::ScopedNoDenormals noDenormals;
    for (int at = 0, index = 0; at < in.getNumSamples(); at += block, ++index)
    {
        const int len = std::min(block, in.getNumSamples() - at);
        const auto view = [&](juce::AudioBuffer<float>& b) {
            return juce::AudioBuffer<float>(b.getArrayOfWritePointers(), b.getNumChannels(), at, len);
        };
        auto va = view(r.fast), vb = view(r.plain), vc = view(r.exact);
        std::unique_ptr<juce::AudioBuffer<float>> sv;
        if (side != nullptr)
            sv = std::make_unique<juce::AudioBuffer<float>>(view(*side));
        const BasseParams p = params(index);
        for (auto& e : engines)
            e.setParams(p);
        engines[0].process(va, sv.get());
        plain.process(vb, sv.get());
        exact.process(vc, sv.get());
    }
    return r;
}

// RMS of a - b over all channels.
double rmsDiff(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double d = (double) a.getSample(ch, i) - b.getSample(ch, i);
            sum += d * d;
        }
    return std::sqrt(sum / ((double) a.getNumSamples() * a.getNumChannels()));
}

double rmsAll(const juce::AudioBuffer<float>& a)
{
    juce::AudioBuffer<float> zero(a.getNumChannels(), a.getNumSamples());
    zero.clear();
    return rmsDiff(a, zero);
}

// The engine must be about as close to the double-precision chain as the plain float
// chain is: its rounding may differ, its result may not.
void expectAsExactAsThePlainChain(const Renders& r, const char* name)
{
    const double level = rmsAll(r.exact);
    const double fastError = rmsDiff(r.fast, r.exact), plainError = rmsDiff(r.plain, r.exact);
    // Guards against a silent render, which would pass both error limits without testing anything.
    EXPECT_GT(level, 0.005) << name;
    // Twice the float chain's own error, plus a small share of the level for cases where that
    // error is close to zero.
    EXPECT_LT(fastError, 2.0 * plainError + 1.0e-6 * level) << name << ": plain chain's error " << plainError;
    // The RMS limit could hide a single bad sample in a long render; this one bounds each sample.
    EXPECT_LT(vantor::test::maxAbsDiff(r.fast, r.exact), 1.0e-3) << name;
}

BasseParams stagesOn()
{
    BasseParams p;
    p.gritOn = p.filterOn = p.octOn = p.chorusOn = p.phaserOn = true;
    p.gritDrive = 0.6f;
    p.octSub = p.octUp = 0.7f;
    p.chorusMix = p.phaserMix = 0.6f;
    p.envAmt = 0.7f;
    p.reso = 0.8f;
    p.pump = 0.5f;
    p.cabIr = true;
    return p;
}
} // namespace

TEST(BasseEngineReference, ChunkedChainFollowsThePlainChain)
{
    // Each case: settings per block, channels, block size, seconds. Odd block sizes leave
    // partial chunks and partial eight-sample steps; the long resonant run checks that
    // nothing drifts or grows.
    struct Case
    {
        const char* name;
        std::function<BasseParams(int)> params;
        int channels, block;
        double seconds;
    } cases[] = {
        { "defaults", [](int) { return BasseParams {}; }, 2, 512, 2.0 },
        { "stages on", [](int) { return stagesOn(); }, 2, 512, 3.0 },
        { "stages on, mono, odd blocks", [](int) { return stagesOn(); }, 1, 99, 2.0 },
        { "every stage at maximum, resonant band-pass, long",
          [](int) {
              auto p = everyStageAtMaximum();
              p.filterMode = 1;
              p.cutoffHz = 700.0f;
              return p;
          },
          2, 512, 10.0 },
        { "high-pass, own low bands, blocks of 37",
          [](int) {
              auto p = stagesOn();
              p.filterMode = 2;
              p.monoLow = false;
              p.crossHz = 250.0f;
              return p;
          },
          2, 37, 2.0 },
        { "settings moving every few blocks (ramps and filter redesigns)",
          [](int block) {
              auto p = stagesOn();
              // Blocks 0-6 are phase 0, 7-13 phase 1, 14-20 phase 2, and block 21 starts over.
              const int phase = (block / 7) % 3;
              p.dirt = phase == 0 ? 0.2f : phase == 1 ? 0.9f : 0.5f;
              p.bite = phase == 1 ? 0.9f : 0.1f;
              p.bodyDb = phase == 2 ? 5.0f : -3.0f;
              p.cutoffHz = phase == 0 ? 300.0f : 5000.0f;
              p.chorusDepth = phase == 2 ? 1.0f : 0.2f;
              p.pump = phase == 1 ? 0.0f : 0.8f;
              p.blend = phase == 0 ? 0.1f : 0.9f;
              p.outDb = phase == 2 ? -6.0f : 3.0f;
              return p;
          },
          2, 256, 4.0 },
        { "stages switched off and on again, each at its own pace",
          [](int block) {
              auto p = stagesOn();
              // on(5, 0) is on for blocks 0-4 and off for 5-9. The offset shifts that pattern:
              // on(3, 1) is on for blocks 0-1, off for 2-4.
              const auto on = [block](int period, int offset) { return (block + offset) / period % 2 == 0; };
              p.filterOn = on(5, 0);
              p.chorusOn = on(3, 1);
              p.phaserOn = on(7, 2);
              p.octOn = on(4, 3);
              p.sub = on(6, 1) ? 0.6f : 0.0f;
              p.gtrOct = on(9, 4) ? 0.7f : 0.0f;
              p.growl = on(5, 3) ? 0.8f : 0.0f;
              p.cabIr = on(8, 5);
              p.monoLow = on(3, 0);
              return p;
          },
          2, 256, 4.0 },
    };
    // The build for this CPU, and the portable build where that is a different one.
    for (bool portable : { false, true })
    {
        if (portable && ! BasseEngineProbe { *std::make_unique<BasseEngine>() }.wide())
            continue;
        SCOPED_TRACE(portable ? "portable build" : "this CPU's build");
        for (const auto& c : cases)
        {
            const auto in = riff(c.channels, c.seconds, 0.7f);
            expectAsExactAsThePlainChain(render3(in, c.params, c.block, portable), c.name);
        }
    }
}

TEST(BasseEngineReference, SideChainPumpFollowsThePlainChain)
{
    const auto in = riff(2, 2.0, 0.6f);
    // As long as the input, so the pump never falls back to the tempo.
    juce::AudioBuffer<float> side(2, in.getNumSamples());
    // A level of 0.4 is above the 0.25 at which the duck is full, so this covers both the partial
    // duck while the envelope rises and the capped one after it.
    vantor::test::fillSquare(side, kFs, 2.0, 0.4f);
    const auto params = [](int) {
        auto p = stagesOn();
        p.scExternal = true;
        p.pump = 1.0f;
        return p;
    };
    expectAsExactAsThePlainChain(render3(in, params, 512, false, &side), "side-chain pump");
}
