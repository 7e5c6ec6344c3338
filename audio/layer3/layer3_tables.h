// SPDX-License-Identifier: BSD-2-Clause
// Process-wide Layer III tables filled by InitLayer3Tables: the powers of the
// requantisation and the windows of the hybrid filterbank.
#pragma once

#include <cstdint>

enum { kPowerTableLimit = 8211 };

// 2^(i/4), i = 0..15.
extern const float (&QuarterPowers)[16];
// 16^k, k = -16..16, at index k + 16.
extern const float (&SixteenPowers)[33];
// sign(i) |i|^(4/3) x kSubbandSampleUnit for i = -8211..8211. Index with
// PowerFourThirds[i], i signed.
extern const float* const PowerFourThirds;

// Long-block windows with the scale of the fast IMDCT folded in, by block
// type: 0 normal, 1 start, 3 stop (2 is unused: short blocks window in the
// kernel).
extern const float (&LongWindows)[4][36];
// The scale of the fast IMDCT: Imdct36 output i is the IMDCT value / S[i].
extern const float (&ImdctScale)[36];

// Antialias butterflies, i = 0..7: ca, cs - ca, cs + ca.
extern const float AntialiasCa[8];
extern const float AntialiasCsMinusCa[8];
extern const float AntialiasCsPlusCa[8];
