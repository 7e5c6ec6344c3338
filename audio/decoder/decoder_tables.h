// SPDX-License-Identifier: BSD-2-Clause
// Process-wide decoder tables, built on the first stream creation and
// read-only afterwards.
//
// Names of the library's data outside functions: tables that several files
// read are CamelCase, whether the source holds them (LongBandBounds) or the
// set-up builds them (SynthesisWindow, and the kernel tables such as Layer3);
// the constants of one file, and scalar constants, are kCamelCase; data of
// one file that is written (the storage behind a built table, the stream
// registry) is g_camelCase. A built table is read through a const reference
// to that storage, which only the set-up writes: InitDecoderTables with the
// synthesis back end's InitSynthesisTables, and the two builders it runs
// after them, BuildHuffmanTables and InitLayer3Tables. Each of the three
// guards itself with a std::call_once flag of its own, so that it runs once
// per process.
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

// The synthesis window's coefficients D[i] as printed to nine decimals.
extern const float SynthesisWindowCoefficients[512];
// The window as this build keeps it: 32767 x D[i] in the floating-point
// build, whose windowed sums have the output scale; D[i] itself in the
// fixed-point build, which synthesises with a 16-bit window of its own.
extern const float (&SynthesisWindow)[512];
// 2^(1 - i/3) x kSubbandSampleUnit for the 6-bit scale factor indices.
extern const float (&ScaleFactorTable)[64];

// Builds the tables above and the synthesis back end's once per process
// (also when first streams are created on several threads), then runs
// BuildHuffmanTables and InitLayer3Tables. Returns 0.
int32_t InitDecoderTables();
