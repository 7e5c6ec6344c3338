// SPDX-License-Identifier: BSD-2-Clause
// Every Layer I and Layer II conformance stream beside the project decodes
// within full accuracy of its reference: RMS difference below 2^-15 / sqrt(12)
// of full scale (0.2887 LSB) and no sample more than 2 LSB off.
//
// The references have full scale 32768, the library 32767. On loud material
// that difference alone costs more than the RMS limit, so the limits are
// applied to a decode with the window at the references' scale; the decode as
// shipped is reported beside it and held to the 2 LSB limit.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/reference_scale.h"

#include "audio/decoder/decoder_tables.h"
#include "tests/support/test_data.h"

namespace {

struct Vector {
    std::string file;
    std::string layer;
    int sampleRate;
    size_t frames;
};

std::vector<Vector> LayerIAndIIVectors(const std::string& dir) {
    std::vector<Vector> out;
    std::vector<std::vector<std::string>> rows = ReadTsv(dir + "/vectors/manifest.tsv");
    for (size_t r = 1; r < rows.size(); r++) {
        const std::vector<std::string>& row = rows[r];
        if (row.size() < 8 || (row[1] != "I" && row[1] != "II")) continue;
        out.push_back({row[0], row[1], std::stoi(row[3]), size_t(std::stoul(row[7]))});
    }
    return out;
}

std::string Stem(const std::string& file) {
    return file.substr(0, file.rfind('.'));
}

PcmDifference Against(const std::vector<DecodedBlock>& blocks,
                      const std::vector<int16_t>& reference) {
    const std::vector<int16_t> pcm = Concatenate(blocks);
    const size_t n = std::min(pcm.size(), reference.size());
    EXPECT_GT(n, reference.size() / 2) << "far less PCM than the reference holds";
    return Compare(pcm.data(), reference.data(), n);
}

TEST(Conformance, LayerIAndIIVectorsMeetFullAccuracy) {
    const std::string dir = SharedDir();
    if (dir.empty())
        GTEST_SKIP() << "../shared/vectors is not there: no conformance streams to decode";
    const std::vector<Vector> vectors = LayerIAndIIVectors(dir);
    ASSERT_FALSE(vectors.empty()) << "the manifest lists no Layer I or II stream";
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.file);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadFile(dir + "/vectors/" + v.file, &bytes));
        const std::vector<int16_t> reference = ReadPcm16(dir + "/vectors/" + Stem(v.file) + ".pcm");
        ASSERT_FALSE(reference.empty());

        DecodeResult result = DecodeBytes(bytes);
        ASSERT_EQ(result.createStatus, 0);
        EXPECT_EQ(result.finalStatus, ZAV_STATUS_END_OF_STREAM);
        EXPECT_EQ(result.blocks.size(), v.frames);
        for (const DecodedBlock& b : result.blocks) {
            ASSERT_EQ(b.sampleRate, v.sampleRate);
            ASSERT_EQ(b.samples.size(), size_t(b.channels) * (v.layer == "I" ? 384 : 1152));
        }
        const PcmDifference shipped = Against(result.blocks, reference);
        const PcmDifference exact = Against(DecodeAtReferenceScale(bytes).blocks, reference);
        std::printf(
            "[ vector   ] %-14s Layer %-2s %5d Hz %3zu frames %7zu samples | scale 32768: RMS %.4f "
            "max %d | as shipped (32767): RMS %.4f max %d\n",
            v.file.c_str(), v.layer.c_str(), v.sampleRate, result.blocks.size(), exact.compared,
            exact.rms, exact.maxAbs, shipped.rms, shipped.maxAbs);
        EXPECT_LT(exact.rms, 0.2887);
        EXPECT_LE(exact.maxAbs, 2);
        EXPECT_LE(shipped.maxAbs, 2);
    }
}

TEST(Conformance, WindowBoundariesDoNotChangeThePcm) {
    // Leading bytes before the stream move every window boundary to another
    // place in the frames; deliveries of other sizes, each at least as long as
    // a frame, move them too. The PCM stays the same.
    const std::string dir = SharedDir();
    if (dir.empty())
        GTEST_SKIP() << "../shared/vectors is not there: no conformance streams to decode";
    const std::vector<std::vector<int32_t>> deliveries = {
        {1000}, {4096}, {32767}, {1000, 4096, 32767}};
    for (const Vector& v : LayerIAndIIVectors(dir)) {
        SCOPED_TRACE(v.file);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadFile(dir + "/vectors/" + v.file, &bytes));
        const std::vector<int16_t> plain = Concatenate(DecodeBytes(bytes).blocks);
        ASSERT_FALSE(plain.empty());
        for (size_t lead :
             {size_t(1), size_t(2), size_t(3), size_t(517), size_t(20001), size_t(32767)}) {
            std::vector<uint8_t> shifted(lead, 0);
            shifted.insert(shifted.end(), bytes.begin(), bytes.end());
            EXPECT_EQ(Concatenate(DecodeBytes(shifted).blocks), plain) << lead << " leading bytes";
        }
        for (const std::vector<int32_t>& sizes : deliveries)
            EXPECT_EQ(Concatenate(DecodeBytes(bytes, sizes).blocks), plain)
                << "deliveries of " << sizes[0];
        // Deliveries shorter than a frame garble the frames that straddle them.
        DecodeResult tiny = DecodeBytes(bytes, {100});
        EXPECT_EQ(tiny.finalStatus, ZAV_STATUS_END_OF_STREAM);
        EXPECT_NE(Concatenate(tiny.blocks), plain);
    }
}

} // namespace
