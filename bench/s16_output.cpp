// SPDX-License-Identifier: BSD-2-Clause
#include "bench/s16_output.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Converts planar float samples to interleaved 16-bit ones, in vector steps for mono and stereo
// and one sample at a time for the rest. Both ways scale by 32768, round and clamp, so a sample
// within the normal range gets the same value whichever loop takes it.
int16_t ToS16(float x) {
    const long v = std::lrintf(x * 32768.0f);
    // The clamp is needed at the top even for full scale: 1.0 scales to 32768 and becomes 32767,
    // while -1.0 fits as -32768.
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

} // namespace

void PlanarFloatToS16(const float* const* planes, int channels, int count, int16_t* out) {
    int i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(32768.0f);
    if (channels == 2) {
        const float* left = planes[0];
        const float* right = planes[1];
        for (; i + 4 <= count; i += 4) { // cvtps rounds to nearest; packs saturates
            const __m128i l = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(left + i), scale));
            const __m128i r = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(right + i), scale));
            // The unpacking gives l0 r0 l1 r1 and l2 r2 l3 r3, and packing keeps that order.
            const __m128i pairs =
                _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), pairs);
        }
    } else if (channels == 1) {
        const float* mono = planes[0];
        for (; i + 8 <= count; i += 8) {
            const __m128i a = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(mono + i), scale));
            const __m128i b = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(mono + i + 4), scale));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
        }
    }
#endif
    // Goes on from i: at most 3 samples per channel are left after the stereo loop and 7 after the
    // mono one, or all of them for other channel counts.
    for (; i < count; i++)
        for (int c = 0; c < channels; c++) out[i * channels + c] = ToS16(planes[c][i]);
}
