// SPDX-License-Identifier: BSD-2-Clause
// The floating-point synthesis of zavgen: its kernel table and the portable
// C kernels, which are the reference every SIMD version matches bit for bit.
#pragma once

#include <cstdint>

#include "audio/cpu/cpu_level.h"

// The most blocks one matrixing call takes: a Layer III granule's 18 of each
// of two channels.
enum { kMaxMatrixBlocks = 36 };

struct FloatSynthesisKernels {
    // The matrixing of n independent blocks (1..kMaxMatrixBlocks): block b's
    // 32 subband samples at in[b], its DCT-II values X[0..31] rounded to
    // single precision at out + 32 b (see subband_dct32.cpp).
    void (*matrix)(const float* const* in, int32_t n, float* out);
    // One block of each of `channels` (1 or 2) channels: for channel c,
    // writes the block's 64 ring values, made from its X[0..31] at x[c], at
    // ring[c] + offset[c] (a multiple of 64), then windows that ring into 32
    // PCM samples at out[step i + c], i = 0..31: sample i is the sum over
    // j = 0..15 of window[32 j + i] x ring[c][(offset[c] + 128 (j / 2) +
    // 96 (j % 2) + i) & 1023], products and running sums in double
    // precision added in the order of j, rounded to single precision, then
    // to the nearest integer (ties to even) and clipped to -32767..+32767.
    // Positions of out that belong to no channel given are left as they
    // are.
    void (*window)(const double* window, int32_t channels, const float* const* x,
                   double* const* ring, const int32_t* offset, int16_t* out, int32_t step);
};

// The table of this process, filled once by InitDecoderTables.
extern const FloatSynthesisKernels& FloatSynthesis;
// Fills a table for a processor level: the C kernels, then the SIMD ones the
// level allows.
void InitFloatSynthesisKernels(FloatSynthesisKernels* kernels, CpuLevel level);

// The window at output scale (32767), as doubles: the process table.
extern const double (&SynthesisWindowWide)[512];

// The C kernels.
void MatrixBlocksC(const float* const* in, int32_t n, float* out);
void WindowBlocksC(const double* window, int32_t channels, const float* const* x,
                   double* const* ring, const int32_t* offset, int16_t* out, int32_t step);
// The C window kernel's steps: the 64 ring values of a block from its
// matrixing's X[0..31] (V[k] = X[16 + k], V[16] = 0, V[16 + j] = -X[32 - j],
// V[32 + j] = -X[16 - j] for j = 1..16, V[48 + j] = -X[j] for j = 1..15),
// and a windowed sum rounded to nearest, ties to even, and clipped to
// -32767..+32767.
void RingValuesFromMatrix(const float* x, double* v);
int16_t RoundAndClip(float sum);
// The SIMD kernels, where the build has them.
void MatrixBlocksSse2(const float* const* in, int32_t n, float* out);
void MatrixBlocksAvx2(const float* const* in, int32_t n, float* out);
void MatrixBlocksAvx512(const float* const* in, int32_t n, float* out);
void WindowBlocksSse2(const double* window, int32_t channels, const float* const* x,
                      double* const* ring, const int32_t* offset, int16_t* out, int32_t step);
void WindowBlocksAvx2(const double* window, int32_t channels, const float* const* x,
                      double* const* ring, const int32_t* offset, int16_t* out, int32_t step);
void WindowBlocksAvx512(const double* window, int32_t channels, const float* const* x,
                        double* const* ring, const int32_t* offset, int16_t* out, int32_t step);
