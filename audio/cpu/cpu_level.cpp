// SPDX-License-Identifier: BSD-2-Clause
#include "audio/cpu/cpu_level.h"

#include <cstdlib>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define ZAV_X86 1
#else
#define ZAV_X86 0
#endif

namespace {

// Asks cpuid and the operating system which SIMD level can run, then lets the environment lower
// it. ProcessorLevel starts from the lowest level and returns at the first requirement not met, so
// each test relies on those before it. ChosenCpuLevel takes that result and applies ZAV_CPU as a
// ceiling.
const char* const kLevelNames[kCpuLevelCount] = {"c", "sse2", "avx2", "avx512"};

#if ZAV_X86
// The register state the operating system saves on a switch (XCR0); xgetbv
// is only there when cpuid reports OSXSAVE.
uint64_t SavedRegisterState() {
    uint32_t eax, edx;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return uint64_t(edx) << 32 | eax;
}

CpuLevel ProcessorLevel() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return kCpuC;
    if (!(d & bit_SSE2)) return kCpuC;
    const bool osxsave = c & bit_OSXSAVE, avx = c & bit_AVX;
    // Both tests must come first: xgetbv faults without OSXSAVE, and __cpuid_count reads leaf 7
    // without checking that it exists.
    if (!osxsave || !avx || __get_cpuid_max(0, nullptr) < 7) return kCpuSse2;
    const uint64_t state = SavedRegisterState();
    if ((state & 0x6) != 0x6) return kCpuSse2; // xmm and ymm
    __cpuid_count(7, 0, a, b, c, d);
    const bool avx2 = (b & bit_AVX2) && (b & bit_BMI) && (b & bit_BMI2);
    if (!avx2) return kCpuSse2;
    const unsigned avx512 = bit_AVX512F | bit_AVX512BW | bit_AVX512DQ | bit_AVX512VL;
    // 0xE6 adds three state bits to the 0x6 above; without them the level stays AVX2.
    if ((b & avx512) == avx512 && (state & 0xE6) == 0xE6) return kCpuAvx512; // opmask, zmm
    return kCpuAvx2;
}
#endif

} // namespace

CpuLevel DetectedCpuLevel() {
#if ZAV_X86 && defined(__SSE2__)
    return ProcessorLevel();
#else
    return kCpuC;
#endif
}

CpuLevel ChosenCpuLevel() {
    CpuLevel level = DetectedCpuLevel();
    const char* cap = std::getenv("ZAV_CPU");
    const int32_t capped = cap ? CpuLevelFromName(cap) : -1;
    // An unset or unknown name is -1 and caps nothing; avx512 on an AVX2 machine (3 < 2) changes
    // nothing either.
    if (capped >= 0 && capped < level) level = CpuLevel(capped);
    return level;
}

const char* CpuLevelName(CpuLevel level) {
    return level >= 0 && level < kCpuLevelCount ? kLevelNames[level] : "?";
}

int32_t CpuLevelFromName(const char* name) {
    for (int32_t i = 0; i < kCpuLevelCount; i++)
        if (std::strcmp(name, kLevelNames[i]) == 0) return i;
    return -1;
}
