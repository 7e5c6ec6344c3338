// SPDX-License-Identifier: BSD-2-Clause
// 16-bit fixed-point polyphase synthesis of the processor-tuned build.
//
// Subband samples arrive in Q14 (value x 16384) as 16-bit integers; a
// channel's ring holds Q14 values. The matrixing runs in 16-bit lanes where
// the block's values fit them and exactly where they do not (see
// synthesis_fixed_scalar.cpp); every saturation, wrap and shift is fixed, so
// the C kernels and the packed ones of every processor level give identical
// PCM. The kernels and their tables are in synthesis_fixed_kernels.h; this
// header has the set-up that builds them.
#pragma once

#include <cstdint>

#include "audio/cpu/cpu_level.h"
#include "audio/decoder/synthesis/synthesis_fixed_kernels.h"

// Builds the pair-ordered window from the unscaled coefficients D[0..511].
void BuildFixedWindow(const float* coefficients, int16_t* window);
// The packed kernels' order of the same pairs (see FixedWindowLanes).
void BuildFixedWindowLanes(const int16_t* window, int16_t* lanes);
void BuildFixedStageConstants(FixedStageConstants* constants);

// Fills a kernel table for a processor level: the C kernels, then the SIMD
// ones the level allows.
void InitFixedSynthesisKernels(FixedSynthesisKernels* kernels, CpuLevel level);
