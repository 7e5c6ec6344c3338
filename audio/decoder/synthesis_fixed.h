// SPDX-License-Identifier: BSD-2-Clause
// 16-bit fixed-point polyphase synthesis of the processor-tuned build.
//
// Subband samples arrive in Q14 (value x 16384) as 16-bit integers; a
// channel's ring holds Q14 values. The matrixing runs in 16-bit lanes where
// the block's values fit them and exactly where they do not (see
// synthesis_fixed_scalar.cpp); every saturation, wrap and shift is fixed, so
// the C kernels and the packed ones of every processor level give identical
// PCM. The kernels and their tables are in synthesis_fixed_kernels.h; blocks
// beyond the 16 bits take the full-width path below.
#pragma once

#include <cstdint>

#include "audio/cpu/cpu_level.h"
#include "audio/decoder/synthesis_fixed_kernels.h"
#include "audio/decoder/synthesis_state.h"

// Right shift of each stage-one product, by index.
inline int FixedStageShift(int i) {
    return i < 8 ? 15 : i < 12 ? 14 : 13;
}
// Right shift of each window row's pair sums: rows 3 and 4 hold their
// coefficients in Q14 instead of Q16 because they reach 1.14 in magnitude.
inline int FixedWindowShift(int r) {
    return r == 3 || r == 4 ? 7 : 9;
}
// Where FixedWindow holds the pair of row r for output position i.
inline int FixedWindowPair(int r, int i) {
    return 2 * (64 * (i >> 3) + 8 * r + (i & 7));
}

// Builds the pair-ordered window from the unscaled coefficients D[0..511].
void BuildFixedWindow(const float* coefficients, int16_t* window);
// The packed kernels' order of the same pairs (see FixedWindowLanes).
void BuildFixedWindowLanes(const int16_t* window, int16_t* lanes);
void BuildFixedStageConstants(FixedStageConstants* constants);

// Fills a kernel table for a processor level: the C kernels, then the SIMD
// ones the level allows.
void InitFixedSynthesisKernels(FixedSynthesisKernels* kernels, CpuLevel level);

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
enum : int32_t { kFixedWideSampleLimit = 1 << 24 }; // 1024 times full scale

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

// One block of one channel through the process's kernels: x[0..count-1] are
// the block's Q14 samples (the rest is taken as zero and not read), out
// receives 32 consecutive PCM samples. Moves the channel's ring offset back
// by 64 and writes the block's 64 ring values at the old offset.
void FixedSynthesizeBlock(SynthesisState* state, int channel, const int16_t* x, int count,
                          int16_t* out);
// The same through the kernels of a given table (the tests run every level).
void FixedSynthesizeBlockWith(const FixedSynthesisKernels& kernels, SynthesisState* state,
                              int channel, const int16_t* x, int count, int16_t* out);

// Writes left[0], right[0], left[1], right[1], ... for n samples per channel
// (n a multiple of 8) to out.
void InterleaveChannels(const int16_t* left, const int16_t* right, int n, int16_t* out);

// A requantised or filterbank sample, already scaled to Q14, rounded to the
// nearest integer (ties to even) and saturated to -32768..+32767. NaN gives 0.
int16_t ToQ14Sample(float value);
// The same rounding at full width, kept to +-kFixedWideSampleLimit.
int32_t ToWideQ14Sample(float value);
