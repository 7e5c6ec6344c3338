// SPDX-License-Identifier: BSD-2-Clause
// The SSE2 block synthesis equals the portable one bit for bit: PCM, ring
// values and offsets after every block, over random blocks of several kinds,
// including saturating inputs, mirrored differences large enough to leave
// the 16-bit stage-one range and blocks right at its limits, where the packed
// path switches between its lanes and the exact matrixing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "tests/opt/fixed_test_support.h"

namespace {

using Generator = std::function<void(std::mt19937&, int16_t*)>;

struct Kind {
    const char* name;
    Generator fill;
};

int Uniform(std::mt19937& random, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
}

const Kind kKinds[] = {
    {"full range",
     [](std::mt19937& r, int16_t* x) {
         for (int n = 0; n < 32; n++) x[n] = int16_t(Uniform(r, -32768, 32767));
     }},
    {"extremes",
     [](std::mt19937& r, int16_t* x) {
         const int16_t values[] = {-32768, 32767, 0, -32767};
         for (int n = 0; n < 32; n++) x[n] = values[Uniform(r, 0, 3)];
     }},
    {"mirrored differences",
     [](std::mt19937& r, int16_t* x) {
         for (int i = 0; i < 16; i++) {
             int a = Uniform(r, 3000, 32767) * (Uniform(r, 0, 1) ? 1 : -1);
             x[i] = int16_t(a);
             x[31 - i] = int16_t(-a);
         }
     }},
    {"mirrored around the stage-one limits",
     [](std::mt19937& r, int16_t* x) {
         // Differences near where b[11..15] leave 16 bits.
         const int limits[] = {28020, 22079, 15925, 9617, 3216};
         for (int n = 0; n < 32; n++) x[n] = 0;
         for (int i = 11; i < 16; i++) {
             int d = limits[i - 11] + Uniform(r, -4, 4);
             int a = Uniform(r, -2000, 2000);
             x[i] = int16_t(std::max(-32768, std::min(32767, a + d / 2)));
             x[31 - i] = int16_t(std::max(-32768, std::min(32767, a - d + d / 2)));
         }
     }},
    {"minimum pairs into stage two",
     [](std::mt19937& r, int16_t* x) {
         // e[i] = x[i] + x[31 - i] + x[15 - i] + x[16 + i]: pairs of lanes at
         // -32768, and around it.
         for (int n = 0; n < 32; n++) x[n] = 0;
         for (int i = 0; i < 2; i++) {
             const int e = -32768 + Uniform(r, 0, 1) * Uniform(r, 0, 3);
             x[i] = int16_t(e / 2);
             x[15 - i] = int16_t(e - e / 2);
         }
     }},
    {"ordinary material",
     [](std::mt19937& r, int16_t* x) {
         for (int n = 0; n < 32; n++) x[n] = int16_t(Uniform(r, -4000, 4000) / (1 + n / 3));
     }},
    {"sparse",
     [](std::mt19937& r, int16_t* x) {
         for (int n = 0; n < 32; n++) x[n] = 0;
         x[Uniform(r, 0, 31)] = int16_t(Uniform(r, -32768, 32767));
     }},
};

class FixedPaths : public ::testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite() { EnsureTables(); }
};

TEST_P(FixedPaths, Sse2EqualsScalarBitForBit) {
    if (!PathAvailable(SynthesisPath::kSse2)) GTEST_SKIP() << "this build has no SSE2 path";
    const Kind& kind = kKinds[GetParam()];
    SCOPED_TRACE(kind.name);
    auto scalar = NewStream(2);
    auto packed = NewStream(2);
    std::mt19937 random(uint32_t(1000 + GetParam()));
    for (int block = 0; block < 4000; block++) {
        const int channel = block & 1;
        int16_t x[32];
        kind.fill(random, x);
        // Mostly full blocks, some with a count (the rest then holds garbage).
        const int count = Uniform(random, 0, 3) ? 32 : Uniform(random, 0, 32);
        int16_t a[32], b[32];
        RunBlock(SynthesisPath::kScalar, scalar.get(), channel, x, count, a);
        RunBlock(SynthesisPath::kSse2, packed.get(), channel, x, count, b);
        ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "PCM of block " << block;
        ASSERT_EQ(scalar->synthesis.ringOffset[channel], packed->synthesis.ringOffset[channel]);
        ASSERT_EQ(
            std::memcmp(scalar->synthesis.ring[channel], packed->synthesis.ring[channel], 2048), 0)
            << "ring after block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FixedPaths,
                         ::testing::Range(0, int(sizeof kKinds / sizeof kKinds[0])));

} // namespace
