// SPDX-License-Identifier: BSD-2-Clause
// The floating-point synthesis of zavgen: its kernel table and the portable
// C kernels, which are the reference every SIMD version matches bit for bit.
#pragma once

#include <cstdint>

#include "audio/cpu/cpu_level.h"

// The most blocks one matrixing call takes: a Layer III granule's 18.
enum { kMaxMatrixBlocks = 18 };

struct FloatSynthesisKernels {
    // The matrixing of n independent blocks (1..kMaxMatrixBlocks): block b's
    // 32 subband samples at in[b], its DCT-II values X[0..31] rounded to
    // single precision at out + 32 b (see subband_dct32.cpp).
    void (*matrix)(const float* const* in, int32_t n, float* out);
    // One block of one channel: writes the block's 64 ring values, made from
    // its X[0..31] at x, at ring + offset (a multiple of 64), then windows the
    // ring into 32 PCM samples at out, out + step, ...: sample i is the sum
    // over j = 0..15 of window[32 j + i] x ring[(offset + 128 (j / 2) +
    // 96 (j % 2) + i) & 1023], products and running sums in double precision
    // added in the order of j, rounded to single precision, then to the
    // nearest integer (ties to even) and clipped to -32767..+32767.
    void (*window)(const double* window, const float* x, double* ring, int32_t offset, int16_t* out,
                   int32_t step);
};

// The table of this process, filled once by InitDecoderTables.
extern FloatSynthesisKernels FloatSynthesis;
// Fills a table for a processor level: the C kernels, then the SIMD ones the
// level allows.
void InitFloatSynthesisKernels(FloatSynthesisKernels* kernels, CpuLevel level);

// The window at output scale (32767), as doubles: the process table.
extern double SynthesisWindowWide[512];

// The C kernels.
void MatrixBlocksC(const float* const* in, int32_t n, float* out);
void WindowBlockC(const double* window, const float* x, double* ring, int32_t offset, int16_t* out,
                  int32_t step);
// The SIMD kernels, where the build has them.
void MatrixBlocksSse2(const float* const* in, int32_t n, float* out);
void MatrixBlocksAvx2(const float* const* in, int32_t n, float* out);
void MatrixBlocksAvx512(const float* const* in, int32_t n, float* out);
void WindowBlockSse2(const double* window, const float* x, double* ring, int32_t offset,
                     int16_t* out, int32_t step);
void WindowBlockAvx2(const double* window, const float* x, double* ring, int32_t offset,
                     int16_t* out, int32_t step);
void WindowBlockAvx512(const double* window, const float* x, double* ring, int32_t offset,
                       int16_t* out, int32_t step);
