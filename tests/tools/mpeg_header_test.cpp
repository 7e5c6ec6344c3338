// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include "tools/host/mpeg_header.h"

namespace zavhost {
namespace {

TEST(MpegHeader, Layer3Mpeg1) {
    MpegHeader h;
    ASSERT_TRUE(ParseMpegHeader(0xFFFB9064, &h));
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.layer, 3);
    EXPECT_EQ(h.bitRate, 128000);
    EXPECT_EQ(h.sampleRate, 44100);
    EXPECT_EQ(h.mode, 1);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.frameLength, 417);
    EXPECT_EQ(h.sideInfoLength, 32);
    EXPECT_EQ(h.samplesPerFrame, 1152);
    EXPECT_FALSE(h.errorCheck);
    ASSERT_TRUE(ParseMpegHeader(0xFFFB9264, &h));
    EXPECT_EQ(h.frameLength, 418);
}

TEST(MpegHeader, Layer1AtThirtyTwoKilohertz) {
    // 448 kbit/s at 32000 Hz: (12 x 448000 / 32000) x 4 = 672 bytes.
    MpegHeader h;
    ASSERT_TRUE(ParseMpegHeader(0xFFFFE800, &h));
    EXPECT_EQ(h.layer, 1);
    EXPECT_EQ(h.bitRate, 448000);
    EXPECT_EQ(h.sampleRate, 32000);
    EXPECT_EQ(h.frameLength, 672);
    EXPECT_EQ(h.samplesPerFrame, 384);
    EXPECT_FALSE(h.errorCheck); // protection bit set: no check word
    ASSERT_TRUE(ParseMpegHeader(0xFFFEE800, &h));
    EXPECT_TRUE(h.errorCheck);
}

TEST(MpegHeader, LowerSamplingFrequencies) {
    // MPEG-2 Layer III, 8 kbit/s, 24000 Hz, single channel: 72 x 8000 / 24000 = 24 bytes.
    MpegHeader h;
    ASSERT_TRUE(ParseMpegHeader(0xFFF314C0, &h));
    EXPECT_EQ(h.version, 2);
    EXPECT_EQ(h.sampleRate, 24000);
    EXPECT_EQ(h.frameLength, 24);
    EXPECT_EQ(h.sideInfoLength, 9);
    EXPECT_EQ(h.samplesPerFrame, 576);
    EXPECT_EQ(h.channels, 1);
    // The 2.5 extension is recognised (the decoder refuses it, not the scan).
    ASSERT_TRUE(ParseMpegHeader(0xFFE31840, &h));
    EXPECT_EQ(h.version, 25);
    EXPECT_EQ(h.sampleRate, 8000);
}

TEST(MpegHeader, Rejects) {
    MpegHeader h;
    EXPECT_FALSE(ParseMpegHeader(0xFFFB0064, &h)); // free format
    EXPECT_FALSE(ParseMpegHeader(0xFFFBF064, &h)); // bit-rate index 15
    EXPECT_FALSE(ParseMpegHeader(0xFFFB9C64, &h)); // sampling index 3
    EXPECT_FALSE(ParseMpegHeader(0xFFF99064, &h)); // layer 0
    EXPECT_FALSE(ParseMpegHeader(0xFFEB9064, &h)); // reserved version
    EXPECT_FALSE(ParseMpegHeader(0x7FFB9064, &h)); // no sync
}

TEST(MpegHeader, TemplateKeepsStreamConstants) {
    EXPECT_EQ(StreamTemplate(0xFFFB9064), StreamTemplate(0xFFFBA2C4));
    EXPECT_NE(StreamTemplate(0xFFFB9064), StreamTemplate(0xFFFB9464)); // other sample rate
    EXPECT_EQ(StreamTemplate(0xFFFB9064), 0xFFFA0000u);
}

} // namespace
} // namespace zavhost
