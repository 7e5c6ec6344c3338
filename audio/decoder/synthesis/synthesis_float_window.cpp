// SPDX-License-Identifier: BSD-2-Clause
// The C windowing kernel of the floating-point synthesis: the ring values,
// the window's sums and their rounding.
#include <cstring>

#include "audio/decoder/synthesis/synthesis_float.h"

void RingValuesFromMatrix(const float* x, double* v) {
    for (int k = 0; k < 16; k++) v[k] = x[16 + k];
    v[16] = 0;
    for (int j = 1; j <= 16; j++) v[16 + j] = -x[32 - j];
    for (int j = 1; j <= 16; j++) v[32 + j] = -x[16 - j];
    for (int j = 1; j <= 15; j++) v[48 + j] = -x[j];
}

int16_t RoundAndClip(float sum) {
    // Adding 1.5 x 2^52 leaves the integer, rounded to nearest even, in the
    // low 32 bits of the double.
    double shifted = double(sum) + double(6755399441055744.0f);
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    int32_t value = int32_t(uint32_t(bits));
    // Beyond 2^31 the low word no longer holds the integer; the sign decides.
    if (sum >= 2147483648.0f) value = 32767;
    if (sum <= -2147483648.0f) value = -32767;
    if (value > 32767) value = 32767;
    if (value < -32767) value = -32767;
    return int16_t(value);
}

namespace {

// sum[i] += window[i] x values[i] for 32 positions, in double precision. Kept
// out of line so that the compiler vectorises it rather than unrolling it.
__attribute__((noinline)) void AccumulateProducts(const double* __restrict window,
                                                  const double* __restrict values,
                                                  double* __restrict sum) {
    for (int i = 0; i < 32; i++) sum[i] += window[i] * values[i];
}

} // namespace

void WindowBlocksC(const double* window, int32_t channels, const float* const* x,
                   double* const* ring, const int32_t* offset, int16_t* out, int32_t step) {
    for (int32_t c = 0; c < channels; c++) {
        double* r = ring[c];
        const int32_t o = offset[c];
        RingValuesFromMatrix(x[c], r + o);
        // The offset is a multiple of 64 and each j's start a multiple of 32,
        // so the 32 ring values of one j never wrap: the inner loop runs over
        // contiguous arrays.
        double sum[32] = {};
        for (int j = 0; j < 16; j++)
            AccumulateProducts(window + 32 * j, r + ((o + 128 * (j >> 1) + 96 * (j & 1)) & 1023),
                               sum);
        for (int i = 0; i < 32; i++) out[step * i + c] = RoundAndClip(float(sum[i]));
    }
}
