// SPDX-License-Identifier: BSD-2-Clause
// The layer decoders' hand-over to the fixed-point synthesis: float samples
// (Q14 already, through the scaled scale factor and power tables) to 16-bit
// Q14, the blocks of the channels through the synthesis kernel, PCM into the
// frame's buffer at OutputCursor[0]. One channel is synthesised in place;
// two are synthesised into one buffer each and then interleaved, left first.
#include "audio/decoder/synthesis.h"
#include "audio/decoder/synthesis_fixed.h"
#include "audio/interface/stream.h"

namespace {

int ClampCount(int count) {
    return count < 0 ? 0 : count > 32 ? 32 : count;
}

// The n blocks of Q14 samples of each channel, x[ch], to 32 n PCM samples:
// straight to the cursor for one channel, to its own buffer pcm[ch] for two.
// One kernel call takes both channels, so that their blocks share registers.
void SynthesizeChannels(AudioStream* stream, const int16_t* const* x, int n, int16_t (*pcm)[576]) {
    const int channels = stream->frame.channels;
    SynthesisState& s = stream->synthesis;
    FixedSynthesisChannel parts[2] = {};
    for (int ch = 0; ch < channels; ch++)
        parts[ch] = {x[ch], s.ring[ch], s.ringOffset[ch],
                     channels == 2 ? pcm[ch] : stream->outputCursor[0]};
    FixedSynthesis.synthesize(parts, channels, n);
    for (int ch = 0; ch < channels; ch++) s.ringOffset[ch] = (s.ringOffset[ch] - 64 * n) & 1023;
}

// Interleaves two channels' PCM (blocks x 32 samples each) to the cursor and
// moves the cursor past the hand-over's samples.
void Emit(AudioStream* stream, int16_t (*pcm)[576], int blocks) {
    const int n = 32 * blocks;
    if (stream->frame.channels == 2) {
        FixedSynthesis.interleave(pcm[0], pcm[1], n, stream->outputCursor[0]);
        stream->outputCursor[0] += 2 * n;
    } else {
        stream->outputCursor[0] += n;
    }
}

} // namespace

void SynthesizeLayerIBlock(AudioStream* stream, float (*samples)[32]) {
    alignas(64) int16_t pcm[2][576];
    alignas(64) int16_t x[2][32];
    for (int ch = 0; ch < stream->frame.channels; ch++)
        FixedSynthesis.toQ14(samples[ch], 32, 1, 32, x[ch]);
    const int16_t* blocks[2] = {x[0], x[1]};
    SynthesizeChannels(stream, blocks, 1, pcm);
    Emit(stream, pcm, 1);
}

void SynthesizeLayerIIGroup(AudioStream* stream, float (*samples)[2][32], int count) {
    count = ClampCount(count);
    alignas(64) int16_t pcm[2][576];
    alignas(64) int16_t x[2][3][32];
    for (int ch = 0; ch < stream->frame.channels; ch++)
        FixedSynthesis.toQ14(samples[0][ch], 64, 3, count, x[ch][0]);
    const int16_t* blocks[2] = {x[0][0], x[1][0]};
    SynthesizeChannels(stream, blocks, 3, pcm);
    Emit(stream, pcm, 3);
}

void SynthesizeLayer3Granule(AudioStream* stream) {
    alignas(64) int16_t pcm[2][576];
    Layer3State& l3 = stream->layer3;
    for (int ch = 0; ch < stream->frame.channels; ch++)
        FixedSynthesis.toQ14(l3.subbandSamples[ch], 32, 18, ClampCount(l3.activeSubbands[ch]),
                             l3.fixedSamples[ch]);
    const int16_t* blocks[2] = {l3.fixedSamples[0], l3.fixedSamples[1]};
    SynthesizeChannels(stream, blocks, 18, pcm);
    Emit(stream, pcm, 18);
}
