// SPDX-License-Identifier: BSD-2-Clause
// AVX2 kernels of Layer III: requantisation of eight lines at a time (the
// powers gathered by index), the filterbank transforms of four subbands side
// by side (one subband per lane of four doubles; two for a remainder), and the
// antialias butterflies four at a time.
#include <immintrin.h>

#include <cstdint>

#include "audio/layer3/layer3_kernels.h"
#include "audio/layer3/layer3_lanes.h"

namespace {

using l3lanes::D4;

inline __m128 Reverse(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

inline D4 Wide(__m128 v) {
    return D4(_mm256_cvtps_pd(v));
}

inline __m128 Narrow(D4 v) {
    return _mm256_cvtpd_ps(__m256d(v));
}

inline int32_t Bounded(int32_t q) {
    return q < -kPowerTableLimit ? -kPowerTableLimit : q > kPowerTableLimit ? kPowerTableLimit : q;
}

// powers[q[i]] for eight lines, the indexes bounded.
inline __m256 Powers8(const int16_t* q, const float* powers) {
    __m256i index = _mm256_cvtepi16_epi32(_mm_loadu_si128((const __m128i*)q));
    index = _mm256_max_epi32(index, _mm256_set1_epi32(-kPowerTableLimit));
    index = _mm256_min_epi32(index, _mm256_set1_epi32(kPowerTableLimit));
    return _mm256_i32gather_ps(powers, index, 4);
}

} // namespace

void RequantizeRunsAvx2(const int16_t* q, const float* powers, const int16_t* bounds,
                        const float* gains, int32_t runs, float* out) {
    for (int32_t r = 0; r < runs; r++) {
        const int32_t end = bounds[r + 1];
        const float gain = gains[r];
        const __m256 g = _mm256_set1_ps(gain);
        int32_t i = bounds[r];
        for (; i + 8 <= end; i += 8)
            _mm256_storeu_ps(out + i, _mm256_mul_ps(g, Powers8(q + i, powers)));
        for (; i < end; i++) out[i] = gain * powers[Bounded(q[i])];
    }
}

void MidSideRunsAvx2(const int16_t* q0, const int16_t* q1, const float* powers,
                     const int16_t* bounds, const float* gains0, const float* gains1, int32_t runs,
                     float* left, float* right) {
    for (int32_t r = 0; r < runs; r++) {
        const int32_t end = bounds[r + 1];
        const float gain0 = gains0[r], gain1 = gains1[r];
        const __m256 g0 = _mm256_set1_ps(gain0), g1 = _mm256_set1_ps(gain1);
        int32_t i = bounds[r];
        for (; i + 8 <= end; i += 8) {
            const __m256 m = _mm256_mul_ps(g0, Powers8(q0 + i, powers));
            const __m256 s = _mm256_mul_ps(g1, Powers8(q1 + i, powers));
            _mm256_storeu_ps(left + i, _mm256_add_ps(m, s));
            _mm256_storeu_ps(right + i, _mm256_sub_ps(m, s));
        }
        for (; i < end; i++) {
            const float m = gain0 * powers[Bounded(q0[i])];
            const float s = gain1 * powers[Bounded(q1[i])];
            left[i] = m + s;
            right[i] = m - s;
        }
    }
}

void AntialiasAvx2(float* values, int32_t n) {
    D4 ca[2], csMinusCa[2], csPlusCa[2];
    for (int k = 0; k < 2; k++) {
        ca[k] = Wide(_mm_loadu_ps(kAntialiasCa + 4 * k));
        csMinusCa[k] = Wide(_mm_loadu_ps(kAntialiasCsMinusCa + 4 * k));
        csPlusCa[k] = Wide(_mm_loadu_ps(kAntialiasCsPlusCa + 4 * k));
    }
    for (int32_t b = 1; b < n; b++) {
        float* boundary = values + 18 * b;
        for (int k = 0; k < 2; k++) {
            D4 lower = Wide(Reverse(_mm_loadu_ps(boundary - 4 - 4 * k)));
            D4 upper = Wide(_mm_loadu_ps(boundary + 4 * k));
            l3lanes::Butterflies(lower, upper, ca[k], csMinusCa[k], csPlusCa[k]);
            _mm_storeu_ps(boundary - 4 - 4 * k, Reverse(Narrow(lower)));
            _mm_storeu_ps(boundary + 4 * k, Narrow(upper));
        }
    }
}

void LongSubbandsAvx2(const float* spectrum, const float* window, int32_t first,
                      int32_t transformed, int32_t end, float (*overlap)[18], float* slots) {
    int32_t sb = first;
    for (; end - sb >= 4; sb += 4)
        l3lanes::LongGroup<l3lanes::Lanes4>(spectrum, window, sb, transformed, overlap, slots);
    if (sb < end)
        l3lanes::LongGroup<l3lanes::Lanes2>(spectrum, window, sb, transformed, overlap, slots);
}

void ShortSubbandsAvx2(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                       float (*overlap)[18], float* slots) {
    int32_t sb = first;
    for (; end - sb >= 4; sb += 4)
        l3lanes::ShortGroup<l3lanes::Lanes4>(spectrum, sb, transformed, overlap, slots);
    if (sb < end) l3lanes::ShortGroup<l3lanes::Lanes2>(spectrum, sb, transformed, overlap, slots);
}
