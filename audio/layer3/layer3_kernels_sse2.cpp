// SPDX-License-Identifier: BSD-2-Clause
// SSE2 kernels of Layer III: the filterbank transforms of two subbands side
// by side (one subband per lane of two doubles) and the antialias butterflies
// two at a time. Requantisation needs a gather, which SSE2 lacks: the C
// kernels serve this level.
#include <emmintrin.h>

#include <cstdint>

#include "audio/layer3/layer3_kernels.h"
#include "audio/layer3/layer3_lanes.h"

namespace {

using l3lanes::D2;

inline __m128 Reverse(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

inline D2 Low(__m128 v) {
    return D2(_mm_cvtps_pd(v));
}

inline D2 High(__m128 v) {
    return D2(_mm_cvtps_pd(_mm_movehl_ps(v, v)));
}

inline __m128 Narrow(D2 low, D2 high) {
    return _mm_movelh_ps(_mm_cvtpd_ps(__m128d(low)), _mm_cvtpd_ps(__m128d(high)));
}

// Butterflies i..i+3 of one boundary: lower holds values 18 b - 1 - i down,
// upper values 18 b + i up.
void FourButterflies(__m128& lower, __m128& upper, int i) {
    D2 l[2] = {Low(lower), High(lower)}, u[2] = {Low(upper), High(upper)};
    for (int k = 0; k < 2; k++) {
        const int j = i + 2 * k;
        l3lanes::Butterflies(l[k], u[k], D2{AntialiasCa[j], AntialiasCa[j + 1]},
                             D2{AntialiasCsMinusCa[j], AntialiasCsMinusCa[j + 1]},
                             D2{AntialiasCsPlusCa[j], AntialiasCsPlusCa[j + 1]});
    }
    lower = Narrow(l[0], l[1]);
    upper = Narrow(u[0], u[1]);
}

} // namespace

void AntialiasSse2(float* values, int32_t n) {
    for (int32_t b = 1; b < n; b++) {
        float* boundary = values + 18 * b;
        for (int i = 0; i < 8; i += 4) {
            __m128 lower = Reverse(_mm_loadu_ps(boundary - 4 - i));
            __m128 upper = _mm_loadu_ps(boundary + i);
            FourButterflies(lower, upper, i);
            _mm_storeu_ps(boundary - 4 - i, Reverse(lower));
            _mm_storeu_ps(boundary + i, upper);
        }
    }
}

void LongSubbandsSse2(const float* spectrum, const float* window, int32_t first,
                      int32_t transformed, int32_t end, float (*overlap)[18], float* slots) {
    const l3lanes::WideWindow wide(window);
    l3lanes::ForEachGroup<l3lanes::Lanes2>(first, end, [&](auto lanes, int32_t sb) {
        l3lanes::LongGroup<decltype(lanes)>(spectrum, wide, sb, transformed, overlap, slots);
    });
}

void ShortSubbandsSse2(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                       float (*overlap)[18], float* slots) {
    l3lanes::ForEachGroup<l3lanes::Lanes2>(first, end, [&](auto lanes, int32_t sb) {
        l3lanes::ShortGroup<decltype(lanes)>(spectrum, sb, transformed, overlap, slots);
    });
}
