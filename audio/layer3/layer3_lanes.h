// SPDX-License-Identifier: BSD-2-Clause
// The filterbank kernels of hybrid_filterbank.cpp and imdct.cpp written once
// over double-precision vectors whose lanes are independent subbands: lane l
// of every value belongs to subband sb + l, and each lane performs exactly
// the C kernel's operations in its order, rounding to single precision where
// the C kernel stores a float. The per-width helpers move 18-value subband
// rows (spectral values, overlap) in and out of the lanes and write the
// lanes' slot values side by side. Included by the SIMD kernel files after
// <immintrin.h>; everything here has internal linkage.
#pragma once

#include <cstdint>

#include "audio/cpu/simd_transpose.h"

#define L3_INLINE inline __attribute__((always_inline))

namespace {
namespace l3lanes {

typedef float F4 __attribute__((vector_size(16)));
typedef int32_t J4 __attribute__((vector_size(16)));
typedef double D2 __attribute__((vector_size(16)));
typedef int64_t I2 __attribute__((vector_size(16)));
#if defined(__AVX__)
typedef double D4 __attribute__((vector_size(32)));
typedef int64_t I4 __attribute__((vector_size(32)));
#endif
#if defined(__AVX512F__)
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t J8 __attribute__((vector_size(32)));
typedef double D8 __attribute__((vector_size(64)));
typedef int64_t I8 __attribute__((vector_size(64)));
#endif

// Each lane rounded to single precision and widened again: the value a float
// variable of the C kernel holds.
L3_INLINE D2 Single(D2 v) {
    return D2(_mm_cvtps_pd(_mm_cvtpd_ps(__m128d(v))));
}
#if defined(__AVX__)
L3_INLINE D4 Single(D4 v) {
    return D4(_mm256_cvtps_pd(_mm256_cvtpd_ps(__m256d(v))));
}
#endif
#if defined(__AVX512F__)
L3_INLINE D8 Single(D8 v) {
    return D8(_mm512_cvtps_pd(_mm512_cvtpd_ps(__m512d(v))));
}
#endif

template <class V> constexpr int LaneCount() {
    return int(sizeof(V) / sizeof(V{}[0]));
}

// c in every lane (also -0, which D{} + c would turn into +0).
template <class V, class T> L3_INLINE V All(T c) {
    V v;
    for (int l = 0; l < LaneCount<V>(); l++) v[l] = c;
    return v;
}

// The C kernels' constants (imdct.cpp).
constexpr double c1 = 1.9696155, c2 = 1.8793852, r3 = 1.7320508, c4 = 1.5320889, c5 = 1.2855753,
                 c7 = 0.6840403, c8 = 0.34729636;
constexpr double t0 = 0.5019099, t1 = 0.5176381, t2 = 0.55168897, t3 = 0.61038727, t4 = 0.70710677,
                 t5 = 0.8717234, t6 = 1.1831008, t7 = 1.9318516, t8 = 5.7368565;

template <class D> struct Half { D a, b, c, d, g, h, i, j, m; };

template <class D> L3_INLINE Half<D> NinePoint(const D* z) {
    Half<D> r;
    const D s3 = All<D>(r3) * z[3];
    r.a = s3 + All<D>(c1) * z[1] + All<D>(c5) * z[5] + All<D>(c7) * z[7];
    r.b = All<D>(2.0) * z[0] + z[6] + All<D>(c2) * z[2] + All<D>(c4) * z[4] + All<D>(c8) * z[8];
    r.c = All<D>(r3) * (z[1] - z[5] - z[7]);
    r.d = All<D>(2.0) * z[0] - All<D>(2.0) * z[6] - (z[8] + z[4] - z[2]);
    r.g = All<D>(c5) * z[1] - s3 - All<D>(c7) * z[5] + All<D>(c1) * z[7];
    r.h = All<D>(2.0) * z[0] + z[6] - All<D>(c8) * z[2] - All<D>(c2) * z[4] + All<D>(c4) * z[8];
    r.i = All<D>(c7) * z[1] - s3 + All<D>(c1) * z[5] - All<D>(c5) * z[7];
    r.j = All<D>(2.0) * z[0] + z[6] - All<D>(c4) * z[2] + All<D>(c8) * z[4] - All<D>(c2) * z[8];
    r.m = z[0] + z[4] + z[8] - z[2] - z[6];
    return r;
}

// Imdct36 of the lanes' x[0..17] (single precision, overwritten): hands each
// of the 18 distinct outputs, rounded to single precision, to put(p, q, y)
// for its two places p and q. The first two steps add pairs of floats and
// round to single precision: the float addition itself (a double rounding
// of a sum of two floats is exact when the wide format has at least 2 x 24 +
// 2 bits).
template <class W, class Put> L3_INLINE void Imdct36(typename W::F* x, Put&& put) {
    typedef typename W::D D;
    for (int i = 17; i >= 1; i--) x[i] = x[i] + x[i - 1];
    for (int i = 17; i >= 3; i -= 2) x[i] = x[i] + x[i - 2];
    D even[9], odd[9];
    for (int k = 0; k < 9; k++) {
        even[k] = W::Wide(x[2 * k]);
        odd[k] = W::Wide(x[2 * k + 1]);
    }
    const Half<D> e = NinePoint(even);
    const Half<D> o = NinePoint(odd);
    D v, u;
    v = e.a + e.b, u = All<D>(t0) * (o.a + o.b);
    put(26, 27, Single(v + u)), put(8, 9, Single(v - u));
    v = e.b - e.a, u = All<D>(t8) * (o.b - o.a);
    put(18, 35, Single(v + u)), put(0, 17, Single(v - u));
    v = e.c + e.d, u = All<D>(t1) * (o.c + o.d);
    put(25, 28, Single(v + u)), put(7, 10, Single(v - u));
    v = e.d - e.c, u = All<D>(t7) * (o.d - o.c);
    put(19, 34, Single(v + u)), put(1, 16, Single(v - u));
    v = e.g + e.h, u = All<D>(t2) * (o.g + o.h);
    put(24, 29, Single(v + u)), put(6, 11, Single(v - u));
    v = e.h - e.g, u = All<D>(t6) * (o.h - o.g);
    put(20, 33, Single(v + u)), put(2, 15, Single(v - u));
    v = e.i + e.j, u = All<D>(t3) * (o.i + o.j);
    put(23, 30, Single(v + u)), put(5, 12, Single(v - u));
    v = e.j - e.i, u = All<D>(t5) * (o.j - o.i);
    put(21, 32, Single(v + u)), put(3, 14, Single(v - u));
    v = e.m, u = All<D>(t4) * o.m;
    put(22, 31, Single(v + u)), put(4, 13, Single(v - u));
}

// One window w of Imdct12 (its six inputs widened): adds onto the six
// outputs the window before set (carry, single-precision values) and hands
// them to put(6 + 6 w + i, value), then sets carry to the next six.
template <class D, class Put> L3_INLINE void ShortWindow(const D* in, int w, D* carry, Put&& put) {
    const D x0 = in[0], x1 = in[1], x2 = in[2], x3 = in[3], x4 = in[4], x5 = in[5];

    const D c = (x1 + x2) * All<D>(0.866025403);
    const D g = x3 + x4;
    const D h = x0 + All<D>(0.5) * g;
    const D f = (x2 + x3) + (x4 + x5);
    const D a = x0 + x1;
    const D b = (a + x2 + x3) * All<D>(0.866025403);

    const D l = (All<D>(0.5) * f + a + b) * All<D>(0.51763809);
    const D u1 = c + h - l, v1 = c + h + l;
    const D m = (a - f) * All<D>(0.707106781);
    const D u2 = x0 - g - m, v2 = x0 - g + m;
    const D h2 = h - c;
    const D f2 = (All<D>(0.5) * f + a - b) * All<D>(1.931851653);
    const D u3 = h2 - f2, v3 = h2 + f2;

    const int o = 6 + 6 * w;
    put(o, Single(carry[0] + All<D>(0.10720636) * u3));
    put(o + 1, Single(carry[1] + All<D>(0.5) * u2));
    put(o + 2, Single(carry[2] + All<D>(2.3319511) * u1));
    put(o + 3, Single(carry[3] + All<D>(-3.039058) * u1));
    put(o + 4, Single(carry[4] + All<D>(-1.2071068) * u2));
    put(o + 5, Single(carry[5] + All<D>(-0.8143131) * u3));
    carry[0] = Single(All<D>(-0.62484443) * v3);
    carry[1] = Single(All<D>(-0.5) * v2);
    carry[2] = Single(All<D>(-0.40009958) * v1);
    carry[3] = Single(All<D>(-0.3070072) * v1);
    carry[4] = Single(All<D>(-0.20710678) * v2);
    carry[5] = Single(All<D>(-0.08226233) * v3);
}

// Imdct12 of the lanes' x[0..17] (single-precision values): hands the
// outputs of places 6..29 to put(p, value); places 0..5 and 30..35 are 0.
template <class W, class Put> L3_INLINE void Imdct12(const typename W::F* x, Put&& put) {
    typedef typename W::D D;
    D carry[6] = {};
    for (int w = 0; w < 3; w++) {
        D in[6];
        for (int i = 0; i < 6; i++) in[i] = W::Wide(x[6 * w + i]);
        ShortWindow(in, w, carry, put);
    }
    for (int i = 0; i < 6; i++) put(24 + i, carry[i]);
}

// All ones in the lanes whose subband sb + l lies below `transformed`, zero
// in the others: their transform output is +0, as the C kernel's zeros.
template <class I> L3_INLINE I TransformedLanes(int sb, int transformed) {
    I keep;
    for (int l = 0; l < LaneCount<I>(); l++) keep[l] = sb + l < transformed ? -1 : 0;
    return keep;
}

// Writes slot t of the group: the odd slots of the odd subbands (odd lanes,
// sb being even) change sign, the frequency inversion.
template <class W> L3_INLINE void StoreSlot(float* slots, int t, typename W::D v) {
    typedef typename W::F F;
    typedef typename W::J J;
    F f = W::Narrow(v);
    if (t & 1) {
        J sign;
        for (int l = 0; l < LaneCount<J>(); l++) sign[l] = (l & 1) ? INT32_MIN : 0;
        f = F(J(f) ^ sign);
    }
    W::StoreLanes(slots + 32 * t, f);
}

// The window widened once per call, for broadcasts from memory.
struct WideWindow {
    double w[36];
    explicit WideWindow(const float* window) {
        for (int i = 0; i < 36; i++) w[i] = window[i];
    }
};

// One group of subbands sb.. (as many as the width W has lanes, sb even),
// long blocks: Imdct36, window, overlap-add, inversion.
template <class W>
void LongGroup(const float* spectrum, const WideWindow& window, int sb, int transformed,
               float (*overlap)[18], float* slots) {
    typedef typename W::F F;
    typedef typename W::D D;
    typedef typename W::I I;
    F previous[18], next[18];
    W::LoadRows(overlap[sb], previous);
    // Output y of place p: slot p below 18, the next overlap above.
    auto windowed = [&](int p, D y) {
        if (p < 18)
            StoreSlot<W>(slots + sb, p, y * All<D>(window.w[p]) + W::Wide(previous[p]));
        else
            next[p - 18] = W::Narrow(y * All<D>(window.w[p]));
    };
    if (sb < transformed) {
        F x[18];
        W::LoadRows(spectrum + 18 * sb, x);
        const I keep = TransformedLanes<I>(sb, transformed);
        Imdct36<W>(x, [&](int p, int q, D y) {
            y = D(I(y) & keep);
            windowed(p, y);
            windowed(q, y);
        });
    } else {
        for (int p = 0; p < 36; p++) windowed(p, D{});
    }
    W::StoreRows(overlap[sb], next);
}

// Short blocks: Imdct12, overlap-add, inversion.
template <class W>
void ShortGroup(const float* spectrum, int sb, int transformed, float (*overlap)[18],
                float* slots) {
    typedef typename W::F F;
    typedef typename W::D D;
    typedef typename W::I I;
    F previous[18], next[18];
    W::LoadRows(overlap[sb], previous);
    // Output z of place p: slot p below 18, the next overlap above.
    auto added = [&](int p, D z) {
        if (p < 18)
            StoreSlot<W>(slots + sb, p, z + W::Wide(previous[p]));
        else
            next[p - 18] = W::Narrow(z);
    };
    for (int p = 0; p < 6; p++) added(p, D{});
    if (sb < transformed) {
        F x[18];
        W::LoadRows(spectrum + 18 * sb, x);
        const I keep = TransformedLanes<I>(sb, transformed);
        Imdct12<W>(x, [&](int p, D z) { added(p, D(I(z) & keep)); });
    } else {
        for (int p = 6; p < 30; p++) added(p, D{});
    }
    for (int p = 30; p < 36; p++) added(p, D{});
    W::StoreRows(overlap[sb], next);
}

// Antialias butterflies, lane i of lower being value 18 b - 1 - i and of
// upper value 18 b + i.
template <class D> void Butterflies(D& lower, D& upper, D ca, D csMinusCa, D csPlusCa) {
    const D d = (lower - upper) * ca;
    const D l = d + lower * csMinusCa;
    const D u = d + upper * csPlusCa;
    lower = l;
    upper = u;
}

// Two subbands per register of two doubles (floats in lanes 0 and 1 of four).
struct Lanes2 {
    static constexpr int kLanes = 2;
    typedef F4 F;
    typedef J4 J;
    typedef D2 D;
    typedef I2 I;
    static L3_INLINE D Wide(F v) { return D(_mm_cvtps_pd(__m128(v))); }
    static L3_INLINE F Narrow(D v) { return F(_mm_cvtpd_ps(__m128d(v))); }
    static L3_INLINE void StoreLanes(float* at, F v) {
        _mm_storel_epi64((__m128i*)at, _mm_castps_si128(__m128(v)));
    }
    // Rows of 18 values at row and row + 18: v[i] = {row[i], row[18 + i]}.
    static L3_INLINE void LoadRows(const float* row, F* v) {
        auto high = [](__m128 p) { return F(_mm_movehl_ps(p, p)); };
        for (int i = 0; i < 16; i += 4) {
            const __m128 a = _mm_loadu_ps(row + i), b = _mm_loadu_ps(row + 18 + i);
            const __m128 lo = _mm_unpacklo_ps(a, b), hi = _mm_unpackhi_ps(a, b);
            v[i] = F(lo);
            v[i + 1] = high(lo);
            v[i + 2] = F(hi);
            v[i + 3] = high(hi);
        }
        const __m128 a = _mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(row + 16)));
        const __m128 b = _mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(row + 34)));
        const __m128 lo = _mm_unpacklo_ps(a, b);
        v[16] = F(lo);
        v[17] = high(lo);
    }
    static L3_INLINE void StoreRows(float* row, const F* v) {
        for (int i = 0; i < 16; i += 4) {
            const __m128 p = _mm_movelh_ps(__m128(v[i]), __m128(v[i + 1]));
            const __m128 q = _mm_movelh_ps(__m128(v[i + 2]), __m128(v[i + 3]));
            _mm_storeu_ps(row + i, _mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(row + 18 + i, _mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        const __m128 p = _mm_movelh_ps(__m128(v[16]), __m128(v[17]));
        StoreLanes(row + 16, F(_mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 1, 2, 0))));
        StoreLanes(row + 34, F(_mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 0, 3, 1))));
    }
};

#if defined(__AVX__)
// Four subbands per register of four doubles.
struct Lanes4 {
    static constexpr int kLanes = 4;
    typedef F4 F;
    typedef J4 J;
    typedef D4 D;
    typedef I4 I;
    static L3_INLINE D Wide(F v) { return D(_mm256_cvtps_pd(__m128(v))); }
    static L3_INLINE F Narrow(D v) { return F(_mm256_cvtpd_ps(__m256d(v))); }
    static L3_INLINE void StoreLanes(float* at, F v) { _mm_storeu_ps(at, __m128(v)); }
    // Columns i..i+3 of the four rows; the last block starts at 14 and
    // repeats columns 14 and 15.
    static constexpr int kColumns[5] = {0, 4, 8, 12, 14};
    static L3_INLINE void LoadRows(const float* row, F* v) {
        for (int i : kColumns) {
            __m128 r[4];
            for (int b = 0; b < 4; b++) r[b] = _mm_loadu_ps(row + 18 * b + i);
            Transpose4(r);
            for (int c = 0; c < 4; c++) v[i + c] = F(r[c]);
        }
    }
    static L3_INLINE void StoreRows(float* row, const F* v) {
        for (int i : kColumns) {
            __m128 r[4];
            for (int c = 0; c < 4; c++) r[c] = __m128(v[i + c]);
            Transpose4(r);
            for (int b = 0; b < 4; b++) _mm_storeu_ps(row + 18 * b + i, r[b]);
        }
    }
};

#endif

#if defined(__AVX512F__)
// Eight subbands per register of eight doubles.
struct Lanes8 {
    static constexpr int kLanes = 8;
    typedef F8 F;
    typedef J8 J;
    typedef D8 D;
    typedef I8 I;
    static L3_INLINE D Wide(F v) { return D(_mm512_cvtps_pd(__m256(v))); }
    static L3_INLINE F Narrow(D v) { return F(_mm512_cvtpd_ps(__m512d(v))); }
    static L3_INLINE void StoreLanes(float* at, F v) { _mm256_storeu_ps(at, __m256(v)); }
    // Columns 0..7, 8..15, then 10..17 (repeating 10..15).
    static constexpr int kColumns[3] = {0, 8, 10};
    static L3_INLINE void LoadRows(const float* row, F* v) {
        for (int i : kColumns) {
            __m256 r[8];
            for (int b = 0; b < 8; b++) r[b] = _mm256_loadu_ps(row + 18 * b + i);
            Transpose8(r);
            for (int c = 0; c < 8; c++) v[i + c] = F(r[c]);
        }
    }
    static L3_INLINE void StoreRows(float* row, const F* v) {
        for (int i : kColumns) {
            __m256 r[8];
            for (int c = 0; c < 8; c++) r[c] = __m256(v[i + c]);
            Transpose8(r);
            for (int b = 0; b < 8; b++) _mm256_storeu_ps(row + 18 * b + i, r[b]);
        }
    }
};
#endif

// Calls group(W{}, sb) for the groups of subbands first..end-1 (both even):
// groups of the widest width W while they fit, then one of each narrower
// width that fits.
template <class Group> L3_INLINE void NarrowerGroups(int, int, Group&&) {}
template <class W, class... Narrower, class Group>
L3_INLINE void NarrowerGroups(int sb, int end, Group&& group) {
    if (end - sb >= W::kLanes) {
        group(W{}, sb);
        sb += W::kLanes;
    }
    NarrowerGroups<Narrower...>(sb, end, group);
}
template <class W, class... Narrower, class Group>
L3_INLINE void ForEachGroup(int first, int end, Group&& group) {
    int sb = first;
    for (; end - sb >= W::kLanes; sb += W::kLanes) group(W{}, sb);
    NarrowerGroups<Narrower...>(sb, end, group);
}

} // namespace l3lanes
} // namespace

#undef L3_INLINE
