// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include "tools/zavdecode/output_chain.h"

namespace zavdecode {
namespace {

// Checks how ConvertChannels duplicates, averages or picks channels of interleaved 16-bit samples;
// every call reuses one vector, so each must replace the earlier result.
TEST(ChannelMix, DuplicatesAndAverages) {
    const int16_t mono[] = {1, -3, 32767};
    std::vector<int16_t> out;
    ConvertChannels(mono, 1, 3, 2, &out);
    EXPECT_EQ(out, (std::vector<int16_t>{1, 1, -3, -3, 32767, 32767}));
    // The pair 32767 + 32767 = 65534 exceeds 16 bits, so the sum needs a wider type before it is
    // halved.
    const int16_t stereo[] = {3, 4, -3, -4, 32767, 32767, -32768, -32767};
    ConvertChannels(stereo, 2, 4, 1, &out);
    // Halved sums, truncated toward zero.
    EXPECT_EQ(out, (std::vector<int16_t>{3, -3, 32767, -32767}));
    ConvertChannels(stereo, 2, 2, 2, &out);
    EXPECT_EQ(out, (std::vector<int16_t>{3, 4, -3, -4}));
    // One channel of two, as it is.
    ConvertChannels(stereo, 2, 4, 1, &out, ChannelPick::kLeft);
    EXPECT_EQ(out, (std::vector<int16_t>{3, -3, 32767, -32768}));
    ConvertChannels(stereo, 2, 4, 1, &out, ChannelPick::kRight);
    EXPECT_EQ(out, (std::vector<int16_t>{4, -4, 32767, -32767}));
    // With a single input channel the pick has no effect.
    ConvertChannels(mono, 1, 3, 1, &out, ChannelPick::kRight);
    EXPECT_EQ(out, (std::vector<int16_t>{1, -3, 32767}));
}

} // namespace
} // namespace zavdecode
