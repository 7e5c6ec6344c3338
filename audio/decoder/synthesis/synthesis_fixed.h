// SPDX-License-Identifier: BSD-2-Clause
// 16-bit fixed-point polyphase synthesis of the processor-tuned build.
//
// Subband samples arrive in Q14 (value x 16384) as 16-bit integers; a
// channel's ring holds Q14 values. The matrixing runs in 16-bit lanes where
// the block's values fit them and exactly where they do not (see
// synthesis_fixed_scalar.cpp); every saturation, wrap and shift is fixed, so
// the C kernels and the packed ones of every processor level give identical
// PCM. The kernels and their tables are in synthesis_fixed_kernels.h.
#pragma once

#include <cstdint>

#include "audio/cpu/cpu_level.h"
#include "audio/decoder/synthesis/synthesis_fixed_kernels.h"
#include "audio/decoder/synthesis/synthesis_state.h"

// Right shift of each stage-one product, by index.
inline int FixedStageShift(int i) {
    return i < 8 ? 15 : i < 12 ? 14 : 13;
}
// Right shift of each window row's pair sums: rows 3 and 4 hold their
// coefficients in Q14 instead of Q16 because they reach 1.14 in magnitude.
inline int FixedWindowShift(int r) {
    return r == 3 || r == 4 ? 7 : 9;
}

// Builds the pair-ordered window from the unscaled coefficients D[0..511].
void BuildFixedWindow(const float* coefficients, int16_t* window);
// The packed kernels' order of the same pairs (see FixedWindowLanes).
void BuildFixedWindowLanes(const int16_t* window, int16_t* lanes);
void BuildFixedStageConstants(FixedStageConstants* constants);

// Fills a kernel table for a processor level: the C kernels, then the SIMD
// ones the level allows.
void InitFixedSynthesisKernels(FixedSynthesisKernels* kernels, CpuLevel level);

// One block of one channel through the process's kernels: x[0..count-1] are
// the block's Q14 samples (the rest is taken as zero and not read), out
// receives 32 consecutive PCM samples. Moves the channel's ring offset back
// by 64 and writes the block's 64 ring values at the old offset.
void FixedSynthesizeBlock(SynthesisState* state, int channel, const int16_t* x, int count,
                          int16_t* out);
// The same through the kernels of a given table (the tests run every level).
void FixedSynthesizeBlockWith(const FixedSynthesisKernels& kernels, SynthesisState* state,
                              int channel, const int16_t* x, int count, int16_t* out);

// Writes left[0], right[0], left[1], right[1], ... for n samples per channel
// (n a multiple of 8) to out.
void InterleaveChannels(const int16_t* left, const int16_t* right, int n, int16_t* out);

// A requantised or filterbank sample, already scaled to Q14, rounded to the
// nearest integer (ties to even) and saturated to -32768..+32767. NaN gives 0.
int16_t ToQ14Sample(float value);
