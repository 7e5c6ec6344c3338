// SPDX-License-Identifier: BSD-2-Clause
// Real-encoder streams against an exact decoder: every Layer III fixture
// (lame at every sampling rate, CBR, VBR and ABR, every channel mode) decodes
// through the public interface to what mpg123 decodes to 32-bit float, taken
// to this library's output scale (x 32767, rounded, clipped). The two
// decoders may differ by the rounding of single-precision arithmetic only: at
// most 0.1 LSB RMS and 1 LSB per sample, after aligning by whole frames
// (mpg123 leaves out lame's Info frame).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/layer3/stream_decode.h"

namespace {

constexpr double kMaxRms = 0.1;
constexpr int kMaxDifference = 1;

class Layer3EncoderComparison : public testing::TestWithParam<FixtureRow> {};

TEST_P(Layer3EncoderComparison, MatchesExactDecoderAtLibraryScale) {
    const FixtureRow& row = GetParam();
    const std::vector<uint8_t> bytes = ReadFixtureFile(row.file);
    ASSERT_FALSE(bytes.empty()) << "cannot read " << row.file;
    std::vector<float> reference = ReadFloat32(FixtureDir() + "/" + row.reference);
    ASSERT_FALSE(reference.empty()) << row.reference;

    StreamDecode d = DecodeStream(bytes);
    ASSERT_EQ(d.result.createStatus, 0);
    ASSERT_EQ(d.result.codes, std::vector<int32_t>{ZAV_STATUS_END_OF_STREAM})
        << "codes other than the end of the stream";
    ASSERT_GT(d.result.blocks.size(), 2u);
    const int expectedChannels = row.mode == "mono" ? 1 : 2;
    const size_t perChannel = row.rate >= 32000 ? 1152 : 576;
    for (const DecodedBlock& b : d.result.blocks) {
        ASSERT_EQ(b.channels, expectedChannels);
        ASSERT_EQ(b.sampleRate, row.rate);
        ASSERT_EQ(b.samples.size(), perChannel * size_t(b.channels));
    }

    const std::vector<int16_t> expected = FloatToLibraryScale(reference);
    size_t best = 0;
    PcmDifference diff;
    diff.rms = 1e300;
    for (size_t skip = 0; skip < 3; skip++) {
        std::vector<DecodedBlock> kept(d.result.blocks.begin() + long(skip), d.result.blocks.end());
        std::vector<int16_t> ours = Concatenate(kept);
        if (ours.size() != expected.size()) continue;
        PcmDifference candidate = Compare(ours.data(), expected.data(), ours.size());
        if (candidate.rms < diff.rms) {
            diff = candidate;
            best = skip;
        }
    }
    ASSERT_LT(diff.rms, 1e300) << "no whole-frame alignment gives the reference's length ("
                               << expected.size() << " samples)";
    const BlockStats& s = d.stats;
    std::printf("[ lame     ] %-40s %3zu frames, skip %zu: RMS %.4f max %d | blocks long %lld "
                "start %lld short %lld stop %lld | ms %lld reservoir %lld\n",
                row.file.c_str(), d.result.blocks.size(), best, diff.rms, diff.maxAbs,
                (long long)s.normal, (long long)s.start, (long long)s.shortBlocks,
                (long long)s.stop, (long long)s.midSide, (long long)s.reservoir);
    RecordProperty("rms", std::to_string(diff.rms));
    RecordProperty("max", diff.maxAbs);
    EXPECT_LE(diff.rms, kMaxRms) << row.notes;
    EXPECT_LE(diff.maxAbs, kMaxDifference) << row.notes;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Layer3EncoderComparison, testing::ValuesIn(FixtureRows({3})),
                         [](const testing::TestParamInfo<FixtureRow>& info) {
                             return FixtureCaseName(info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Layer3EncoderComparison);

// The fixture set covers what the comparison is meant to cover.
TEST(Layer3EncoderFixtures, CoverRatesModesAndBlockTypes) {
    ZAV_NEED_FIXTURES();
    const std::vector<FixtureRow> rows = FixtureRows({3});
    ASSERT_FALSE(rows.empty()) << "the manifest lists no Layer III fixture";
    std::map<int, int> rates;
    std::map<std::string, int> modes;
    BlockStats all;
    for (const FixtureRow& row : rows) {
        rates[row.rate]++;
        modes[row.mode]++;
        const std::vector<uint8_t> bytes = ReadFixtureFile(row.file);
        ASSERT_FALSE(bytes.empty()) << "cannot read " << row.file;
        BlockStats s = DecodeStream(bytes).stats;
        all.start += s.start;
        all.shortBlocks += s.shortBlocks;
        all.stop += s.stop;
        all.midSide += s.midSide;
        all.reservoir += s.reservoir;
    }
    for (int rate : {32000, 44100, 48000, 16000, 22050, 24000}) EXPECT_GT(rates[rate], 0) << rate;
    for (const char* mode : {"mono", "stereo", "joint", "dual"}) EXPECT_GT(modes[mode], 0) << mode;
    EXPECT_GT(all.start, 0);
    EXPECT_GT(all.shortBlocks, 0);
    EXPECT_GT(all.stop, 0);
    EXPECT_GT(all.midSide, 0);
    EXPECT_GT(all.reservoir, 0);
}

} // namespace
