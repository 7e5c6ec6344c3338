// SPDX-License-Identifier: BSD-2-Clause
// The full-width synthesis of overdriven blocks (see
// synthesis_fixed_full_width.h): the stages of the 16-bit arithmetic on
// 32-bit samples and ring values, with 64-bit sums, so that a block beyond
// twice full scale comes out as loud as it is, saturated only at the end like
// every other block. Slow beside the packed kernels, and taken only where a
// block, or a ring slot the windowing reads, does not fit 16 bits; the route
// between the two is FixedSynthesizeChannels.
#include "audio/decoder/synthesis/synthesis_fixed_full_width.h"

namespace {

int32_t Saturate16(int64_t v) {
    return v > 32767 ? 32767 : v < -32768 ? -32768 : int32_t(v);
}

int32_t Saturate32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// The block's 64 ring values from Y, as in the 16-bit path but in 32 bits:
// V[k] = -Y[16 + k], V[16] = 0, V[32 - m] = Y[16 + m], V[32] = Y[16],
// V[48 + m] = Y[m], V[48 - m] = Y[m].
void RingValues(const int32_t* y, int32_t* v) {
    for (int k = 0; k < 16; k++) v[k] = Saturate32(-int64_t(y[16 + k]));
    v[16] = 0;
    for (int m = 1; m < 16; m++) v[32 - m] = y[16 + m];
    v[32] = y[16];
    for (int m = 0; m < 16; m++) v[48 + m] = y[m];
    for (int m = 1; m < 16; m++) v[48 - m] = y[m];
}

// A channel's ring as the full-width windowing reads it: the 32-bit values
// of the slots that hold them, the 16-bit ones elsewhere.
struct RingReader {
    const int16_t* ring;
    const int32_t* wide;
    uint32_t slots;
    int64_t operator[](int p) const { return slots >> (p >> 6) & 1 ? wide[p] : ring[p]; }
};

} // namespace

void FixedSynthesizeFullWidth(SynthesisState* state, const FixedChannelBlocks& blocks, int from,
                              int n) {
    const int channel = blocks.channel;
    int16_t* ring = state->ring[channel];
    int32_t* wide = state->wideRing[channel];
    uint32_t& slots = state->wideSlots[channel];
    for (int b = from; b < n; b++) {
        const int o = (state->ringOffset[channel] - 64 * b) & 1023;
        int32_t x[32];
        for (int k = 0; k < 32; k++)
            x[k] = blocks.beyond >> b & 1 ? blocks.wide[b][k] : blocks.x[32 * b + k];
        int32_t y[32], v[64];
        FixedMatrixWide(x, y);
        RingValues(y, v);
        bool fits = true;
        for (int k = 0; k < 64; k++) {
            ring[o + k] = int16_t(Saturate16(v[k]));
            fits = fits && ring[o + k] == v[k];
        }
        const uint32_t slot = uint32_t(1) << (o >> 6);
        if (fits) {
            slots &= ~slot;
        } else {
            for (int k = 0; k < 64; k++) wide[o + k] = v[k];
            slots |= slot;
        }

        // The windowing of FixedSynthesizeC, its sums exact.
        const RingReader values = {ring, wide, slots};
        int16_t* out = blocks.out + 32 * b;
        for (int i = 0; i < 32; i++) {
            int64_t acc = 0;
            for (int r = 0; r < 8; r++) {
                const int16_t* w = FixedWindow + FixedWindowPair(r, i);
                acc += (w[0] * values[(o + 128 * r + i) & 1023] +
                        w[1] * values[(o + 128 * r + 96 + i) & 1023]) >>
                       FixedWindowShift(r);
            }
            out[i] = int16_t(Saturate16((acc + 32) >> 6));
        }
    }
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
