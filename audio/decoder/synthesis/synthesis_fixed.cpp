// SPDX-License-Identifier: BSD-2-Clause
// The kernels of the fixed-point synthesis chosen for a processor level.
#include "audio/decoder/synthesis/synthesis_fixed.h"

void InitFixedSynthesisKernels(FixedSynthesisKernels* kernels, CpuLevel level) {
    kernels->toQ14 = FixedToQ14C;
    kernels->synthesize = FixedSynthesizeC;
    kernels->interleave = FixedInterleaveC;
#if ZAV_X86_KERNELS
    if (level >= kCpuSse2) {
        kernels->toQ14 = FixedToQ14Sse2;
        kernels->synthesize = FixedSynthesizeSse2;
        kernels->interleave = FixedInterleaveSse2;
    }
    if (level >= kCpuAvx2) {
        kernels->toQ14 = FixedToQ14Avx2;
        kernels->synthesize = FixedSynthesizeAvx2;
        kernels->interleave = FixedInterleaveAvx2;
    }
    if (level >= kCpuAvx512) {
        kernels->toQ14 = FixedToQ14Avx512;
        kernels->synthesize = FixedSynthesizeAvx512;
        kernels->interleave = FixedInterleaveAvx512;
    }
#else
    (void)level;
#endif
}
