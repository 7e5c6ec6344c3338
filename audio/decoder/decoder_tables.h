// SPDX-License-Identifier: BSD-2-Clause
// Process-wide decoder tables, built on the first stream creation.
#pragma once

#include <cstdint>

// Synthesis window D[i] as printed to nine decimals; scaled by 32767 in place
// by the first InitDecoderTables of the floating-point build.
extern float SynthesisWindow[512];
// 2^(1 - i/3) for the 6-bit scale factor indices (times 16384 in the
// fixed-point build).
extern float ScaleFactorTable[64];

// Fills the tables once per process (thread-safe), then builds the Huffman
// and Layer III tables. Returns 0.
int32_t InitDecoderTables();

// The printed window coefficients, unscaled.
extern const float kSynthesisWindowCoefficients[512];
