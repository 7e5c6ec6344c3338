// SPDX-License-Identifier: BSD-2-Clause
// The kernels chosen for a processor level, and the single-block and
// interleaving entry points over the process's table.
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

void FixedSynthesizeBlock(SynthesisState* state, int channel, const int16_t* x, int count,
                          int16_t* out) {
    FixedSynthesizeBlockWith(FixedSynthesis, state, channel, x, count, out);
}

void FixedSynthesizeBlockWith(const FixedSynthesisKernels& kernels, SynthesisState* state,
                              int channel, const int16_t* x, int count, int16_t* out) {
    if (count < 0) count = 0;
    if (count > 32) count = 32;
    int16_t block[32];
    for (int n = 0; n < 32; n++) block[n] = n < count ? x[n] : 0;
    int32_t& offset = state->ringOffset[channel];
    const FixedSynthesisChannel part = {block, state->ring[channel], offset, out};
    kernels.synthesize(&part, 1, 1);
    offset = (offset - 64) & 1023;
}

void InterleaveChannels(const int16_t* left, const int16_t* right, int n, int16_t* out) {
    const int wide = n & ~31;
    FixedSynthesis.interleave(left, right, wide, out);
    FixedInterleaveC(left + wide, right + wide, n - wide, out + 2 * wide);
}
