// SPDX-License-Identifier: BSD-2-Clause
// SubbandDct32 against the matrixing it replaces:
// V[k] = sum over n of cos((16 + k)(2n + 1) pi / 64) S[n], k = 0..63.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "tests/decoder/block_synthesis.h"

namespace {

const double kPi = 3.14159265358979323846;

void Direct(const float* s, double* v) {
    for (int k = 0; k < 64; k++) {
        double sum = 0;
        for (int n = 0; n < 32; n++) sum += std::cos((16 + k) * (2 * n + 1) * kPi / 64) * s[n];
        v[k] = sum;
    }
}

// The fast transform rounds to single precision at each of its stages; its
// error stays within a few single-precision steps of the input's magnitude.
double Tolerance(const float* s) {
    double l1 = 0;
    for (int n = 0; n < 32; n++) l1 += std::fabs(s[n]);
    return 16 * std::ldexp(1.0, -24) * l1 + 1e-30;
}

void ExpectMatches(const float* input) {
    float x[32];
    std::copy(input, input + 32, x);
    float v[64];
    SubbandDct32(x, v);
    double want[64];
    Direct(input, want);
    const double tolerance = Tolerance(input);
    for (int k = 0; k < 64; k++) EXPECT_NEAR(v[k], want[k], tolerance) << "v[" << k << "]";
    EXPECT_EQ(v[16], 0.0f);
}

class SubbandDct32ImpulseTest : public ::testing::TestWithParam<int> {};

TEST_P(SubbandDct32ImpulseTest, SingleSubbandGivesItsCosineRow) {
    float s[32] = {};
    s[GetParam()] = 1.0f;
    ExpectMatches(s);
}

INSTANTIATE_TEST_SUITE_P(EverySubband, SubbandDct32ImpulseTest, ::testing::Range(0, 32));

TEST(SubbandDct32, RandomBlocksMatchTheMatrixing) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int trial = 0; trial < 200; trial++) {
        float s[32];
        const float magnitude = std::ldexp(1.0f, trial % 20 - 10);
        for (float& x : s) x = value(rng) * magnitude;
        ExpectMatches(s);
        if (HasFailure()) break;
    }
}

TEST(SubbandDct32, SymmetriesOfTheOutput) {
    // v[16 + j] = -v[16 - j] and v[48 + j] = v[48 - j]: the halves are
    // written from the same 32 values.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    float x[32];
    for (float& s : x) s = value(rng);
    float v[64];
    SubbandDct32(x, v);
    for (int j = 1; j <= 15; j++) {
        EXPECT_EQ(v[16 + j], -v[16 - j]) << j;
        EXPECT_EQ(v[48 + j], v[48 - j]) << j;
    }
    EXPECT_EQ(v[16], 0.0f);
}

TEST(SubbandDct32, WritesExactlySixtyFourValues) {
    float guard[66];
    for (float& g : guard) g = 12345.0f;
    float x[32] = {};
    x[3] = 0.5f;
    SubbandDct32(x, guard + 1);
    EXPECT_EQ(guard[0], 12345.0f);
    EXPECT_EQ(guard[65], 12345.0f);
    for (int k = 1; k <= 64; k++) EXPECT_NE(guard[k], 12345.0f) << k;
}

} // namespace
