// SPDX-License-Identifier: BSD-2-Clause
// Every Layer III stream of the conformance set, decoded through the public
// interface and compared with its reference decode.
//
// The references have full scale 32768; the library's output scale is 32767.
// That difference alone moves loud material by up to a few tenths of an LSB,
// which on its own can exceed the RMS limit of full accuracy. So each stream is
// decoded twice: once as shipped (reported, and held to max 2 LSB), and once
// with the synthesis window at the references' scale, which is where the
// full-accuracy limits of ISO/IEC 11172-4 apply.
#include <gtest/gtest.h>

#include "tests/support/reference_scale.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/decoder/decoder_tables.h"
#include "tests/layer3/stream_decode.h"
#include "tests/support/test_data.h"

namespace {

constexpr double kFullAccuracyRms = 0.2887; // 2^-15 / sqrt(12) of full scale, in LSB
constexpr int kFullAccuracyMax = 2;

struct Alignment {
    size_t skippedBlocks = 0;
    PcmDifference difference;
};

// A reference may leave out leading frames whose reservoir reaches before the
// stream's start: drop up to four of the library's blocks, keep the best fit.
Alignment AlignByBlocks(const std::vector<DecodedBlock>& blocks, const std::vector<int16_t>& ref) {
    Alignment best;
    best.difference.rms = 1e300;
    for (size_t skip = 0; skip <= 4 && skip < blocks.size(); skip++) {
        std::vector<int16_t> ours;
        for (size_t b = skip; b < blocks.size(); b++)
            ours.insert(ours.end(), blocks[b].samples.begin(), blocks[b].samples.end());
        size_t n = ours.size() < ref.size() ? ours.size() : ref.size();
        PcmDifference d = Compare(ours.data(), ref.data(), n);
        if (n > 0 && d.rms < best.difference.rms) {
            best.skippedBlocks = skip;
            best.difference = d;
        }
    }
    return best;
}

class Layer3Conformance : public testing::TestWithParam<const char*> {};

TEST_P(Layer3Conformance, FullAccuracy) {
    const std::string shared = SharedDir();
    if (shared.empty()) GTEST_SKIP() << "../shared/vectors not found: conformance vectors skipped";
    const std::string name = GetParam();
    std::vector<uint8_t> bits;
    ASSERT_TRUE(ReadFile(shared + "/vectors/" + name + ".bit", &bits)) << name;
    std::vector<int16_t> ref = ReadPcm16(shared + "/vectors/" + name + ".pcm");
    ASSERT_FALSE(ref.empty()) << name;

    StreamDecode decode = DecodeStream(bits);
    const DecodeResult& shipped = decode.result;
    ASSERT_EQ(shipped.createStatus, 0);
    EXPECT_EQ(shipped.finalStatus, ZAV_STATUS_END_OF_STREAM);
    EXPECT_TRUE(shipped.codes.size() == 1) << name << ": codes other than the final -20";
    ASSERT_FALSE(shipped.blocks.empty());
    Alignment a = AlignByBlocks(shipped.blocks, ref);

    DecodeResult scaled = DecodeAtReferenceScale(bits);
    ASSERT_EQ(scaled.blocks.size(), shipped.blocks.size());
    Alignment s = AlignByBlocks(scaled.blocks, ref);

    std::printf("[ vector   ] %-13s %3zu blocks, skipped %zu, %6zu samples: scale 32768 RMS %.4f "
                "max %d | as shipped RMS %.4f max %d\n",
                name.c_str(), shipped.blocks.size(), s.skippedBlocks, s.difference.compared,
                s.difference.rms, s.difference.maxAbs, a.difference.rms, a.difference.maxAbs);
    EXPECT_EQ(s.skippedBlocks, a.skippedBlocks);
    EXPECT_GT(s.difference.compared, ref.size() / 2);
    EXPECT_LT(s.difference.rms, kFullAccuracyRms) << name;
    EXPECT_LE(s.difference.maxAbs, kFullAccuracyMax) << name;
    EXPECT_LE(a.difference.maxAbs, kFullAccuracyMax) << name;
    const BlockStats& b = decode.stats;
    std::printf(
        "[ blocks   ] %-13s long %lld start %lld short %lld (mixed %lld) stop %lld | ms %lld "
        "intensity %lld | reservoir %lld\n",
        name.c_str(), (long long)b.normal, (long long)b.start, (long long)b.shortBlocks,
        (long long)b.mixed, (long long)b.stop, (long long)b.midSide, (long long)b.intensity,
        (long long)b.reservoir);
    CheckFingerprint(name, Fingerprint(bits, shipped.blocks));
}

INSTANTIATE_TEST_SUITE_P(Vectors, Layer3Conformance,
                         testing::Values("l3-compl", "l3-he_mode", "l3-hecommon", "l3-si",
                                         "l3-test46", "M2L3_compl24"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

} // namespace
