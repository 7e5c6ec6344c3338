// SPDX-License-Identifier: BSD-2-Clause
// The fixed-point block synthesis through the kernels of every processor
// level: ring placement and offsets, the matrixing against the cosine sum,
// the count, saturation and accuracy against a double-precision synthesis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "audio/decoder/synthesis/synthesis_fixed.h"
#include "audio/decoder/synthesis/synthesis_tables.h"
#include "tests/decoder/fixed_test_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class FixedBlock : public ::testing::TestWithParam<CpuLevel> {
  protected:
    static void SetUpTestSuite() { EnsureTables(); }
    void SetUp() override {
        SKIP_UNLESS_LEVEL_AVAILABLE(GetParam());
        state = NewSynthesis();
    }
    void Run(const int16_t* x, int count, int16_t* out, int channel = 0) {
        RunBlock(GetParam(), state.get(), channel, x, count, out);
    }
    int16_t* Ring(int channel = 0) { return state->ring[channel]; }

    std::unique_ptr<SynthesisState> state;
};

TEST_P(FixedBlock, ZeroBlockIntoResetChannelGivesSilenceAtRingStart) {
    const int16_t x[32] = {};
    int16_t out[32];
    for (int16_t& p : out) p = 77;
    Run(x, 32, out);
    for (int i = 0; i < 32; i++) EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(state->ringOffset[0], 960);

    // Mark the ring to see which positions the block writes.
    auto marked = NewSynthesis();
    for (int p = 0; p < 1024; p++) marked->ring[0][p] = 0x1234;
    RunBlock(GetParam(), marked.get(), 0, x, 32, out);
    for (int p = 0; p < 1024; p++)
        EXPECT_EQ(marked->ring[0][p], p < 64 ? 0 : 0x1234) << "ring position " << p;
}

TEST_P(FixedBlock, OffsetStepsBackBy64AndWrapsAfterSixteenBlocks) {
    const int16_t x[32] = {};
    int16_t out[32];
    for (int block = 1; block <= 33; block++) {
        Run(x, 32, out);
        EXPECT_EQ(state->ringOffset[0], (1024 - 64 * (block % 16)) % 1024) << block;
        EXPECT_EQ(state->ringOffset[1], 0);
    }
}

TEST_P(FixedBlock, SingleSampleGivesTheCosineColumnWithinOne) {
    const int amplitudes[] = {3000, -3000, 2999, 1000, -1234, 1, -1, 517};
    for (int n = 0; n < 32; n++) {
        for (int a : amplitudes) {
            SCOPED_TRACE(::testing::Message() << "x[" << n << "] = " << a);
            state = NewSynthesis();
            int16_t x[32] = {};
            x[n] = int16_t(a);
            int16_t out[32];
            Run(x, 32, out);
            for (int k = 0; k < 64; k++) {
                double expected = std::round(a * std::cos((16 + k) * (2 * n + 1) * kPi / 64));
                EXPECT_NEAR(Ring()[k], expected, 1.0) << "ring value " << k;
            }
            EXPECT_EQ(Ring()[16], 0);
        }
    }
}

TEST_P(FixedBlock, CountIgnoresTheSamplesFromCountOn) {
    std::mt19937 random(27);
    std::uniform_int_distribution<int> sample(-6000, 6000);
    auto garbage = NewSynthesis();
    auto probe = NewSynthesis();
    for (int block = 0; block < 40; block++) {
        int16_t clean[32] = {}, dirty[32], nudged[32];
        for (int n = 0; n < 27; n++) clean[n] = int16_t(sample(random));
        for (int n = 0; n < 32; n++) dirty[n] = n < 27 ? clean[n] : int16_t(sample(random) * 5);
        for (int n = 0; n < 32; n++) nudged[n] = clean[n];
        nudged[26] = int16_t(clean[26] + 1000);
        int16_t a[32], b[32], c[32];
        Run(clean, 32, a);
        RunBlock(GetParam(), garbage.get(), 0, dirty, 27, b);
        RunBlock(GetParam(), probe.get(), 0, nudged, 27, c);
        for (int i = 0; i < 32; i++) ASSERT_EQ(a[i], b[i]) << "block " << block << " sample " << i;
        for (int p = 0; p < 1024; p++) ASSERT_EQ(Ring()[p], garbage->ring[0][p]) << p;
        // x[26] is still used: its ring values differ.
        int differing = 0;
        for (int p = 0; p < 1024; p++) differing += Ring()[p] != probe->ring[0][p];
        EXPECT_GT(differing, 0) << "block " << block;
        // Keep the probe's history equal to the others for the next block.
        for (int p = 0; p < 1024; p++) probe->ring[0][p] = Ring()[p];
    }
}

// Fills every ring value that the next block's windowing reads with +-32767,
// signed like its coefficient (times sign), leaving the block's own
// positions to the block.
void PresetRingForExtremes(SynthesisState* state, int sign) {
    const int o = state->ringOffset[0];
    for (int r = 0; r < 8; r++) {
        for (int i = 0; i < 32; i++) {
            const int16_t* w = FixedWindow + 2 * (64 * (i / 8) + 8 * r + i % 8);
            state->ring[0][(o + 128 * r + i) & 1023] =
                int16_t(w[0] < 0 ? -32767 * sign : 32767 * sign);
            state->ring[0][(o + 128 * r + 96 + i) & 1023] =
                int16_t(w[1] < 0 ? -32767 * sign : 32767 * sign);
        }
    }
}

TEST_P(FixedBlock, WindowedResultsBeyondSixteenBitsSaturate) {
    struct Case {
        int sign;
        int16_t expected;
    } cases[] = {{+1, 32767}, {-1, -32768}};
    for (const Case& c : cases) {
        for (int offset = 0; offset < 1024; offset += 64) {
            state = NewSynthesis();
            state->ringOffset[0] = offset;
            PresetRingForExtremes(state.get(), c.sign);
            const int16_t x[32] = {};
            int16_t out[32];
            Run(x, 32, out);
            for (int i = 0; i < 32; i++) EXPECT_EQ(out[i], c.expected) << offset << " " << i;
        }
    }
}

TEST_P(FixedBlock, LoudSubbandSignalReachesBothLimits) {
    // A full-scale square wave in the lowest subband drives the output past
    // both ends of the 16-bit range.
    int16_t out[32];
    int highest = 0, lowest = 0;
    for (int block = 0; block < 64; block++) {
        int16_t x[32] = {};
        x[0] = (block / 4) % 2 ? int16_t(-32768) : int16_t(32767);
        x[1] = x[0];
        Run(x, 32, out);
        for (int16_t p : out) {
            highest = std::max<int>(highest, p);
            lowest = std::min<int>(lowest, p);
        }
    }
    EXPECT_EQ(highest, 32767);
    EXPECT_EQ(lowest, -32768);
}

// The 16-bit ring and window cost about 2.5 LSB RMS on material that stays
// inside the 16-bit range, rarely more than about 13.
TEST_P(FixedBlock, PcmStaysWithinAFewUnitsOfDoublePrecision) {
    struct Case {
        int amplitude;
        double maxRms;
        int maxDifference;
    } cases[] = {{300, 3.0, 16}, {1000, 3.0, 16}, {3000, 3.0, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        state = NewSynthesis();
        DoubleSynthesis reference;
        std::mt19937 random(uint32_t(c.amplitude));
        std::uniform_int_distribution<int> sample(-c.amplitude, c.amplitude);
        double sum = 0;
        int worst = 0, count = 0;
        for (int block = 0; block < 200; block++) {
            int16_t x[32];
            // Louder in the low subbands, as in ordinary material.
            for (int n = 0; n < 32; n++) x[n] = int16_t(sample(random) / (1 + n / 4));
            int16_t out[32];
            double expected[32];
            Run(x, 32, out);
            reference.Block(x, expected);
            for (int i = 0; i < 32; i++) {
                double d = out[i] - expected[i];
                sum += d * d;
                worst = std::max(worst, int(std::ceil(std::fabs(d))));
                count++;
            }
        }
        double rms = std::sqrt(sum / count);
        std::printf("amplitude %d: rms %.3f, largest %d\n", c.amplitude, rms, worst);
        EXPECT_LT(rms, c.maxRms);
        EXPECT_LE(worst, c.maxDifference);
    }
}

// Blocks at and beyond full scale in both signs, among them cosine columns
// in full-scale signs that send one sum of the matrixing far past 16 bits,
// in either half of the block and either direction. Such blocks go to the
// full width, and the PCM follows the exact synthesis, clipped, within a few
// tens of units (the 16-bit constants meet sums of up to 32 full-scale
// values); the 16-bit ring holds their values saturated, with their sign.
// (Saturated in the ring, the values changed the windowed sums by up to the
// whole range; a saturated -32768 whose negation was kept to 16 bits stayed
// -32768 and turned the block's contribution over.)
TEST_P(FixedBlock, OverdrivenBlocksKeepTheSignOfTheExactSynthesis) {
    std::mt19937 random(32768);
    auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    DoubleSynthesis reference;
    int loud = 0, flipped = 0, ringChecked = 0, ringFlipped = 0;
    double worst = 0;
    for (int block = 0; block < 600; block++) {
        int16_t x[32];
        if (block % 3 == 0) {
            const int m = uniform(0, 31), sign = uniform(0, 1) ? 1 : -1;
            for (int n = 0; n < 32; n++)
                x[n] = (std::cos(m * (2 * n + 1) * kPi / 64) >= 0) == (sign > 0) ? int16_t(32767)
                                                                                 : int16_t(-32768);
        } else if (block % 3 == 1) {
            const int16_t values[] = {32767, -32768, 0};
            for (int16_t& v : x) v = values[uniform(0, 2)];
        } else {
            for (int n = 0; n < 32; n++) x[n] = int16_t(uniform(-32768, 32767) / (1 + n / 4));
        }
        const int o = state->ringOffset[0];
        int16_t out[32];
        double expected[32];
        Run(x, 32, out);
        reference.Block(x, expected);
        for (int k = 0; k < 64; k++) {
            double sum = 0;
            for (int n = 0; n < 32; n++) sum += std::cos((16 + k) * (2 * n + 1) * kPi / 64) * x[n];
            if (std::fabs(sum) < 1024) continue;
            ringChecked++;
            ringFlipped += (Ring()[(o + k) & 1023] > 0) != (sum > 0);
        }
        for (int i = 0; i < 32; i++) {
            const double clipped = std::max(-32768.0, std::min(32767.0, expected[i]));
            worst = std::max(worst, std::fabs(clipped - out[i]));
            if (std::fabs(expected[i]) < 16384) continue;
            loud++;
            flipped += (out[i] > 0) != (expected[i] > 0);
        }
    }
    std::printf("%d loud samples, %d of the other sign; %d ring values checked, %d of the other "
                "sign; largest difference %.1f\n",
                loud, flipped, ringChecked, ringFlipped, worst);
    EXPECT_GT(loud, 5000);
    EXPECT_EQ(ringFlipped, 0);
    EXPECT_EQ(flipped, 0);
    EXPECT_LE(worst, 64.0);
}

TEST_P(FixedBlock, ChannelsKeepSeparateRings) {
    state = NewSynthesis();
    int16_t x[32] = {};
    x[3] = 2000;
    int16_t left[32], right[32];
    Run(x, 32, left, 0);
    EXPECT_EQ(state->ringOffset[0], 960);
    EXPECT_EQ(state->ringOffset[1], 0);
    for (int p = 0; p < 1024; p++) ASSERT_EQ(state->ring[1][p], 0) << p;
    Run(x, 32, right, 1);
    for (int p = 0; p < 1024; p++) ASSERT_EQ(state->ring[1][p], state->ring[0][p]) << p;
    for (int i = 0; i < 32; i++) EXPECT_EQ(left[i], right[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Levels, FixedBlock, ::testing::ValuesIn(AllCpuLevels()), LevelTestName);

} // namespace
