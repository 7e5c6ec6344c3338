// SPDX-License-Identifier: BSD-2-Clause
// The kernels of zavopt's 16-bit fixed-point synthesis: their table, the
// tables they read and the portable C kernels, which are the reference every
// SIMD version matches bit for bit. Plain declarations only: the SIMD kernel
// files include this header.
#pragma once

#include <cstdint>

// The window as (Wa, Wb) pairs: for k = 0..3, row r = 0..7, m = 0..7 the pair
// of output position i = 8k + m is at 2 x (64k + 8r + m). Wa[r][i] comes from
// D[64r + i], Wb[r][i] from D[64r + 32 + i].
extern const int16_t (&FixedWindow)[512];
// The same pairs in the order of the packed kernels' unpacking, which pairs
// the ring values of positions 8k + 0..3 in one half of an unpack and 8k +
// 4..7 in the other: for row r, half h = 0..1, k = 0..3, m = 0..3 the pair of
// output position 8k + 4h + m is at 2 x (32r + 16h + 4k + m).
extern const int16_t (&FixedWindowLanes)[512];

// Constants of the matrixing, computed once by BuildFixedStageConstants.
struct FixedStageConstants {
    // round(2^k[i] / (2 cos((2i + 1) pi / 64))), k = 15, 14, 13 for i in
    // 0..7, 8..11, 12..15; entry 15 carries an extra 1/3 (its product is
    // tripled afterwards) so that it fits 16 bits.
    alignas(16) int16_t multiplier[16];
    // even[n][i] = -round(32768 cos(n (2i + 1) pi / 16)).
    alignas(16) int16_t even[8][8];
    // odd[n][i] = -round(32768 cos((2n + 1)(2i + 1) pi / 32)).
    alignas(16) int16_t odd[8][8];
    // The same matrices by pairs of columns, for products with one pair of
    // values spread over a register: columns[p][2n + j] = M[n][2p + j].
    alignas(16) int16_t evenColumns[4][16];
    alignas(16) int16_t oddColumns[4][16];
};
extern const FixedStageConstants& FixedStage;

// The most blocks of a channel one synthesis call takes: a Layer III
// granule's 18.
enum { kMaxFixedBlocks = 18 };

// One channel's part of a synthesis call: n blocks, in order, block b's 32
// Q14 samples at x + 32 b, its ring offset o = (offset - 64 b) & 1023 (the
// offset before the block; offset is a multiple of 64). Each block's 64 ring
// values go to ring + o, and its 32 PCM samples, windowed from o, to out +
// 32 b.
struct FixedSynthesisChannel {
    const int16_t* x;
    int16_t* ring;
    int32_t offset;
    int16_t* out;
};

struct FixedSynthesisKernels {
    // Rounds float samples, already scaled to Q14, to 16-bit Q14 (see
    // ToQ14Sample): rows rows of 32 samples at in, in + stride, ...; of each
    // row the leading count (0..32) samples, the rest of its 32 outputs is
    // zero (those inputs are not looked at). Row r goes to out + 32 r.
    // Returns bit r for each row with an output of 32767 or -32768, which
    // a sample beyond the 16 bits saturates to (and a few samples reach
    // without saturating).
    uint32_t (*toQ14)(const float* in, int32_t stride, int32_t rows, int32_t count, int16_t* out);
    // n blocks (1..kMaxFixedBlocks) of each of count channels (1 or 2, with
    // rings of their own). The caller moves each channel's offset back by
    // 64 n. A channel stops at its first block whose ring values leave the
    // 16 bits: neither that block nor a later one of the channel touches the
    // ring or the PCM, so that the caller can go on from there at full width
    // (FixedSynthesizeChannels). Returns bit 32 c + b for that block b of
    // channel c.
    uint64_t (*synthesize)(const FixedSynthesisChannel* channels, int32_t count, int32_t n);
    // Writes left[0], right[0], left[1], right[1], ... for n samples per
    // channel (n a multiple of 32) to out.
    void (*interleave)(const int16_t* left, const int16_t* right, int32_t n, int16_t* out);
};

// The table of this process, filled once by InitDecoderTables.
extern const FixedSynthesisKernels& FixedSynthesis;

// Y[m], m = 0..31, of one block: the negated sum over n of x[n] cos(m (2n +
// 1) pi / 64) in Q14, saturated to 16 bits, every stage computed exactly.
// Equals the 16-bit lane arithmetic on every block whose stage values fit 16
// bits; the packed kernels call it for the others, and for blocks whose Y
// the lanes leave at a 16-bit limit. Returns whether the block's 64 ring
// values fit 16 bits: every Y within the 16 bits and Y[16..31] above -32768
// (the ring holds their negations).
bool FixedMatrixExact(const int16_t x[32], int16_t y[32]);
// The same stages at full width: samples of up to 2^24 in magnitude, Y
// neither saturated nor wrapped (FixedMatrixExact saturates this Y).
void FixedMatrixWide(const int32_t x[32], int32_t y[32]);

// The shifts of the arithmetic. Each stage-one product is shifted right by
// FixedStageShift(i): 15 for i = 0..7, 14 for 8..11, 13 for 12..15. Each
// window row's pair sums are shifted right by FixedWindowShift(r): 7 for
// rows 3 and 4, which hold their coefficients in Q14 instead of Q16 because
// they reach 1.14 in magnitude, 9 for the others.
int FixedStageShift(int i);
int FixedWindowShift(int r);
// Where FixedWindow holds the pair of row r for output position i.
int FixedWindowPair(int r, int i);

// A requantised or filterbank sample, already scaled to Q14, rounded to the
// nearest integer (ties to even) and saturated to -32768..+32767; NaN gives
// 0. The rounding of the C toQ14 kernel.
int16_t ToQ14Sample(float value);
// What toQ14 returns for its rows rows of 32 Q14 samples at q14, q14 + 32,
// ...: bit r for each row with a sample of 32767 or -32768. The packed
// kernels look for the limits over all rows at once and ask this only when
// they find one.
uint32_t FixedRowsAtLimit(const int16_t* q14, int32_t rows);
// The same rounding at full width, for blocks beyond the 16 bits
// (synthesis_fixed_full_width.h), kept to +-kFixedWideSampleLimit.
enum : int32_t { kFixedWideSampleLimit = 1 << 24 }; // 1024 times full scale
int32_t ToWideQ14Sample(float value);

// The C kernels.
uint32_t FixedToQ14C(const float* in, int32_t stride, int32_t rows, int32_t count, int16_t* out);
uint64_t FixedSynthesizeC(const FixedSynthesisChannel* channels, int32_t count, int32_t n);
void FixedInterleaveC(const int16_t* left, const int16_t* right, int32_t n, int16_t* out);
// The SIMD kernels, where the build has them.
uint32_t FixedToQ14Sse2(const float* in, int32_t stride, int32_t rows, int32_t count, int16_t* out);
uint64_t FixedSynthesizeSse2(const FixedSynthesisChannel* channels, int32_t count, int32_t n);
void FixedInterleaveSse2(const int16_t* left, const int16_t* right, int32_t n, int16_t* out);
uint32_t FixedToQ14Avx2(const float* in, int32_t stride, int32_t rows, int32_t count, int16_t* out);
uint64_t FixedSynthesizeAvx2(const FixedSynthesisChannel* channels, int32_t count, int32_t n);
void FixedInterleaveAvx2(const int16_t* left, const int16_t* right, int32_t n, int16_t* out);
uint32_t FixedToQ14Avx512(const float* in, int32_t stride, int32_t rows, int32_t count,
                          int16_t* out);
uint64_t FixedSynthesizeAvx512(const FixedSynthesisChannel* channels, int32_t count, int32_t n);
void FixedInterleaveAvx512(const int16_t* left, const int16_t* right, int32_t n, int16_t* out);
