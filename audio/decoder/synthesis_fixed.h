// SPDX-License-Identifier: BSD-2-Clause
// 16-bit fixed-point polyphase synthesis of the processor-tuned build.
//
// Subband samples arrive in Q14 (value x 16384) as 16-bit integers; a
// channel's ring holds Q14 values in SynthesisRing::fixed. The matrixing runs
// in 16-bit lanes where the block's values fit them and exactly where they do
// not (see synthesis_fixed_scalar.cpp); every saturation, wrap and shift is
// fixed, so the portable scalar path and the packed SSE2 path give identical
// PCM.
#pragma once

#include <cstdint>

struct AudioStream;

// The window as (Wa, Wb) pairs: for k = 0..3, row r = 0..7, m = 0..7 the pair
// of output position i = 8k + m is at 2 x (64k + 8r + m). Wa[r][i] comes from
// D[64r + i], Wb[r][i] from D[64r + 32 + i].
alignas(16) extern int16_t FixedWindow[512];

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
};
extern FixedStageConstants FixedStage;

// Right shift of each stage-one product, by index.
inline int FixedStageShift(int i) {
    return i < 8 ? 15 : i < 12 ? 14 : 13;
}
// Right shift of each window row's pair sums: rows 3 and 4 hold their
// coefficients in Q14 instead of Q16 because they reach 1.14 in magnitude.
inline int FixedWindowShift(int r) {
    return r == 3 || r == 4 ? 7 : 9;
}

// Builds the pair-ordered window from the unscaled coefficients D[0..511].
void BuildFixedWindow(const float* coefficients, int16_t* window);
void BuildFixedStageConstants(FixedStageConstants* constants);

// One block of one channel: x[0..count-1] are the block's Q14 samples (the
// rest is taken as zero and not read), out receives 32 consecutive PCM
// samples. Moves the channel's ring offset back by 64 and writes the block's
// 64 ring values at the old offset. Uses the SSE2 path where the build has
// it, otherwise the portable one.
void FixedSynthesizeBlock(AudioStream* stream, int channel, const int16_t* x, int count,
                          int16_t* out);
// The portable reference, always built.
void FixedSynthesizeBlockScalar(AudioStream* stream, int channel, const int16_t* x, int count,
                                int16_t* out);
// The packed path where FixedHasSse2Path() is true, else the portable one.
void FixedSynthesizeBlockSse2(AudioStream* stream, int channel, const int16_t* x, int count,
                              int16_t* out);
// Y[m], m = 0..31, of one block: the negated sum over n of x[n] cos(m (2n + 1)
// pi / 64) in Q14 (x[count..31] already zero), saturated to 16 bits. Equals
// the 16-bit lane arithmetic on every block whose stage values fit 16 bits;
// the packed path calls it for the others.
void FixedMatrixExact(const int16_t x[32], int16_t y[32]);
// Whether this build compiled the SSE2 path (x86 with SSE2 enabled).
bool FixedHasSse2Path();

// Writes left[0], right[0], left[1], right[1], ... for n samples per channel
// (n a multiple of 8) to out.
void InterleaveChannels(const int16_t* left, const int16_t* right, int n, int16_t* out);

// A requantised or filterbank sample, already scaled to Q14, rounded to the
// nearest integer (ties to even) and saturated to -32768..+32767. NaN gives 0.
int16_t ToQ14Sample(float value);
