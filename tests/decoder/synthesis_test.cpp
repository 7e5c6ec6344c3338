// SPDX-License-Identifier: BSD-2-Clause
// SynthesizeBlock: the ring offset steps back by 64 per block, new values land
// at the offset, the windowing reads the standard's U vector out of the ring,
// and the output goes to consecutive or every second position.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "audio/decoder/synthesis/synthesis_tables.h"
#include "tests/decoder/block_synthesis.h"
#include "tests/decoder/decoder_fixture.h"
#include "tests/support/test_stream.h"
#include "tests/support/test_synthesis.h"

namespace {

// The generator comes in by reference, so successive calls go on with its sequence: blocks differ
// from each other, yet a fixed seed repeats the same run.
std::vector<float> RandomBlock(std::mt19937& rng, float magnitude = 0.05f) {
    std::uniform_real_distribution<float> value(-magnitude, magnitude);
    std::vector<float> x(32);
    for (float& s : x) s = value(rng);
    return x;
}

// The offset is stepped back before the block is stored, modulo 1024: from 0 it goes to -64, which
// wraps to 960.
TEST(Synthesis, ZeroBlockOnAFreshChannelGivesSilenceAndOffset960) {
    TestSynthesis f(1);
    float x[32] = {};
    int16_t out[32];
    // A nonzero fill, so that the zeros checked below must have been written by the call.
    for (int16_t& s : out) s = 777;
    SynthesizeBlock(f.output, 0, x, out, 32);
    EXPECT_EQ(f.state->ringOffset[0], 960);
    for (int16_t s : out) EXPECT_EQ(s, 0);
}

TEST(Synthesis, OffsetVisitsEveryBlockPositionAndEachBlockRewritesItsRange) {
    TestSynthesis f(1);
    double* ring = f.state->ring[0];
    // A marker no transform output can reach: 32 inputs of at most 0.05 sum to at most 1.6 in
    // magnitude.
    for (int i = 0; i < 1024; i++) ring[i] = 12345.0f;
    std::mt19937 rng(3);
    int16_t out[32];
    // Sixteen blocks of 64 fill the ring; the seventeenth shows the wrap back to 960.
    for (int block = 0; block < 17; block++) {
        std::vector<float> x = RandomBlock(rng);
        // The transform takes a mutable pointer, so it gets a copy and SynthesizeBlock still sees
        // the original samples.
        std::vector<float> copy = x;
        float v[64];
        SubbandDct32(copy.data(), v);
        SynthesizeBlock(f.output, 0, x.data(), out, 32);
        // Block 1 gives 896 and block 15 gives 0. Adding 1024 keeps the dividend from going
        // negative at block 16, where 960 - 1024 is -64 and % would keep the sign.
        const int offset = (960 - 64 * block + 1024) % 1024;
        ASSERT_EQ(f.state->ringOffset[0], offset) << "block " << block;
        for (int k = 0; k < 64; k++) ASSERT_EQ(ring[offset + k], v[k]) << "block " << block;
        if (block == 15) {
            for (int i = 0; i < 1024; i++) ASSERT_NE(ring[i], 12345.0f) << "ring value " << i;
        }
    }
    EXPECT_EQ(f.state->ringOffset[1], 0) << "the other channel's ring is untouched";
}

TEST(Synthesis, WindowingReadsTheStandardsUVector) {
    // The windowed sum of the standard, from a V history kept here: V holds
    // the newest block first; U[64i + j] = V[128i + j], U[64i + 32 + j] =
    // V[128i + 96 + j]; sample j = sum over i of D[j + 32i] U[j + 32i].
    TestSynthesis f(1);
    std::vector<float> V(1024, 0.0f);
    std::mt19937 rng(9);
    int exact = 0, total = 0;
    // More than two turns of the 16-block ring, so windowing is also checked across its wrap and
    // after old blocks are overwritten.
    for (int block = 0; block < 40; block++) {
        std::vector<float> x = RandomBlock(rng);
        std::vector<float> copy = x;
        float v[64];
        SubbandDct32(copy.data(), v);
        // Source and destination overlap, so the shift by 64 has to run from the end; the oldest
        // block drops out.
        std::copy_backward(V.begin(), V.end() - 64, V.end());
        std::copy(v, v + 64, V.begin());
        int16_t out[32];
        SynthesizeBlock(f.output, 0, x.data(), out, 32);
        for (int j = 0; j < 32; j++) {
            double sum = 0;
            for (int i = 0; i < 16; i++) {
                // Even i reads the first half of a 128-value stretch, odd i its last quarter. With
                // j = 5, i = 2 gives u = 69 and V[133]; i = 3 gives u = 101 and V[229].
                int u = j + 32 * i;
                double value = (u / 32) % 2 == 0 ? V[size_t(128 * (u / 64) + u % 64)]
                                                 : V[size_t(128 * (u / 64) + 96 + u % 32)];
                sum += double(SynthesisWindow[u]) * value;
            }
            // The sum is narrowed to float, clamped symmetrically to 32767 and only then rounded,
            // since the window already carries the 16-bit scale.
            const int want =
                int(std::nearbyint(std::fmax(-32767.0, std::fmin(32767.0, double(float(sum))))));
            ASSERT_LE(std::abs(out[j] - want), 1) << "block " << block << " sample " << j;
            exact += out[j] == want;
            total++;
        }
    }
    EXPECT_GE(exact, total - 2) << "summation order may differ in a rare last bit only";
}

TEST(Synthesis, CountEightEqualsZeroedSubbandsEightToThirtyOne) {
    TestSynthesis a(1), b(1);
    std::mt19937 rng(21);
    for (int block = 0; block < 20; block++) {
        std::vector<float> full = RandomBlock(rng, 0.3f);
        std::vector<float> zeroed = full;
        // Only b's input is cleared; a keeps random values in subbands 8 to 31, so equal output
        // shows that a count of 8 ignores them.
        std::fill(zeroed.begin() + 8, zeroed.end(), 0.0f);
        int16_t outA[32], outB[32];
        SynthesizeBlock(a.output, 0, full.data(), outA, 8);
        SynthesizeBlock(b.output, 0, zeroed.data(), outB, 32);
        for (int i = 0; i < 32; i++) ASSERT_EQ(outA[i], outB[i]) << "block " << block;
    }
    // The rings are compared too, as rounding to 16 bits could hide small differences in the
    // output.
    for (int i = 0; i < 1024; i++) ASSERT_EQ(a.state->ring[0][i], b.state->ring[0][i]);
}

TEST(Synthesis, TwoChannelsFillAlternatePositionsOneChannelConsecutive) {
    TestSynthesis stereo(2), mono(1);
    std::mt19937 rng(2);
    const int16_t kUnwritten = 777;
    for (int block = 0; block < 4; block++) {
        std::vector<float> left = RandomBlock(rng), right = RandomBlock(rng);
        // Copied before the first call, which gets a mutable pointer, so that the mono run starts
        // from the same samples.
        std::vector<float> leftAgain = left;

        // Two channels of 32 samples take 64 positions; the last 32 are a guard against writing
        // too far.
        std::vector<int16_t> both(96, kUnwritten);
        SynthesizeBlock(stereo.output, 0, left.data(), both.data(), 32);
        for (int i = 1; i < 96; i += 2)
            ASSERT_EQ(both[size_t(i)], kUnwritten) << "left wrote " << i;
        const std::vector<int16_t> afterLeft = both;
        // The caller picks the channel's lane by starting one position later; the stride of two
        // comes from the output's channel count.
        SynthesizeBlock(stereo.output, 1, right.data(), both.data() + 1, 32);
        for (int i = 0; i < 96; i += 2)
            ASSERT_EQ(both[size_t(i)], afterLeft[size_t(i)]) << "right wrote " << i;
        for (int i = 64; i < 96; i++) ASSERT_EQ(both[size_t(i)], kUnwritten) << "beyond the block";

        std::vector<int16_t> single(64, kUnwritten);
        SynthesizeBlock(mono.output, 0, leftAgain.data(), single.data(), 32);
        for (int i = 0; i < 32; i++)
            ASSERT_EQ(single[size_t(i)], both[size_t(2 * i)]) << "block " << block;
        for (int i = 32; i < 64; i++)
            ASSERT_EQ(single[size_t(i)], kUnwritten) << "beyond the block";
    }
}

// Two creations, because a scaling repeated per stream would leave the window multiplied by 32767
// twice.
TEST(Synthesis, WindowIsTheTableScaledOnce) {
    TestStream first, second;
    ASSERT_EQ(first.Create(), 0);
    ASSERT_EQ(second.Create(), 0);
    for (int i = 0; i < 512; i++)
        ASSERT_EQ(SynthesisWindow[i], float(double(SynthesisWindowCoefficients[i]) * 32767.0)) << i;
}

} // namespace
