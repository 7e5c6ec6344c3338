// SPDX-License-Identifier: BSD-2-Clause
// The fixed-point synthesis of a hand-over's blocks, through the packed
// kernels where every value fits 16 bits and at full width where not.
//
// Overdriven material: the 16 bits of the samples and of the ring hold Q14
// values up to 2.0, twice full scale. A block whose samples or ring values
// go beyond them (Layer III's gains reach far past full scale, and so does
// an encoder fed more than full scale) is synthesised at full width
// instead: samples of up to kFixedWideSampleLimit, ring values in 32 bits,
// the window's sums in 64, with the same stages, roundings and shifts as
// the 16-bit arithmetic, which they equal wherever the values fit 16 bits.
// Saturating there instead would clip inside the filterbank, and the
// output of clipped samples or ring values can have the opposite sign of
// the signal's. The PCM saturates at the end as always.
#pragma once

#include <cstdint>

#include "audio/decoder/synthesis/synthesis_fixed_kernels.h"
#include "audio/decoder/synthesis/synthesis_state.h"

// One synthesis call's blocks of one channel: n blocks of 32 Q14 samples at
// x (saturated to 16 bits), and for each block b with a sample at a 16-bit
// limit, which it may have reached by saturation (bit b of beyond), its
// samples at full width, wide[b]; 32 n PCM samples at out. (A block at a
// limit that fits all the same gives the same PCM at full width.)
struct FixedChannelBlocks {
    int channel; // 0 or 1: the ring
    const int16_t* x;
    uint32_t beyond;
    const int32_t (*wide)[32];
    int16_t* out;
};

// n blocks (1..kMaxFixedBlocks) of each of count channels (1 or 2): through
// the kernels of the table, both channels in one call, where every value
// fits 16 bits; at full width from the first block that leaves them, and for
// as long as the windowing reads a ring slot that holds a block at full
// width (16 blocks). Moves each channel's ring offset back by 64 n.
void FixedSynthesizeChannels(const FixedSynthesisKernels& kernels, SynthesisState* state,
                             const FixedChannelBlocks* channels, int count, int n);
// Blocks from..n-1 of one channel at full width (the ring offset is the
// channel's before the call; the caller moves it).
void FixedSynthesizeFullWidth(SynthesisState* state, const FixedChannelBlocks& blocks, int from,
                              int n);
