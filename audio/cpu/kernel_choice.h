// SPDX-License-Identifier: BSD-2-Clause
// Choosing each kernel of a family's table for a processor level, in the
// functions that fill the tables (never in a kernel file: this header holds
// a template).
#pragma once

#include "audio/cpu/cpu_level.h"

// The version of a kernel for the level: the highest level's of those the
// level reaches. A family without a version at some level names the one of
// the level below in its place.
template <class Kernel>
Kernel KernelFor(CpuLevel level, Kernel c, Kernel sse2, Kernel avx2, Kernel avx512) {
    return level >= kCpuAvx512 ? avx512 : level >= kCpuAvx2 ? avx2 : level >= kCpuSse2 ? sse2 : c;
}

// The four versions as KernelFor takes them; where the build has no x86
// kernels, the C version for every level.
#if ZAV_X86_KERNELS
#define ZAV_KERNEL_VERSIONS(c, sse2, avx2, avx512) c, sse2, avx2, avx512
#else
#define ZAV_KERNEL_VERSIONS(c, sse2, avx2, avx512) c, c, c, c
#endif
