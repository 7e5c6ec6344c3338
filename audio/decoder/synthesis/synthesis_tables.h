// SPDX-License-Identifier: BSD-2-Clause
// The synthesis back end's process-wide tables, which InitDecoderTables has
// it build once per process.
#pragma once

#include "audio/cpu/cpu_level.h"

// The synthesis window's coefficients D[i] as printed to nine decimals.
extern const float SynthesisWindowCoefficients[512];
// The window as this build keeps it: 32767 x D[i] in the floating-point
// build, whose windowed sums have the output scale; D[i] itself in the
// fixed-point build, which synthesises with a 16-bit window of its own.
extern const float (&SynthesisWindow)[512];

// Builds SynthesisWindow, the back end's own tables and its kernel table for
// the processor level.
void InitSynthesisTables(CpuLevel level);
