// SPDX-License-Identifier: BSD-2-Clause
// Whole streams through the shipped libraries: zavopt against its own
// portable-path copy (bit for bit), against zavgen (a few LSB) and against
// the reference decodes (limited accuracy), on every stream, loud ones
// included. Uses the conformance vectors in ../shared and, where they have
// been made, the encoder-made fixtures (ZAV_REQUIRE_FIXTURES=1 makes their
// absence a failure).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/opt/loaded_library.h"
#include "tests/support/bit_writer.h"
#include "tests/support/test_data.h"

namespace {

// ISO/IEC 11172-4 limited accuracy: RMS below 2^-11 / sqrt(12) of full scale.
constexpr double kLimitedAccuracyRms = 4.62;

struct Stream {
    std::string name;
    std::string path;
    std::vector<int16_t> reference; // full scale 32768
};

std::vector<Stream> ConformanceVectors() {
    std::vector<Stream> streams;
    const std::string shared = SharedDir();
    if (shared.empty()) return streams;
    for (const auto& row : ReadTsv(shared + "/vectors/manifest.tsv")) {
        if (row.empty() || row[0] == "file") continue;
        std::string base = row[0].substr(0, row[0].size() - 4);
        streams.push_back({row[0], shared + "/vectors/" + row[0],
                           ReadPcm16(shared + "/vectors/" + base + ".pcm")});
    }
    return streams;
}

// The fixtures' references are float decodes; at full scale 32768 here.
std::vector<Stream> Fixtures() {
    std::vector<Stream> streams;
    const std::string dir = FixtureDir();
    if (dir.empty()) return streams;
    for (const auto& row : ReadTsv(dir + "/manifest.tsv")) {
        if (row.size() < 5 || row[0] == "file") continue;
        std::vector<int16_t> reference;
        for (float v : ReadFloat32(dir + "/" + row[4])) {
            double s = std::nearbyint(double(v) * 32768.0);
            reference.push_back(int16_t(std::max(-32768.0, std::min(32767.0, s))));
        }
        streams.push_back({row[0], dir + "/" + row[0], std::move(reference)});
    }
    return streams;
}

struct Decodes {
    DecodeResult gen, opt, scalar;
};

class OptStreams : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gen_ = new LoadedLibrary(ZAV_LIB_GEN);
        opt_ = new LoadedLibrary(ZAV_LIB_OPT);
        scalar_ = new LoadedLibrary(ZAV_LIB_OPT_SCALAR);
    }
    static void TearDownTestSuite() {
        delete gen_;
        delete opt_;
        delete scalar_;
        cache_.clear();
    }
    void SetUp() override {
        ASSERT_TRUE(gen_->loaded()) << ZAV_LIB_GEN << ": " << gen_->error();
        ASSERT_TRUE(opt_->loaded()) << ZAV_LIB_OPT << ": " << opt_->error();
        ASSERT_TRUE(scalar_->loaded()) << ZAV_LIB_OPT_SCALAR << ": " << scalar_->error();
    }

    // Each stream decoded once by each library, kept for the other tests.
    static const Decodes& Decode(const Stream& s) {
        auto found = cache_.find(s.path);
        if (found != cache_.end()) return found->second;
        std::vector<uint8_t> bytes;
        ReadFile(s.path, &bytes);
        Decodes& d = cache_[s.path];
        d.gen = gen_->Decode(bytes);
        d.opt = opt_->Decode(bytes);
        d.scalar = scalar_->Decode(bytes);
        return d;
    }

    static LoadedLibrary* gen_;
    static LoadedLibrary* opt_;
    static LoadedLibrary* scalar_;
    static std::map<std::string, Decodes> cache_;
};

LoadedLibrary* OptStreams::gen_ = nullptr;
LoadedLibrary* OptStreams::opt_ = nullptr;
LoadedLibrary* OptStreams::scalar_ = nullptr;
std::map<std::string, Decodes> OptStreams::cache_;

int Minimum(const std::vector<int16_t>& pcm) {
    return pcm.empty() ? 0 : *std::min_element(pcm.begin(), pcm.end());
}

// The library's blocks against a reference that may leave out up to four
// leading frames: the best fit over the blocks skipped.
struct Alignment {
    size_t skipped = 0;
    PcmDifference difference;
};

Alignment AlignToReference(const std::vector<DecodedBlock>& blocks,
                           const std::vector<int16_t>& ref) {
    Alignment best;
    best.difference.rms = 1e300;
    for (size_t skip = 0; skip <= 4 && skip < blocks.size(); skip++) {
        std::vector<int16_t> ours;
        for (size_t b = skip; b < blocks.size(); b++)
            ours.insert(ours.end(), blocks[b].samples.begin(), blocks[b].samples.end());
        const size_t n = std::min(ours.size(), ref.size());
        PcmDifference d = Compare(ours.data(), ref.data(), n);
        if (n > 0 && d.rms < best.difference.rms) best = {skip, d};
    }
    return best;
}

TEST_F(OptStreams, BothBuildsExportTheSameFunctions) {
    const std::vector<std::string> names = ExportedNames();
    ASSERT_EQ(names.size(), 31u);
    for (const std::string& name : names) {
        EXPECT_NE(gen_->Find(name.c_str()), nullptr) << "zavgen lacks " << name;
        EXPECT_NE(opt_->Find(name.c_str()), nullptr) << "zavopt lacks " << name;
    }
    using Version = int32_t(ZAV_CALL*)(const AudioLibraryVersion**);
    auto version = reinterpret_cast<Version>(opt_->Find("zavGetAudioLibraryVersion"));
    ASSERT_NE(version, nullptr);
    const AudioLibraryVersion* v = nullptr;
    ASSERT_EQ(version(&v), 0);
    EXPECT_STREQ(v->buildVariant, "OP");
}

// zavopt and its portable-path copy give the same blocks, bit for bit.
void ExpectPathsEqual(const std::vector<Stream>& streams, const Decodes& (*decode)(const Stream&)) {
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        const Decodes& d = decode(s);
        ASSERT_EQ(d.opt.createStatus, 0);
        ASSERT_FALSE(d.opt.blocks.empty());
        ASSERT_EQ(d.opt.blocks.size(), d.scalar.blocks.size());
        for (size_t b = 0; b < d.opt.blocks.size(); b++) {
            ASSERT_EQ(d.opt.blocks[b].channels, d.scalar.blocks[b].channels) << "block " << b;
            ASSERT_TRUE(d.opt.blocks[b].samples == d.scalar.blocks[b].samples) << "block " << b;
        }
    }
}

// The encoder-made fixtures, or a skip (a failure when they are required).
#define FIXTURES_OR_SKIP(streams)                                                                  \
    if ((streams).empty()) {                                                                       \
        if (FixturesRequired()) FAIL() << "ZAV_REQUIRE_FIXTURES=1 but no encoder-made fixtures";   \
        GTEST_SKIP() << "no encoder-made fixtures (tests/fixtures/make-fixtures.sh makes them)";   \
    }

TEST_F(OptStreams, PackedPathEqualsPortablePathOnEveryVector) {
    std::vector<Stream> streams = ConformanceVectors();
    if (streams.empty()) GTEST_SKIP() << "../shared/vectors not found: conformance vectors skipped";
    ExpectPathsEqual(streams, &OptStreams::Decode);
}

// Loud material, where many blocks leave the 16-bit lanes for the exact
// matrixing.
TEST_F(OptStreams, PackedPathEqualsPortablePathOnEncoderMadeFiles) {
    std::vector<Stream> streams = Fixtures();
    FIXTURES_OR_SKIP(streams);
    ExpectPathsEqual(streams, &OptStreams::Decode);
}

// Per stream: zavopt against zavgen and both against the reference (RMS and
// largest difference, printed); zavopt within limited accuracy of both.
void CompareBuilds(const std::vector<Stream>& streams, const Decodes& (*decode)(const Stream&)) {
    int fixedReachedMinimum = 0;
    double worstRms = 0;
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        const Decodes& d = decode(s);
        ASSERT_EQ(d.gen.createStatus, 0);
        ASSERT_EQ(d.opt.createStatus, 0);
        ASSERT_FALSE(d.opt.blocks.empty());
        // Same frames, channels and rates; only the PCM values differ.
        ASSERT_EQ(d.opt.blocks.size(), d.gen.blocks.size());
        for (size_t b = 0; b < d.opt.blocks.size(); b++) {
            ASSERT_EQ(d.opt.blocks[b].channels, d.gen.blocks[b].channels) << "block " << b;
            ASSERT_EQ(d.opt.blocks[b].sampleRate, d.gen.blocks[b].sampleRate) << "block " << b;
            ASSERT_EQ(d.opt.blocks[b].samples.size(), d.gen.blocks[b].samples.size())
                << "block " << b;
        }
        EXPECT_EQ(d.opt.codes, d.gen.codes);

        const std::vector<int16_t> gen = Concatenate(d.gen.blocks), opt = Concatenate(d.opt.blocks);
        const PcmDifference between = Compare(opt.data(), gen.data(), gen.size());
        const Alignment optRef = AlignToReference(d.opt.blocks, s.reference);
        const Alignment genRef = AlignToReference(d.gen.blocks, s.reference);
        std::printf(
            "[ stream   ] %-34s opt-gen RMS %7.3f max %5d | vs reference: opt RMS %7.3f max "
            "%5d, gen RMS %.3f max %d (skipped %zu) | minimum opt %d gen %d\n",
            s.name.c_str(), between.rms, between.maxAbs, optRef.difference.rms,
            optRef.difference.maxAbs, genRef.difference.rms, genRef.difference.maxAbs,
            optRef.skipped, Minimum(opt), Minimum(gen));
        worstRms = std::max(worstRms, optRef.difference.rms);

        // The floating-point build clips symmetrically; only the fixed-point
        // one saturates to -32768.
        EXPECT_GE(Minimum(gen), -32767);
        fixedReachedMinimum += Minimum(opt) == -32768;

        EXPECT_LT(between.rms, kLimitedAccuracyRms);
        EXPECT_EQ(optRef.skipped, genRef.skipped);
        EXPECT_GT(optRef.difference.compared, s.reference.size() / 2);
        EXPECT_LT(optRef.difference.rms, kLimitedAccuracyRms);
    }
    std::printf("[ summary  ] %zu streams, zavopt against the reference at most RMS %.3f, "
                "zavopt reached -32768 in %d\n",
                streams.size(), worstRms, fixedReachedMinimum);
}

TEST_F(OptStreams, ConformanceVectorsDifferFromFloatBuildByAFewUnits) {
    std::vector<Stream> streams = ConformanceVectors();
    if (streams.empty()) GTEST_SKIP() << "../shared/vectors not found: conformance vectors skipped";
    CompareBuilds(streams, &OptStreams::Decode);
}

TEST_F(OptStreams, EncoderMadeFilesDifferFromFloatBuildByAFewUnits) {
    std::vector<Stream> streams = Fixtures();
    FIXTURES_OR_SKIP(streams);
    CompareBuilds(streams, &OptStreams::Decode);
}

// Layer I mono frames whose lowest two subbands alternate between the most
// negative and the most positive 15-bit code at scale factor 2.0 every four
// blocks: far beyond full scale after the synthesis.
std::vector<uint8_t> LoudLayerIStream() {
    HeaderFields h;
    h.layerCode = 3;     // Layer I
    h.bitRateIndex = 14; // 448 kbit/s
    h.samplingIndex = 0; // 44.1 kHz
    h.mode = 3;          // single channel
    std::vector<uint8_t> stream;
    for (int frame = 0; frame < 8; frame++) {
        BitWriter w;
        for (int sb = 0; sb < 32; sb++) w.Put(sb < 2 ? 14 : 0, 4); // 15 bits per sample
        for (int sb = 0; sb < 2; sb++) w.Put(0, 6);                // scale factor 2.0
        for (int block = 0; block < 12; block++)
            for (int sb = 0; sb < 2; sb++) w.Put(((frame * 12 + block) / 4) % 2 ? 0 : 0x7FFF, 15);
        std::vector<uint8_t> f = MakeFrame(h, w.Take());
        stream.insert(stream.end(), f.begin(), f.end());
    }
    return stream;
}

TEST_F(OptStreams, OnlyTheFixedPointBuildOutputsMinus32768) {
    const std::vector<uint8_t> bytes = LoudLayerIStream();
    DecodeResult gen = gen_->Decode(bytes), opt = opt_->Decode(bytes);
    ASSERT_FALSE(gen.blocks.empty());
    ASSERT_EQ(gen.blocks.size(), opt.blocks.size());
    const std::vector<int16_t> g = Concatenate(gen.blocks), o = Concatenate(opt.blocks);
    EXPECT_EQ(*std::min_element(g.begin(), g.end()), -32767);
    EXPECT_EQ(*std::max_element(g.begin(), g.end()), 32767);
    EXPECT_EQ(*std::min_element(o.begin(), o.end()), -32768);
    EXPECT_EQ(*std::max_element(o.begin(), o.end()), 32767);
}

} // namespace
