// SPDX-License-Identifier: BSD-2-Clause
// The layer decoders' hand-over to the fixed-point synthesis: float samples
// (Q14 already, through the scaled scale factor and power tables) to 16-bit
// Q14, one block synthesis per block and channel, PCM into the frame's buffer
// at OutputCursor[0]. Two channels are synthesised into one buffer each and
// then interleaved, left first.
#include "audio/decoder/synthesis.h"
#include "audio/decoder/synthesis_fixed.h"
#include "audio/interface/stream.h"

namespace {

int ClampCount(int count) {
    return count < 0 ? 0 : count > 32 ? 32 : count;
}

// Converts the leading count samples; the block synthesis takes the rest as zero.
void ConvertBlock(const float* samples, int count, int16_t* x) {
    for (int n = 0; n < count; n++) x[n] = ToQ14Sample(samples[n]);
}

// Writes the channels' PCM (blocks x 32 samples each) at the cursor and
// moves it on.
void Emit(AudioStream* stream, int16_t (*pcm)[576], int blocks) {
    const int n = 32 * blocks;
    int16_t* out = stream->outputCursor[0];
    if (stream->frame.channels == 2) {
        InterleaveChannels(pcm[0], pcm[1], n, out);
        stream->outputCursor[0] = out + 2 * n;
    } else {
        for (int j = 0; j < n; j++) out[j] = pcm[0][j];
        stream->outputCursor[0] = out + n;
    }
}

} // namespace

void SynthesizeLayerIBlock(AudioStream* stream, float (*samples)[32]) {
    int16_t pcm[2][576];
    int16_t x[32];
    for (int ch = 0; ch < stream->frame.channels; ch++) {
        ConvertBlock(samples[ch], 32, x);
        FixedSynthesizeBlock(stream, ch, x, 32, pcm[ch]);
    }
    Emit(stream, pcm, 1);
}

void SynthesizeLayerIIGroup(AudioStream* stream, float (*samples)[2][32], int count) {
    count = ClampCount(count);
    int16_t pcm[2][576];
    int16_t x[32];
    for (int ch = 0; ch < stream->frame.channels; ch++) {
        for (int b = 0; b < 3; b++) {
            ConvertBlock(samples[b][ch], count, x);
            FixedSynthesizeBlock(stream, ch, x, count, pcm[ch] + 32 * b);
        }
    }
    Emit(stream, pcm, 3);
}

void SynthesizeLayer3Granule(AudioStream* stream) {
    int16_t pcm[2][576];
    for (int ch = 0; ch < stream->frame.channels; ch++) {
        const int count = ClampCount(stream->layer3.activeSubbands[ch]);
        const float* slots = stream->layer3.subbandSamples[ch];
        int16_t* fixed = stream->layer3.fixedSamples[ch];
        for (int t = 0; t < 18; t++) {
            ConvertBlock(slots + 32 * t, count, fixed + 32 * t);
            FixedSynthesizeBlock(stream, ch, fixed + 32 * t, count, pcm[ch] + 32 * t);
        }
    }
    Emit(stream, pcm, 18);
}
