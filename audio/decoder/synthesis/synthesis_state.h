// SPDX-License-Identifier: BSD-2-Clause
// A stream's synthesis state, as the build's synthesis back end keeps it: per
// channel the V vectors of the last 16 blocks in a ring of 1024 values,
// newest first from the ring offset, which steps back by 64 per block.
#pragma once

#include <cstdint>

#if ZAV_FIXED_POINT
// Q14 ring values of the 16-bit matrixing.
struct SynthesisState {
    int32_t ringOffset[2];
    alignas(64) int16_t ring[2][1024];
};
#else
// Single-precision ring values, held as doubles because the windowing
// multiplies and adds them in double precision.
struct SynthesisState {
    // The 512 window coefficients at output scale; null for the process
    // table, which is what every stream uses outside the tests.
    const double* window;
    int32_t ringOffset[2];
    alignas(64) double ring[2][1024];
};
#endif
