// SPDX-License-Identifier: BSD-2-Clause
// SSE2 kernels of the floating-point synthesis: the matrixing of four blocks
// side by side (one block per lane, each double-precision step in two
// registers), and the windowing with two output samples per register, each
// lane adding its 16 products in the order of the C kernel.
#include <emmintrin.h>

#include <cstdint>

#include "audio/decoder/synthesis/synthesis_float.h"
#include "audio/decoder/synthesis/synthesis_float_lanes.h"

namespace {

// Two ring values from two floats (at any alignment): the single-precision
// values as doubles.
inline __m128d Widen(const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

inline __m128d Negate(__m128d v) {
    return _mm_xor_pd(v, _mm_set1_pd(-0.0));
}

// Two floats in reverse order, widened: {p[1], p[0]}.
inline __m128d WidenReversed(const float* p) {
    const __m128d v = Widen(p);
    return _mm_shuffle_pd(v, v, 1);
}

// The block's 64 ring values at v (see RingValuesFromMatrix).
void StoreRingValues(const float* x, double* v) {
    for (int k = 0; k < 16; k += 2) _mm_store_pd(v + k, Widen(x + 16 + k));
    // v[16 + j] = -x[32 - j], j = 0..15, with v[16] = +0.
    _mm_store_pd(v + 16, _mm_set_pd(-double(x[31]), 0.0));
    for (int j = 2; j < 16; j += 2) _mm_store_pd(v + 16 + j, Negate(WidenReversed(x + 31 - j)));
    // v[32 + j] = -x[16 - j], j = 0..15.
    for (int j = 0; j < 16; j += 2) _mm_store_pd(v + 32 + j, Negate(WidenReversed(x + 15 - j)));
    // v[48 + j] = -x[j], j = 0..15 (v[48] = -x[0]).
    for (int j = 0; j < 16; j += 2) _mm_store_pd(v + 48 + j, Negate(Widen(x + j)));
}

// Eight sums to PCM: single precision, NaN to zero, clipped, then rounded to
// nearest even by the conversion.
inline __m128i ToPcm(__m128d s0, __m128d s1, __m128d s2, __m128d s3) {
    __m128 lo = _mm_movelh_ps(_mm_cvtpd_ps(s0), _mm_cvtpd_ps(s1));
    __m128 hi = _mm_movelh_ps(_mm_cvtpd_ps(s2), _mm_cvtpd_ps(s3));
    const __m128 top = _mm_set1_ps(32767.0f), bottom = _mm_set1_ps(-32767.0f);
    lo = _mm_min_ps(_mm_max_ps(_mm_and_ps(lo, _mm_cmpord_ps(lo, lo)), bottom), top);
    hi = _mm_min_ps(_mm_max_ps(_mm_and_ps(hi, _mm_cmpord_ps(hi, hi)), bottom), top);
    return _mm_packs_epi32(_mm_cvtps_epi32(lo), _mm_cvtps_epi32(hi));
}

// Eight PCM samples at out, or at every second position of out: out[0],
// out[2], ..., out[14]. The positions between them keep what they hold, and
// nothing past out[14] is read or written (for one channel of two, the
// position after its last sample is the next block's): the first register
// covers out[0..7], the second out[7..14] with the samples in the upper
// halves. Both are read before either is written.
inline void StorePcm(int16_t* out, int32_t step, __m128i pcm) {
    if (step == 1) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pcm);
        return;
    }
    __m128i* p0 = reinterpret_cast<__m128i*>(out);
    __m128i* p1 = reinterpret_cast<__m128i*>(out + 7);
    const __m128i low = _mm_set1_epi32(0xFFFF), high = _mm_slli_epi32(low, 16);
    const __m128i old0 = _mm_loadu_si128(p0), old1 = _mm_loadu_si128(p1);
    // Each sample in both halves of a 32-bit lane.
    const __m128i lo = _mm_unpacklo_epi16(pcm, pcm), hi = _mm_unpackhi_epi16(pcm, pcm);
    _mm_storeu_si128(p0, _mm_or_si128(_mm_and_si128(lo, low), _mm_andnot_si128(low, old0)));
    _mm_storeu_si128(p1, _mm_or_si128(_mm_and_si128(hi, high), _mm_andnot_si128(high, old1)));
}

inline const double* RingRow(const double* ring, int32_t offset, int j) {
    return ring + ((offset + 128 * (j >> 1) + 96 * (j & 1)) & 1023);
}

void WindowOne(const double* window, const float* x, double* ring, int32_t offset, int16_t* out,
               int32_t step) {
    StoreRingValues(x, ring + offset);
    // Eight output samples at a time, in four registers of two.
    for (int q = 0; q < 32; q += 8) {
        __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
        for (int j = 0; j < 16; j++) {
            const double* w = window + 32 * j + q;
            const double* v = RingRow(ring, offset, j) + q;
            s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(w), _mm_load_pd(v)));
            s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_loadu_pd(w + 2), _mm_load_pd(v + 2)));
            s2 = _mm_add_pd(s2, _mm_mul_pd(_mm_loadu_pd(w + 4), _mm_load_pd(v + 4)));
            s3 = _mm_add_pd(s3, _mm_mul_pd(_mm_loadu_pd(w + 6), _mm_load_pd(v + 6)));
        }
        StorePcm(out + step * q, step, ToPcm(s0, s1, s2, s3));
    }
}

// Both channels of a block, four output samples at a time, each window
// coefficient loaded once for both.
void WindowPair(const double* window, const float* const* x, double* const* ring,
                const int32_t* offset, int16_t* out) {
    StoreRingValues(x[0], ring[0] + offset[0]);
    StoreRingValues(x[1], ring[1] + offset[1]);
    for (int q = 0; q < 32; q += 4) {
        __m128d l0 = _mm_setzero_pd(), l1 = l0, r0 = l0, r1 = l0;
        for (int j = 0; j < 16; j++) {
            const double* w = window + 32 * j + q;
            const double* u = RingRow(ring[0], offset[0], j) + q;
            const double* v = RingRow(ring[1], offset[1], j) + q;
            const __m128d w0 = _mm_loadu_pd(w), w1 = _mm_loadu_pd(w + 2);
            l0 = _mm_add_pd(l0, _mm_mul_pd(w0, _mm_load_pd(u)));
            r0 = _mm_add_pd(r0, _mm_mul_pd(w0, _mm_load_pd(v)));
            l1 = _mm_add_pd(l1, _mm_mul_pd(w1, _mm_load_pd(u + 2)));
            r1 = _mm_add_pd(r1, _mm_mul_pd(w1, _mm_load_pd(v + 2)));
        }
        // Four samples per channel: left in the low, right in the high half
        // of each 32-bit lane, after packing both to 16 bits.
        const __m128i left = ToPcm(l0, l1, l0, l1), right = ToPcm(r0, r1, r0, r1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * q), _mm_unpacklo_epi16(left, right));
    }
}

} // namespace

void MatrixBlocksSse2(const float* const* in, int32_t n, float* out) {
    for (int32_t b = 0; b < n; b += 4)
        lanes::MatrixFour(in + b, n - b < 4 ? n - b : 4, out + 32 * b);
}

void WindowBlocksSse2(const double* window, int32_t channels, const float* const* x,
                      double* const* ring, const int32_t* offset, int16_t* out, int32_t step) {
    if (channels == 2 && step == 2) {
        WindowPair(window, x, ring, offset, out);
        return;
    }
    for (int32_t c = 0; c < channels; c++)
        WindowOne(window, x[c], ring[c], offset[c], out + c, step);
}
