// SPDX-License-Identifier: BSD-2-Clause
// AVX-512 kernels of Layer III: requantisation of sixteen lines at a time
// (the powers of small values picked from registers, others read one by one;
// the end of a run masked), the filterbank transforms of eight subbands side
// by side (one subband per lane of eight doubles; four and two for a
// remainder), and the eight antialias butterflies of a boundary in one
// register.
// GCC 12 takes the undefined upper halves inside some AVX-512 intrinsics for
// uninitialised variables.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

#include "audio/layer3/layer3_kernels.h"
#include "audio/layer3/layer3_lanes.h"

namespace {

using l3lanes::D8;

inline __m256 Reverse(__m256 v) {
    return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

inline D8 Wide(__m256 v) {
    return D8(_mm512_cvtps_pd(v));
}

inline __m256 Narrow(D8 v) {
    return _mm512_cvtpd_ps(__m512d(v));
}

// The lines of i..end-1 among the next sixteen.
inline __mmask16 LinesBelow(int32_t i, int32_t end) {
    return end - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (end - i)) - 1);
}

// The powers of the quantised values -32..31, the most frequent ones, held in
// four registers; others are read from the table.
struct NearPowers {
    __m512 t[4];
    explicit NearPowers(const float* powers) {
        for (int k = 0; k < 4; k++) t[k] = _mm512_loadu_ps(powers - 32 + 16 * k);
    }
};

// powers[q[i]] for the masked ones of sixteen lines, the indexes bounded.
inline __m512 Powers16(const int16_t* q, const float* powers, const NearPowers& near,
                       __mmask16 lines) {
    const __m512i index = _mm512_cvtepi16_epi32(_mm256_maskz_loadu_epi16(lines, q));
    const __m512i j = _mm512_add_epi32(index, _mm512_set1_epi32(32));
    const __mmask16 upper = _mm512_test_epi32_mask(j, _mm512_set1_epi32(32));
    __m512 p = _mm512_mask_blend_ps(upper, _mm512_permutex2var_ps(near.t[0], j, near.t[1]),
                                    _mm512_permutex2var_ps(near.t[2], j, near.t[3]));
    const __mmask16 far = _mm512_mask_test_epi32_mask(lines, j, _mm512_set1_epi32(~63));
    if (far) {
        // A few lines per register at most, as a rule: read one by one.
        __m512i bounded = _mm512_max_epi32(index, _mm512_set1_epi32(-kPowerTableLimit));
        bounded = _mm512_min_epi32(bounded, _mm512_set1_epi32(kPowerTableLimit));
        alignas(64) int32_t at[16];
        _mm512_store_si512(at, bounded);
        for (unsigned m = far; m; m &= m - 1) {
            const int l = __builtin_ctz(m);
            p = _mm512_mask_mov_ps(p, __mmask16(1u << l), _mm512_set1_ps(powers[at[l]]));
        }
    }
    return p;
}

} // namespace

void RequantizeRunsAvx512(const int16_t* q, const float* powers, const int16_t* bounds,
                          const float* gains, int32_t runs, float* out) {
    const NearPowers near(powers);
    for (int32_t r = 0; r < runs; r++) {
        const int32_t end = bounds[r + 1];
        const __m512 g = _mm512_set1_ps(gains[r]);
        for (int32_t i = bounds[r]; i < end; i += 16) {
            const __mmask16 lines = LinesBelow(i, end);
            _mm512_mask_storeu_ps(out + i, lines,
                                  _mm512_mul_ps(g, Powers16(q + i, powers, near, lines)));
        }
    }
}

void MidSideRunsAvx512(const int16_t* q0, const int16_t* q1, const float* powers,
                       const int16_t* bounds, const float* gains0, const float* gains1,
                       int32_t runs, float* left, float* right) {
    const NearPowers near(powers);
    for (int32_t r = 0; r < runs; r++) {
        const int32_t end = bounds[r + 1];
        const __m512 g0 = _mm512_set1_ps(gains0[r]), g1 = _mm512_set1_ps(gains1[r]);
        for (int32_t i = bounds[r]; i < end; i += 16) {
            const __mmask16 lines = LinesBelow(i, end);
            const __m512 m = _mm512_mul_ps(g0, Powers16(q0 + i, powers, near, lines));
            const __m512 s = _mm512_mul_ps(g1, Powers16(q1 + i, powers, near, lines));
            _mm512_mask_storeu_ps(left + i, lines, _mm512_add_ps(m, s));
            _mm512_mask_storeu_ps(right + i, lines, _mm512_sub_ps(m, s));
        }
    }
}

void AntialiasAvx512(float* values, int32_t n) {
    const D8 ca = Wide(_mm256_loadu_ps(AntialiasCa));
    const D8 csMinusCa = Wide(_mm256_loadu_ps(AntialiasCsMinusCa));
    const D8 csPlusCa = Wide(_mm256_loadu_ps(AntialiasCsPlusCa));
    for (int32_t b = 1; b < n; b++) {
        float* boundary = values + 18 * b;
        D8 lower = Wide(Reverse(_mm256_loadu_ps(boundary - 8)));
        D8 upper = Wide(_mm256_loadu_ps(boundary));
        l3lanes::Butterflies(lower, upper, ca, csMinusCa, csPlusCa);
        _mm256_storeu_ps(boundary - 8, Reverse(Narrow(lower)));
        _mm256_storeu_ps(boundary, Narrow(upper));
    }
}

void LongSubbandsAvx512(const float* spectrum, const float* window, int32_t first,
                        int32_t transformed, int32_t end, float (*overlap)[18], float* slots) {
    const l3lanes::WideWindow wide(window);
    l3lanes::ForEachGroup<l3lanes::Lanes8, l3lanes::Lanes4, l3lanes::Lanes2>(
        first, end, [&](auto lanes, int32_t sb) {
            l3lanes::LongGroup<decltype(lanes)>(spectrum, wide, sb, transformed, overlap, slots);
        });
}

void ShortSubbandsAvx512(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                         float (*overlap)[18], float* slots) {
    l3lanes::ForEachGroup<l3lanes::Lanes8, l3lanes::Lanes4, l3lanes::Lanes2>(
        first, end, [&](auto lanes, int32_t sb) {
            l3lanes::ShortGroup<decltype(lanes)>(spectrum, sb, transformed, overlap, slots);
        });
}
