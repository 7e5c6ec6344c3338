// SPDX-License-Identifier: BSD-2-Clause
// The layer decoders' hand-over to the fixed-point synthesis: float samples
// (Q14 already, through the scaled scale factor and power tables) to 16-bit
// Q14, the blocks of the channels through the synthesis kernel (at full
// width where they are beyond 16 bits), PCM into the frame's buffer at the
// output's cursor[0]. One channel is synthesised in place; two are
// synthesised into one buffer each and then interleaved, left first.
#include "audio/decoder/synthesis/synthesis.h"
#include "audio/decoder/synthesis/synthesis_fixed_full_width.h"

namespace {

int ClampCount(int count) {
    return count < 0 ? 0 : count > 32 ? 32 : count;
}

// One hand-over's blocks of each channel: the Q14 samples, and the samples
// at full width of the blocks that have one beyond 16 bits.
struct HandOver {
    alignas(64) int16_t x[2][kMaxFixedBlocks * 32];
    uint32_t beyond[2] = {0, 0};
    int32_t wide[2][kMaxFixedBlocks][32];

    // Rows of float samples at in, in + stride, ... to blocks first.. of
    // channel ch: the leading count samples of each.
    void ToQ14(int ch, int first, const float* in, int32_t stride, int rows, int count) {
        const uint32_t loud = FixedSynthesis.toQ14(in, stride, rows, count, x[ch] + 32 * first);
        // The rows at a limit, which are rare: most calls have none.
        for (uint32_t rest = loud; rest; rest &= rest - 1) {
            const int r = __builtin_ctz(rest);
            for (int n = 0; n < 32; n++)
                wide[ch][first + r][n] = n < count ? ToWideQ14Sample(in[stride * r + n]) : 0;
        }
        beyond[ch] |= loud << first;
    }
};

// The n blocks of each channel to 32 n PCM samples: straight to the cursor
// for one channel, to its own buffer pcm[ch] for two, then interleaved to
// the cursor; moves the cursor past the hand-over's samples.
void Synthesize(SynthesisOutput* output, const HandOver& h, int n) {
    alignas(64) int16_t pcm[2][576];
    const int channels = output->channels;
    FixedChannelBlocks blocks[2];
    for (int ch = 0; ch < channels; ch++)
        blocks[ch] = {ch, h.x[ch], h.beyond[ch], h.wide[ch],
                      channels == 2 ? pcm[ch] : output->cursor[0]};
    FixedSynthesizeChannels(FixedSynthesis, output->state, blocks, channels, n);
    const int samples = 32 * n;
    if (channels == 2) {
        FixedSynthesis.interleave(pcm[0], pcm[1], samples, output->cursor[0]);
        output->cursor[0] += 2 * samples;
    } else {
        output->cursor[0] += samples;
    }
    output->samplesPerChannel += samples;
}

} // namespace

void SynthesizeLayerIBlocks(SynthesisOutput* output, float (*const* blocks)[32], int n) {
    HandOver h;
    for (int ch = 0; ch < output->channels; ch++)
        for (int b = 0; b < n; b++) h.ToQ14(ch, b, blocks[b][ch], 32, 1, 32);
    Synthesize(output, h, n);
}

void SynthesizeLayerIIGroups(SynthesisOutput* output, float (*const* groups)[2][32], int n,
                             int count) {
    count = ClampCount(count);
    HandOver h;
    for (int ch = 0; ch < output->channels; ch++)
        for (int g = 0; g < n; g++) h.ToQ14(ch, 3 * g, groups[g][0][ch], 64, 3, count);
    Synthesize(output, h, 3 * n);
}

void SynthesizeLayer3Granule(SynthesisOutput* output, float (*slots)[576], const int32_t* counts) {
    HandOver h;
    for (int ch = 0; ch < output->channels; ch++)
        h.ToQ14(ch, 0, slots[ch], 32, 18, ClampCount(counts[ch]));
    Synthesize(output, h, 18);
}
