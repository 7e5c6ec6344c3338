// SPDX-License-Identifier: BSD-2-Clause
// The matrixing of subband_dct32.cpp written once over vectors whose lanes
// are independent blocks: lane b of every value belongs to block b, and each
// lane performs exactly the C kernel's operations in its order, so every
// lane's result equals the C kernel's for its block. Included by the SIMD
// kernel files only; everything here has internal linkage.
#pragma once

#include "audio/cpu/simd_transpose.h"
#include "audio/decoder/synthesis/subband_dct32_constants.h"

// The vector types below pass between functions of this file only, all with
// internal linkage: the note that their passing differs between instruction
// sets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {
namespace lanes {

using namespace dct32;

// F: float vector, D: double vector of the same lane count (GCC vector
// types). GCC lowers the generic conversion of eight lanes to halves and
// inserts, so the instruction sets that convert a whole register get their
// conversions spelled out below.
template <class F, class D> struct Ops {
    static D Wide(F v) { return __builtin_convertvector(v, D); }
    static F Narrow(D v) { return __builtin_convertvector(v, F); }
    static D All(double c) { return D{} + c; }
};

template <class F, class D> void ButterflyStage(F* x) {
    using O = Ops<F, D>;
    for (int k = 0; k < 4; k++) {
        const D xk = O::Wide(x[k]), x31 = O::Wide(x[31 - k]);
        const D x15 = O::Wide(x[15 - k]), x16 = O::Wide(x[16 + k]);
        const D x7 = O::Wide(x[7 - k]), x24 = O::Wide(x[24 + k]);
        const D x8 = O::Wide(x[8 + k]), x23 = O::Wide(x[23 - k]);
        const D a = xk + x31, p = (xk - x31) * O::All(kC64[k]);
        const D b = x15 + x16, q = (x15 - x16) * O::All(kC64[15 - k]);
        const D c = x7 + x24, r = (x7 - x24) * O::All(kC64[7 - k]);
        const D d = x8 + x23, s = (x8 - x23) * O::All(kC64[8 + k]);
        x[k] = O::Narrow(a + b);
        x[8 + k] = O::Narrow((a - b) * O::All(kC32[k]));
        x[7 - k] = O::Narrow(c + d);
        x[15 - k] = O::Narrow((c - d) * O::All(kC32[7 - k]));
        x[16 + k] = O::Narrow(p + q);
        x[24 + k] = O::Narrow((p - q) * O::All(kC32[k]));
        x[23 - k] = O::Narrow(s + r);
        x[31 - k] = O::Narrow((r - s) * O::All(kC32[7 - k]));
    }
}

template <class D> struct Even4 { D y0, y2, y4, y6; };

template <class F, class D> Even4<D> EvenPart(D e07, D e16, D e25, D e34) {
    using O = Ops<F, D>;
    const D u = e07 - e34, w = e16 - e25, t = (u - w) * O::All(kQ);
    return {(e07 + e34) + (e16 + e25), w * O::All(kK3) + t,
            ((e07 + e34) - (e16 + e25)) * O::All(kR), u * O::All(kK1) + t};
}

template <class F, class D> void Dct8(F* y) {
    using O = Ops<F, D>;
    const D y0 = O::Wide(y[0]), y1 = O::Wide(y[1]), y2 = O::Wide(y[2]), y3 = O::Wide(y[3]);
    const D y4 = O::Wide(y[4]), y5 = O::Wide(y[5]), y6 = O::Wide(y[6]), y7 = O::Wide(y[7]);
    const D e07 = y0 + y7, e16 = y1 + y6, e25 = y2 + y5, e34 = y3 + y4;
    const D o07 = (y0 - y7) * O::All(kC16[0]), o16 = (y1 - y6) * O::All(kC16[1]);
    const D o25 = (y2 - y5) * O::All(kC16[2]), o34 = (y3 - y4) * O::All(kC16[3]);
    const Even4<D> even = EvenPart<F, D>(e07, e16, e25, e34);
    const Even4<D> odd = EvenPart<F, D>(o07, o16, o25, o34);
    y[0] = O::Narrow(even.y0);
    y[2] = O::Narrow(even.y2);
    y[4] = O::Narrow(even.y4);
    y[6] = O::Narrow(even.y6);
    y[1] = O::Narrow(odd.y0 + odd.y2);
    y[3] = O::Narrow(odd.y2 + odd.y4);
    y[5] = O::Narrow(odd.y6 + odd.y4);
    y[7] = O::Narrow(odd.y6);
}

// x[0..31] in, X[0..31] (single precision) out.
template <class F, class D> void Matrix(F* x, F* X) {
    using O = Ops<F, D>;
    ButterflyStage<F, D>(x);
    for (int block = 0; block < 32; block += 8) Dct8<F, D>(x + block);
    for (int m = 0; m < 8; m++) X[4 * m] = x[m];
    for (int m = 0; m < 7; m++) {
        X[4 * m + 2] = O::Narrow(O::Wide(x[8 + m]) + O::Wide(x[9 + m]));
        const D pair = O::Wide(x[24 + m]) + O::Wide(x[25 + m]);
        X[4 * m + 1] = O::Narrow(O::Wide(x[16 + m]) + pair);
        X[4 * m + 3] = O::Narrow(pair + O::Wide(x[17 + m]));
    }
    X[30] = x[15];
    X[29] = O::Narrow(O::Wide(x[23]) + O::Wide(x[31]));
    X[31] = x[31];
}

alignas(32) const float kZeroBlock[32] = {};

typedef float F4 __attribute__((vector_size(16)));
typedef double D4 __attribute__((vector_size(32)));

#if defined(__AVX__)
template <> inline D4 Ops<F4, D4>::Wide(F4 v) {
    return D4(_mm256_cvtps_pd(__m128(v)));
}
template <> inline F4 Ops<F4, D4>::Narrow(D4 v) {
    return F4(_mm256_cvtpd_ps(__m256d(v)));
}
#endif

#if defined(__AVX512F__)
typedef float F8 __attribute__((vector_size(32)));
typedef double D8 __attribute__((vector_size(64)));

template <> inline D8 Ops<F8, D8>::Wide(F8 v) {
    return D8(_mm512_cvtps_pd(__m256(v)));
}
template <> inline F8 Ops<F8, D8>::Narrow(D8 v) {
    return F8(_mm512_cvtpd_ps(__m512d(v)));
}

// Up to eight blocks side by side: in[0..n-1] to out + 32 b.
inline void MatrixEight(const float* const* in, int n, float* out) {
    const float* p[8];
    for (int b = 0; b < 8; b++) p[b] = b < n ? in[b] : kZeroBlock;
    F8 x[32], X[32];
    for (int n0 = 0; n0 < 32; n0 += 8) {
        __m256 r[8];
        for (int b = 0; b < 8; b++) r[b] = _mm256_loadu_ps(p[b] + n0);
        Transpose8(r);
        for (int i = 0; i < 8; i++) x[n0 + i] = F8(r[i]);
    }
    Matrix<F8, D8>(x, X);
    for (int k0 = 0; k0 < 32; k0 += 8) {
        __m256 r[8];
        for (int i = 0; i < 8; i++) r[i] = __m256(X[k0 + i]);
        Transpose8(r);
        for (int b = 0; b < n; b++) _mm256_storeu_ps(out + 32 * b + k0, r[b]);
    }
}
#endif

// Up to four blocks side by side.
inline void MatrixFour(const float* const* in, int n, float* out) {
    const float* p[4];
    for (int b = 0; b < 4; b++) p[b] = b < n ? in[b] : kZeroBlock;
    F4 x[32], X[32];
    for (int n0 = 0; n0 < 32; n0 += 4) {
        __m128 r[4];
        for (int b = 0; b < 4; b++) r[b] = _mm_loadu_ps(p[b] + n0);
        Transpose4(r);
        for (int i = 0; i < 4; i++) x[n0 + i] = F4(r[i]);
    }
    Matrix<F4, D4>(x, X);
    for (int k0 = 0; k0 < 32; k0 += 4) {
        __m128 r[4];
        for (int i = 0; i < 4; i++) r[i] = __m128(X[k0 + i]);
        Transpose4(r);
        for (int b = 0; b < n; b++) _mm_storeu_ps(out + 32 * b + k0, r[b]);
    }
}

} // namespace lanes
} // namespace
