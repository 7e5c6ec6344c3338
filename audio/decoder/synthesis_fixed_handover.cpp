// SPDX-License-Identifier: BSD-2-Clause
// The layer decoders' hand-over to the fixed-point synthesis: float samples
// (Q14 already, through the scaled scale factor and power tables) to 16-bit
// Q14, the blocks of each channel through the synthesis kernel, PCM into the
// frame's buffer at OutputCursor[0]. One channel is synthesised in place;
// two are synthesised into one buffer each and then interleaved, left first.
#include "audio/decoder/synthesis.h"
#include "audio/decoder/synthesis_fixed.h"
#include "audio/interface/stream.h"

namespace {

int ClampCount(int count) {
    return count < 0 ? 0 : count > 32 ? 32 : count;
}

// The channel's n blocks of Q14 samples at x to 32 n PCM samples at out.
void SynthesizeChannel(AudioStream* stream, int channel, const int16_t* x, int n, int16_t* out) {
    int32_t& offset = stream->synthesis.ringOffset[channel];
    FixedSynthesis.synthesize(x, n, stream->synthesis.ring[channel], offset, out);
    offset = (offset - 64 * n) & 1023;
}

// Where channel ch's PCM goes: straight to the cursor for one channel, to
// its own buffer for two.
int16_t* ChannelOutput(AudioStream* stream, int16_t (*pcm)[576], int ch) {
    return stream->frame.channels == 2 ? pcm[ch] : stream->outputCursor[0];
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
    alignas(64) int16_t x[32];
    for (int ch = 0; ch < stream->frame.channels; ch++) {
        FixedSynthesis.toQ14(samples[ch], 32, 1, 32, x);
        SynthesizeChannel(stream, ch, x, 1, ChannelOutput(stream, pcm, ch));
    }
    Emit(stream, pcm, 1);
}

void SynthesizeLayerIIGroup(AudioStream* stream, float (*samples)[2][32], int count) {
    count = ClampCount(count);
    alignas(64) int16_t pcm[2][576];
    alignas(64) int16_t x[3][32];
    for (int ch = 0; ch < stream->frame.channels; ch++) {
        FixedSynthesis.toQ14(samples[0][ch], 64, 3, count, x[0]);
        SynthesizeChannel(stream, ch, x[0], 3, ChannelOutput(stream, pcm, ch));
    }
    Emit(stream, pcm, 3);
}

void SynthesizeLayer3Granule(AudioStream* stream) {
    alignas(64) int16_t pcm[2][576];
    for (int ch = 0; ch < stream->frame.channels; ch++) {
        const int count = ClampCount(stream->layer3.activeSubbands[ch]);
        int16_t* fixed = stream->layer3.fixedSamples[ch];
        FixedSynthesis.toQ14(stream->layer3.subbandSamples[ch], 32, 18, count, fixed);
        SynthesizeChannel(stream, ch, fixed, 18, ChannelOutput(stream, pcm, ch));
    }
    Emit(stream, pcm, 18);
}
