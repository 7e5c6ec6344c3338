// SPDX-License-Identifier: BSD-2-Clause
// The kernels of the fixed-point synthesis chosen for a processor level.
#include "audio/cpu/kernel_choice.h"
#include "audio/decoder/synthesis/synthesis_fixed.h"

// Picks the three kernels independently but from one level, overwriting each pointer in the
// caller's table; the C and SIMD versions must stay bit-identical, so that the level never changes
// the PCM.
void InitFixedSynthesisKernels(FixedSynthesisKernels* kernels, CpuLevel level) {
    // Candidates run from plain C to the widest vectors, as in the two choices below.
    kernels->toQ14 = KernelFor(
        level, ZAV_KERNEL_VERSIONS(FixedToQ14C, FixedToQ14Sse2, FixedToQ14Avx2, FixedToQ14Avx512));
    kernels->synthesize =
        KernelFor(level, ZAV_KERNEL_VERSIONS(FixedSynthesizeC, FixedSynthesizeSse2,
                                             FixedSynthesizeAvx2, FixedSynthesizeAvx512));
    kernels->interleave =
        KernelFor(level, ZAV_KERNEL_VERSIONS(FixedInterleaveC, FixedInterleaveSse2,
                                             FixedInterleaveAvx2, FixedInterleaveAvx512));
}
