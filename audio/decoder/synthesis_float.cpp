// SPDX-License-Identifier: BSD-2-Clause
// Floating-point polyphase synthesis: the 32767-scaled window, a ring of
// 1024 values per channel with a moving offset, rounding to nearest even and
// symmetric clipping.
#include <cstring>

#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/synthesis.h"
#include "audio/interface/stream.h"

void InitSynthesisTables() {
    for (int i = 0; i < 512; i++) SynthesisWindow[i] = float(double(SynthesisWindow[i]) * 32767.0);
}

int16_t RoundAndClip(float sum) {
    // Adding 1.5 x 2^52 leaves the integer, rounded to nearest even, in the
    // low 32 bits of the double.
    double shifted = double(sum) + double(6755399441055744.0f);
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    int32_t value = int32_t(uint32_t(bits));
    // Beyond 2^31 the low word no longer holds the integer; the sign decides.
    if (sum >= 2147483648.0f) value = 32767;
    if (sum <= -2147483648.0f) value = -32767;
    if (value > 32767) value = 32767;
    if (value < -32767) value = -32767;
    return int16_t(value);
}

namespace {

// sum[i] += window[i] x values[i] for 32 positions, in double precision. Kept
// out of line so that the compiler vectorises it rather than unrolling it.
__attribute__((noinline)) void AccumulateProducts(const float* __restrict window,
                                                  const float* __restrict values,
                                                  double* __restrict sum) {
    for (int i = 0; i < 32; i++) sum[i] += double(window[i]) * double(values[i]);
}

} // namespace

void SynthesizeBlock(AudioStream* stream, int channel, float* samples, int16_t* out, int count) {
    int32_t& offset = stream->ringOffset[channel];
    offset = (offset - 64) & 1023;
    if (count < 0) count = 0;
    for (int n = count; n < 32; n++) samples[n] = 0.0f;
    float* ring = stream->ring[channel].value;
    SubbandDct32(samples, ring + offset);

    // sum[i] = sum over j of window[32j + i] x ring[(offset + 128 (j / 2) + 96 (j % 2) + i) &
    // 1023], products and running sums in double precision, added in the order of j. The offset is
    // a multiple of 64 and each j's start a multiple of 32, so the 32 ring values of one j never
    // wrap: the inner loop runs over contiguous arrays and vectorises, without changing any sum.
    double sum[32] = {};
    for (int j = 0; j < 16; j++)
        AccumulateProducts(SynthesisWindow + 32 * j,
                           ring + ((offset + 128 * (j >> 1) + 96 * (j & 1)) & 1023), sum);
    const int step = stream->frame.channels == 2 ? 2 : 1;
    for (int i = 0; i < 32; i++) out[step * i] = RoundAndClip(float(sum[i]));
}

void SynthesizeLayerIBlock(AudioStream* stream, float (*samples)[32]) {
    for (int ch = 0; ch < stream->frame.channels; ch++) {
        SynthesizeBlock(stream, ch, samples[ch], stream->outputCursor[ch], 32);
        stream->outputCursor[ch] += stream->outputStride;
    }
}

void SynthesizeLayerIIGroup(AudioStream* stream, float (*samples)[2][32], int count) {
    for (int ch = 0; ch < stream->frame.channels; ch++) {
        for (int b = 0; b < 3; b++) {
            SynthesizeBlock(stream, ch, samples[b][ch], stream->outputCursor[ch], count);
            stream->outputCursor[ch] += stream->outputStride;
        }
    }
}

void SynthesizeLayer3Granule(AudioStream* stream) {
    for (int ch = 0; ch < stream->frame.channels; ch++) {
        float* slots = stream->layer3.subbandSamples[ch];
        for (int t = 0; t < 18; t++) {
            SynthesizeBlock(stream, ch, slots + 32 * t, stream->outputCursor[ch],
                            stream->layer3.activeSubbands[ch]);
            stream->outputCursor[ch] += stream->outputStride;
        }
    }
}
