// SPDX-License-Identifier: BSD-2-Clause
// The layer decoders' hand-over to the fixed-point synthesis: float samples
// (Q14 already, through the scaled scale factor and power tables) to 16-bit
// Q14, the blocks of the channels through the synthesis kernel, PCM into the
// frame's buffer at the output's cursor[0]. One channel is synthesised in place;
// two are synthesised into one buffer each and then interleaved, left first.
#include "audio/decoder/synthesis/synthesis.h"
#include "audio/decoder/synthesis/synthesis_fixed_kernels.h"

namespace {

int ClampCount(int count) {
    return count < 0 ? 0 : count > 32 ? 32 : count;
}

// The n blocks of Q14 samples of each channel, x[ch], to 32 n PCM samples:
// straight to the cursor for one channel, to its own buffer pcm[ch] for two.
// One kernel call takes both channels, so that their blocks share registers.
void SynthesizeChannels(SynthesisOutput* output, const int16_t* const* x, int n,
                        int16_t (*pcm)[576]) {
    const int channels = output->channels;
    SynthesisState& s = *output->state;
    FixedSynthesisChannel parts[2] = {};
    for (int ch = 0; ch < channels; ch++)
        parts[ch] = {x[ch], s.ring[ch], s.ringOffset[ch],
                     channels == 2 ? pcm[ch] : output->cursor[0]};
    FixedSynthesis.synthesize(parts, channels, n);
    for (int ch = 0; ch < channels; ch++) s.ringOffset[ch] = (s.ringOffset[ch] - 64 * n) & 1023;
}

// Interleaves two channels' PCM (blocks x 32 samples each) to the cursor and
// moves the cursor past the hand-over's samples.
void Emit(SynthesisOutput* output, int16_t (*pcm)[576], int blocks) {
    const int n = 32 * blocks;
    if (output->channels == 2) {
        FixedSynthesis.interleave(pcm[0], pcm[1], n, output->cursor[0]);
        output->cursor[0] += 2 * n;
    } else {
        output->cursor[0] += n;
    }
    output->samplesPerChannel += n;
}

} // namespace

void SynthesizeLayerIBlocks(SynthesisOutput* output, float (*const* blocks)[32], int n) {
    alignas(64) int16_t pcm[2][576];
    alignas(64) int16_t x[2][12][32];
    for (int ch = 0; ch < output->channels; ch++)
        for (int b = 0; b < n; b++) FixedSynthesis.toQ14(blocks[b][ch], 32, 1, 32, x[ch][b]);
    const int16_t* channels[2] = {x[0][0], x[1][0]};
    SynthesizeChannels(output, channels, n, pcm);
    Emit(output, pcm, n);
}

void SynthesizeLayerIIGroups(SynthesisOutput* output, float (*const* groups)[2][32], int n,
                             int count) {
    count = ClampCount(count);
    alignas(64) int16_t pcm[2][576];
    alignas(64) int16_t x[2][12][32];
    for (int ch = 0; ch < output->channels; ch++)
        for (int g = 0; g < n; g++)
            FixedSynthesis.toQ14(groups[g][0][ch], 64, 3, count, x[ch][3 * g]);
    const int16_t* channels[2] = {x[0][0], x[1][0]};
    SynthesizeChannels(output, channels, 3 * n, pcm);
    Emit(output, pcm, 3 * n);
}

void SynthesizeLayer3Granule(SynthesisOutput* output, float (*slots)[576], const int32_t* counts) {
    alignas(64) int16_t pcm[2][576];
    alignas(64) int16_t x[2][576]; // the slots rounded to Q14
    for (int ch = 0; ch < output->channels; ch++)
        FixedSynthesis.toQ14(slots[ch], 32, 18, ClampCount(counts[ch]), x[ch]);
    const int16_t* blocks[2] = {x[0], x[1]};
    SynthesizeChannels(output, blocks, 18, pcm);
    Emit(output, pcm, 18);
}
