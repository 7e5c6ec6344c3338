// SPDX-License-Identifier: BSD-2-Clause
// The kernels chosen for a processor level, and the single-block and
// interleaving entry points over the process's table.
#include "audio/decoder/synthesis_fixed.h"

// Fills a kernel table from the C kernels upward, each level reached overwriting all three
// entries, so the tests must stay in ascending order. The entry points below run through such a
// table, by default FixedSynthesis, which must be filled first.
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
    const FixedChannelBlocks blocks = {channel, block, 0, nullptr, out};
    FixedSynthesizeChannels(kernels, state, &blocks, 1, 1);
}

void FixedSynthesizeChannels(const FixedSynthesisKernels& kernels, SynthesisState* state,
                             const FixedChannelBlocks* channels, int count, int n) {
    // The channels whose samples fit 16 bits, and whose rings hold no block
    // at full width, go through the kernel together (part[c] is channel c's
    // place in its call, or -1).
    FixedSynthesisChannel parts[2] = {};
    int part[2] = {-1, -1}, used = 0;
    for (int c = 0; c < count; c++) {
        const FixedChannelBlocks& ch = channels[c];
        if (ch.beyond || state->wideSlots[ch.channel]) continue;
        part[c] = used;
        parts[used++] = {ch.x, state->ring[ch.channel], state->ringOffset[ch.channel], ch.out};
    }
    const uint64_t saturated = used ? kernels.synthesize(parts, used, n) : 0;
    // The others, and from its first saturated block on a channel of the
    // call, at full width.
    const uint32_t all = (uint32_t(1) << n) - 1;
    for (int c = 0; c < count; c++) {
        int from = 0;
        if (part[c] >= 0) {
            const uint32_t loud = uint32_t(saturated >> (32 * part[c])) & all;
            if (!loud) continue;
            from = __builtin_ctz(loud);
        }
        FixedSynthesizeFullWidth(state, channels[c], from, n);
    }
    for (int c = 0; c < count; c++) {
        int32_t& offset = state->ringOffset[channels[c].channel];
        offset = (offset - 64 * n) & 1023;
    }
}

void InterleaveChannels(const int16_t* left, const int16_t* right, int n, int16_t* out) {
    // The packed kernels step by up to 32 samples and would overrun a shorter tail: n = 40 gives
    // them 32 and the C kernel 8, written from out + 64.
    const int wide = n & ~31;
    FixedSynthesis.interleave(left, right, wide, out);
    FixedInterleaveC(left + wide, right + wide, n - wide, out + 2 * wide);
}
