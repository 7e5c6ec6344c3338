// SPDX-License-Identifier: BSD-2-Clause
// Whole streams through the shipped libraries: zavopt against zavgen (a few
// LSB) on every stream, loud ones included, and on the encoder-made fixtures
// against their reference decodes (limited accuracy). (The conformance
// vectors against their references are the conformance tests' part; that
// every processor level decodes the same PCM is the fingerprint tests'.)
// Uses the conformance vectors in ../shared and, where they have been made,
// the encoder-made fixtures (ZAV_REQUIRE_FIXTURES=1 makes their absence a
// failure).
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

#include "tests/layer3/layer3_test_util.h"
#include "tests/support/bit_writer.h"
#include "tests/support/fixtures.h"
#include "tests/support/reference_alignment.h"
#include "tests/support/test_data.h"
#include "tests/support/vectors.h"
#include "tools/host/library_loader.h"

namespace {

// ISO/IEC 11172-4 limited accuracy: RMS below 2^-11 / sqrt(12) of full scale.
constexpr double kLimitedAccuracyRms = 4.62;

struct Stream {
    std::string name;
    std::string path;
    std::vector<int16_t> reference; // full scale 32768; empty: compared between the builds only
};

std::vector<Stream> Vectors() {
    std::vector<Stream> streams;
    for (const ConformanceVector& v : ConformanceVectors()) streams.push_back({v.file, v.path, {}});
    return streams;
}

// The fixtures' references are float decodes; at full scale 32768 here.
std::vector<Stream> Fixtures() {
    std::vector<Stream> streams;
    for (const FixtureRow& row : FixtureRows())
        streams.push_back({row.file, FixtureDir() + "/" + row.file,
                           FloatToReferenceScale(ReadFloat32(FixtureDir() + "/" + row.reference))});
    return streams;
}

struct Decodes {
    DecodeResult gen, opt;
};

// The two builds through the host layer's loader, as a host loads them:
// their cores define the same names and cannot be linked into one program.
class OptStreams : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gen_ = new Loaded(ZAV_LIB_GEN, zavhost::LibraryBuild::kGeneric);
        opt_ = new Loaded(ZAV_LIB_OPT, zavhost::LibraryBuild::kOptimised);
    }
    static void TearDownTestSuite() {
        delete gen_;
        delete opt_;
        cache_.clear();
    }
    void SetUp() override {
        ASSERT_TRUE(gen_->loaded) << gen_->error;
        ASSERT_TRUE(opt_->loaded) << opt_->error;
    }

    struct Loaded {
        Loaded(const char* path, zavhost::LibraryBuild build)
            : loaded(library.LoadFile(path, build, &error)) {}
        DecodeResult Decode(const std::vector<uint8_t>& bytes) const {
            return DecodeBytesWith(library.Api(), bytes);
        }
        zavhost::Library library;
        std::string error;
        bool loaded;
    };

    // Each stream decoded once by each library, kept for the other tests.
    static const Decodes& Decode(const Stream& s) {
        auto found = cache_.find(s.path);
        if (found != cache_.end()) return found->second;
        std::vector<uint8_t> bytes;
        ReadFile(s.path, &bytes);
        Decodes& d = cache_[s.path];
        d.gen = gen_->Decode(bytes);
        d.opt = opt_->Decode(bytes);
        return d;
    }

    static Loaded* gen_;
    static Loaded* opt_;
    static std::map<std::string, Decodes> cache_;
};

OptStreams::Loaded* OptStreams::gen_ = nullptr;
OptStreams::Loaded* OptStreams::opt_ = nullptr;
std::map<std::string, Decodes> OptStreams::cache_;

int Minimum(const std::vector<int16_t>& pcm) {
    return pcm.empty() ? 0 : *std::min_element(pcm.begin(), pcm.end());
}

// zavopt's samples of the other sign than zavgen's where zavgen's are at
// half scale or more, and how many of zavgen's are there and clipped.
struct LoudSamples {
    int loud = 0, clipped = 0, flipped = 0;
};
LoudSamples CompareLoudSamples(const std::vector<int16_t>& gen, const std::vector<int16_t>& opt) {
    LoudSamples l;
    for (size_t j = 0; j < gen.size() && j < opt.size(); j++) {
        if (std::abs(gen[j]) <= 16384) continue;
        l.loud++;
        l.clipped += std::abs(gen[j]) == 32767;
        l.flipped += (gen[j] > 0) != (opt[j] > 0);
    }
    return l;
}

TEST_F(OptStreams, BothBuildsExportTheSameFunctions) {
    // The loader has bound every function of the list in both, or failed in
    // SetUp with the names a build lacks.
    int functions = 0;
#define ZAV_FUNCTION(name, parameters, bytes, check, type, codes) functions++;
#include "audio/interface/zav_functions.h"
#undef ZAV_FUNCTION
    EXPECT_EQ(functions, 31);
    const AudioLibraryVersion *gen = nullptr, *opt = nullptr;
    ASSERT_EQ(gen_->library.Api().zavGetAudioLibraryVersion(&gen), 0);
    ASSERT_EQ(opt_->library.Api().zavGetAudioLibraryVersion(&opt), 0);
    EXPECT_STREQ(gen->buildVariant, "GN");
    EXPECT_STREQ(opt->buildVariant, "OP");
}

// Per stream: zavopt against zavgen and, where the stream has one, both
// against the reference (RMS and largest difference, printed); zavopt within
// limited accuracy of each, and of zavgen's sign wherever zavgen is at half
// scale or more (also where it clips: overdriven streams).
void CompareBuilds(const std::vector<Stream>& streams, const Decodes& (*decode)(const Stream&)) {
    int fixedReachedMinimum = 0, referenced = 0;
    double worstBetween = 0, worstReference = 0;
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
        const LoudSamples loud = CompareLoudSamples(gen, opt);
        std::printf("[ stream   ] %-34s opt-gen RMS %7.3f max %5d | minimum opt %d gen %d | %d "
                    "loud, %d clipped\n",
                    s.name.c_str(), between.rms, between.maxAbs, Minimum(opt), Minimum(gen),
                    loud.loud, loud.clipped);
        worstBetween = std::max(worstBetween, between.rms);
        EXPECT_EQ(loud.flipped, 0) << "samples of the other sign than zavgen's";

        // The floating-point build clips symmetrically; only the fixed-point
        // one saturates to -32768.
        EXPECT_GE(Minimum(gen), -32767);
        fixedReachedMinimum += Minimum(opt) == -32768;
        EXPECT_LT(between.rms, kLimitedAccuracyRms);

        if (s.reference.empty()) continue;
        const Alignment optRef = AlignToReference(d.opt.blocks, s.reference);
        const Alignment genRef = AlignToReference(d.gen.blocks, s.reference);
        std::printf("[ reference] %-34s opt RMS %7.3f max %5d, gen RMS %.3f max %d (skipped %zu)\n",
                    s.name.c_str(), optRef.difference.rms, optRef.difference.maxAbs,
                    genRef.difference.rms, genRef.difference.maxAbs, optRef.skippedBlocks);
        worstReference = std::max(worstReference, optRef.difference.rms);
        referenced++;
        EXPECT_EQ(optRef.skippedBlocks, genRef.skippedBlocks);
        EXPECT_GT(optRef.difference.compared, s.reference.size() / 2);
        EXPECT_LT(optRef.difference.rms, kLimitedAccuracyRms);
    }
    std::printf("[ summary  ] %zu streams, zavopt against zavgen at most RMS %.3f, zavopt reached "
                "-32768 in %d",
                streams.size(), worstBetween, fixedReachedMinimum);
    if (referenced > 0)
        std::printf(", against the reference (%d streams) at most RMS %.3f", referenced,
                    worstReference);
    std::printf("\n");
}

TEST_F(OptStreams, ConformanceVectorsDifferFromFloatBuildByAFewUnits) {
    std::vector<Stream> streams = Vectors();
    if (streams.empty()) GTEST_SKIP() << "../shared/vectors not found: conformance vectors skipped";
    CompareBuilds(streams, &OptStreams::Decode);
}

TEST_F(OptStreams, EncoderMadeFilesDifferFromFloatBuildByAFewUnits) {
    ZAV_NEED_FIXTURES();
    std::vector<Stream> streams = Fixtures();
    CompareBuilds(streams, &OptStreams::Decode);
}

// The fixtures include lame's encode of two sines four times past full scale
// (tests/fixtures/layer3.sh): zavgen clips much of it, and its subband
// samples go beyond zavopt's 16 bits, which used to turn stretches of
// zavopt's output over (RMS 5000 from zavgen and more). The comparison
// above holds it to zavgen's sign and to limited accuracy; here, that it is
// as loud as meant.
TEST_F(OptStreams, OverdrivenEncoderMadeFileIsAmongTheFixtures) {
    ZAV_NEED_FIXTURES();
    const std::string name = "layer3/lame-44100-joint-cbr128-scale4.mp3";
    const std::vector<Stream> streams = Fixtures();
    auto found = std::find_if(streams.begin(), streams.end(),
                              [&](const Stream& s) { return s.name == name; });
    ASSERT_NE(found, streams.end()) << name << " is not in the fixture manifest";
    const Decodes& d = Decode(*found);
    const std::vector<int16_t> gen = Concatenate(d.gen.blocks), opt = Concatenate(d.opt.blocks);
    const LoudSamples loud = CompareLoudSamples(gen, opt);
    EXPECT_GT(loud.clipped, int(gen.size() / 4));
    EXPECT_EQ(loud.flipped, 0);
    EXPECT_LT(Compare(opt.data(), gen.data(), gen.size()).rms, kLimitedAccuracyRms);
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

// MPEG-1 Layer III mono frames (44.1 kHz, 128 kbit/s, long blocks, no
// reservoir, no scale factors) whose lowest 72 spectral lines, subbands 0 to
// 3, carry Huffman values of magnitude 100 with signs of a fixed pattern, in
// every granule, at a global gain per frame.
std::vector<uint8_t> OverdrivenLayer3Stream(const std::vector<int>& gains) {
    HeaderFields h;
    h.layerCode = 1;    // Layer III
    h.bitRateIndex = 9; // 128 kbit/s
    h.samplingIndex = 0;
    h.mode = 3;            // single channel
    const int kTable = 31; // 13 linbits
    const int kPairs = 36; // lines 0..71
    std::vector<uint8_t> stream;
    for (int gain : gains) {
        BitWriter main[2];
        for (BitWriter& m : main)
            for (int p = 0; p < kPairs; p++) {
                // Subbands 0 and 2 in one sign, 1 and 3 in the other, and a
                // change of sign within each subband.
                const int line = 2 * p, subband = line / 18;
                const int sign = (subband % 2 ? -1 : 1) * (line % 18 < 9 ? 1 : -1);
                PutPair(m, kTable, sign * 100, sign * 100);
            }
        BitWriter w;
        w.Put(0, 9); // main_data_begin
        w.Put(0, 5); // private bits
        w.Put(0, 4); // scfsi
        for (const BitWriter& m : main) {
            w.Put(uint32_t(m.BitCount()), 12); // part2_3_length: the pairs only
            w.Put(kPairs, 9);                  // big_values
            w.Put(uint32_t(gain), 8);
            w.Put(0, 4); // scalefac_compress: no scale factor bits
            w.Put(0, 1); // long blocks
            for (int r = 0; r < 3; r++) w.Put(kTable, 5);
            w.Put(15, 4); // region0_count: every pair in region 0
            w.Put(7, 3);
            w.Put(0, 3); // preflag, scalefac_scale, count1table_select
        }
        for (BitWriter m : main) {
            m.PadToByte();
            for (uint8_t byte : m.bytes()) w.Put(byte, 8);
        }
        std::vector<uint8_t> f = MakeFrame(h, w.Take());
        stream.insert(stream.end(), f.begin(), f.end());
    }
    return stream;
}

// Overdriven Layer III: gains 150 to 163 take the requantised subband
// samples to 1.1 times full scale and the windowed sums to about 1.6 times,
// so that zavgen clips while the subband samples still fit zavopt's 16-bit
// Q14 and only the sums of its matrixing leave 16 bits; gains up to 193 then
// take the subband samples to about 250 times full scale, far beyond them.
// zavopt synthesises such blocks at full width: it saturates where zavgen
// clips, keeps zavgen's sign on every loud sample and stays within limited
// accuracy of it. (With the subband samples or the ring values saturated to
// 16 bits, stretches of loud samples came out with the other sign.)
TEST_F(OptStreams, OverdrivenLayerIIIKeepsTheSignOfLoudSamples) {
    std::vector<int> gains;
    for (int gain = 150; gain <= 163; gain++) gains.push_back(gain);
    for (int repeat = 0; repeat < 12; repeat++) gains.push_back(160 + repeat % 4);
    for (int gain = 165; gain <= 193; gain += 2) gains.push_back(gain);
    for (int gain = 193; gain >= 150; gain -= 3) gains.push_back(gain);
    const std::vector<uint8_t> bytes = OverdrivenLayer3Stream(gains);
    const DecodeResult gen = gen_->Decode(bytes), opt = opt_->Decode(bytes);
    ASSERT_EQ(gen.blocks.size(), gains.size());
    ASSERT_EQ(opt.blocks.size(), gen.blocks.size());
    const std::vector<int16_t> g = Concatenate(gen.blocks), o = Concatenate(opt.blocks);
    const LoudSamples loud = CompareLoudSamples(g, o);
    int railed = 0;
    for (size_t j = 0; j < g.size(); j++)
        railed += std::abs(g[j]) == 32767 && o[j] == (g[j] > 0 ? 32767 : -32768);
    const PcmDifference between = Compare(o.data(), g.data(), g.size());
    std::printf("[ overdrive] %zu samples, %d at half scale or more in zavgen, %d clipped there "
                "(zavopt at its limit of the same sign in %d), %d of the other sign in zavopt; "
                "RMS %.3f, largest difference %d\n",
                g.size(), loud.loud, loud.clipped, railed, loud.flipped, between.rms,
                between.maxAbs);
    EXPECT_GT(loud.clipped, 10000);
    EXPECT_EQ(loud.flipped, 0);
    // Where zavgen clips, zavopt mostly saturates too (the two differ by a
    // few units in between).
    EXPECT_GT(railed, loud.clipped * 9 / 10);
    EXPECT_LT(between.rms, kLimitedAccuracyRms);
}

} // namespace
