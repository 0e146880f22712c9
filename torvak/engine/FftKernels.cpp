#include "FftKernels.h"

#include "BlockFilters.h"

#include <cmath>

namespace basse
{
namespace
{
using block::Pair;
using block::V4;
using block::V8;

constexpr int bitsOf(int n) { return n <= 1 ? 0 : 1 + bitsOf(n / 2); }

constexpr int reversedBits(int i, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((i >> b) & 1) << (bits - 1 - b);
    return r;
}

// Lane operations for the two vector types of BlockFilters.h.
// (In place: a function returning a 32-byte vector would change the ABI outside AVX code.)
BASSE_ALWAYS_INLINE void negate(V8& v) noexcept { v = -v; }
BASSE_ALWAYS_INLINE void negate(Pair& v) noexcept { v = { -v.lo, -v.hi }; }

BASSE_ALWAYS_INLINE void reverse(V8& v) noexcept { v = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0); }
BASSE_ALWAYS_INLINE void reverse(Pair& v) noexcept
{
    v = { __builtin_shufflevector(v.hi, v.hi, 3, 2, 1, 0), __builtin_shufflevector(v.lo, v.lo, 3, 2, 1, 0) };
}

BASSE_ALWAYS_INLINE void setFirst(V8& v, float s) noexcept { v[0] = s; }
BASSE_ALWAYS_INLINE void setFirst(Pair& v, float s) noexcept { v.lo[0] = s; }

// The even and odd values of sixteen consecutive ones (a: 0..7, b: 8..15).
BASSE_ALWAYS_INLINE void deinterleave(const V8& a, const V8& b, V8& even, V8& odd) noexcept
{
    even = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    odd = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
}
BASSE_ALWAYS_INLINE void deinterleave(const Pair& a, const Pair& b, Pair& even, Pair& odd) noexcept
{
    even = { __builtin_shufflevector(a.lo, a.hi, 0, 2, 4, 6), __builtin_shufflevector(b.lo, b.hi, 0, 2, 4, 6) };
    odd = { __builtin_shufflevector(a.lo, a.hi, 1, 3, 5, 7), __builtin_shufflevector(b.lo, b.hi, 1, 3, 5, 7) };
}

// The inverse: a = even0, odd0, even1, odd1, ..; b the same from lane 4.
BASSE_ALWAYS_INLINE void interleave(const V8& even, const V8& odd, V8& a, V8& b) noexcept
{
    a = __builtin_shufflevector(even, odd, 0, 8, 1, 9, 2, 10, 3, 11);
    b = __builtin_shufflevector(even, odd, 4, 12, 5, 13, 6, 14, 7, 15);
}
BASSE_ALWAYS_INLINE void interleave(const Pair& even, const Pair& odd, Pair& a, Pair& b) noexcept
{
    a = { __builtin_shufflevector(even.lo, odd.lo, 0, 4, 1, 5), __builtin_shufflevector(even.lo, odd.lo, 2, 6, 3, 7) };
    b = { __builtin_shufflevector(even.hi, odd.hi, 0, 4, 1, 5), __builtin_shufflevector(even.hi, odd.hi, 2, 6, 3, 7) };
}

// Rows become columns.
BASSE_ALWAYS_INLINE void transpose8(V8 (&r)[8]) noexcept
{
    V8 t[8], u[8];
    for (int i = 0; i < 8; i += 2)
    {
        t[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int i = 0; i < 8; i += 4)
    {
        u[i] = __builtin_shufflevector(t[i], t[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[i + 1] = __builtin_shufflevector(t[i], t[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[i + 2] = __builtin_shufflevector(t[i + 1], t[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[i + 3] = __builtin_shufflevector(t[i + 1], t[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int i = 0; i < 4; ++i)
    {
        r[i] = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[i + 4] = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

BASSE_ALWAYS_INLINE void transpose4(V4& a, V4& b, V4& c, V4& d) noexcept
{
    const V4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const V4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5), t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Four 4 x 4 blocks transposed in place, the two off-diagonal ones swapped.
BASSE_ALWAYS_INLINE void transpose8(Pair (&r)[8]) noexcept
{
    transpose4(r[0].lo, r[1].lo, r[2].lo, r[3].lo);
    transpose4(r[0].hi, r[1].hi, r[2].hi, r[3].hi);
    transpose4(r[4].lo, r[5].lo, r[6].lo, r[7].lo);
    transpose4(r[4].hi, r[5].hi, r[6].hi, r[7].hi);
    for (int i = 0; i < 4; ++i)
        std::swap(r[i].hi, r[i + 4].lo);
}

template <typename V>
BASSE_ALWAYS_INLINE void multiply(V& re, V& im, const V& wr, const V& wi) noexcept
{
    const V r = re * wr - im * wi;
    im = re * wi + im * wr;
    re = r;
}

// One radix-2 stage (decimation in frequency) of a transform of size R down the columns
// of R rows, then the stages after it. w: W_R^j for j < R/2, each in eight lanes.
template <int R, int Span, typename V>
BASSE_ALWAYS_INLINE void columnStages(V* re, V* im, const float* wr, const float* wi) noexcept
{
#pragma GCC unroll 32
    for (int base = 0; base < R; base += 2 * Span)
#pragma GCC unroll 32
        for (int j = 0; j < Span; ++j)
        {
            const int a = base + j, b = a + Span;
            const V ar = re[a], ai = im[a], br = re[b], bi = im[b];
            re[a] = ar + br;
            im[a] = ai + bi;
            re[b] = ar - br;
            im[b] = ai - bi;
            const int t = j * (R / (2 * Span));
            if (4 * t == R) // times -i
            {
                const V d = re[b];
                re[b] = im[b];
                im[b] = d;
                negate(im[b]);
            }
            else if (t != 0)
            {
                V cr, ci;
                block::load(cr, wr + 8 * t);
                block::load(ci, wi + 8 * t);
                multiply(re[b], im[b], cr, ci);
            }
        }
    if constexpr (Span > 1)
        columnStages<R, Span / 2>(re, im, wr, wi);
}

// The whole transform down the columns, in place: row position i is left holding bin
// reversedBits(i).
template <int R, typename V>
BASSE_ALWAYS_INLINE void columns(V* re, V* im, const float* wr, const float* wi) noexcept
{
    columnStages<R, R / 2>(re, im, wr, wi);
}

// The complex transform of n = 8 R points given as rows (row r: points 8r .. 8r + 7), to
// out in natural order.
template <int R, typename V>
BASSE_ALWAYS_INLINE void complexTransform(const FftTables& t, V* zr, V* zi, float* outRe, float* outIm) noexcept
{
    constexpr int bits = bitsOf(R);
    // (Read once: the stores below could alias the tables' own pointers.)
    const float* const midRe = t.midRe.data();
    const float* const midIm = t.midIm.data();
    const float* const eightRe = t.eightRe.data();
    const float* const eightIm = t.eightIm.data();
    columns<R>(zr, zi, t.rowRe.data(), t.rowIm.data());
#pragma GCC unroll 32
    for (int i = 1; i < R; ++i)
    {
        V wr, wi;
        block::load(wr, midRe + 8 * i);
        block::load(wi, midIm + 8 * i);
        multiply(zr[i], zi[i], wr, wi);
    }
#pragma GCC unroll 4
    for (int b = 0; b < R / 8; ++b)
    {
        V tr[8], ti[8];
        for (int l = 0; l < 8; ++l)
        {
            const int i = reversedBits(8 * b + l, bits);
            tr[l] = zr[i];
            ti[l] = zi[i];
        }
        transpose8(tr);
        transpose8(ti);
        columns<8>(tr, ti, eightRe, eightIm);
        for (int j = 0; j < 8; ++j)
        {
            const int row = (R / 8) * reversedBits(j, 3) + b;
            block::store(outRe + 8 * row, tr[j]);
            block::store(outIm + 8 * row, ti[j]);
        }
    }
}

// z[m] = x[2m] + i x[2m + 1] is transformed; the real spectrum follows from bins k and
// n - k: X[k] = E + W_2n^k O with 2E = Z[k] + conj Z[n-k], 2O = -i (Z[k] - conj Z[n-k]).
template <int R, typename V>
BASSE_ALWAYS_INLINE void forwardBody(const FftTables& t, const float* x, float* spectrum, float* work) noexcept
{
    constexpr int n = 8 * R;
    V zr[(std::size_t) R], zi[(std::size_t) R];
    for (int r = 0; r < R; ++r)
    {
        V a, b;
        block::load(a, x + 16 * r);
        block::load(b, x + 16 * r + 8);
        deinterleave(a, b, zr[r], zi[r]);
    }
    float* const wr = work;
    float* const wi = work + n + 8;
    complexTransform<R>(t, zr, zi, wr, wi);
    wr[n] = wr[0]; // Z[n] is Z[0]
    wi[n] = wi[0];
    float* const xr = spectrum;
    float* const xi = spectrum + n;
    const float* const postRe = t.postRe.data();
    const float* const postIm = t.postIm.data();
    for (int k = 0; k < n; k += 8)
    {
        V ar, ai, br, bi, cr, ci;
        block::load(ar, wr + k);
        block::load(ai, wi + k);
        block::load(br, wr + n - k - 7);
        block::load(bi, wi + n - k - 7);
        reverse(br);
        reverse(bi);
        negate(bi);
        block::load(cr, postRe + k);
        block::load(ci, postIm + k);
        const V dr = ar - br, di = ai - bi; // 2O = (di, -dr)
        block::store(xr + k, (ar + br) + (cr * di + ci * dr));
        block::store(xi + k, (ai + bi) + (ci * di - cr * dr));
    }
    const float z0r = wr[0], z0i = wi[0];
    xr[0] = 2.0f * (z0r + z0i);
    xi[0] = 2.0f * (z0r - z0i);
}

// The inverse of forwardBody: Z[k] = E + i O with 2E = X[k] + conj X[n-k] and
// 2O = (X[k] - conj X[n-k]) W_2n^-k, transformed back as conj(transform(conj Z)).
// spectrum must be readable 8 floats past its end (the bins read for bin 0's partner are
// replaced).
template <int R, typename V>
BASSE_ALWAYS_INLINE void inverseBody(const FftTables& t, const float* spectrum, float* out, float* work) noexcept
{
    constexpr int n = 8 * R;
    const float* const xr = spectrum;
    const float* const xi = spectrum + n;
    const float* const postRe = t.postRe.data();
    const float* const postIm = t.postIm.data();
    V zr[(std::size_t) R], zi[(std::size_t) R];
    for (int r = 0; r < R; ++r)
    {
        const int k = 8 * r;
        V ar, ai, br, bi, cr, ci;
        block::load(ar, xr + k);
        block::load(ai, xi + k);
        block::load(br, xr + n - k - 7);
        block::load(bi, xi + n - k - 7);
        reverse(br);
        reverse(bi);
        negate(bi);
        block::load(cr, postRe + k);
        block::load(ci, postIm + k);
        const V dr = ar - br, di = ai - bi;
        const V orr = dr * cr + di * ci, oi = di * cr - dr * ci;
        zr[r] = (ar + br) - oi;
        zi[r] = (ai + bi) + orr;
        negate(zi[r]);
    }
    const float x0 = xr[0], xn = xi[0];
    setFirst(zr[0], x0 + xn);
    setFirst(zi[0], xn - x0);
    float* const wr = work;
    float* const wi = work + n + 8;
    complexTransform<R>(t, zr, zi, wr, wi);
    for (int m = n / 2; m < n; m += 8)
    {
        V re, im, a, b;
        block::load(re, wr + m);
        block::load(im, wi + m);
        negate(im);
        interleave(re, im, a, b);
        block::store(out + 2 * m - n, a);
        block::store(out + 2 * m - n + 8, b);
    }
}

// out[c] = init[c] + the sum over p of a[p] b[c][p], for C channels (C = 1 or 2) that share
// the a spectra, which are then loaded once for both. W vectors of bins at a time and each
// product's two halves summed apart: 8 independent sums of one multiply-add a step keep
// the units busy, and each value is loaded once.
template <int C, int W, typename V>
BASSE_ALWAYS_INLINE void multiplyAddBody(float* const* out, const float* const* init, const float* const* a,
                                         const float* const* const* b, int count, int n) noexcept
{
    // Bin 0's two real bins are products of reals; read before out (maybe init) changes.
    float r0[(std::size_t) C], i0[(std::size_t) C];
    for (int ch = 0; ch < C; ++ch)
    {
        r0[ch] = init[ch] != nullptr ? init[ch][0] : 0.0f;
        i0[ch] = init[ch] != nullptr ? init[ch][n] : 0.0f;
        for (int p = 0; p < count; ++p)
        {
            r0[ch] += a[p][0] * b[ch][p][0];
            i0[ch] += a[p][n] * b[ch][p][n];
        }
    }
    for (int k = 0; k < n; k += 8 * W)
    {
        constexpr auto c = (std::size_t) C, w = (std::size_t) W;
        V rr[c][w], ii[c][w], ri[c][w], ir[c][w]; // sums of ar br, ai bi, ar bi, ai br
        for (int ch = 0; ch < C; ++ch)
            for (int v = 0; v < W; ++v)
            {
                if (init[ch] != nullptr)
                {
                    block::load(rr[ch][v], init[ch] + k + 8 * v);
                    block::load(ri[ch][v], init[ch] + n + k + 8 * v);
                }
                else
                {
                    block::broadcast(rr[ch][v], 0.0f);
                    block::broadcast(ri[ch][v], 0.0f);
                }
                block::broadcast(ii[ch][v], 0.0f);
                block::broadcast(ir[ch][v], 0.0f);
            }
        for (int p = 0; p < count; ++p)
            for (int v = 0; v < W; ++v)
            {
                V ar, ai;
                block::load(ar, a[p] + k + 8 * v);
                block::load(ai, a[p] + n + k + 8 * v);
                for (int ch = 0; ch < C; ++ch)
                {
                    V br, bi;
                    block::load(br, b[ch][p] + k + 8 * v);
                    block::load(bi, b[ch][p] + n + k + 8 * v);
                    rr[ch][v] = rr[ch][v] + ar * br;
                    ii[ch][v] = ii[ch][v] + ai * bi;
                    ri[ch][v] = ri[ch][v] + ar * bi;
                    ir[ch][v] = ir[ch][v] + ai * br;
                }
            }
        for (int ch = 0; ch < C; ++ch)
            for (int v = 0; v < W; ++v)
            {
                block::store(out[ch] + k + 8 * v, rr[ch][v] - ii[ch][v]);
                block::store(out[ch] + n + k + 8 * v, ri[ch][v] + ir[ch][v]);
            }
    }
    for (int ch = 0; ch < C; ++ch)
    {
        out[ch][0] = r0[ch];
        out[ch][n] = i0[ch];
    }
}

template <int R>
__attribute__((target("avx2,fma"))) void forwardWide(const FftTables& t, const float* x, float* s, float* w) noexcept
{
    forwardBody<R, V8>(t, x, s, w);
}
template <int R>
__attribute__((target("avx2,fma"))) void inverseWide(const FftTables& t, const float* s, float* o, float* w) noexcept
{
    inverseBody<R, V8>(t, s, o, w);
}
__attribute__((target("avx2,fma"))) void multiplyAddWide(float* const* out, const float* const* init,
                                                         const float* const* a, const float* const* const* b,
                                                         int channels, int count, int n) noexcept
{
    if (channels == 2)
        multiplyAddBody<2, 1, V8>(out, init, a, b, count, n);
    else
        multiplyAddBody<1, 2, V8>(out, init, a, b, count, n);
}

template <int R>
void forwardPortable(const FftTables& t, const float* x, float* s, float* w) noexcept
{
    forwardBody<R, Pair>(t, x, s, w);
}
template <int R>
void inversePortable(const FftTables& t, const float* s, float* o, float* w) noexcept
{
    inverseBody<R, Pair>(t, s, o, w);
}
void multiplyAddPortable(float* const* out, const float* const* init, const float* const* a,
                         const float* const* const* b, int channels, int count, int n) noexcept
{
    if (channels == 2)
        multiplyAddBody<2, 1, Pair>(out, init, a, b, count, n);
    else
        multiplyAddBody<1, 2, Pair>(out, init, a, b, count, n);
}

constexpr FftKernels kWide[] = {
    { 64, forwardWide<8>, inverseWide<8>, multiplyAddWide, "avx2+fma" },
    { 128, forwardWide<16>, inverseWide<16>, multiplyAddWide, "avx2+fma" },
    { 256, forwardWide<32>, inverseWide<32>, multiplyAddWide, "avx2+fma" },
};
constexpr FftKernels kPortable[] = {
    { 64, forwardPortable<8>, inversePortable<8>, multiplyAddPortable, "portable" },
    { 128, forwardPortable<16>, inversePortable<16>, multiplyAddPortable, "portable" },
    { 256, forwardPortable<32>, inversePortable<32>, multiplyAddPortable, "portable" },
};

// W_period^j for j < count, each repeated `lanes` times.
void unitRoots(std::vector<float>& re, std::vector<float>& im, int count, int period, int lanes = 1)
{
    re.resize((size_t) (count * lanes));
    im.resize((size_t) (count * lanes));
    for (int j = 0; j < count * lanes; ++j)
    {
        const double a = -2.0 * M_PI * (double) (j / lanes) / (double) period;
        re[(size_t) j] = (float) std::cos(a);
        im[(size_t) j] = (float) std::sin(a);
    }
}
} // namespace

void FftTables::design(int complexPoints)
{
    n = complexPoints;
    const int rows = n / 8, bits = bitsOf(rows);
    unitRoots(rowRe, rowIm, std::max(1, rows / 2), rows, 8);
    unitRoots(eightRe, eightIm, 4, 8, 8);
    unitRoots(postRe, postIm, n, 2 * n);
    midRe.assign((size_t) n, 0.0f);
    midIm.assign((size_t) n, 0.0f);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < 8; ++c)
        {
            const double a = -2.0 * M_PI * (double) (c * reversedBits(i, bits)) / (double) n;
            midRe[(size_t) (8 * i + c)] = (float) std::cos(a);
            midIm[(size_t) (8 * i + c)] = (float) std::sin(a);
        }
}

const FftKernels* fftKernels(int n, bool wide) noexcept
{
    for (const auto& k : wide ? kWide : kPortable)
        if (k.n == n)
            return &k;
    return nullptr;
}
} // namespace basse
