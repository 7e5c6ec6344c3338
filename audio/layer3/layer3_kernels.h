// SPDX-License-Identifier: BSD-2-Clause
// The Layer III signal-processing kernels: requantisation of line runs, the
// mid/side sum and difference, the antialias butterflies and the transforms of
// the hybrid filterbank with windowing, overlap-add and frequency inversion.
// One table of function pointers, filled once from the processor level; the
// portable C kernels are the reference every SIMD version matches bit for bit.
#pragma once

#include <cstdint>

#include "audio/cpu/cpu_level.h"
#include "audio/layer3/layer3_tables.h"

// The kernels' types, one a family: each level's version of a kernel has
// its family's.
typedef void RequantizeRunsFn(const int16_t* q, const float* powers, const int16_t* bounds,
                              const float* gains, int32_t runs, float* out);
typedef void MidSideRunsFn(const int16_t* q0, const int16_t* q1, const float* powers,
                           const int16_t* bounds, const float* gains0, const float* gains1,
                           int32_t runs, float* left, float* right);
typedef void AntialiasFn(float* values, int32_t n);
typedef void LongSubbandsFn(const float* spectrum, const float* window, int32_t first,
                            int32_t transformed, int32_t end, float (*overlap)[18], float* slots);
typedef void ShortSubbandsFn(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                             float (*overlap)[18], float* slots);

struct Layer3Kernels {
    // Requantisation of consecutive runs of lines: for run r = 0..runs-1 and
    // line i from bounds[r] up to bounds[r + 1], out[i] = gains[r] x
    // powers[q[i]] in single precision, q bounded to +-kPowerTableLimit.
    RequantizeRunsFn* requantize;
    // Mid/side stereo over the same runs: m = gains0[r] x powers[q0[i]], s =
    // gains1[r] x powers[q1[i]], left[i] = m + s, right[i] = m - s, every
    // step in single precision.
    MidSideRunsFn* midSide;
    // The antialias butterflies across the n - 1 boundaries between subbands
    // 0..n-1 of 576 spectral values (see AntialiasSubbands, the C kernel).
    AntialiasFn* antialias;
    // Long-block subbands first..end-1 (first and end even, 0 <= first < end
    // <= 32): a subband below `transformed` gets Imdct36 of its 18 spectral
    // values, any other zero input; then slots[32 t + sb] = y[t] x window[t] +
    // overlap[sb][t] and overlap[sb][t] = y[18 + t] x window[18 + t] (products
    // and sums in double precision, each result rounded to single), and the
    // odd slots of odd subbands are negated.
    LongSubbandsFn* longSubbands;
    // Short-block subbands first..end-1, likewise with Imdct12 (zero output
    // above `transformed`): slots[32 t + sb] = z[t] + overlap[sb][t],
    // overlap[sb][t] = z[18 + t], odd slots of odd subbands negated.
    ShortSubbandsFn* shortSubbands;
};

// The table of this process, filled once by InitLayer3Tables.
extern const Layer3Kernels& Layer3;
// Fills a table for a processor level: the C kernels, then the SIMD ones the
// level allows.
void InitLayer3Kernels(Layer3Kernels* kernels, CpuLevel level);

// Each family's versions: the C kernel, then the SIMD ones where the build
// has them (requantisation and mid/side from AVX2 on). AntialiasSubbands,
// the C antialias kernel: for each boundary b = 1..n-1 and i = 0..7, lower
// = value 18 b - 1 - i, upper = value 18 b + i, d = (lower - upper) ca[i],
// lower = d + lower (cs - ca)[i], upper = d + upper (cs + ca)[i], in double
// precision, each new value rounded to single.
RequantizeRunsFn RequantizeRunsC, RequantizeRunsAvx2, RequantizeRunsAvx512;
MidSideRunsFn MidSideRunsC, MidSideRunsAvx2, MidSideRunsAvx512;
AntialiasFn AntialiasSubbands, AntialiasSse2, AntialiasAvx2, AntialiasAvx512;
LongSubbandsFn LongSubbandsC, LongSubbandsSse2, LongSubbandsAvx2, LongSubbandsAvx512;
ShortSubbandsFn ShortSubbandsC, ShortSubbandsSse2, ShortSubbandsAvx2, ShortSubbandsAvx512;
