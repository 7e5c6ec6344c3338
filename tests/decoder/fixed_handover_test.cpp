// SPDX-License-Identifier: BSD-2-Clause
// The layer hand-overs of the fixed-point build: rounding of float samples to
// Q14, the count, PCM arrangement for one and two channels and the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/layer1.h"
#include "audio/decoder/synthesis/synthesis.h"
#include "audio/decoder/synthesis/synthesis_fixed.h"
#include "tests/decoder/fixed_test_support.h"
#include "tests/support/test_synthesis.h"

namespace {

// Fixture without state of its own. EnsureTables runs once, before the first test of the suite,
// because the tests read ScaleFactorTable and run the synthesis.
class FixedHandover : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureTables(); }
};

struct RoundingCase {
    float value;
    int16_t expected;
};

TEST_F(FixedHandover, SamplesRoundToNearestEvenAndSaturate) {
    // Ties show the rounding mode: 0.5 and 2.5 go down to 0 and 2, while 1.5 and 3.5 go up to 2
    // and 4. The values of 3.0e9 and the infinities lie beyond 32 bits too, so a conversion
    // through int32_t before the clamp could give the wrong limit. NaN has to become 0.
    const RoundingCase cases[] = {
        {0.0f, 0},
        {0.49f, 0},
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-2.5f, -2},
        {-3.5f, -4},
        {-0.51f, -1},
        {16383.6f, 16384},
        {32766.5f, 32766},
        {32767.0f, 32767},
        {32767.5f, 32767},
        {40000.0f, 32767},
        {-32767.5f, -32768},
        {-32768.0f, -32768},
        {-40000.0f, -32768},
        {3.0e9f, 32767},
        {-3.0e9f, -32768},
        {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32768},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const RoundingCase& c : cases) EXPECT_EQ(ToQ14Sample(c.value), c.expected) << c.value;
}

// A Layer I sample of 4/3 of the largest scale factor multiplier is beyond
// 16 bits in Q14: its 16-bit sample saturates, and the hand-over
// synthesises its blocks at full width, so that the PCM follows the exact
// synthesis of the sample as it is, not of the saturated one.
TEST_F(FixedHandover, LayerIFourThirdsOfTheLargestScaleFactorGoesToFullWidth) {
    // Allocation code 1 (2 bits), code 3: 4/3 of the multiplier 2.0.
    const float sample = float(RequantizeLayerI(3, 2, ScaleFactorTable[0]));
    // Samples are floats already scaled by 16384, so 4/3 * 2.0 gives about 43690.67. The 16-bit
    // form stops at 32767, while the wide form keeps the rounded 43691.
    EXPECT_GT(sample, 43690.0f);
    EXPECT_EQ(ToQ14Sample(sample), 32767);
    EXPECT_EQ(ToWideQ14Sample(sample), int32_t(std::nearbyint(sample)));

    // Twelve blocks of that sample and its negation in the two lowest
    // subbands, the sign turning every other block: a loud, low signal.
    int16_t buffer[384];
    TestSynthesis handed(1, buffer);
    float samples[12][2][32] = {};
    // Each entry points to the channel rows of one block. With one channel only row 0 carries
    // signal.
    float(*blocks[12])[32];
    for (int b = 0; b < 12; b++) {
        samples[b][0][0] = b / 2 % 2 ? -sample : sample;
        samples[b][0][1] = -samples[b][0][0];
        blocks[b] = samples[b];
    }
    SynthesizeLayerIBlocks(&handed.output, blocks, 12);

    // Both comparison syntheses keep history from block to block, so they start reset and take the
    // twelve blocks in the same order as the hand-over did.
    DoubleSynthesis exact;
    auto saturated = NewSynthesis();
    double worst = 0, worstSaturated = 0;
    for (int b = 0; b < 12; b++) {
        double x[32] = {}, expected[32];
        x[0] = samples[b][0][0];
        x[1] = samples[b][0][1];
        exact.Block(x, expected);
        int16_t x16[32] = {}, out[32];
        x16[0] = ToQ14Sample(float(x[0]));
        x16[1] = ToQ14Sample(float(x[1]));
        // The control run: the same block from samples cut to 32767, about three quarters of their
        // real size.
        FixedSynthesizeBlock(saturated.get(), 0, x16, 32, out);
        for (int i = 0; i < 32; i++) {
            // PCM cannot leave 16 bits, so the exact value is clipped first; otherwise every
            // overdriven sample would count as an error.
            const double clipped = std::max(-32768.0, std::min(32767.0, expected[i]));
            worst = std::max(worst, std::fabs(buffer[32 * b + i] - clipped));
            worstSaturated = std::max(worstSaturated, std::fabs(out[i] - clipped));
        }
    }
    std::printf("largest difference from the exact synthesis %.1f (of the saturated samples' "
                "%.1f)\n",
                worst, worstSaturated);
    EXPECT_LE(worst, 8.0);
    // Shows that the signal can tell the two paths apart. If saturated samples came equally close,
    // the bound of 8 above would prove nothing about the full-width path.
    EXPECT_GT(worstSaturated, 1000.0);
}

// The float samples of a block and their Q14 values.
void RandomBlock(std::mt19937& random, float* samples, int16_t* x) {
    // The range stays well inside 16 bits, so the conversion only rounds and x stands for the same
    // signal as the float samples.
    std::uniform_real_distribution<float> value(-9000.0f, 9000.0f);
    for (int n = 0; n < 32; n++) {
        samples[n] = value(random);
        x[n] = ToQ14Sample(samples[n]);
    }
}

struct ChannelCase {
    int channels;
};

// The parameter is the number of channels, 1 or 2.
class FixedHandoverChannels : public ::testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite() { EnsureTables(); }
    // PCM expected from running the block synthesis on a separate state,
    // arranged left, right, left, ... for two channels.
    static void Arrange(const std::vector<std::vector<int16_t>>& channels,
                        std::vector<int16_t>* out) {
        // The channels must have equal lengths, as the first one sets the count. Values are
        // appended, so the expected PCM grows over successive calls: {1, 2} and {3, 4} add 1, 3,
        // 2, 4.
        const size_t n = channels[0].size();
        for (size_t j = 0; j < n; j++)
            for (const auto& c : channels) out->push_back(c[j]);
    }
};

TEST_P(FixedHandoverChannels, LayerIBlockPerChannelInterleaved) {
    const int nch = GetParam();
    // Room for twelve stereo blocks of 64 values plus a margin. The fill value marks what has not
    // been written, and the last check looks at the first position after the expected PCM, which
    // is 384 for mono and 768 for stereo.
    std::vector<int16_t> buffer(64 * 12 + 8, 0x5555);
    TestSynthesis handed(nch, buffer.data());
    // One state serves the whole test, since each block's PCM also depends on the earlier blocks
    // of its channel.
    auto direct = NewSynthesis();
    std::vector<int16_t> expected;
    std::mt19937 random(11);
    for (int block = 0; block < 12; block++) {
        float samples[2][32];
        std::vector<std::vector<int16_t>> pcm(size_t(nch), std::vector<int16_t>(32));
        for (int ch = 0; ch < nch; ch++) {
            int16_t x[32];
            RandomBlock(random, samples[ch], x);
            FixedSynthesizeBlock(direct.get(), ch, x, 32, pcm[size_t(ch)].data());
        }
        float(*blocks[1])[32] = {samples};
        SynthesizeLayerIBlocks(&handed.output, blocks, 1);
        Arrange(pcm, &expected);
        // The cursor moves by values of all channels, 64 a block for stereo, while
        // samplesPerChannel grows by 32 whatever the channel count.
        EXPECT_EQ(handed.output.cursor[0], buffer.data() + 32 * nch * (block + 1));
        EXPECT_EQ(handed.output.samplesPerChannel, 32 * (block + 1));
    }
    for (size_t j = 0; j < expected.size(); j++) ASSERT_EQ(buffer[j], expected[j]) << j;
    EXPECT_EQ(buffer[expected.size()], 0x5555);
}

TEST_P(FixedHandoverChannels, LayerIIGroupUsesTheCountOnly) {
    const int nch = GetParam();
    const int count = 27;
    std::vector<int16_t> buffer(192 * 4 + 8, 0x5555);
    TestSynthesis handed(nch, buffer.data());
    auto direct = NewSynthesis();
    std::vector<int16_t> expected;
    std::mt19937 random(12);
    for (int group = 0; group < 4; group++) {
        float samples[3][2][32];
        std::vector<std::vector<int16_t>> pcm(size_t(nch), std::vector<int16_t>(96));
        for (int ch = 0; ch < nch; ch++) {
            for (int b = 0; b < 3; b++) {
                int16_t x[32];
                RandomBlock(random, samples[b][ch], x);
                // Above the count the layer leaves anything, even NaN.
                for (int n = count; n < 32; n++) samples[b][ch][n] = std::nanf("");
                // x was converted before the NaNs were written and still holds ordinary values
                // from 27 on, so this side also relies on the count to leave them out.
                FixedSynthesizeBlock(direct.get(), ch, x, count, pcm[size_t(ch)].data() + 32 * b);
            }
        }
        // A group is three consecutive blocks, giving 96 samples per channel.
        float(*groups[1])[2][32] = {samples};
        SynthesizeLayerIIGroups(&handed.output, groups, 1, count);
        Arrange(pcm, &expected);
        EXPECT_EQ(handed.output.cursor[0], buffer.data() + 96 * nch * (group + 1));
        EXPECT_EQ(handed.output.samplesPerChannel, 96 * (group + 1));
    }
    for (size_t j = 0; j < expected.size(); j++) ASSERT_EQ(buffer[j], expected[j]) << j;
    EXPECT_EQ(buffer[expected.size()], 0x5555);
}

TEST_P(FixedHandoverChannels, LayerIIIGranuleUsesEachChannelsCount) {
    const int nch = GetParam();
    // The counts differ so that using one channel's count for both would show in the stereo PCM.
    const int32_t counts[2] = {20, 6};
    std::vector<int16_t> buffer(1152 * 2 + 8, 0x5555);
    TestSynthesis handed(nch, buffer.data());
    auto direct = NewSynthesis();
    float slots[2][576];
    std::vector<int16_t> expected;
    std::mt19937 random(13);
    for (int granule = 0; granule < 2; granule++) {
        std::vector<std::vector<int16_t>> pcm(size_t(nch), std::vector<int16_t>(576));
        for (int ch = 0; ch < nch; ch++) {
            for (int t = 0; t < 18; t++) {
                // A granule is 18 time slots of 32 subband samples, stored slot after slot: slot t
                // starts at 32 * t and yields the PCM at the same offset.
                float* slot = slots[ch] + 32 * t;
                int16_t x[32];
                RandomBlock(random, slot, x);
                // Far beyond 16 bits, so a sample at or above the count that reached the synthesis
                // would disturb the PCM. It is written after RandomBlock has filled x.
                for (int n = counts[ch]; n < 32; n++) slot[n] = 1.0e6f;
                FixedSynthesizeBlock(direct.get(), ch, x, counts[ch],
                                     pcm[size_t(ch)].data() + 32 * t);
            }
        }
        SynthesizeLayer3Granule(&handed.output, slots, counts);
        Arrange(pcm, &expected);
        EXPECT_EQ(handed.output.cursor[0], buffer.data() + 576 * nch * (granule + 1));
        EXPECT_EQ(handed.output.samplesPerChannel, 576 * (granule + 1));
    }
    for (size_t j = 0; j < expected.size(); j++) ASSERT_EQ(buffer[j], expected[j]) << j;
    EXPECT_EQ(buffer[expected.size()], 0x5555);
}

INSTANTIATE_TEST_SUITE_P(Channels, FixedHandoverChannels, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("Mono") : std::string("Stereo");
                         });

TEST(InterleaveChannels, AlternatesLeftAndRight) {
    // 32, 96 and 576 are the per-channel lengths that the three layer tests above hand over at a
    // time.
    for (int n : {8, 32, 96, 576}) {
        std::vector<int16_t> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
        // The extra last value is a guard against writing past 2 * n.
        std::vector<int16_t> out(static_cast<size_t>(2 * n + 1), 0x7777);
        for (int j = 0; j < n; j++) {
            // The two ramps never agree at the same j, as 3j - 1000 = -7j + 5 would need 10j =
            // 1005, so swapped channels are noticed. Both stay within 16 bits up to j = 575.
            left[size_t(j)] = int16_t(3 * j - 1000);
            right[size_t(j)] = int16_t(-7 * j + 5);
        }
        InterleaveChannels(left.data(), right.data(), n, out.data());
        for (int j = 0; j < n; j++) {
            ASSERT_EQ(out[size_t(2 * j)], left[size_t(j)]) << n << " " << j;
            ASSERT_EQ(out[size_t(2 * j + 1)], right[size_t(j)]) << n << " " << j;
        }
        EXPECT_EQ(out[size_t(2 * n)], 0x7777);
    }
}

} // namespace
