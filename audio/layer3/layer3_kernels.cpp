// SPDX-License-Identifier: BSD-2-Clause
// The kernel table of Layer III: the C kernels, then the SIMD versions the
// processor level allows.
#include "audio/layer3/layer3_kernels.h"

#include "audio/cpu/kernel_choice.h"

void InitLayer3Kernels(Layer3Kernels* kernels, CpuLevel level) {
    // Requantisation and mid/side have no SSE2 versions: the C ones serve there.
    kernels->requantize =
        KernelFor(level, ZAV_KERNEL_VERSIONS(RequantizeRunsC, RequantizeRunsC, RequantizeRunsAvx2,
                                             RequantizeRunsAvx512));
    kernels->midSide = KernelFor(
        level, ZAV_KERNEL_VERSIONS(MidSideRunsC, MidSideRunsC, MidSideRunsAvx2, MidSideRunsAvx512));
    kernels->antialias = KernelFor(level, ZAV_KERNEL_VERSIONS(AntialiasSubbands, AntialiasSse2,
                                                              AntialiasAvx2, AntialiasAvx512));
    kernels->longSubbands =
        KernelFor(level, ZAV_KERNEL_VERSIONS(LongSubbandsC, LongSubbandsSse2, LongSubbandsAvx2,
                                             LongSubbandsAvx512));
    kernels->shortSubbands =
        KernelFor(level, ZAV_KERNEL_VERSIONS(ShortSubbandsC, ShortSubbandsSse2, ShortSubbandsAvx2,
                                             ShortSubbandsAvx512));
}
