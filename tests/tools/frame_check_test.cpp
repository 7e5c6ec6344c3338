// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <vector>

#include "tools/zavdecode/frame_check.h"

namespace zavdecode {

using zavhost::MpegHeader;
using zavhost::ParseMpegHeader;

namespace {

TEST(FrameCheck, Crc16OfTheCheckWord) {
    // x^16 + x^15 + x^2 + 1 from all ones, not reflected: the check value
    // of the nine digits.
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(CheckWordCrc(digits, 72), 0xAEE7);
    // Bit by bit: a split anywhere continues the same sum.
    EXPECT_EQ(CheckWordCrc(digits + 4, 40, CheckWordCrc(digits, 32)), 0xAEE7);
}

// A Layer III frame (MPEG-1, 44.1 kHz, mono: 17 bytes of side information)
// with its check word made over the side information, then the word checked.
TEST(FrameCheck, Layer3CoversTheSideInformation) {
    std::vector<uint8_t> frame(417, 0x11);
    const uint8_t header[] = {0xFF, 0xFA, 0x90, 0xC0}; // protection bit clear
    std::copy(header, header + 4, frame.begin());
    MpegHeader h;
    ASSERT_TRUE(ParseMpegHeader(0xFFFA90C0u, &h));
    ASSERT_TRUE(h.errorCheck);
    uint16_t crc = CheckWordCrc(&frame[2], 16);
    crc = CheckWordCrc(&frame[6], 17 * 8, crc);
    frame[4] = uint8_t(crc >> 8);
    frame[5] = uint8_t(crc);
    EXPECT_EQ(CheckWordMatches(frame.data(), frame.size(), h), true);
    frame[6 + 17] ^= 1; // main data: not covered
    EXPECT_EQ(CheckWordMatches(frame.data(), frame.size(), h), true);
    frame[6 + 16] ^= 1; // the last byte of the side information
    EXPECT_EQ(CheckWordMatches(frame.data(), frame.size(), h), false);
    // Too few bytes to tell, and a frame without a check word.
    EXPECT_FALSE(CheckWordMatches(frame.data(), 20, h));
    MpegHeader unprotected;
    ASSERT_TRUE(ParseMpegHeader(0xFFFB90C0u, &unprotected));
    EXPECT_FALSE(CheckWordMatches(frame.data(), frame.size(), unprotected));
}

} // namespace
} // namespace zavdecode
