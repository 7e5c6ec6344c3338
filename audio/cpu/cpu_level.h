// SPDX-License-Identifier: BSD-2-Clause
// The processor levels the decoder's kernels are written for. Each kernel
// family keeps a table of function pointers, filled once from the chosen
// level with the portable C function first and the SIMD versions over it
// (audio/decoder/synthesis/synthesis_float.h, synthesis_fixed_kernels.h,
// audio/layer3/layer3_kernels.h).
#pragma once

#include <cstdint>

// Each level includes the ones before it.
enum CpuLevel : int32_t {
    kCpuC = 0,      // portable C++ only
    kCpuSse2 = 1,   // x86 baseline of both library builds
    kCpuAvx2 = 2,   // AVX2 with BMI1/BMI2, and the operating system saves the ymm state
    kCpuAvx512 = 3, // AVX-512 F, BW, DQ and VL, and the operating system saves the zmm state
};
constexpr int32_t kCpuLevelCount = 4;

// The highest level that both this build and the processor support.
CpuLevel DetectedCpuLevel();
// The detected level, capped by the environment variable ZAV_CPU (c, sse2,
// avx2 or avx512) where it is set to one of those names; tests and
// benchmarks use it to run every path on one machine.
CpuLevel ChosenCpuLevel();
// "c", "sse2", "avx2", "avx512".
const char* CpuLevelName(CpuLevel level);
// The level of a name as ZAV_CPU takes it, or -1.
int32_t CpuLevelFromName(const char* name);
