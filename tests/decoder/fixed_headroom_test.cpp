// SPDX-License-Identifier: BSD-2-Clause
// Headroom of the matrixing. Blocks whose stage values fit 16 bits give
// exactly the 16-bit lane arithmetic (transcribed below with its saturations
// and wraps); blocks that do not fit, from large mirrored differences or
// full-scale content, now give the cosine sum within a few units instead of
// a wrapped or clipped block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "audio/decoder/synthesis/synthesis_fixed.h"
#include "tests/decoder/fixed_test_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int Uniform(std::mt19937& random, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
}

int16_t Clamp16(double v) {
    return int16_t(std::max(-32768.0, std::min(32767.0, v)));
}

// The matrixing as 16-bit lanes carry it out: saturating 16-bit adds, the
// low half of each stage-one product, pmaddwd pair sums wrapped to 32 bits,
// wrapping 32-bit sums. Records whether any of these changed a value, or
// whether the block's ring values do not fit 16 bits (a Y saturated, or a
// Y[16..31] of -32768, whose negation the ring would hold): such a block is
// synthesised at full width.
class SixteenBitLanes {
  public:
    // Y[0..31] of the 32 samples (x[count..31] already zero).
    void Matrix(const int16_t* x, int16_t* y) {
        int32_t a[16], b[16];
        for (int i = 0; i < 16; i++) {
            a[i] = Saturate(x[i] + x[31 - i]);
            int32_t d = Saturate(x[i] - x[31 - i]);
            int shift = FixedStageShift(i);
            int32_t product = (d * FixedStage.multiplier[i] + (1 << (shift - 1))) >> shift;
            if (i == 15) product *= 3;
            b[i] = Low16(product);
        }
        int32_t e[8], f[8], g[8], h[8];
        for (int i = 0; i < 8; i++) {
            e[i] = Saturate(a[i] + a[15 - i]);
            f[i] = Saturate(a[i] - a[15 - i]);
            g[i] = Saturate(b[i] + b[15 - i]);
            h[i] = Saturate(b[i] - b[15 - i]);
        }
        int32_t se[8], sf[8], sg[9], sh[8];
        for (int n = 0; n < 8; n++) {
            se[n] = Paired(e, FixedStage.even[n]);
            sf[n] = Paired(f, FixedStage.odd[n]);
            sg[n] = Paired(g, FixedStage.even[n]);
            sh[n] = Paired(h, FixedStage.odd[n]);
        }
        sg[8] = 0;
        // Stage four saturates; its sums may not wrap.
        for (int n = 0; n < 8; n++) {
            y[4 * n] = Q14(int64_t(se[n]) + 256);
            y[4 * n + 2] = Q14(int64_t(sf[n]) + 256);
            y[4 * n + 1] = Q14(int64_t(sh[n]) + 256 + sg[n]);
            y[4 * n + 3] = Q14(int64_t(sh[n]) + 256 + sg[n + 1]);
        }
        for (int m = 16; m < 32; m++) fits_ &= y[m] != -32768;
    }
    bool fits() const { return fits_; }

  private:
    int32_t Saturate(int32_t v) {
        int32_t s = std::max(-32768, std::min(32767, v));
        fits_ &= s == v;
        return s;
    }
    int32_t Low16(int32_t v) {
        int32_t low = int16_t(uint16_t(uint32_t(v)));
        fits_ &= low == v;
        return low;
    }
    int32_t Low32(int64_t v) {
        int32_t low = int32_t(uint32_t(uint64_t(v)));
        fits_ &= low == v;
        return low;
    }
    int32_t Paired(const int32_t* u, const int16_t* m) {
        int32_t sum = 0;
        for (int p = 0; p < 4; p++) {
            int64_t pair = int64_t(u[2 * p]) * m[2 * p] + int64_t(u[2 * p + 1]) * m[2 * p + 1];
            sum = Low32(int64_t(sum) + (Low32(pair) >> 6));
        }
        return sum;
    }
    int16_t Q14(int64_t v) { return int16_t(Saturate(Low32(v) >> 9)); }

    bool fits_ = true;
};

// The block's ring values from Y, as the ring store writes them: the
// negation saturates (a saturating subtraction from zero in the lanes).
void RingValues(const int16_t* y, int16_t* v) {
    for (int k = 0; k < 16; k++) v[k] = Clamp16(-double(y[16 + k]));
    v[16] = 0;
    for (int m = 1; m < 16; m++) v[32 - m] = y[16 + m];
    v[32] = y[16];
    for (int m = 0; m < 16; m++) v[48 + m] = y[m];
    for (int m = 1; m < 16; m++) v[48 - m] = y[m];
}

using Generator = std::function<void(std::mt19937&, int16_t*)>;

struct Kind {
    const char* name;
    Generator fill;
    bool straddles; // made to fall on both sides of the 16-bit limits
};

const Kind kKinds[] = {
    {"ordinary material at many levels",
     [](std::mt19937& r, int16_t* x) {
         const int level = 1 << Uniform(r, 6, 15);
         for (int n = 0; n < 32; n++) x[n] = int16_t(Uniform(r, -level, level - 1) / (1 + n / 4));
     },
     true},
    {"x[15] - x[16] around 3216",
     [](std::mt19937& r, int16_t* x) {
         // x[0] = x[31] keeps b[0] at zero, so that g[0] and h[0] have b[15]'s
         // headroom and the block fits exactly while b[15] does.
         for (int n = 0; n < 32; n++) x[n] = int16_t(Uniform(r, -200, 200));
         x[31] = x[0];
         const int d = (3216 + Uniform(r, -8, 6)) * (Uniform(r, 0, 1) ? 1 : -1);
         x[16] = int16_t(Uniform(r, -3000, 3000));
         x[15] = int16_t(x[16] + d);
     },
     true},
    {"stage-two sums around full scale",
     [](std::mt19937& r, int16_t* x) {
         // e[0] = x[0] + x[31] + x[15] + x[16] near +-32768 with small differences.
         const int sign = Uniform(r, 0, 1) ? 1 : -1;
         for (int n = 0; n < 32; n++) x[n] = 0;
         for (int n : {0, 31, 15, 16}) x[n] = int16_t(sign * (8192 + Uniform(r, -4, 3)));
     },
     true},
    {"quiet",
     [](std::mt19937& r, int16_t* x) {
         for (int n = 0; n < 32; n++) x[n] = int16_t(Uniform(r, -1000, 1000));
     },
     false},
};

class FixedHeadroom : public ::testing::TestWithParam<CpuLevel> {
  protected:
    static void SetUpTestSuite() { EnsureTables(); }
    void SetUp() override { SKIP_UNLESS_LEVEL_AVAILABLE(GetParam()); }
    // The ring values of x as the first block of a reset channel.
    void RingOfBlock(const int16_t* x, int16_t* v) {
        auto state = NewSynthesis();
        int16_t out[32];
        RunBlock(GetParam(), state.get(), 0, x, 32, out);
        std::copy(state->ring[0], state->ring[0] + 64, v);
    }
};

TEST_P(FixedHeadroom, BlocksThatFitSixteenBitsGiveTheSixteenBitArithmetic) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::mt19937 random(2024);
        int fitting = 0, outside = 0, changedOutside = 0;
        for (int block = 0; block < 3000; block++) {
            int16_t x[32];
            kind.fill(random, x);
            SixteenBitLanes lanes;
            int16_t y16[32], yExact[32], expected[64], ring[64];
            lanes.Matrix(x, y16);
            FixedMatrixExact(x, yExact);
            RingValues(y16, expected);
            RingOfBlock(x, ring);
            if (!lanes.fits()) {
                outside++;
                changedOutside += !std::equal(y16, y16 + 32, yExact);
                continue;
            }
            fitting++;
            for (int m = 0; m < 32; m++)
                ASSERT_EQ(yExact[m], y16[m]) << "block " << block << " Y[" << m << "]";
            for (int k = 0; k < 64; k++)
                ASSERT_EQ(ring[k], expected[k]) << "block " << block << " ring value " << k;
        }
        std::printf("%s: %d blocks fit 16 bits, %d do not (%d of these changed by the 16-bit "
                    "arithmetic)\n",
                    kind.name, fitting, outside, changedOutside);
        EXPECT_GT(fitting, 300);
        if (kind.straddles) {
            EXPECT_GT(outside, 300);
            EXPECT_GT(changedOutside, 0);
        } else {
            EXPECT_EQ(outside, 0);
        }
    }
}

// sum over n of x[n] cos(k (2n + 1) pi / 64).
double CosineSum(const int16_t* x, int k) {
    double sum = 0;
    for (int n = 0; n < 32; n++) sum += x[n] * std::cos(k * (2 * n + 1) * kPi / 64);
    return sum;
}

// Every ring value within tolerance of the cosine sum; returns the worst
// difference.
double ExpectRingNearCosineSum(const int16_t* x, const int16_t* ring, double tolerance) {
    double worst = 0;
    for (int k = 0; k < 64; k++) {
        const double d = std::fabs(ring[k] - CosineSum(x, 16 + k));
        worst = std::max(worst, d);
        EXPECT_LE(d, tolerance) << "ring value " << k;
    }
    return worst;
}

// How close the exact matrixing comes to the cosine sum: its 16-bit constants
// are off by up to 2^-16 relative, and stage one scales the differences up
// by 1 / (2 cos((2i + 1) pi / 64)), ten-fold for b[15]. So a difference at
// full scale costs a few more units than the 1 of small blocks, a block full
// of full-scale values up to about 20 (the 16-bit lanes would be off by up to
// the whole range there).
constexpr double kHalfScaleTolerance = 4.0;
constexpr double kFullScaleDifferenceTolerance = 8.0;

TEST_P(FixedHeadroom, LargeMirroredDifferenceAtFifteenGivesTheCosineSum) {
    // x[15] = A, x[16] = -A: b[15] leaves 16 bits from 2A = 3216 on.
    double worst = 0;
    for (int a : {1000, 1607, 1608, 1700, 3000, 9000, 16000, 16383}) {
        for (int sign : {1, -1}) {
            SCOPED_TRACE(sign * a);
            int16_t x[32] = {}, ring[64];
            x[15] = int16_t(sign * a);
            x[16] = int16_t(-sign * a);
            RingOfBlock(x, ring);
            worst =
                std::max(worst, ExpectRingNearCosineSum(x, ring, kFullScaleDifferenceTolerance));
        }
    }
    std::printf("mirrored pair at 15/16: worst ring difference %.2f\n", worst);
}

TEST_P(FixedHeadroom, RandomLargeMirroredDifferencesGiveTheCosineSum) {
    // Opposite mirrored pairs in the upper stage-one half, where the
    // multipliers are largest; the sum of |x| stays below full scale, and so
    // do the ring values.
    std::mt19937 random(9617);
    double worst = 0;
    for (int block = 0; block < 500; block++) {
        SCOPED_TRACE(block);
        int16_t x[32] = {}, ring[64];
        for (int i = 8; i < 16; i++) {
            const int a = Uniform(random, -2000, 2000);
            x[i] = int16_t(a);
            x[31 - i] = int16_t(-a + Uniform(random, -40, 40));
        }
        RingOfBlock(x, ring);
        worst = std::max(worst, ExpectRingNearCosineSum(x, ring, kHalfScaleTolerance));
    }
    std::printf("random mirrored pairs: worst ring difference %.2f\n", worst);
}

TEST_P(FixedHeadroom, FullScaleSingleSamplesGiveTheCosineColumn) {
    // A lone full-scale sample at 15 or 16 is a mirrored difference of 32767.
    double worst = 0;
    for (int n = 0; n < 32; n++) {
        for (int a : {32767, -32768, 20000}) {
            SCOPED_TRACE(::testing::Message() << "x[" << n << "] = " << a);
            int16_t x[32] = {}, ring[64];
            x[n] = int16_t(a);
            RingOfBlock(x, ring);
            worst =
                std::max(worst, ExpectRingNearCosineSum(x, ring, kFullScaleDifferenceTolerance));
        }
    }
    std::printf("full-scale single samples: worst ring difference %.2f\n", worst);
}

INSTANTIATE_TEST_SUITE_P(Levels, FixedHeadroom, ::testing::ValuesIn(AllCpuLevels()), LevelTestName);

// Full-scale content: Y[m] = -(cosine sum), saturated to 16 bits like every
// stage-four result, within a few units (more where many large values meet);
// the same at full width without the saturation, and whether the block's
// ring values fit 16 bits.
struct LoudKind {
    const char* name;
    Generator fill;
    double tolerance;
};

TEST(FixedMatrixExact, FullScaleContentGivesTheSaturatedCosineSum) {
    EnsureTables();
    const LoudKind loud[] = {
        {"full range",
         [](std::mt19937& r, int16_t* x) {
             for (int n = 0; n < 32; n++) x[n] = int16_t(Uniform(r, -32768, 32767));
         },
         20.0},
        {"extremes",
         [](std::mt19937& r, int16_t* x) {
             const int16_t values[] = {-32768, 32767, 0};
             for (int n = 0; n < 32; n++) x[n] = values[Uniform(r, 0, 2)];
         },
         24.0},
        {"opposite mirrored pairs",
         [](std::mt19937& r, int16_t* x) {
             for (int i = 0; i < 16; i++) {
                 x[i] = int16_t(Uniform(r, -32767, 32767));
                 x[31 - i] = int16_t(-x[i]);
             }
         },
         24.0},
        {"loud low subbands",
         [](std::mt19937& r, int16_t* x) {
             for (int n = 0; n < 32; n++) x[n] = int16_t(Uniform(r, -32768, 32767) / (1 + n));
         },
         kFullScaleDifferenceTolerance},
    };
    for (const LoudKind& kind : loud) {
        SCOPED_TRACE(kind.name);
        std::mt19937 random(32767);
        double worst = 0;
        int saturated = 0;
        for (int block = 0; block < 2000; block++) {
            int16_t x[32], y[32];
            int32_t x32[32], wide[32];
            kind.fill(random, x);
            std::copy(x, x + 32, x32);
            const bool fits = FixedMatrixExact(x, y);
            FixedMatrixWide(x32, wide);
            bool wideFits = true;
            for (int m = 0; m < 32; m++) {
                const double exact = -CosineSum(x, m);
                saturated += std::fabs(exact) > 32767;
                const double d = std::fabs(y[m] - double(Clamp16(std::round(exact))));
                worst = std::max(worst, d);
                ASSERT_LE(d, kind.tolerance) << "block " << block << " Y[" << m << "]";
                ASSERT_LE(std::fabs(wide[m] - exact), kind.tolerance)
                    << "block " << block << " Y[" << m << "] at full width";
                ASSERT_EQ(y[m], Clamp16(wide[m])) << "block " << block << " Y[" << m << "]";
                wideFits &= wide[m] == y[m] && (m < 16 || wide[m] != -32768);
            }
            ASSERT_EQ(fits, wideFits) << "block " << block;
        }
        std::printf("%s: worst Y difference %.2f, %d of %d values beyond 16 bits\n", kind.name,
                    worst, saturated, 2000 * 32);
        EXPECT_GT(saturated, 0);
    }
}

// Both values of a pmaddwd pair at -32768 against the first even row's
// -32768: the 32-bit pair sum would wrap 2^31 to -2^31 and turn Y[0] from the
// largest to the smallest value.
TEST(FixedMatrixExact, PairOfMinimumStageTwoValuesKeepsItsSign) {
    EnsureTables();
    int16_t x[32] = {}, y[32];
    x[0] = x[1] = -32768; // e[0] = e[1] = -32768
    FixedMatrixExact(x, y);
    EXPECT_EQ(y[0], 32767);
    for (int m = 0; m < 32; m++)
        EXPECT_NEAR(y[m], Clamp16(std::round(-CosineSum(x, m))), kFullScaleDifferenceTolerance)
            << "Y[" << m << "]";
    SixteenBitLanes lanes;
    int16_t y16[32];
    lanes.Matrix(x, y16);
    EXPECT_FALSE(lanes.fits());
    EXPECT_EQ(y16[0], -32768);
}

} // namespace
