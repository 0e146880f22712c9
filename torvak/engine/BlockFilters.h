#pragma once

#include "FastMath.h"

#include <cmath>
#include <cstddef>
#include <cstring>

// Fixed linear recurrences run eight samples at a time. A second-order section's output
// over eight samples is a sum of its two states and the eight inputs, each weighted by
// a precomputed response, so one step costs ten vector multiply-adds and its only
// loop-carried work is the state at the end of the step: the chain of dependent
// operations is about a third as long as running sample by sample, and the work a sixth.
// The arithmetic differs from the sample-by-sample form only in rounding.
//
// The steps are written once for a vector type V of eight lanes: the compilers' 32-byte
// vector in code built for AVX, a pair of 16-byte vectors elsewhere (a 32-byte vector
// without AVX is taken apart lane by lane for every broadcast and shuffle). Only
// always-inlined functions take or return them.
namespace basse
{
inline constexpr int kStep = 8; // the steps below are written out for eight lanes
// The run functions interleave C channels, C being 1 or 2.

namespace block
{
typedef float V8 __attribute__((vector_size(32)));
typedef float V4 __attribute__((vector_size(16)));

// Eight lanes as two SSE vectors.
struct Pair
{
    V4 lo, hi;
};

BASSE_ALWAYS_INLINE Pair operator+(const Pair& a, const Pair& b) noexcept { return { a.lo + b.lo, a.hi + b.hi }; }
BASSE_ALWAYS_INLINE Pair operator-(const Pair& a, const Pair& b) noexcept { return { a.lo - b.lo, a.hi - b.hi }; }
BASSE_ALWAYS_INLINE Pair operator*(const Pair& a, const Pair& b) noexcept { return { a.lo * b.lo, a.hi * b.hi }; }
BASSE_ALWAYS_INLINE Pair operator*(const Pair& a, float s) noexcept { return { a.lo * s, a.hi * s }; }

BASSE_ALWAYS_INLINE void load(V8& v, const float* p) noexcept { std::memcpy(&v, p, sizeof v); }
BASSE_ALWAYS_INLINE void load(Pair& v, const float* p) noexcept
{
    std::memcpy(&v.lo, p, sizeof v.lo);
    std::memcpy(&v.hi, p + 4, sizeof v.hi);
}

BASSE_ALWAYS_INLINE void store(float* p, const V8& v) noexcept { std::memcpy(p, &v, sizeof v); }
BASSE_ALWAYS_INLINE void store(float* p, const Pair& v) noexcept
{
    std::memcpy(p, &v.lo, sizeof v.lo);
    std::memcpy(p + 4, &v.hi, sizeof v.hi);
}

// Written as a shuffle of one lane, which always becomes a single broadcast (a vector
// built from eight copies of a float may be put together lane by lane).
BASSE_ALWAYS_INLINE void broadcast(V8& v, float s) noexcept
{
    const V4 t = { s, s, s, s };
    v = __builtin_shufflevector(t, t, 0, 0, 0, 0, 0, 0, 0, 0);
}
BASSE_ALWAYS_INLINE void broadcast(Pair& v, float s) noexcept
{
    const V4 t = { s, s, s, s };
    v.lo = v.hi = __builtin_shufflevector(t, t, 0, 0, 0, 0);
}

// Lane 0 (of a vector holding one value in every lane).
BASSE_ALWAYS_INLINE float first(const V8& v) noexcept { return v[0]; }
BASSE_ALWAYS_INLINE float first(const Pair& v) noexcept { return v.lo[0]; }

// Lane 6 or 7 in every lane: the state after a step stays in vectors, so the next step
// needs no trip through a scalar and back.
BASSE_ALWAYS_INLINE void splat6(V8& out, const V8& v) noexcept { out = __builtin_shufflevector(v, v, 6, 6, 6, 6, 6, 6, 6, 6); }
BASSE_ALWAYS_INLINE void splat7(V8& out, const V8& v) noexcept { out = __builtin_shufflevector(v, v, 7, 7, 7, 7, 7, 7, 7, 7); }
BASSE_ALWAYS_INLINE void splat6(Pair& out, const Pair& v) noexcept { out.lo = out.hi = __builtin_shufflevector(v.hi, v.hi, 2, 2, 2, 2); }
BASSE_ALWAYS_INLINE void splat7(Pair& out, const Pair& v) noexcept { out.lo = out.hi = __builtin_shufflevector(v.hi, v.hi, 3, 3, 3, 3); }
} // namespace block

// A second-order section in transposed direct form II (the framework's form and state),
// prepared for steps of kStep samples.
//
// Between steps the state is carried as w1 = s1 and w2 = s1 + s2 rather than as s1 and
// s2. For a low-frequency section s2 is close to -s1, and over a step the response to
// each of s1 and s2 grows to several times the output, so a sum over s1 and s2 would
// cancel most of its own size and keep its rounding; w2 is small there and carries the
// slope, and the sum has nothing to cancel. w2 is formed from output and input
// differences, which are exact for neighbouring samples.
struct BlockBiquad
{
    float q1[kStep] {}, p2[kStep] {}; // output at each lane per unit of w1, w2
    float h[kStep][kStep] {};         // h[k][l]: output at lane l per unit of input k
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    // w2 after a step = c7 (y7 - y6) + cy y6 + cx x7 + cb (x7 - x6).
    float c7 = 0.0f, cy = 0.0f, cx = 0.0f, cb = 0.0f;

    // raw: b0, b1, b2, a1, a2 normalised by a0 (the framework's raw coefficient order).
    // The responses are worked out in double precision from those floats, whenever a
    // design changes, and rounded once; the samples themselves stay in single precision.
    void design(const float* raw) noexcept
    {
        b0 = raw[0];
        b1 = raw[1];
        b2 = raw[2];
        a1 = raw[3];
        a2 = raw[4];
        // State-space form: S' = A S + B x, y = s1 + b0 x, with A = [-a1 1; -a2 0].
        const double da1 = a1, da2 = a2, bb1 = (double) b1 - da1 * b0, bb2 = (double) b2 - da2 * b0;
        double resp[kStep];
        resp[0] = b0;
        double r0 = 1.0, r1 = 0.0; // C A^m, the response to s1 and s2
        for (int m = 0; m < kStep; ++m)
        {
            q1[m] = (float) (r0 - r1); // s1 = w1, s2 = w2 - w1
            p2[m] = (float) r1;
            if (m + 1 < kStep)
                resp[m + 1] = r0 * bb1 + r1 * bb2;
            const double n0 = -da1 * r0 - da2 * r1;
            r1 = r0;
            r0 = n0;
        }
        for (int k = 0; k < kStep; ++k)
            for (int l = 0; l < kStep; ++l)
                h[k][l] = l >= k ? (float) resp[l - k] : 0.0f;
        c7 = (float) (-(da1 + da2));
        cy = (float) (-da1 - 2.0 * da2);
        cx = (float) ((double) b1 + 2.0 * b2);
        cb = -b2;
    }

    // One sample in the framework's arithmetic, for what is left after whole steps.
    float single(float& s1, float& s2, float x) const noexcept
    {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    // The coefficients as vectors, loaded once for a run of steps.
    template <typename V>
    struct Loaded
    {
        V h[kStep], q1, p2;
        V b1, b2, a1, a2, c7, cy, cx, cb; // in every lane
    };

    template <typename V>
    BASSE_ALWAYS_INLINE void load(Loaded<V>& v) const noexcept
    {
        using namespace block;
        for (int k = 0; k < kStep; ++k)
            block::load(v.h[k], h[k]);
        block::load(v.q1, q1);
        block::load(v.p2, p2);
        broadcast(v.b1, b1), broadcast(v.b2, b2), broadcast(v.a1, a1), broadcast(v.a2, a2);
        broadcast(v.c7, c7), broadcast(v.cy, cy), broadcast(v.cx, cx), broadcast(v.cb, cb);
    }

    // One step: kStep samples from x to y (which may be the same array), the carried state
    // w1, w2 (every lane holding the same value) updated.
    template <typename V>
    static BASSE_ALWAYS_INLINE void step(const Loaded<V>& v, V& w1, V& w2, const float* x, float* y) noexcept
    {
        using namespace block;
        // The inputs' part first, as a tree: only the last two multiply-adds wait for the
        // previous step.
        const V y01 = v.h[0] * x[0] + v.h[1] * x[1], y23 = v.h[2] * x[2] + v.h[3] * x[3];
        const V y45 = v.h[4] * x[4] + v.h[5] * x[5], y67 = v.h[6] * x[6] + v.h[7] * x[7];
        const V out = ((y01 + y23) + (y45 + y67)) + v.q1 * w1 + v.p2 * w2;
        const float x6 = x[kStep - 2], x7 = x[kStep - 1];
        store(y, out);
        V y6, y7;
        splat6(y6, out);
        splat7(y7, out);
        w1 = (v.b1 * x7 - v.a1 * y7) + (v.b2 * x6 - v.a2 * y6);
        const V rest = v.cy * y6 + (v.cx * x7 + v.cb * (x7 - x6));
        w2 = v.c7 * (y7 - y6) + rest;
    }

    template <typename V>
    static BASSE_ALWAYS_INLINE void toCarried(float s1, float s2, V& w1, V& w2) noexcept
    {
        block::broadcast(w1, s1);
        block::broadcast(w2, s1 + s2);
    }

    template <typename V>
    static BASSE_ALWAYS_INLINE void fromCarried(const V& w1, const V& w2, float& s1, float& s2) noexcept
    {
        s1 = block::first(w1);
        s2 = block::first(w2) - s1;
    }

    // The last m < kStep samples of a run, from the carried state w1, w2 at their start.
    // The outputs are computed as a whole step would compute them (later inputs only meet
    // zero weights), so a block that ends inside a step gives the same samples as a longer
    // one; the state then follows sample by sample.
    template <typename V>
    BASSE_ALWAYS_INLINE void partialStep(const Loaded<V>& v, const V& w1, const V& w2, float& s1, float& s2,
                                         const float* x, float* y, int m) const noexcept
    {
        float xs[kStep] {}, ys[kStep];
        for (int i = 0; i < m; ++i)
            xs[i] = x[i];
        V t1 = w1, t2 = w2;
        step(v, t1, t2, xs, ys);
        fromCarried(w1, w2, s1, s2);
        for (int i = 0; i < m; ++i)
        {
            single(s1, s2, xs[i]);
            y[i] = ys[i];
        }
    }

    // C channels at once (their recurrences interleave): in[k] to out[k], which may be the
    // same array; s1[k], s2[k] are the channels' states.
    template <int C, typename V>
    BASSE_ALWAYS_INLINE void run(float* s1, float* s2, const float* const* in, float* const* out, int len) const noexcept
    {
        Loaded<V> v;
        load(v);
        V w1[2], w2[2]; // C is 1 or 2
        for (int c = 0; c < C; ++c)
            toCarried(s1[c], s2[c], w1[c], w2[c]);
        int j = 0;
        for (; j + kStep <= len; j += kStep)
#pragma GCC unroll 8
            for (int c = 0; c < C; ++c)
                step(v, w1[c], w2[c], in[c] + j, out[c] + j);
        for (int c = 0; c < C; ++c)
            partialStep(v, w1[c], w2[c], s1[c], s2[c], in[c] + j, out[c] + j, len - j);
    }
};

// N sections in series, step by step, so that their recurrences overlap: section n reads
// in[n][c] and writes out[n][c] (the next section's input, or the same array).
// s1[n][c] and s2[n][c] are the states.
template <int C, typename V, std::size_t N>
BASSE_ALWAYS_INLINE void runSeries(const BlockBiquad* const (&d)[N], float (&s1)[N][2], float (&s2)[N][2],
                                   const float* const (&in)[N][2], float* const (&out)[N][2], int len) noexcept
{
    BlockBiquad::Loaded<V> v[N];
    for (std::size_t n = 0; n < N; ++n)
        d[n]->load(v[n]);
    V w1[N][2], w2[N][2];
    for (std::size_t n = 0; n < N; ++n)
        for (int c = 0; c < C; ++c)
            BlockBiquad::toCarried(s1[n][c], s2[n][c], w1[n][c], w2[n][c]);
    int j = 0;
    for (; j + kStep <= len; j += kStep)
#pragma GCC unroll 8
        for (std::size_t n = 0; n < N; ++n)
#pragma GCC unroll 8
            for (int c = 0; c < C; ++c)
                BlockBiquad::step(v[n], w1[n][c], w2[n][c], in[n][c] + j, out[n][c] + j);
    for (std::size_t n = 0; n < N; ++n)
        for (int c = 0; c < C; ++c)
            d[n]->partialStep(v[n], w1[n][c], w2[n][c], s1[n][c], s2[n][c], in[n][c] + j, out[n][c] + j, len - j);
}

// A one-pole follower y += (x - y) * c, prepared for steps of kStep samples.
struct BlockOnePole
{
    float c = 0.0f;
    float p[kStep] {};        // q^(l+1), q = 1 - c
    float h[kStep][kStep] {}; // c q^(l-k) for l >= k

    void design(float coef) noexcept
    {
        c = coef;
        const double q = 1.0 - (double) coef;
        for (int l = 0; l < kStep; ++l)
        {
            p[l] = (float) std::pow(q, l + 1);
            for (int k = 0; k < kStep; ++k)
                h[k][l] = l >= k ? (float) (coef * std::pow(q, l - k)) : 0.0f;
        }
    }

    // out[k][j] is channel k's follower after input j (with kHighPass, input j less the
    // follower: a one-pole high-pass); state[k] is left at the last follower value.
    template <int C, typename V, bool kHighPass = false>
    BASSE_ALWAYS_INLINE void run(float* state, const float* const* in, float* const* out, int len) const noexcept
    {
        using namespace block;
        V vp, vh[kStep];
        load(vp, p);
        for (int k = 0; k < kStep; ++k)
            load(vh[k], h[k]);
        V y0[2]; // C is 1 or 2; every lane holds the same value
        for (int ch = 0; ch < C; ++ch)
            broadcast(y0[ch], state[ch]);
        int j = 0;
        for (; j + kStep <= len; j += kStep)
#pragma GCC unroll 8
            for (int ch = 0; ch < C; ++ch)
            {
                const float* x = in[ch] + j;
                const V y01 = vh[0] * x[0] + vh[1] * x[1], y23 = vh[2] * x[2] + vh[3] * x[3];
                const V y45 = vh[4] * x[4] + vh[5] * x[5], y67 = vh[6] * x[6] + vh[7] * x[7];
                const V y = ((y01 + y23) + (y45 + y67)) + vp * y0[ch];
                if constexpr (kHighPass)
                {
                    V xv;
                    load(xv, x);
                    store(out[ch] + j, xv - y);
                }
                else
                    store(out[ch] + j, y);
                splat7(y0[ch], y);
            }
        // What is left after whole steps: computed as a whole step would compute it (see
        // BlockBiquad::partialStep), the state being the last output.
        const int m = len - j;
        for (int ch = 0; ch < C; ++ch)
        {
            if (m > 0)
            {
                float xs[kStep] {}, ys[kStep];
                for (int i = 0; i < m; ++i)
                    xs[i] = in[ch][j + i];
                const V y01 = vh[0] * xs[0] + vh[1] * xs[1], y23 = vh[2] * xs[2] + vh[3] * xs[3];
                const V y45 = vh[4] * xs[4] + vh[5] * xs[5], y67 = vh[6] * xs[6] + vh[7] * xs[7];
                store(ys, ((y01 + y23) + (y45 + y67)) + vp * y0[ch]);
                for (int i = 0; i < m; ++i)
                    out[ch][j + i] = kHighPass ? xs[i] - ys[i] : ys[i];
                broadcast(y0[ch], ys[m - 1]);
            }
            state[ch] = first(y0[ch]);
        }
    }

    // One channel.
    template <typename V>
    BASSE_ALWAYS_INLINE void run(float& state, const float* in, float* out, int len) const noexcept
    {
        run<1, V>(&state, &in, &out, len);
    }
};
} // namespace basse
