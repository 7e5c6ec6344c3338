// SPDX-License-Identifier: BSD-2-Clause
// Requantisation: power tables, gains, short-block reordering, the
// active-subband count, and the joint-stereo paths.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/layer3/band_tables.h"
#include "audio/layer3/requantize.h"
#include "tests/layer3/layer3_test_util.h"

namespace {

TEST(PowerTables, FourThirds) {
    Layer3TestFrame s;
    EXPECT_EQ(PowerFourThirds[8206], 165516.828125f); // exponent 4/3 in single precision
    EXPECT_NE(PowerFourThirds[8206], float(std::pow(8206.0, 4.0 / 3.0)));
    EXPECT_EQ(PowerFourThirds[0], 0.0f);
    EXPECT_EQ(PowerFourThirds[1], 1.0f);
    EXPECT_EQ(PowerFourThirds[-2], -2.5198421f);
    for (int i = 1; i <= kPowerTableLimit; i += 97) {
        float expected = float(std::pow(double(i), double(4.0f / 3.0f)));
        ASSERT_EQ(PowerFourThirds[i], expected) << i;
        ASSERT_EQ(PowerFourThirds[-i], -expected) << i;
    }
}

TEST(PowerTables, QuarterAndSixteenPowers) {
    Layer3TestFrame s;
    EXPECT_EQ(QuarterPowers[0], 1.0f);
    EXPECT_EQ(QuarterPowers[4], 2.0f);
    EXPECT_EQ(QuarterPowers[8], 4.0f);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(QuarterPowers[i], std::pow(2.0, i / 4.0), 4e-7 * (1 << i / 4));
    for (int k = -16; k <= 16; k++) EXPECT_EQ(SixteenPowers[k + 16], float(std::ldexp(1.0, 4 * k)));
}

TEST(Gain, ExponentsAndLimits) {
    Layer3TestFrame s;
    for (int e = -256; e <= 45; e++)
        ASSERT_NEAR(GainFromExponent(e) / std::pow(2.0, e / 4.0), 1.0, 1e-6) << e;
    EXPECT_EQ(GainFromExponent(0), 1.0f);
    EXPECT_EQ(GainFromExponent(-257), 0.0f); // below the table: 0
    EXPECT_EQ(GainFromExponent(-400), 0.0f);
}

TEST(Gain, GlobalGain210IsUnity) {
    Layer3TestFrame s;
    Layer3SideInfo& si = s->sideInfo;
    si.globalGain[0] = 210;
    EXPECT_EQ(LongBandGain(si, 0, 5, 0), 1.0f);
    EXPECT_EQ(ShortBandGain(si, 0, 2, 0), 1.0f);
    // One scale-factor step is 2^-1/2, or 2^-1 with scalefac_scale; preflag
    // adds the band's pretab; a subblock gain step is 2^-2.
    EXPECT_FLOAT_EQ(LongBandGain(si, 0, 5, 1), std::pow(2.0f, -0.5f));
    si.scalefacScale[0] = 1;
    EXPECT_EQ(LongBandGain(si, 0, 5, 1), 0.5f);
    si.preflag[0] = 1;
    EXPECT_EQ(LongBandGain(si, 0, 17, 1), 0.0625f); // pretab 3 + sf 1, x 4 quarter steps
    si.subblockGain[0][1] = 2;
    EXPECT_EQ(ShortBandGain(si, 0, 1, 0), 0.0625f);
}

TEST(ActiveSubbands, Formula) {
    const struct {
        int32_t count, k;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {27, 2}, {28, 3}, {550, 32}, {576, 32}};
    for (auto c : cases) EXPECT_EQ(ActiveSubbandCount(c.count), c.k) << c.count;
}

// A single-channel MPEG-1 granule at 44.1 kHz with chosen quantised values.
class Requantize : public testing::Test {
  protected:
    void SetUp() override {
        s.SetHeader(1, 0, 3);
        s->sideInfo.globalGain[0] = 210;
        for (int i = 0; i < 576; i++) s->layer3.spectrum[0][i] = 123.0f; // stale
    }
    void Run(int32_t nonzero) {
        s->layer3.nonzeroCount[0] = nonzero;
        RequantizeChannel(s.context(), 0, 0);
    }
    Layer3TestFrame s;
};

TEST_F(Requantize, LongBlockValues) {
    s->layer3.quantized[0][0] = 1;
    s->layer3.quantized[0][1] = -2;
    s->layer3.quantized[0][40] = 8206;
    s->sideInfo.scalefactors[0][8] = 2; // band 8 (lines 36..43), two half steps down
    Run(41);
    const float* out = s->layer3.spectrum[0];
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -2.5198421f);
    EXPECT_EQ(out[40], 0.5f * 165516.828125f);
    for (int i = 44; i < 576; i++) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(s->layer3.activeSubbands[0], 3);
}

TEST_F(Requantize, ShortBlockReordering) {
    Layer3SideInfo& si = s->sideInfo;
    si.windowSwitchingFlag[0] = 1;
    si.blockType[0] = 2;
    // Band 0 (4 lines per window) at input 0..11: window w line j = 10 w + j + 1.
    for (int w = 0; w < 3; w++)
        for (int j = 0; j < 4; j++) s->layer3.quantized[0][4 * w + j] = int16_t(10 * w + j + 1);
    si.subblockGain[0][2] = 1; // window 2 a quarter
    Run(12);
    const float* out = s->layer3.spectrum[0];
    for (int w = 0; w < 3; w++)
        for (int j = 0; j < 4; j++) {
            float expected = PowerFourThirds[10 * w + j + 1] * (w == 2 ? 0.25f : 1.0f);
            EXPECT_EQ(out[ShortLayoutIndex(j, w)], expected) << w << " " << j;
        }
    EXPECT_EQ(ShortLayoutIndex(3, 1), 9);
    EXPECT_EQ(ShortLayoutIndex(7, 2), 18 + 12 + 1);
    EXPECT_EQ(out[4], 0.0f);
}

TEST_F(Requantize, MixedBlockBelow36ConvertsOnlyLongBands) {
    Layer3SideInfo& si = s->sideInfo;
    si.windowSwitchingFlag[0] = 1;
    si.blockType[0] = 2;
    si.mixedBlockFlag[0] = 1;
    s->layer3.quantized[0][20] = 3;
    s->layer3.quantized[0][40] = 5; // beyond the nonzero count: not converted
    Run(21);
    const float* out = s->layer3.spectrum[0];
    EXPECT_EQ(out[20], PowerFourThirds[3]);
    for (int i = 24; i < 576; i++) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST_F(Requantize, MixedBlockShortPartUsesEntriesAfterTheLongOnes) {
    Layer3SideInfo& si = s->sideInfo;
    si.windowSwitchingFlag[0] = 1;
    si.blockType[0] = 2;
    si.mixedBlockFlag[0] = 1;
    // Short band 3 (lines 12..15 of each window) starts at input 36.
    s->layer3.quantized[0][36] = 1; // window 0, line 12
    s->layer3.quantized[0][40] = 1; // window 1, line 12
    si.scalefactors[0][8] = 2;      // band 3, window 0
    si.scalefactors[0][9] = 4;      // band 3, window 1
    Run(41);
    const float* out = s->layer3.spectrum[0];
    EXPECT_EQ(out[ShortLayoutIndex(12, 0)], 0.5f);
    EXPECT_EQ(out[ShortLayoutIndex(12, 1)], 0.25f);
    EXPECT_EQ(ShortLayoutIndex(12, 0), 36);
}

// The nonzero count of a short block runs in band-and-window order: the
// window-0 lines of a wide band land in higher subbands than its index says.
// The active-subband count follows the highest line that gets a value.
TEST_F(Requantize, ShortBlockActiveSubbandsFollowTheHighestLine) {
    Layer3SideInfo& si = s->sideInfo;
    si.windowSwitchingFlag[0] = 1;
    si.blockType[0] = 2;
    const int16_t* bands = ShortBandBounds[0][0];
    // Band 11 (lines 106..135), window 0, its last line: input 3 x 106 + 29.
    const int input = 3 * bands[11] + 29;
    s->layer3.quantized[0][input] = 7;
    Run(input + 1);
    const int at = ShortLayoutIndex(135, 0); // subband 22
    EXPECT_EQ(s->layer3.spectrum[0][at], PowerFourThirds[7]);
    EXPECT_EQ(at / 18, 22);
    EXPECT_EQ(s->layer3.activeSubbands[0], ActiveSubbandCount(at + 1));
    EXPECT_GT(s->layer3.activeSubbands[0], ActiveSubbandCount(input + 1));
}

TEST_F(Requantize, LowerRateMixedBlockUsesEntry6) {
    s.SetHeader(0, 0, 3);
    Layer3SideInfo& si = s->sideInfo;
    si.windowSwitchingFlag[0] = 1;
    si.blockType[0] = 2;
    si.mixedBlockFlag[0] = 1;
    s->layer3.quantized[0][36] = 1;
    si.scalefactors[0][6] = 2;
    Run(37);
    EXPECT_EQ(s->layer3.spectrum[0][36], 0.5f);
}

// Joint stereo: both channels with gain 1 unless a test changes it.
class JointStereo : public testing::Test {
  protected:
    void Prepare(int id, int modeExtension) {
        s.SetHeader(id, 0, 1, modeExtension);
        s->sideInfo.globalGain[0] = s->sideInfo.globalGain[1] = 210;
    }
    void Run(int32_t nz0, int32_t nz1) {
        s->layer3.nonzeroCount[0] = nz0;
        s->layer3.nonzeroCount[1] = nz1;
        RequantizeJointStereo(s.context(), 0);
    }
    float L(int i) { return s->layer3.spectrum[0][i]; }
    float R(int i) { return s->layer3.spectrum[1][i]; }
    Layer3TestFrame s;
};

TEST_F(JointStereo, MidSideLong) {
    Prepare(1, 2);
    s->layer3.quantized[0][0] = 2;
    s->layer3.quantized[1][0] = 1;
    Run(1, 1);
    const float m = kMidSideFactor * PowerFourThirds[2], side = kMidSideFactor * 1.0f;
    EXPECT_EQ(L(0), m + side);
    EXPECT_EQ(R(0), m - side);
    EXPECT_EQ(s->layer3.activeSubbands[0], 1);
    EXPECT_EQ(s->layer3.activeSubbands[1], 1);
}

// MPEG-1 intensity position 7 (band 1, lines 4..7; the right channel ends in
// band 0).
TEST_F(JointStereo, Mpeg1Position7WithoutMidSide) {
    Prepare(1, 1);
    s->layer3.quantized[0][4] = 1;
    s->layer3.quantized[1][0] = 1;
    s->sideInfo.scalefactors[1][1] = 7;
    Run(5, 1);
    EXPECT_EQ(L(4), 1.0f);
    EXPECT_EQ(R(4), 0.0f);
    EXPECT_EQ(R(0), 1.0f);
}

TEST_F(JointStereo, Mpeg1Position7WithMidSide) {
    Prepare(1, 3);
    s->layer3.quantized[0][4] = 1;
    s->layer3.quantized[1][0] = 1;
    s->sideInfo.scalefactors[1][1] = 7;
    Run(5, 1);
    EXPECT_EQ(L(4), kMidSideFactor);
    EXPECT_EQ(R(4), kMidSideFactor);
}

TEST_F(JointStereo, Mpeg1PositionsAbove7AreTreatedAs7) {
    for (int position : {8, 12, 15}) {
        Prepare(1, 1);
        s->layer3.quantized[0][4] = 1;
        s->sideInfo.scalefactors[1][1] = position;
        Run(5, 0);
        EXPECT_EQ(L(4), 1.0f) << position;
        EXPECT_EQ(R(4), 0.0f) << position;
    }
}

TEST_F(JointStereo, Mpeg1RatiosByPosition) {
    for (int position = 0; position < 7; position++) {
        Prepare(1, 1);
        s->layer3.quantized[0][4] = 1;
        s->sideInfo.scalefactors[1][1] = position;
        Run(5, 0);
        double t = std::tan(position * 3.14159265358979323846 / 12);
        EXPECT_NEAR(L(4), t / (1 + t), 1e-7) << position;
        EXPECT_NEAR(R(4), 1 / (1 + t), 1e-7) << position;
    }
}

TEST_F(JointStereo, LowerRatePosition3Scale0) {
    Prepare(0, 1);
    s->layer3.quantized[0][6] = 1; // band 1 at 22.05 kHz: lines 6..11
    s->sideInfo.scalefactors[1][1] = 3;
    s->sideInfo.scalefacCompress[1] = 0; // intensity scale 0
    Run(7, 0);
    EXPECT_EQ(L(6), 0.70710677f);
    EXPECT_EQ(R(6), 1.0f);
}

TEST_F(JointStereo, LowerRatePositionsEvenOddAndScale1) {
    const struct {
        int position, scale;
        float left, right;
    } cases[] = {
        {0, 0, 1.0f, 1.0f},  {1, 0, 0.840896428f, 1.0f}, {2, 0, 1.0f, 0.840896428f},
        {4, 1, 1.0f, 0.5f},  {5, 1, 0.353553385f, 1.0f}, {30, 0, 1.0f, 0.0743254423f},
        {-3, 0, 1.0f, 0.0f}, // marked not usable, no mid/side
    };
    for (auto c : cases) {
        Prepare(0, 1);
        s->layer3.quantized[0][6] = 1;
        s->sideInfo.scalefactors[1][1] = c.position;
        s->sideInfo.scalefacCompress[1] = c.scale;
        Run(7, 0);
        EXPECT_EQ(L(6), c.left) << c.position;
        EXPECT_EQ(R(6), c.right) << c.position;
    }
}

TEST_F(JointStereo, LowerRateUnusablePositionWithMidSide) {
    Prepare(0, 3);
    s->layer3.quantized[0][6] = 1;
    s->sideInfo.scalefactors[1][1] = -7;
    Run(7, 0);
    EXPECT_EQ(L(6), kMidSideFactor);
    EXPECT_EQ(R(6), kMidSideFactor);
}

// The top long band takes the position of band 20 when band 20 is an
// intensity band, else MPEG-1 treats it as position 7.
TEST_F(JointStereo, TopBandPosition) {
    const int16_t* bands = LongBandBounds[0][0];
    Prepare(1, 1);
    s->layer3.quantized[0][bands[21]] = 1;
    s->layer3.quantized[0][bands[20]] = 1;
    s->sideInfo.scalefactors[1][20] = 3;
    Run(bands[21] + 1, 0);
    EXPECT_EQ(L(bands[21]), 0.5f);
    EXPECT_EQ(R(bands[21]), 0.5f);

    Prepare(1, 1);
    s->layer3.quantized[0][bands[21]] = 1;
    s->layer3.quantized[1][bands[20]] = 1; // band 20 is stereo
    s->sideInfo.scalefactors[1][20] = 3;
    Run(bands[21] + 1, bands[20] + 1);
    EXPECT_EQ(L(bands[21]), 1.0f);
    EXPECT_EQ(R(bands[21]), 0.0f);
}

// A short block whose right channel is silent in window 1 above band 4 but
// not in window 0: the intensity region of window 1 starts at band 5, that of
// window 0 higher.
TEST_F(JointStereo, ShortBlockIntensityBoundPerWindow) {
    Prepare(1, 1);
    Layer3SideInfo& si = s->sideInfo;
    si.windowSwitchingFlag[0] = si.windowSwitchingFlag[1] = 1;
    si.blockType[0] = si.blockType[1] = 2;
    const int16_t* b = ShortBandBounds[0][0];
    auto input = [&](int band, int w, int j) {
        return 3 * b[band] + w * (b[band + 1] - b[band]) + j;
    };
    // Right: band 4 in window 1, band 7 in window 0. Left: bands 0..9, all windows.
    s->layer3.quantized[1][input(4, 1, 0)] = 1;
    s->layer3.quantized[1][input(7, 0, 0)] = 1;
    for (int band = 0; band < 10; band++)
        for (int w = 0; w < 3; w++) s->layer3.quantized[0][input(band, w, 0)] = 1;
    for (int e = 0; e < 39; e++) si.scalefactors[1][e] = 0; // position 0: all right
    Run(input(9, 2, 0) + 1, input(7, 0, 0) + 1);
    // Window 1, band 5: intensity, so the left value moves to the right.
    EXPECT_EQ(L(ShortLayoutIndex(b[5], 1)), 0.0f);
    EXPECT_EQ(R(ShortLayoutIndex(b[5], 1)), 1.0f);
    // Window 1, band 4: stereo (the right channel's own value).
    EXPECT_EQ(L(ShortLayoutIndex(b[4], 1)), 1.0f);
    EXPECT_EQ(R(ShortLayoutIndex(b[4], 1)), 1.0f);
    // Window 0, band 5 and 7: still stereo; band 8: intensity.
    EXPECT_EQ(L(ShortLayoutIndex(b[5], 0)), 1.0f);
    EXPECT_EQ(R(ShortLayoutIndex(b[5], 0)), 0.0f);
    EXPECT_EQ(R(ShortLayoutIndex(b[7], 0)), 1.0f);
    EXPECT_EQ(L(ShortLayoutIndex(b[8], 0)), 0.0f);
    EXPECT_EQ(R(ShortLayoutIndex(b[8], 0)), 1.0f);
}

TEST_F(JointStereo, ShortBlockMidSideScalesSumAndDifference) {
    Prepare(1, 2);
    Layer3SideInfo& si = s->sideInfo;
    si.windowSwitchingFlag[0] = 1;
    si.blockType[0] = 2;
    s->layer3.quantized[0][4] = 3; // band 0, window 1, line 0
    s->layer3.quantized[1][4] = 1;
    Run(5, 5);
    const float m = PowerFourThirds[3];
    EXPECT_EQ(L(6), float((double(m) + 1.0) * kMidSideFactor));
    EXPECT_EQ(R(6), float((double(m) - 1.0) * kMidSideFactor));
}

// Mixed joint-stereo granule with little data: nothing stale is left between
// the long bands reached and line 36.
TEST_F(JointStereo, MixedBlockLeavesNoStaleLines) {
    Prepare(1, 2);
    Layer3SideInfo& si = s->sideInfo;
    si.windowSwitchingFlag[0] = 1;
    si.blockType[0] = 2;
    si.mixedBlockFlag[0] = 1;
    for (int i = 0; i < 576; i++) s->layer3.spectrum[0][i] = s->layer3.spectrum[1][i] = 9.0f;
    s->layer3.quantized[0][2] = 1;
    Run(3, 0);
    EXPECT_EQ(s->layer3.activeSubbands[0], 1);
    for (int i = 4; i < 18; i++) {
        ASSERT_EQ(L(i), 0.0f) << i;
        ASSERT_EQ(R(i), 0.0f) << i;
    }
}

TEST_F(JointStereo, LongLinesUpToTheActiveSubbandsAreCleared) {
    Prepare(1, 2);
    for (int i = 0; i < 576; i++) s->layer3.spectrum[0][i] = s->layer3.spectrum[1][i] = 9.0f;
    s->layer3.quantized[0][30] = 1;
    Run(31, 0);
    const int limit = 18 * s->layer3.activeSubbands[0];
    EXPECT_EQ(limit, 54);
    for (int i = 36; i < limit; i++) ASSERT_EQ(L(i), 0.0f) << i;
}

} // namespace
