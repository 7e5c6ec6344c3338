// SPDX-License-Identifier: BSD-2-Clause
// Frame and side-information lengths from the header, and the rate tables
// they are computed from.
#include <ostream>
#include <gtest/gtest.h>

#include "audio/decoder/frame_header.h"
#include "tests/support/bit_writer.h"

namespace {

struct LengthCase {
    const char* name;
    HeaderFields fields;
    int32_t bitRate, sampleRate, frameLength, sideInfo;
};
// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case instead
// of the bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

HeaderFields Fields(int version, int layerCode, int bitRateIndex, int samplingIndex, int padding,
                    int mode) {
    HeaderFields h;
    h.version = version;
    h.layerCode = layerCode;
    h.bitRateIndex = bitRateIndex;
    h.samplingIndex = samplingIndex;
    h.padding = padding;
    h.mode = mode;
    return h;
}

// clang-format off
const LengthCase kCases[] = {
    // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz: 144 x 128000 / 44100 = 417.9.
    {"Mpeg1L3_128k_44k",         Fields(3, 1, 9, 0, 0, 0),  128000, 44100, 417, 32},
    {"Mpeg1L3_128k_44k_Padded",  Fields(3, 1, 9, 0, 1, 1),  128000, 44100, 418, 32},
    {"Mpeg1L3_128k_44k_Mono",    Fields(3, 1, 9, 0, 0, 3),  128000, 44100, 417, 17},
    // MPEG-1 Layer I, 448 kbit/s, 32 kHz: (12 x 448000 / 32000) x 4.
    {"Mpeg1L1_448k_32k",         Fields(3, 3, 14, 2, 0, 0), 448000, 32000, 672, 0},
    {"Mpeg1L1_32k_44k_Padded",   Fields(3, 3, 1, 0, 1, 0),  32000,  44100, 36, 0},
    // MPEG-2 Layer III, 8 kbit/s, 24 kHz, one channel: 72 x 8000 / 24000.
    {"Mpeg2L3_8k_24k_Mono",      Fields(2, 1, 1, 1, 0, 3),  8000,   24000, 24, 9},
    {"Mpeg2L3_160k_22k_Stereo",  Fields(2, 1, 14, 0, 0, 0), 160000, 22050, 522, 17},
    {"Mpeg1L2_384k_32k",         Fields(3, 2, 14, 2, 0, 0), 384000, 32000, 1728, 0},
    {"Mpeg2L2_8k_16k",           Fields(2, 2, 1, 2, 1, 3),  8000,   16000, 73, 0},
    {"Mpeg2L1_256k_16k",         Fields(2, 3, 14, 2, 0, 0), 256000, 16000, 768, 0},
    // The 2.5 extension, Layer II, 128 kbit/s, 8 kHz: 2304 bytes.
    {"Mpeg25L2_128k_8k",         Fields(0, 2, 12, 2, 0, 0), 128000, 8000,  2304, 0},
};
// clang-format on

class FrameLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(FrameLengthTest, LengthsFollowFromTheHeader) {
    const LengthCase& c = GetParam();
    FrameHeader h{};
    // Going through the packed word makes a field read from the wrong bits show up as a wrong rate
    // or length.
    SplitHeaderWord(HeaderWord(c.fields), &h);
    int32_t bitRate = LookupBitRate(h.version, h.layerCode, h.bitRateIndex);
    int32_t sampleRate = LookupSampleRate(h.version, h.samplingIndex);
    EXPECT_EQ(bitRate, c.bitRate);
    EXPECT_EQ(sampleRate, c.sampleRate);
    EXPECT_EQ(FrameLength(h, bitRate, sampleRate), c.frameLength);
    EXPECT_EQ(SideInfoLength(h), c.sideInfo);
}

// The case names become test name suffixes, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, FrameLengthTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RateTables, FreeFormatForbiddenAndReservedGiveZero) {
    for (int layer = 1; layer <= 3; layer++) {
        for (int version : {0, 2, 3}) {
            EXPECT_EQ(LookupBitRate(version, layer, 0), 0);
            EXPECT_EQ(LookupBitRate(version, layer, 15), 0);
        }
        EXPECT_EQ(LookupBitRate(1, layer, 5), 0) << "reserved version";
    }
    EXPECT_EQ(LookupBitRate(3, 0, 5), 0) << "reserved layer";
    for (int version = 0; version < 4; version++) EXPECT_EQ(LookupSampleRate(version, 3), 0);
    for (int index = 0; index < 3; index++) EXPECT_EQ(LookupSampleRate(1, index), 0);
}

TEST(RateTables, BitRatesByVersionGroupAndLayer) {
    // Index 1..14 in kbit/s, by the tables of the two standards.
    const int mpeg1[3][14] = {{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                              {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                              {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    const int lowLayerI[14] = {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
    const int lowOthers[14] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    for (int i = 1; i <= 14; i++) {
        for (int layer = 1; layer <= 3; layer++) {
            int layerCode = 4 - layer;
            // Rows go by layer number but the lookup takes the code: Layer III at index 9 is code
            // 1 and mpeg1[2][8], 128 kbit/s.
            EXPECT_EQ(LookupBitRate(3, layerCode, i), mpeg1[layer - 1][i - 1] * 1000);
            for (int version : {0, 2})
                EXPECT_EQ(LookupBitRate(version, layerCode, i),
                          (layer == 1 ? lowLayerI : lowOthers)[i - 1] * 1000);
        }
    }
    // Rows are indexed by version code, so the reserved version 1 is the row of zeros.
    const int rates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    for (int version = 0; version < 4; version++)
        for (int index = 0; index < 3; index++)
            EXPECT_EQ(LookupSampleRate(version, index), rates[version][index]);
}

TEST(RateTables, ChannelsAndBoundByMode) {
    EXPECT_EQ(ChannelCount(0), 2);
    EXPECT_EQ(ChannelCount(1), 2);
    EXPECT_EQ(ChannelCount(2), 2);
    EXPECT_EQ(ChannelCount(3), 1);
    for (int ext = 0; ext < 4; ext++) {
        EXPECT_EQ(BoundForMode(0, ext), 32);
        // Joint stereo gives 4, 8, 12 or 16 by extension; in the other modes the extension must
        // have no effect.
        EXPECT_EQ(BoundForMode(1, ext), 4 * (ext + 1));
        EXPECT_EQ(BoundForMode(2, ext), 32);
        EXPECT_EQ(BoundForMode(3, ext), 0);
    }
}

} // namespace
