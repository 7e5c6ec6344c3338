// SPDX-License-Identifier: BSD-2-Clause
// AVX-512 kernels of the floating-point synthesis: the matrixing of eight
// blocks side by side (one block per lane; four for a short remainder), and
// the windowing with eight output samples per register, each lane adding its
// 16 products in the order of the C kernel.
// GCC 12 takes the undefined upper halves inside some AVX-512 intrinsics for
// uninitialised variables.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

#include "audio/decoder/synthesis/synthesis_float.h"
#include "audio/decoder/synthesis/synthesis_float_lanes.h"

namespace {

inline __m512d Widen(const float* p) {
    return _mm512_cvtps_pd(_mm256_loadu_ps(p));
}

inline __m512d Negate(__m512d v) {
    return _mm512_castsi512_pd(
        _mm512_xor_si512(_mm512_castpd_si512(v), _mm512_set1_epi64(INT64_MIN)));
}

inline __m512d Reverse(__m512d v) {
    return _mm512_permutexvar_pd(_mm512_setr_epi64(7, 6, 5, 4, 3, 2, 1, 0), v);
}

// The block's 64 ring values at v (see RingValuesFromMatrix).
void StoreRingValues(const float* x, double* v) {
    _mm512_store_pd(v, Widen(x + 16));
    _mm512_store_pd(v + 8, Widen(x + 24));
    // v[16..23] = {+0, -x[31], ..., -x[25]}.
    const __m512i down = _mm512_setr_epi64(0, 7, 6, 5, 4, 3, 2, 1);
    _mm512_store_pd(v + 16, _mm512_maskz_permutexvar_pd(0xFE, down, Negate(Widen(x + 24))));
    _mm512_store_pd(v + 24, Negate(Reverse(Widen(x + 17))));
    _mm512_store_pd(v + 32, Negate(Reverse(Widen(x + 9))));
    _mm512_store_pd(v + 40, Negate(Reverse(Widen(x + 1))));
    _mm512_store_pd(v + 48, Negate(Widen(x)));
    _mm512_store_pd(v + 56, Negate(Widen(x + 8)));
}

// Eight sums to eight 32-bit PCM values: single precision, NaN to zero,
// clipped, then rounded to nearest even by the conversion.
inline __m256i ToPcm(__m512d sum) {
    __m256 f = _mm512_cvtpd_ps(sum);
    f = _mm256_and_ps(f, _mm256_cmp_ps(f, f, _CMP_ORD_Q));
    f = _mm256_min_ps(_mm256_max_ps(f, _mm256_set1_ps(-32767.0f)), _mm256_set1_ps(32767.0f));
    return _mm256_cvtps_epi32(f);
}

// Sixteen output samples of one channel from two registers of sums.
inline void StorePcm(int16_t* out, int32_t step, __m512d s0, __m512d s1) {
    const __m512i pcm = _mm512_inserti64x4(_mm512_castsi256_si512(ToPcm(s0)), ToPcm(s1), 1);
    if (step == 1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi32_epi16(pcm));
        return;
    }
    // Every second position: the low halves of the 32-bit values.
    _mm512_mask_storeu_epi16(out, 0x55555555, pcm);
}

// Eight samples of each of two channels, interleaved: the right channel's
// value in the high half of each 32-bit lane.
inline void StorePcmPair(int16_t* out, __m512d left, __m512d right) {
    const __m256i l = ToPcm(left), r = ToPcm(right);
    const __m256i pairs =
        _mm256_or_si256(_mm256_and_si256(l, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(r, 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pairs);
}

inline const double* RingRow(const double* ring, int32_t offset, int j) {
    return ring + ((offset + 128 * (j >> 1) + 96 * (j & 1)) & 1023);
}

void WindowOne(const double* window, const float* x, double* ring, int32_t offset, int16_t* out,
               int32_t step) {
    StoreRingValues(x, ring + offset);
    __m512d s0 = _mm512_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    for (int j = 0; j < 16; j++) {
        const double* w = window + 32 * j;
        const double* v = RingRow(ring, offset, j);
        s0 = _mm512_add_pd(s0, _mm512_mul_pd(_mm512_loadu_pd(w), _mm512_load_pd(v)));
        s1 = _mm512_add_pd(s1, _mm512_mul_pd(_mm512_loadu_pd(w + 8), _mm512_load_pd(v + 8)));
        s2 = _mm512_add_pd(s2, _mm512_mul_pd(_mm512_loadu_pd(w + 16), _mm512_load_pd(v + 16)));
        s3 = _mm512_add_pd(s3, _mm512_mul_pd(_mm512_loadu_pd(w + 24), _mm512_load_pd(v + 24)));
    }
    StorePcm(out, step, s0, s1);
    StorePcm(out + 16 * step, step, s2, s3);
}

// Both channels of a block, each window coefficient loaded once for both:
// sixteen output samples at a time where 32-bit x86 has its eight vector
// registers, all 32 on x86-64.
#if defined(__x86_64__)
constexpr int kPairGroup = 32;
#else
constexpr int kPairGroup = 16;
#endif

void WindowPair(const double* window, const float* const* x, double* const* ring,
                const int32_t* offset, int16_t* out) {
    StoreRingValues(x[0], ring[0] + offset[0]);
    StoreRingValues(x[1], ring[1] + offset[1]);
    for (int q = 0; q < 32; q += kPairGroup) {
        __m512d l[kPairGroup / 8], r[kPairGroup / 8];
        for (int k = 0; k < kPairGroup / 8; k++) l[k] = r[k] = _mm512_setzero_pd();
        for (int j = 0; j < 16; j++) {
            const double* w = window + 32 * j + q;
            const double* u = RingRow(ring[0], offset[0], j) + q;
            const double* v = RingRow(ring[1], offset[1], j) + q;
            for (int k = 0; k < kPairGroup / 8; k++) {
                const __m512d wk = _mm512_loadu_pd(w + 8 * k);
                l[k] = _mm512_add_pd(l[k], _mm512_mul_pd(wk, _mm512_load_pd(u + 8 * k)));
                r[k] = _mm512_add_pd(r[k], _mm512_mul_pd(wk, _mm512_load_pd(v + 8 * k)));
            }
        }
        for (int k = 0; k < kPairGroup / 8; k++) StorePcmPair(out + 2 * (q + 8 * k), l[k], r[k]);
    }
}

} // namespace

void MatrixBlocksAvx512(const float* const* in, int32_t n, float* out) {
    int32_t b = 0;
    for (; n - b > 4; b += 8) lanes::MatrixEight(in + b, n - b < 8 ? n - b : 8, out + 32 * b);
    if (b < n) lanes::MatrixFour(in + b, n - b, out + 32 * b);
}

void WindowBlocksAvx512(const double* window, int32_t channels, const float* const* x,
                        double* const* ring, const int32_t* offset, int16_t* out, int32_t step) {
    if (channels == 2 && step == 2) {
        WindowPair(window, x, ring, offset, out);
        return;
    }
    for (int32_t c = 0; c < channels; c++)
        WindowOne(window, x[c], ring[c], offset[c], out + c, step);
}
