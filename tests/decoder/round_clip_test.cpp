// SPDX-License-Identifier: BSD-2-Clause
// The conversion of windowed sums to 16-bit samples: nearest integer with
// ties to even, then clipping to -32767..+32767.
#include <gtest/gtest.h>

#include "audio/decoder/synthesis/synthesis_float.h"

namespace {

struct RoundCase {
    float sum;
    int16_t sample;
};

class RoundAndClipTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundAndClipTest, RoundsToNearestEvenAndClips) {
    EXPECT_EQ(RoundAndClip(GetParam().sum), GetParam().sample) << GetParam().sum;
}

INSTANTIATE_TEST_SUITE_P(
    Sums, RoundAndClipTest,
    ::testing::Values(RoundCase{2.5f, 2}, RoundCase{3.5f, 4}, RoundCase{-2.5f, -2},
                      RoundCase{-3.5f, -4}, RoundCase{0.5f, 0}, RoundCase{-0.5f, 0},
                      RoundCase{1.5f, 2}, RoundCase{0.49999997f, 0}, RoundCase{2.6f, 3},
                      RoundCase{-2.6f, -3}, RoundCase{0.0f, 0}, RoundCase{-0.0f, 0},
                      RoundCase{32766.5f, 32766}, RoundCase{32767.0f, 32767},
                      RoundCase{32767.5f, 32767}, RoundCase{40000.0f, 32767},
                      RoundCase{-40000.0f, -32767}, RoundCase{-32768.0f, -32767},
                      RoundCase{-32767.5f, -32767}, RoundCase{-32767.0f, -32767},
                      // Far beyond 16 bits, and beyond 2^31, the sign decides.
                      RoundCase{3.0e9f, 32767}, RoundCase{-3.0e9f, -32767},
                      RoundCase{1.0e30f, 32767}, RoundCase{-1.0e30f, -32767},
                      RoundCase{2147483648.0f, 32767}, RoundCase{-2147483648.0f, -32767}));

} // namespace
