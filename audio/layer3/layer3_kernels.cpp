// SPDX-License-Identifier: BSD-2-Clause
// The kernel table of Layer III: the C kernels, then the SIMD versions the
// processor level allows.
#include "audio/layer3/layer3_kernels.h"

// Gives all five pointers a portable C kernel first, then lets each processor level that passes
// its test overwrite them, so the last passing block wins and no entry stays unset at any level or
// in a build without the x86 kernels.
void InitLayer3Kernels(Layer3Kernels* kernels, CpuLevel level) {
    kernels->requantize = RequantizeRunsC;
    kernels->midSide = MidSideRunsC;
    kernels->antialias = AntialiasSubbands;
    kernels->longSubbands = LongSubbandsC;
    kernels->shortSubbands = ShortSubbandsC;
#if ZAV_X86_KERNELS
    // Replaces three entries only; at this level requantize and midSide stay on the C kernels.
    if (level >= kCpuSse2) {
        kernels->antialias = AntialiasSse2;
        kernels->longSubbands = LongSubbandsSse2;
        kernels->shortSubbands = ShortSubbandsSse2;
    }
    if (level >= kCpuAvx2) {
        kernels->requantize = RequantizeRunsAvx2;
        kernels->midSide = MidSideRunsAvx2;
        kernels->antialias = AntialiasAvx2;
        kernels->longSubbands = LongSubbandsAvx2;
        kernels->shortSubbands = ShortSubbandsAvx2;
    }
    // The tests are not exclusive, so this block must stay last: placed earlier, its pointers
    // would be overwritten by the AVX2 ones.
    if (level >= kCpuAvx512) {
        kernels->requantize = RequantizeRunsAvx512;
        kernels->midSide = MidSideRunsAvx512;
        kernels->antialias = AntialiasAvx512;
        kernels->longSubbands = LongSubbandsAvx512;
        kernels->shortSubbands = ShortSubbandsAvx512;
    }
#else
    (void)level;
#endif
}
