// SPDX-License-Identifier: BSD-2-Clause
// Real-encoder streams against an exact decoder: every Layer I and Layer II
// fixture (twolame, ffmpeg and the project's Layer I encoder) decodes through
// the public interface to what mpg123 decodes to 32-bit float, taken to this
// library's output scale (x 32767, rounded, clipped). The two exact decoders
// may differ by the rounding of single-precision arithmetic only: at most
// 0.1 LSB RMS and 1 LSB per sample.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/decoder/frame_walk.h"
#include "tests/support/fixtures.h"
#include "tests/support/fingerprints.h"
#include "tests/support/test_data.h"

namespace {

constexpr double kMaxRms = 0.1;
constexpr int kMaxDifference = 1;

class EncoderComparison : public ::testing::TestWithParam<FixtureRow> {};

TEST_P(EncoderComparison, MatchesExactDecoderAtLibraryScale) {
    const FixtureRow& row = GetParam();
    std::vector<uint8_t> bytes = ReadFixtureFile(row.file);
    ASSERT_FALSE(bytes.empty()) << "cannot read " << row.file;
    std::vector<float> reference = ReadFloat32(FixtureDir() + "/" + row.reference);
    ASSERT_FALSE(reference.empty()) << "cannot read " << row.reference;

    std::vector<FrameInfo> frames = WalkFrames(bytes);
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(frames.back().offset + size_t(frames.back().length), bytes.size())
        << "the fixture is not whole frames";

    DecodeResult result = DecodeBytes(bytes);
    ASSERT_EQ(result.createStatus, 0);
    EXPECT_EQ(result.finalStatus, ZAV_STATUS_END_OF_STREAM);
    ASSERT_EQ(result.codes, std::vector<int32_t>{ZAV_STATUS_END_OF_STREAM})
        << "codes other than the end of the stream";
    ASSERT_EQ(result.blocks.size(), frames.size());
    for (size_t i = 0; i < frames.size(); i++) {
        const DecodedBlock& b = result.blocks[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_EQ(b.channels, frames[i].channels());
        EXPECT_EQ(b.sampleRate, row.rate);
        EXPECT_EQ(b.bitRate, frames[i].bitRate);
        EXPECT_EQ(b.samples.size(), size_t(b.channels) * (row.layer == 1 ? 384u : 1152u));
    }

    // mpg123 leaves out a leading Xing/Info frame; compare from the same frame.
    size_t skip = IsInfoFrame(bytes, frames[0]) ? 1 : 0;
    std::vector<int16_t> decoded = Concatenate(
        std::vector<DecodedBlock>(result.blocks.begin() + long(skip), result.blocks.end()));
    std::vector<int16_t> expected = FloatToLibraryScale(reference);
    EXPECT_EQ(decoded.size(), expected.size()) << "the reference has another length";
    size_t n = decoded.size() < expected.size() ? decoded.size() : expected.size();
    PcmDifference d = Compare(decoded.data(), expected.data(), n);

    const std::string pcm = Hex(HashBlocks(result.blocks));
    std::printf("    %-46s %4zu frames  RMS %.4f  max %d  pcm %s\n", row.file.c_str(),
                frames.size(), d.rms, d.maxAbs, pcm.c_str());
    RecordProperty("rms", std::to_string(d.rms));
    RecordProperty("max", d.maxAbs);
    RecordProperty("pcm", pcm);

    EXPECT_LE(d.rms, kMaxRms);
    EXPECT_LE(d.maxAbs, kMaxDifference);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EncoderComparison, ::testing::ValuesIn(FixtureRows({1, 2})),
                         [](const ::testing::TestParamInfo<FixtureRow>& info) {
                             return FixtureCaseName(info.param);
                         });
// Without fixtures there are no cases; the test below says why.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EncoderComparison);

TEST(EncoderFixtures, ManifestListsLayerIAndLayerIIStreams) {
    ZAV_NEED_FIXTURES();
    EXPECT_FALSE(FixtureRows({1, 2}).empty()) << "the manifest lists no Layer I or II fixture";
}

} // namespace
