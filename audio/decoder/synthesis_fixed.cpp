// SPDX-License-Identifier: BSD-2-Clause
// Entry points of the fixed-point synthesis shared by the hand-overs: the
// block synthesis chosen at build time, channel interleaving and the rounding
// of float samples to Q14.
#include "audio/decoder/synthesis_fixed.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// x86-64 always has SSE2; 32-bit x86 builds get it from -msse2, which the
// float arithmetic of the library needs as well. Elsewhere the portable path
// runs, and so it does in a comparison build made by the tests
// (ZAV_FIXED_SCALAR_ONLY), which checks the two paths against each other on
// whole streams.
#if defined(__SSE2__) && !ZAV_FIXED_SCALAR_ONLY
#define ZAV_FIXED_USE_SSE2 1
#else
#define ZAV_FIXED_USE_SSE2 0
#endif

void FixedSynthesizeBlock(AudioStream* stream, int channel, const int16_t* x, int count,
                          int16_t* out) {
#if ZAV_FIXED_USE_SSE2
    FixedSynthesizeBlockSse2(stream, channel, x, count, out);
#else
    FixedSynthesizeBlockScalar(stream, channel, x, count, out);
#endif
}

void InterleaveChannels(const int16_t* left, const int16_t* right, int n, int16_t* out) {
#if ZAV_FIXED_USE_SSE2
    for (int j = 0; j < n; j += 8) {
        __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + j));
        __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), _mm_unpacklo_epi16(l, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j + 8), _mm_unpackhi_epi16(l, r));
    }
#else
    for (int j = 0; j < n; j++) {
        out[2 * j] = left[j];
        out[2 * j + 1] = right[j];
    }
#endif
}

int16_t ToQ14Sample(float value) {
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    if (value != value) return 0; // NaN from damaged input
    // Adding 1.5 x 2^52 in double leaves the value rounded to an integer, ties
    // to even under the default rounding mode; subtracting it is exact.
    const double magic = 6755399441055744.0;
    double rounded = (double(value) + magic) - magic;
    return int16_t(rounded);
}
