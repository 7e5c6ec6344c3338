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

struct Layer3Kernels {
    // Requantisation of consecutive runs of lines: for run r = 0..runs-1 and
    // line i from bounds[r] up to bounds[r + 1], out[i] = gains[r] x
    // powers[q[i]] in single precision, q bounded to +-kPowerTableLimit.
    void (*requantize)(const int16_t* q, const float* powers, const int16_t* bounds,
                       const float* gains, int32_t runs, float* out);
    // Mid/side stereo over the same runs: m = gains0[r] x powers[q0[i]], s =
    // gains1[r] x powers[q1[i]], left[i] = m + s, right[i] = m - s, every
    // step in single precision.
    void (*midSide)(const int16_t* q0, const int16_t* q1, const float* powers,
                    const int16_t* bounds, const float* gains0, const float* gains1, int32_t runs,
                    float* left, float* right);
    // The antialias butterflies across the n - 1 boundaries between subbands
    // 0..n-1 of 576 spectral values (see AntialiasSubbands, the C kernel).
    void (*antialias)(float* values, int32_t n);
    // Long-block subbands first..end-1 (first and end even, 0 <= first < end
    // <= 32): a subband below `transformed` gets Imdct36 of its 18 spectral
    // values, any other zero input; then slots[32 t + sb] = y[t] x window[t] +
    // overlap[sb][t] and overlap[sb][t] = y[18 + t] x window[18 + t] (products
    // and sums in double precision, each result rounded to single), and the
    // odd slots of odd subbands are negated.
    void (*longSubbands)(const float* spectrum, const float* window, int32_t first,
                         int32_t transformed, int32_t end, float (*overlap)[18], float* slots);
    // Short-block subbands first..end-1, likewise with Imdct12 (zero output
    // above `transformed`): slots[32 t + sb] = z[t] + overlap[sb][t],
    // overlap[sb][t] = z[18 + t], odd slots of odd subbands negated.
    void (*shortSubbands)(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                          float (*overlap)[18], float* slots);
};

// The table of this process, filled once by InitLayer3Tables.
extern const Layer3Kernels& Layer3;
// Fills a table for a processor level: the C kernels, then the SIMD ones the
// level allows.
void InitLayer3Kernels(Layer3Kernels* kernels, CpuLevel level);

// The C kernels. AntialiasSubbands: for each boundary b = 1..n-1 and i =
// 0..7, lower = value 18 b - 1 - i, upper = value 18 b + i, d = (lower -
// upper) ca[i], lower = d + lower (cs - ca)[i], upper = d + upper (cs +
// ca)[i], in double precision, each new value rounded to single.
void RequantizeRunsC(const int16_t* q, const float* powers, const int16_t* bounds,
                     const float* gains, int32_t runs, float* out);
void MidSideRunsC(const int16_t* q0, const int16_t* q1, const float* powers, const int16_t* bounds,
                  const float* gains0, const float* gains1, int32_t runs, float* left,
                  float* right);
void AntialiasSubbands(float* values, int32_t n);
void LongSubbandsC(const float* spectrum, const float* window, int32_t first, int32_t transformed,
                   int32_t end, float (*overlap)[18], float* slots);
void ShortSubbandsC(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                    float (*overlap)[18], float* slots);

// The SIMD kernels, where the build has them.
void AntialiasSse2(float* values, int32_t n);
void LongSubbandsSse2(const float* spectrum, const float* window, int32_t first,
                      int32_t transformed, int32_t end, float (*overlap)[18], float* slots);
void ShortSubbandsSse2(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                       float (*overlap)[18], float* slots);
void RequantizeRunsAvx2(const int16_t* q, const float* powers, const int16_t* bounds,
                        const float* gains, int32_t runs, float* out);
void MidSideRunsAvx2(const int16_t* q0, const int16_t* q1, const float* powers,
                     const int16_t* bounds, const float* gains0, const float* gains1, int32_t runs,
                     float* left, float* right);
void AntialiasAvx2(float* values, int32_t n);
void LongSubbandsAvx2(const float* spectrum, const float* window, int32_t first,
                      int32_t transformed, int32_t end, float (*overlap)[18], float* slots);
void ShortSubbandsAvx2(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                       float (*overlap)[18], float* slots);
void RequantizeRunsAvx512(const int16_t* q, const float* powers, const int16_t* bounds,
                          const float* gains, int32_t runs, float* out);
void MidSideRunsAvx512(const int16_t* q0, const int16_t* q1, const float* powers,
                       const int16_t* bounds, const float* gains0, const float* gains1,
                       int32_t runs, float* left, float* right);
void AntialiasAvx512(float* values, int32_t n);
void LongSubbandsAvx512(const float* spectrum, const float* window, int32_t first,
                        int32_t transformed, int32_t end, float (*overlap)[18], float* slots);
void ShortSubbandsAvx512(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                         float (*overlap)[18], float* slots);
