// SPDX-License-Identifier: BSD-2-Clause
// AVX2 kernels of the floating-point synthesis: the matrixing of four blocks
// side by side (one block per lane), and the windowing with four output
// samples per register, each lane adding its 16 products in the order of
// the C kernel.
#include <immintrin.h>

#include <cstdint>

#include "audio/decoder/synthesis/synthesis_float.h"
#include "audio/decoder/synthesis/synthesis_float_lanes.h"

namespace {

inline __m256d Widen(const float* p) {
    return _mm256_cvtps_pd(_mm_loadu_ps(p));
}

inline __m256d Negate(__m256d v) {
    return _mm256_xor_pd(v, _mm256_set1_pd(-0.0));
}

// {p[3], p[2], p[1], p[0]}, widened.
inline __m256d WidenReversed(const float* p) {
    return _mm256_cvtps_pd(_mm_shuffle_ps(_mm_loadu_ps(p), _mm_loadu_ps(p), 0x1B));
}

// The block's 64 ring values at v (see RingValuesFromMatrix).
void StoreRingValues(const float* x, double* v) {
    for (int k = 0; k < 16; k += 4) _mm256_store_pd(v + k, Widen(x + 16 + k));
    // v[16..19] = {+0, -x[31], -x[30], -x[29]}.
    const __m128 top = _mm_loadu_ps(x + 28);
    const __m256d first = Negate(_mm256_cvtps_pd(_mm_shuffle_ps(top, top, 0x6C)));
    _mm256_store_pd(v + 16, _mm256_blend_pd(first, _mm256_setzero_pd(), 1));
    for (int j = 4; j < 16; j += 4) _mm256_store_pd(v + 16 + j, Negate(WidenReversed(x + 29 - j)));
    for (int j = 0; j < 16; j += 4) _mm256_store_pd(v + 32 + j, Negate(WidenReversed(x + 13 - j)));
    for (int j = 0; j < 16; j += 4) _mm256_store_pd(v + 48 + j, Negate(Widen(x + j)));
}

// Four sums to four 32-bit PCM values: single precision, NaN to zero,
// clipped, then rounded to nearest even by the conversion.
inline __m128i ToPcm(__m256d sum) {
    __m128 f = _mm256_cvtpd_ps(sum);
    f = _mm_and_ps(f, _mm_cmpord_ps(f, f));
    f = _mm_min_ps(_mm_max_ps(f, _mm_set1_ps(-32767.0f)), _mm_set1_ps(32767.0f));
    return _mm_cvtps_epi32(f);
}

// Sixteen output samples from four registers of sums, at out or at every
// second position of out: out[0], out[2], ..., out[30]. The positions
// between them keep what they hold, and nothing past out[30] is read or
// written (for one channel of two, the position after its last sample is
// the next block's): the first register covers out[0..15], the second
// out[15..30] with the samples in the upper halves. Both are read before
// either is written.
inline void StorePcm(int16_t* out, int32_t step, __m256d s0, __m256d s1, __m256d s2, __m256d s3) {
    const __m256i lo = _mm256_setr_m128i(ToPcm(s0), ToPcm(s1));
    const __m256i hi = _mm256_setr_m128i(ToPcm(s2), ToPcm(s3));
    if (step == 1) {
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
        return;
    }
    __m256i* p0 = reinterpret_cast<__m256i*>(out);
    __m256i* p1 = reinterpret_cast<__m256i*>(out + 15);
    const __m256i old0 = _mm256_loadu_si256(p0), old1 = _mm256_loadu_si256(p1);
    // The PCM values are in the lower halves of the 32-bit values.
    _mm256_storeu_si256(p0, _mm256_blend_epi16(old0, lo, 0x55));
    _mm256_storeu_si256(p1, _mm256_blend_epi16(old1, _mm256_slli_epi32(hi, 16), 0xAA));
}

inline const double* RingRow(const double* ring, int32_t offset, int j) {
    return ring + ((offset + 128 * (j >> 1) + 96 * (j & 1)) & 1023);
}

void WindowOne(const double* window, const float* x, double* ring, int32_t offset, int16_t* out,
               int32_t step) {
    StoreRingValues(x, ring + offset);
    for (int q = 0; q < 32; q += 16) {
        __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
        for (int j = 0; j < 16; j++) {
            const double* w = window + 32 * j + q;
            const double* v = RingRow(ring, offset, j) + q;
            s0 = _mm256_add_pd(s0, _mm256_mul_pd(_mm256_loadu_pd(w), _mm256_load_pd(v)));
            s1 = _mm256_add_pd(s1, _mm256_mul_pd(_mm256_loadu_pd(w + 4), _mm256_load_pd(v + 4)));
            s2 = _mm256_add_pd(s2, _mm256_mul_pd(_mm256_loadu_pd(w + 8), _mm256_load_pd(v + 8)));
            s3 = _mm256_add_pd(s3, _mm256_mul_pd(_mm256_loadu_pd(w + 12), _mm256_load_pd(v + 12)));
        }
        StorePcm(out + step * q, step, s0, s1, s2, s3);
    }
}

// Four samples of each of two channels, interleaved: the right channel's
// value in the high half of each 32-bit lane.
inline __m128i PcmPairs(__m256d left, __m256d right) {
    return _mm_or_si128(_mm_and_si128(ToPcm(left), _mm_set1_epi32(0xFFFF)),
                        _mm_slli_epi32(ToPcm(right), 16));
}

// Both channels of a block, each window coefficient loaded once for both:
// eight output samples at a time where 32-bit x86 has its eight vector
// registers, sixteen on x86-64.
#if defined(__x86_64__)
constexpr int kPairGroup = 16;
#else
constexpr int kPairGroup = 8;
#endif

void WindowPair(const double* window, const float* const* x, double* const* ring,
                const int32_t* offset, int16_t* out) {
    StoreRingValues(x[0], ring[0] + offset[0]);
    StoreRingValues(x[1], ring[1] + offset[1]);
    for (int q = 0; q < 32; q += kPairGroup) {
        __m256d l[kPairGroup / 4], r[kPairGroup / 4];
        for (int k = 0; k < kPairGroup / 4; k++) l[k] = r[k] = _mm256_setzero_pd();
        for (int j = 0; j < 16; j++) {
            const double* w = window + 32 * j + q;
            const double* u = RingRow(ring[0], offset[0], j) + q;
            const double* v = RingRow(ring[1], offset[1], j) + q;
            for (int k = 0; k < kPairGroup / 4; k++) {
                const __m256d wk = _mm256_loadu_pd(w + 4 * k);
                l[k] = _mm256_add_pd(l[k], _mm256_mul_pd(wk, _mm256_load_pd(u + 4 * k)));
                r[k] = _mm256_add_pd(r[k], _mm256_mul_pd(wk, _mm256_load_pd(v + 4 * k)));
            }
        }
        for (int k = 0; k < kPairGroup / 4; k += 2) {
            const __m256i pairs =
                _mm256_setr_m128i(PcmPairs(l[k], r[k]), PcmPairs(l[k + 1], r[k + 1]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * (q + 4 * k)), pairs);
        }
    }
}

} // namespace

void MatrixBlocksAvx2(const float* const* in, int32_t n, float* out) {
    for (int32_t b = 0; b < n; b += 4)
        lanes::MatrixFour(in + b, n - b < 4 ? n - b : 4, out + 32 * b);
}

void WindowBlocksAvx2(const double* window, int32_t channels, const float* const* x,
                      double* const* ring, const int32_t* offset, int16_t* out, int32_t step) {
    if (channels == 2 && step == 2) {
        WindowPair(window, x, ring, offset, out);
        return;
    }
    for (int32_t c = 0; c < channels; c++)
        WindowOne(window, x[c], ring[c], offset[c], out + c, step);
}
