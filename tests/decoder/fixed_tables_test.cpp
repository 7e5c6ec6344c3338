// SPDX-License-Identifier: BSD-2-Clause
// The tables of the fixed-point synthesis: stage multipliers, the two 8 x 8
// matrices, the pair-ordered window and the Q14 scale factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/synthesis/synthesis_fixed.h"
#include "audio/decoder/synthesis/synthesis_tables.h"
#include "tests/decoder/fixed_test_support.h"

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

struct MultiplierCase {
    int index;
    int16_t printed; // as published with the format
};

// round(2^k / (2 cos((2i + 1) pi / 64))), the last one with an extra third.
const MultiplierCase kMultipliers[] = {
    {0, 16404},  {1, 16563},  {2, 16890},  {3, 17401},  {4, 18124},  {5, 19102},
    {6, 20398},  {7, 22112},  {8, 12198},  {9, 13752},  {10, 15935}, {11, 19160},
    {12, 12158}, {13, 16857}, {14, 27915}, {15, 27826},
};

class FixedTables : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureTables(); }
};

TEST_F(FixedTables, StageMultipliersMatchThePrintedValues) {
    FixedStageConstants built{};
    BuildFixedStageConstants(&built);
    for (const MultiplierCase& c : kMultipliers) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(built.multiplier[c.index], c.printed);
        EXPECT_EQ(FixedStage.multiplier[c.index], c.printed);
    }
}

TEST_F(FixedTables, EvenMatrixIsTheNegatedEightPointCosineTransform) {
    for (int i = 0; i < 8; i++) EXPECT_EQ(FixedStage.even[0][i], -32768) << i;
    for (int n = 0; n < 8; n++) {
        for (int i = 0; i < 8; i++) {
            long double c = std::cos(n * (2 * i + 1) * kPi / 16);
            EXPECT_EQ(FixedStage.even[n][i], -std::lround(32768 * c)) << n << "," << i;
        }
    }
    // Rows are orthogonal: the inner products are 4 x 32768^2 on the
    // diagonal (8 x for row 0) and near 0 elsewhere.
    for (int n = 0; n < 8; n++) {
        for (int m = 0; m < 8; m++) {
            double dot = 0;
            for (int i = 0; i < 8; i++)
                dot += double(FixedStage.even[n][i]) * FixedStage.even[m][i];
            double expected = n != m ? 0.0 : n == 0 ? 8.0 * 32768 * 32768 : 4.0 * 32768 * 32768;
            EXPECT_NEAR(dot, expected, 4.0 * 32768 * 4) << n << "," << m;
        }
    }
}

TEST_F(FixedTables, OddMatrixIsTheNegatedEightPointType4Transform) {
    for (int n = 0; n < 8; n++) {
        for (int i = 0; i < 8; i++) {
            long double c = std::cos((2 * n + 1) * (2 * i + 1) * kPi / 32);
            EXPECT_EQ(FixedStage.odd[n][i], -std::lround(32768 * c)) << n << "," << i;
        }
    }
    for (int n = 0; n < 8; n++) {
        for (int m = 0; m < 8; m++) {
            double dot = 0;
            for (int i = 0; i < 8; i++) dot += double(FixedStage.odd[n][i]) * FixedStage.odd[m][i];
            EXPECT_NEAR(dot, n == m ? 4.0 * 32768 * 32768 : 0.0, 4.0 * 32768 * 4) << n << "," << m;
        }
    }
}

TEST_F(FixedTables, WindowHoldsRoundedPairsInReadingOrder) {
    int16_t window[512];
    BuildFixedWindow(SynthesisWindowCoefficients, window);
    for (int r = 0; r < 8; r++) {
        for (int i = 0; i < 32; i++) {
            SCOPED_TRACE(::testing::Message() << "row " << r << " position " << i);
            const int pair = 2 * (64 * (i / 8) + 8 * r + i % 8);
            for (int half = 0; half < 2; half++) {
                double d = SynthesisWindowCoefficients[64 * r + 32 * half + i];
                double q = std::floor(d * 65536.0 + 0.5);
                // The rows that reach 1.14 are held in Q14, rounded once more.
                if (r == 3 || r == 4) q = std::floor((q + 2) / 4);
                EXPECT_EQ(window[pair + half], q);
                EXPECT_EQ(FixedWindow[pair + half], q);
            }
        }
    }
}

TEST_F(FixedTables, WindowKeepsItsMagnitudeWithinSixteenBits) {
    // The largest coefficient, D[256] = 1.144989014, is 75038 in Q16, too
    // large for 16 bits; held in Q14 it is (75038 + 2) >> 2 = 18760.
    const int pair = 2 * (64 * 0 + 8 * 4 + 0);
    EXPECT_EQ(FixedWindow[pair], 18760);
    int largest = 0;
    for (int i = 0; i < 512; i++) largest = std::max(largest, std::abs(int(FixedWindow[i])));
    EXPECT_EQ(largest, 18760);
    // The build keeps SynthesisWindow unscaled.
    for (int i = 0; i < 512; i++)
        EXPECT_EQ(SynthesisWindow[i], SynthesisWindowCoefficients[i]) << i;
}

TEST_F(FixedTables, ScaleFactorsRequantiseIntoQ14) {
    for (int i = 0; i < 64; i++) {
        float expected = float(std::pow(2.0, 1.0 - i * 0.3333333333333333) * 16384.0);
        EXPECT_EQ(ScaleFactorTable[i], expected) << i;
    }
    EXPECT_EQ(ScaleFactorTable[0], 32768.0f);
}

} // namespace
