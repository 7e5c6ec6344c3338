// Every Layer III stream of the conformance set, decoded through the public
// interface and compared with its reference decode.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_data.h"

namespace {

struct Alignment {
    size_t skippedBlocks = 0;
    PcmDifference difference;
};

// The reference may leave out leading frames whose reservoir reaches before
// the stream's start: try dropping whole blocks of ours and keep the best fit.
Alignment AlignByBlocks(const std::vector<DecodedBlock>& blocks, const std::vector<int16_t>& ref) {
    Alignment best;
    best.difference.rms = 1e300;
    size_t skippedSamples = 0;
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
        skippedSamples += blocks[skip].samples.size();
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

    DecodeResult result = DecodeBytes(bits);
    ASSERT_EQ(result.createStatus, 0);
    EXPECT_EQ(result.finalStatus, ZAV_STATUS_END_OF_STREAM);
    ASSERT_FALSE(result.blocks.empty());

    Alignment a = AlignByBlocks(result.blocks, ref);
    std::printf("[ vector   ] %-16s blocks %zu, skipped %zu, compared %zu samples: RMS %.4f LSB, "
                "max %d LSB\n",
                name.c_str(), result.blocks.size(), a.skippedBlocks, a.difference.compared,
                a.difference.rms, a.difference.maxAbs);
    EXPECT_GT(a.difference.compared, ref.size() / 2);
    EXPECT_LT(a.difference.rms, 0.2887) << name;
    EXPECT_LE(a.difference.maxAbs, 2) << name;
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
