// SPDX-License-Identifier: BSD-2-Clause
// Every conformance stream beside the project, decoded whole through the
// public interface by this binary's build and compared with its reference
// decode: a table over the vectors, built once per library build.
//
// zavgen is held to full accuracy (ISO/IEC 11172-4): RMS difference below
// 2^-15 / sqrt(12) of full scale (0.2887 LSB) and no sample more than 2 LSB
// off. The references have full scale 32768, the library 32767; on loud
// material that difference alone costs more than the RMS limit, so the limits
// apply to a decode with the window at the references' scale, and the decode
// as shipped is reported beside it and held to the 2 LSB limit. zavopt, whose
// synthesis is 16-bit fixed point, is held to limited accuracy: RMS below
// 2^-11 / sqrt(12) of full scale.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/reference_alignment.h"
#include "tests/support/test_data.h"
#include "tests/support/vectors.h"

#if !ZAV_FIXED_POINT
#include "tests/support/reference_scale.h"
#endif

namespace {

struct BuildLimits {
    const char* build;
    bool atReferenceScale; // the limits apply to the decode at the references' scale
    double maxRms;         // LSB
    int maxDifference;     // LSB, per sample; 0: not limited
};

constexpr BuildLimits kBuilds[] = {
    {"zavgen", true, 0.2887, 2}, // full accuracy
    {"zavopt", false, 4.62, 0},  // limited accuracy
};
constexpr const BuildLimits& kThisBuild = kBuilds[ZAV_FIXED_POINT ? 1 : 0];

size_t SamplesPerChannel(const ConformanceVector& v) {
    if (v.layer == "I") return 384;
    if (v.layer == "III" && v.sampleRate < 32000) return 576; // MPEG-2 Layer III
    return 1152;
}

class Conformance : public testing::TestWithParam<ConformanceVector> {};

TEST_P(Conformance, MeetsTheAccuracyOfTheBuild) {
    const ConformanceVector& v = GetParam();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFile(v.path, &bytes)) << v.path;
    const std::vector<int16_t> reference = ReadPcm16(v.referencePath);
    ASSERT_FALSE(reference.empty()) << v.referencePath;

    const DecodeResult shipped = DecodeBytes(bytes);
    ASSERT_EQ(shipped.createStatus, 0);
    EXPECT_EQ(shipped.codes, std::vector<int32_t>{ZAV_STATUS_END_OF_STREAM})
        << "codes other than the end of the stream";
    EXPECT_EQ(shipped.blocks.size(), v.frames);
    for (const DecodedBlock& b : shipped.blocks) {
        ASSERT_EQ(b.sampleRate, v.sampleRate);
        ASSERT_EQ(b.samples.size(), size_t(b.channels) * SamplesPerChannel(v));
    }
    const Alignment asShipped = AlignToReference(shipped.blocks, reference);
    // Only a Layer III reference leaves frames out.
    if (v.layer != "III") {
        EXPECT_EQ(asShipped.skippedBlocks, 0u);
    }

    Alignment held = asShipped;
#if !ZAV_FIXED_POINT
    const DecodeResult scaled = DecodeAtReferenceScale(bytes);
    ASSERT_EQ(scaled.blocks.size(), shipped.blocks.size());
    held = AlignToReference(scaled.blocks, reference);
    EXPECT_EQ(held.skippedBlocks, asShipped.skippedBlocks);
#endif
    std::printf("[ vector   ] %s %-16s Layer %-3s %5d Hz %3zu blocks, skipped %zu, %7zu samples | "
                "as shipped: RMS %.4f max %d",
                kThisBuild.build, v.file.c_str(), v.layer.c_str(), v.sampleRate,
                shipped.blocks.size(), asShipped.skippedBlocks, asShipped.difference.compared,
                asShipped.difference.rms, asShipped.difference.maxAbs);
    if (kThisBuild.atReferenceScale)
        std::printf(" | scale 32768: RMS %.4f max %d", held.difference.rms, held.difference.maxAbs);
    std::printf("\n");
    EXPECT_GT(held.difference.compared, reference.size() / 2) << "far less PCM than the reference";
    EXPECT_LT(held.difference.rms, kThisBuild.maxRms);
    if (kThisBuild.maxDifference > 0) {
        EXPECT_LE(held.difference.maxAbs, kThisBuild.maxDifference);
        EXPECT_LE(asShipped.difference.maxAbs, kThisBuild.maxDifference);
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, Conformance, testing::ValuesIn(ConformanceVectors()),
                         [](const testing::TestParamInfo<ConformanceVector>& info) {
                             std::string name = info.param.Stem();
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });
// Without ../shared there are no cases; the test below says why.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Conformance);

TEST(ConformanceVectors, ManifestListsEveryLayer) {
    if (SharedDir().empty())
        GTEST_SKIP() << "../shared/vectors is not there: no conformance streams to decode";
    for (const char* layer : {"I", "II", "III"})
        EXPECT_FALSE(ConformanceVectors({layer}).empty()) << "no Layer " << layer << " vector";
}

} // namespace
