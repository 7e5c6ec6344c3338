// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tools/zavdecode/sample_format.h"

namespace zavdecode {
namespace {

// Rebuilds sample i from its four bytes, lowest first, by shifts, so the expected byte order is
// stated here and not taken from the host. The index counts samples, not bytes.
float FloatAt(const std::vector<uint8_t>& b, size_t i) {
    uint32_t bits = uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 |
                    uint32_t(b[4 * i + 2]) << 16 | uint32_t(b[4 * i + 3]) << 24;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The packed bytes of n samples.
template <typename Sample>
std::vector<uint8_t> Packed(const Sample* s, size_t n, SampleFormat format) {
    std::vector<uint8_t> b(n * size_t(BytesPerSample(format)));
    PackSamples(s, n, format, b.data());
    return b;
}

TEST(SampleFormat, DecodedSamplesAreWidenedExactly) {
    const int16_t s[] = {0, 1, -1, 32767, -32768};
    std::vector<uint8_t> b = Packed(s, 5, SampleFormat::kS16);
    EXPECT_EQ(b, (std::vector<uint8_t>{0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));
    // A 16-bit sample lands in the upper two bytes with a zero byte below: 1 becomes 0, 1, 0,
    // which is 256 steps of 24 bits and the same level.
    b = Packed(s, 5, SampleFormat::kS24);
    EXPECT_EQ(b,
              (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0x7F, 0, 0, 0x80}));
    b = Packed(s, 5, SampleFormat::kS32);
    EXPECT_EQ(b, (std::vector<uint8_t>{0,    0,    0, 0, 0,    0,    1, 0, 0, 0,
                                       0xFF, 0xFF, 0, 0, 0xFF, 0x7F, 0, 0, 0, 0x80}));
    b = Packed(s, 5, SampleFormat::kF32);
    // Full scale is 32768, so -32768 gives exactly -1 while 32767 stays just below 1. These
    // quotients fit a float without rounding, hence the exact comparison.
    const float want[] = {0.0f, 1.0f / 32768, -1.0f / 32768, 32767.0f / 32768, -1.0f};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(FloatAt(b, i), want[i]) << i;
}

TEST(SampleFormat, ResampledSamplesAreRoundedAtTheFormatsPrecision) {
    // In 16-bit units: ties go to even at each format's own step; the
    // integers clip to their range, floats do not.
    const double v[] = {0.5, 1.5, 0.25 + 1.0 / 512, -3.75, 40000.0, -40000.0};
    std::vector<uint8_t> b = Packed(v, 6, SampleFormat::kS16);
    // 0.5 goes to 0 and 1.5 to 2, the even neighbours; -3.75 goes to -4, stored as FC FF; the last
    // two values clip to 7FFF and 8000.
    EXPECT_EQ(b, (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));
    b = Packed(v, 6, SampleFormat::kS24);
    // 128, 384, 64 + 0.5 -> 64, -960, the largest and the smallest.
    EXPECT_EQ(b, (std::vector<uint8_t>{0x80, 0, 0, 0x80, 1, 0, 0x40, 0, 0, 0x40, 0xFC, 0xFF, 0xFF,
                                       0xFF, 0x7F, 0, 0, 0x80}));
    b = Packed(v, 6, SampleFormat::kF32);
    EXPECT_EQ(FloatAt(b, 2), float((0.25 + 1.0 / 512) / 32768));
    // 40000 / 32768 is about 1.22: a float keeps what lies above full scale.
    EXPECT_EQ(FloatAt(b, 4), float(40000.0 / 32768));
    EXPECT_EQ(ToSample(std::nan("")), -32768);
}

TEST(SampleFormat, Names) {
    for (SampleFormat f :
         {SampleFormat::kS16, SampleFormat::kS24, SampleFormat::kS32, SampleFormat::kF32}) {
        SampleFormat back;
        ASSERT_TRUE(ParseSampleFormat(SampleFormatName(f), &back));
        EXPECT_EQ(back, f);
    }
    SampleFormat unused;
    EXPECT_FALSE(ParseSampleFormat("u8", &unused));
    EXPECT_EQ(BytesPerSample(SampleFormat::kS24), 3);
}

} // namespace
} // namespace zavdecode
