// SPDX-License-Identifier: BSD-2-Clause
// AVX2 kernels of Layer III: requantisation of eight lines at a time (the
// powers of small values picked from registers, others read one by one), the
// filterbank transforms of four subbands side by side (one subband per lane of
// four doubles; two for a remainder), and the antialias butterflies four at a
// time.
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

// The powers of the quantised values -16..15, the most frequent ones, held in
// four registers of eight; others are read from the table one by one.
struct NearPowers {
    __m256 t[4];
    explicit NearPowers(const float* powers) {
        for (int k = 0; k < 4; k++) t[k] = _mm256_loadu_ps(powers - 16 + 8 * k);
    }
};

// powers[q[i]] for the eight lines at q, the indexes bounded.
inline __m256 Powers8(const int16_t* q, const float* powers, const NearPowers& near) {
    const __m256i index = _mm256_cvtepi16_epi32(_mm_loadu_si128((const __m128i*)q));
    const __m256i j = _mm256_add_epi32(index, _mm256_set1_epi32(16));
    // Bit 3 of j picks the register of a pair, bit 4 the pair.
    const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(j, 28));
    const __m256 bit4 = _mm256_castsi256_ps(_mm256_slli_epi32(j, 27));
    const __m256 low = _mm256_blendv_ps(_mm256_permutevar8x32_ps(near.t[0], j),
                                        _mm256_permutevar8x32_ps(near.t[1], j), bit3);
    const __m256 high = _mm256_blendv_ps(_mm256_permutevar8x32_ps(near.t[2], j),
                                         _mm256_permutevar8x32_ps(near.t[3], j), bit3);
    __m256 p = _mm256_blendv_ps(low, high, bit4);
    // Lines outside -16..15: j has bits above 4.
    const __m256i inside = _mm256_cmpeq_epi32(_mm256_srli_epi32(j, 5), _mm256_setzero_si256());
    const unsigned far = ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(inside))) & 0xFF;
    if (!far) return p;
    __m256i bounded = _mm256_max_epi32(index, _mm256_set1_epi32(-kPowerTableLimit));
    bounded = _mm256_min_epi32(bounded, _mm256_set1_epi32(kPowerTableLimit));
    alignas(32) int32_t at[8];
    _mm256_store_si256((__m256i*)at, bounded);
    for (unsigned m = far; m; m &= m - 1) {
        const int l = __builtin_ctz(m);
        const __m256 lane = _mm256_castsi256_ps(
            _mm256_cmpeq_epi32(_mm256_set1_epi32(l), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
        p = _mm256_blendv_ps(p, _mm256_broadcast_ss(powers + at[l]), lane);
    }
    return p;
}

// The lines of a run, eight at a time. The last group of a run that is not a
// multiple of eight long is the eight lines ending at the run's end (or the
// first eight of the array), of which only the run's own are stored: the
// arrays hold 576 values, so every load stays inside them.
template <class Lines> inline void ForEachEight(int32_t begin, int32_t end, Lines&& lines) {
    int32_t i = begin;
    for (; i + 8 <= end; i += 8) lines(i, nullptr);
    if (i == end) return;
    const int32_t base = end >= 8 ? end - 8 : 0;
    const __m256i lane =
        _mm256_add_epi32(_mm256_set1_epi32(base), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i own = _mm256_and_si256(_mm256_cmpgt_epi32(lane, _mm256_set1_epi32(i - 1)),
                                         _mm256_cmpgt_epi32(_mm256_set1_epi32(end), lane));
    lines(base, &own);
}

// Stores the lanes of v that belong to the run (all without a mask).
inline void StoreLines(float* at, const __m256i* own, __m256 v) {
    if (own)
        _mm256_maskstore_ps(at, *own, v);
    else
        _mm256_storeu_ps(at, v);
}

} // namespace

void RequantizeRunsAvx2(const int16_t* q, const float* powers, const int16_t* bounds,
                        const float* gains, int32_t runs, float* out) {
    const NearPowers near(powers);
    for (int32_t r = 0; r < runs; r++) {
        const __m256 g = _mm256_set1_ps(gains[r]);
        ForEachEight(bounds[r], bounds[r + 1], [&](int32_t i, const __m256i* own) {
            StoreLines(out + i, own, _mm256_mul_ps(g, Powers8(q + i, powers, near)));
        });
    }
}

void MidSideRunsAvx2(const int16_t* q0, const int16_t* q1, const float* powers,
                     const int16_t* bounds, const float* gains0, const float* gains1, int32_t runs,
                     float* left, float* right) {
    const NearPowers near(powers);
    for (int32_t r = 0; r < runs; r++) {
        const __m256 g0 = _mm256_set1_ps(gains0[r]), g1 = _mm256_set1_ps(gains1[r]);
        ForEachEight(bounds[r], bounds[r + 1], [&](int32_t i, const __m256i* own) {
            const __m256 m = _mm256_mul_ps(g0, Powers8(q0 + i, powers, near));
            const __m256 s = _mm256_mul_ps(g1, Powers8(q1 + i, powers, near));
            StoreLines(left + i, own, _mm256_add_ps(m, s));
            StoreLines(right + i, own, _mm256_sub_ps(m, s));
        });
    }
}

void AntialiasAvx2(float* values, int32_t n) {
    D4 ca[2], csMinusCa[2], csPlusCa[2];
    for (int k = 0; k < 2; k++) {
        ca[k] = Wide(_mm_loadu_ps(AntialiasCa + 4 * k));
        csMinusCa[k] = Wide(_mm_loadu_ps(AntialiasCsMinusCa + 4 * k));
        csPlusCa[k] = Wide(_mm_loadu_ps(AntialiasCsPlusCa + 4 * k));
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
    const l3lanes::WideWindow wide(window);
    l3lanes::ForEachGroup<l3lanes::Lanes4, l3lanes::Lanes2>(
        first, end, [&](auto lanes, int32_t sb) {
            l3lanes::LongGroup<decltype(lanes)>(spectrum, wide, sb, transformed, overlap, slots);
        });
}

void ShortSubbandsAvx2(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                       float (*overlap)[18], float* slots) {
    l3lanes::ForEachGroup<l3lanes::Lanes4, l3lanes::Lanes2>(
        first, end, [&](auto lanes, int32_t sb) {
            l3lanes::ShortGroup<decltype(lanes)>(spectrum, sb, transformed, overlap, slots);
        });
}
