// SPDX-License-Identifier: BSD-2-Clause
// A stream's synthesis state, as the build's synthesis back end keeps it: per
// channel the V vectors of the last 16 blocks in a ring of 1024 values,
// newest first from the ring offset, which steps back by 64 per block.
#pragma once

#include <cstdint>
#include <cstring>

#if ZAV_FIXED_POINT
// Q14 ring values of the 16-bit matrixing.
struct SynthesisState {
    int32_t ringOffset[2];
    alignas(64) int16_t ring[2][1024];
    // Blocks synthesised at full width (synthesis_fixed_full_width.h): per
    // channel bit s for each ring slot s (the 64 values from 64 s) whose
    // values left 16 bits, and those values in 32 bits; the 16-bit ring
    // holds them saturated. Read only where the bit is set.
    uint32_t wideSlots[2];
    alignas(64) int32_t wideRing[2][1024];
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

// Clears what stream set-up and every reset clear: the offsets and the rings.
inline void ClearSynthesisRings(SynthesisState* s) {
    s->ringOffset[0] = s->ringOffset[1] = 0;
    std::memset(s->ring, 0, sizeof s->ring);
#if ZAV_FIXED_POINT
    s->wideSlots[0] = s->wideSlots[1] = 0;
#endif
}
