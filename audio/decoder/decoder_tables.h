// SPDX-License-Identifier: BSD-2-Clause
// Process-wide data that Layers I and II, Layer III and the synthesis share:
// the ground under all of them. The set-up that builds every process-wide
// table is above them (init_tables.h).
//
// Names of the library's data outside functions: tables that several files
// read are CamelCase, whether the source holds them (LongBandBounds) or the
// set-up builds them (ScaleFactorTable, and the kernel tables such as
// Layer3); the constants of one file, and scalar constants, are kCamelCase;
// data of one file that is written (the storage behind a built table, the
// stream registry) is g_camelCase. A built table is read through a const
// reference to that storage, which only its builder writes, once per
// process, when InitDecoderTables runs it.
#pragma once

#include <cstdint>

// What a subband sample of 1.0 is in the tables that requantise into
// subband samples (ScaleFactorTable, PowerFourThirds): 16384 in the
// fixed-point build, whose synthesis takes Q14 samples, 1 in the
// floating-point build.
#if ZAV_FIXED_POINT
constexpr double kSubbandSampleUnit = 16384.0;
#else
constexpr double kSubbandSampleUnit = 1.0;
#endif

// 2^(1 - i/3) x kSubbandSampleUnit for the 6-bit scale factor indices.
extern const float (&ScaleFactorTable)[64];
void BuildScaleFactorTable();
