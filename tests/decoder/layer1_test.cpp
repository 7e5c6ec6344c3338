// SPDX-License-Identifier: BSD-2-Clause
// Layer I: requantisation of the sample codes, what a frame reads, and the
// PCM it yields compared with the synthesis of the samples it should carry.
#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/layer1.h"
#include "tests/decoder/decoder_fixture.h"
#include "tests/support/test_stream.h"

namespace {

// A 2-bit code v stands for (2v - 2) / 3 of the scale, so code 1 is the zero and the all-ones code
// 3 comes out above full scale at 4/3.
TEST(RequantizeLayerI, TwoBitCodes) {
    const float scale = 0.75f;
    const double want[4] = {-2.0 / 3, 0.0, 2.0 / 3, 4.0 / 3};
    for (uint32_t v = 0; v < 4; v++)
        EXPECT_NEAR(RequantizeLayerI(v, 2, scale), want[v] * scale, 1e-13) << "code " << v;
    EXPECT_EQ(RequantizeLayerI(1, 2, scale), 0.0) << "C[2] and D[2] are the same constant";
}

// Zero sits at code 2^14 - 1 = 16383, and one code further is a step of 2/32767. The range is
// lopsided: code 0 gives -32766/32767, while the all-ones code gives 32768/32767, just above 1.
TEST(RequantizeLayerI, FifteenBitCodesAroundZero) {
    const float scale = 2.0f;
    EXPECT_NEAR(RequantizeLayerI(16383, 15, scale), 0.0, 1e-9);
    EXPECT_NEAR(RequantizeLayerI(16384, 15, scale), 2.0 / 32767 * scale, 1e-9);
    EXPECT_NEAR(RequantizeLayerI(0, 15, scale), -32766.0 / 32767 * scale, 1e-9);
    EXPECT_NEAR(RequantizeLayerI(32767, 15, scale), 32768.0 / 32767 * scale, 1e-9);
}

TEST(RequantizeLayerI, EveryWidthIsTheStandardsFormula) {
    // (2v - 2^nb + 2) / (2^nb - 1), from constants held to 14 decimals.
    for (int nb = 2; nb <= 15; nb++) {
        const uint32_t top = (1u << nb) - 1;
        // These are both ends of the range and the two codes around its middle. top / 2 is the
        // zero code, for example 7 of 15 at 4 bits: 2 x 7 - 16 + 2 = 0. At 2 bits some of the six
        // values coincide, which only repeats a check.
        for (uint32_t v : {0u, 1u, top / 2, top / 2 + 1, top - 1, top}) {
            double exact = (2.0 * v - std::ldexp(1.0, nb) + 2.0) / (std::ldexp(1.0, nb) - 1.0);
            EXPECT_NEAR(RequantizeLayerI(v, nb, 1.0f), exact, 2e-10) << nb << " bits, code " << v;
        }
    }
}

// Bit rate and sampling rate stay fixed, so tests vary only the channel mode. Mode 3 is the
// single-channel one, and modeExtension matters for joint stereo (mode 1), where the bound is 4 x
// (modeExtension + 1).
HeaderFields LayerIHeader(int mode, int modeExtension = 0) {
    HeaderFields h;
    h.layerCode = 3;
    h.bitRateIndex = 14; // 448 kbit/s
    h.samplingIndex = 1; // 48 kHz
    h.mode = mode;
    h.modeExtension = modeExtension;
    return h;
}

// bits is the exact number of bits the decoder should report as read when every allocation is
// zero.
struct ZeroCase {
    const char* name;
    int mode, modeExtension, bits;
};
// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ZeroCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerIZeroAllocationTest : public ::testing::TestWithParam<ZeroCase> {};

// A zero allocation brings neither a scale factor nor sample codes, so the bit count must stop at
// the end of the allocations.
TEST_P(LayerIZeroAllocationTest, ReadsOnlyTheAllocationsAndYieldsSilence) {
    const ZeroCase& c = GetParam();
    LayerFrameFixture f;
    std::vector<uint8_t> ones(200, 0xFF); // anything read after the allocations would be 1 bits
    // All the bit counts in the cases are multiples of 8, so the 1 bits start directly after the
    // last allocation and reading too far can't go unnoticed.
    std::vector<uint8_t> payload(size_t(c.bits + 7) / 8, 0);
    payload.insert(payload.end(), ones.begin(), ones.end());
    EXPECT_EQ(f.Decode(LayerIHeader(c.mode, c.modeExtension), payload), c.bits);
    const int channels = c.mode == 3 ? 1 : 2;
    EXPECT_EQ(f.output().samplesPerChannel, 384);
    // The cursor moves over interleaved samples: 12 blocks of 32 subbands for each channel, so 384
    // for mono and 768 for two channels.
    EXPECT_EQ(f.output().cursor[0] - f.samples(), 12 * 32 * channels);
    for (int16_t s : f.Pcm()) ASSERT_EQ(s, 0);
}

// 4 bits per channel for each separately coded subband, 4 for each shared one.
INSTANTIATE_TEST_SUITE_P(Modes, LayerIZeroAllocationTest,
                         ::testing::Values(ZeroCase{"Mono", 3, 0, 32 * 4},
                                           ZeroCase{"Stereo", 0, 0, 32 * 2 * 4},
                                           ZeroCase{"DualChannel", 2, 0, 32 * 2 * 4},
                                           ZeroCase{"JointBound4", 1, 0, 4 * 2 * 4 + 28 * 4},
                                           ZeroCase{"JointBound16", 1, 3, 16 * 2 * 4 + 16 * 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayerI, SingleChannelReadsOneAllocationScaleAndCodePerSubband) {
    LayerIData d;
    d.channels = 1;
    d.bound = 0;
    // An allocation n from 1 to 14 means codes of n + 1 bits.
    d.allocation[0][0] = 3;  // 4-bit codes
    d.allocation[0][17] = 9; // 10-bit codes
    d.scaleIndex[0][0] = 12;
    d.scaleIndex[0][17] = 30;
    for (int s = 0; s < 12; s++) {
        // The codes must fit their widths: s + 2 reaches 13 of 15, and 90 x s + 7 reaches 997 of
        // 1023.
        d.codes[s][0][0] = uint32_t(s + 2);
        d.codes[s][0][17] = uint32_t(90 * s + 7);
    }
    size_t bits = 0;
    std::vector<uint8_t> payload = LayerIPayload(d, &bits);
    // 128 allocation bits, 12 for two scale factors and 168 for codes make 308. That is not a
    // whole number of bytes, so the decoder has to report the bits it consumed, not the payload
    // size.
    ASSERT_EQ(bits, 32u * 4 + 2 * 6 + 12 * (4 + 10));
    LayerFrameFixture f;
    EXPECT_EQ(f.Decode(LayerIHeader(3), payload), int32_t(bits));

    // Indexed by channel, block and subband. Subbands without an allocation stay at zero.
    std::vector<std::vector<std::vector<float>>> blocks(1, std::vector<std::vector<float>>(12));
    for (int s = 0; s < 12; s++) {
        blocks[0][size_t(s)].assign(32, 0.0f);
        blocks[0][size_t(s)][0] =
            float(RequantizeLayerI(d.codes[s][0][0], 4, ScaleFactorTable[12]));
        blocks[0][size_t(s)][17] =
            float(RequantizeLayerI(d.codes[s][0][17], 10, ScaleFactorTable[30]));
    }
    std::vector<int16_t> want = SynthesizeReference(blocks, 32);
    EXPECT_EQ(f.Pcm(), want);
    // Two silent outputs would also compare equal, so the peak shows that the comparison above had
    // a signal to work on.
    int peak = 0;
    for (int16_t s : want) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 100) << "the frame should not be silent";
}

TEST(LayerI, IntensitySubbandsShareCodesButNotScaleFactors) {
    // Joint stereo, mode extension 0: subbands 0..3 separate, 4..31 shared.
    LayerIData d;
    d.bound = 4;
    d.allocation[0][2] = 4; // separate, channel 0 only
    d.scaleIndex[0][2] = 8;
    d.allocation[0][5] = 2; // shared, 3-bit codes
    d.scaleIndex[0][5] = 10;
    // Six steps above channel 0's index 10, which makes channel 1 a quarter as loud, since three
    // steps halve the scale.
    d.scaleIndex[1][5] = 16;
    for (int s = 0; s < 12; s++) {
        // The remainder keeps the codes within 5 bits: block 10 gives 31 and block 11 wraps from
        // 34 to 2.
        d.codes[s][0][2] = uint32_t(3 * s + 1) % 32;
        d.codes[s][0][5] = uint32_t(s % 8);
    }
    size_t bits = 0;
    std::vector<uint8_t> payload = LayerIPayload(d, &bits);
    // The three scale factors are one for subband 2 and two for subband 5, because a shared
    // subband still carries one per channel. Its 3-bit code is sent once per block. In all 32 +
    // 112 + 18 + 96 = 258 bits.
    ASSERT_EQ(bits, 4u * 2 * 4 + 28 * 4 + 3 * 6 + 12 * (5 + 3));
    LayerFrameFixture f;
    EXPECT_EQ(f.Decode(LayerIHeader(1, 0), payload), int32_t(bits));
    // The single allocation sent for a shared subband is stored for both channels, while the
    // separate subband 2 keeps channel 1's own zero.
    EXPECT_EQ(f.layer1().allocation[1][5], 2);
    EXPECT_EQ(f.layer1().allocation[1][2], 0);

    std::vector<std::vector<std::vector<float>>> blocks(2, std::vector<std::vector<float>>(12));
    for (int s = 0; s < 12; s++) {
        for (int ch = 0; ch < 2; ch++) blocks[size_t(ch)][size_t(s)].assign(32, 0.0f);
        blocks[0][size_t(s)][2] = float(RequantizeLayerI(d.codes[s][0][2], 5, ScaleFactorTable[8]));
        blocks[0][size_t(s)][5] =
            float(RequantizeLayerI(d.codes[s][0][5], 3, ScaleFactorTable[10]));
        blocks[1][size_t(s)][5] =
            float(RequantizeLayerI(d.codes[s][0][5], 3, ScaleFactorTable[16]));
    }
    EXPECT_EQ(f.Pcm(), SynthesizeReference(blocks, 32));
}

TEST(LayerI, ForbiddenAllocationReadsSixteenBitsAndGivesZero) {
    LayerIData d;
    d.channels = 1;
    d.bound = 0;
    // By the n + 1 rule this forbidden allocation has a width of 16 bits.
    d.allocation[0][0] = 15;
    d.allocation[0][1] = 1;
    d.scaleIndex[0][0] = 5;
    d.scaleIndex[0][1] = 20;
    for (int s = 0; s < 12; s++) {
        d.codes[s][0][0] = 0xFFFF;
        d.codes[s][0][1] = 3;
    }
    size_t bits = 0;
    std::vector<uint8_t> payload = LayerIPayload(d, &bits);
    LayerFrameFixture f;
    // The codes of both subbands are all 1 bits, so a wrong read position would hardly show in the
    // samples. The bit count is what proves that the 16-bit codes were consumed: 12 x 16 = 192
    // bits.
    EXPECT_EQ(f.Decode(LayerIHeader(3), payload), int32_t(bits));
    std::vector<std::vector<std::vector<float>>> blocks(1, std::vector<std::vector<float>>(12));
    for (int s = 0; s < 12; s++) {
        blocks[0][size_t(s)].assign(32, 0.0f);
        // Subband 0 is left at zero here, and subband 1 carries the constant 4/3 of its scale
        // factor.
        blocks[0][size_t(s)][1] = float(RequantizeLayerI(3, 2, ScaleFactorTable[20]));
    }
    EXPECT_EQ(f.Pcm(), SynthesizeReference(blocks, 32));
}

// Entry i is 2^(1 - i/3), so three steps halve the value: entry 0 is 2, entry 3 is 1 and entry 63
// is 2^-20. The comparisons are exact, so the table must hold the double result rounded once to
// float.
TEST(ScaleFactorTable, EntriesArePowersOfTwoInThirds) {
    TestStream f; // runs the table set-up
    ASSERT_EQ(f.Create(), 0);
    EXPECT_EQ(ScaleFactorTable[0], 2.0f);
    EXPECT_EQ(ScaleFactorTable[3], 1.0f);
    EXPECT_EQ(ScaleFactorTable[63], std::ldexp(1.0f, -20));
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(ScaleFactorTable[i], float(std::pow(2.0, 1.0 - i * 0.3333333333333333))) << i;
}

} // namespace
