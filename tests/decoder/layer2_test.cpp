// SPDX-License-Identifier: BSD-2-Clause
// Layer II: table selection, bound lowering, what each field costs in bits,
// scale factor selection patterns, grouped and ungrouped requantisation and
// the intensity region, checked against the synthesis of the samples the
// frame should carry.
#include <ostream>
#include <gtest/gtest.h>

#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/layer2_tables.h"
#include "tests/decoder/decoder_fixture.h"

namespace {

// Bits of each subband's allocation code, by table set, as the standards'
// tables give them.
int Nbal(AllocationSetIndex set, int sb) {
    switch (set) {
    case kSetA:
    case kSetB:
        return sb < 11 ? 4 : sb < 23 ? 3 : 2;
    case kSetC:
    case kSetD:
        return sb < 2 ? 4 : 3;
    case kSetLsf:
        return sb < 4 ? 4 : sb < 11 ? 3 : 2;
    }
    return 0;
}
int Sblimit(AllocationSetIndex set) {
    const int limits[] = {27, 30, 8, 12, 30};
    return limits[set];
}

struct SelectionCase {
    const char* name;
    int id;
    int32_t bitRate;
    int channels;
    int32_t sampleRate;
    AllocationSetIndex set;
};
void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const SelectionCase kSelections[] = {
    {"Stereo192k_48k",   1, 192000, 2, 48000, kSetA},
    {"Stereo192k_44k",   1, 192000, 2, 44100, kSetB},
    {"Stereo192k_32k",   1, 192000, 2, 32000, kSetB},
    {"Stereo112k_44k",   1, 112000, 2, 44100, kSetA},
    {"Mono56k_44k",      1, 56000,  1, 44100, kSetA},
    {"Stereo64k_44k",    1, 64000,  2, 44100, kSetC},
    {"Stereo64k_48k",    1, 64000,  2, 48000, kSetC},
    {"Mono48k_32k",      1, 48000,  1, 32000, kSetD},
    {"Stereo96k_32k",    1, 96000,  2, 32000, kSetD},
    {"Mono48k_44k",      1, 48000,  1, 44100, kSetC},
    {"Mono96k_48k",      1, 96000,  1, 48000, kSetA},
    {"Mono96k_44k",      1, 96000,  1, 44100, kSetB},
    {"Mono384k_48k",     1, 384000, 1, 48000, kSetA},
    {"Mono80k_32k",      1, 80000,  1, 32000, kSetA},
    {"Lsf8k_16k",        0, 8000,   1, 16000, kSetLsf},
    {"Lsf160k_24k",      0, 160000, 2, 24000, kSetLsf},
    {"Lsf144k_22k",      0, 144000, 1, 22050, kSetLsf},
};
// clang-format on

class TableSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(TableSelectionTest, SetFollowsBitRatePerChannelAndSampleRate) {
    const SelectionCase& c = GetParam();
    AllocationSetIndex set = SelectAllocationSet(c.id, c.bitRate, c.channels, c.sampleRate);
    EXPECT_EQ(set, c.set);
    EXPECT_EQ(AllocationSets[set].sblimit, Sblimit(c.set));
}

INSTANTIATE_TEST_SUITE_P(Cases, TableSelectionTest, ::testing::ValuesIn(kSelections),
                         [](const auto& info) { return std::string(info.param.name); });

HeaderFields LayerIIHeader(int version, int bitRateIndex, int samplingIndex, int mode,
                           int ext = 0) {
    HeaderFields h;
    h.version = version;
    h.layerCode = 2;
    h.bitRateIndex = bitRateIndex;
    h.samplingIndex = samplingIndex;
    h.mode = mode;
    h.modeExtension = ext;
    return h;
}

struct FrameBitsCase {
    const char* name;
    HeaderFields header;
    AllocationSetIndex set;
};
void PrintTo(const FrameBitsCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const FrameBitsCase kFrameBits[] = {
    {"SetA_Mono64k_48k",      LayerIIHeader(3, 4, 1, 3),     kSetA},
    {"SetB_Stereo192k_44k",   LayerIIHeader(3, 10, 0, 0),    kSetB},
    {"SetA_Joint192k_48k",    LayerIIHeader(3, 10, 1, 1, 0), kSetA},
    {"SetC_Stereo64k_44k",    LayerIIHeader(3, 4, 0, 0),     kSetC},
    // Joint stereo, mode extension 3, bound 16 under set c: lowered to 8.
    {"SetC_Joint64k_48k_Ext3", LayerIIHeader(3, 4, 1, 1, 3), kSetC},
    {"SetD_Mono48k_32k",      LayerIIHeader(3, 2, 2, 3),     kSetD},
    {"SetD_Dual96k_32k",      LayerIIHeader(3, 6, 2, 2),     kSetD},
    {"Lsf_Mono8k_16k",        LayerIIHeader(2, 1, 2, 3),     kSetLsf},
    {"Lsf_Joint160k_24k",     LayerIIHeader(2, 14, 1, 1, 1), kSetLsf},
};
// clang-format on

class LayerIIZeroFrameTest : public ::testing::TestWithParam<FrameBitsCase> {};

TEST_P(LayerIIZeroFrameTest, ReadsTheAllocationsOfTheSelectedSet) {
    const FrameBitsCase& c = GetParam();
    const int channels = c.header.mode == 3 ? 1 : 2;
    const int bound = c.header.mode == 3   ? 0
                      : c.header.mode == 1 ? 4 * (c.header.modeExtension + 1)
                                           : 32;
    int bits = 0;
    for (int sb = 0; sb < Sblimit(c.set); sb++)
        bits += Nbal(c.set, sb) * (sb < bound ? channels : 1);

    LayerFrameFixture f;
    std::vector<uint8_t> payload(size_t(bits + 7) / 8, 0);
    payload.resize(payload.size() + 100, 0xFF); // what follows the allocations would be read as 1s
    EXPECT_EQ(f.Decode(c.header, payload), bits);
    EXPECT_EQ(f.output().samplesPerChannel, 1152);
    for (int16_t s : f.Pcm()) ASSERT_EQ(s, 0);
    // 36 synthesis calls per channel, each moving the channel's cursor by the stride.
    const SynthesisOutput& out = f.output();
    EXPECT_EQ(out.stride, 32 * channels);
    EXPECT_EQ(out.cursor[0] - f.samples(), 36 * 32 * channels);
    EXPECT_EQ(f.synthesis().ringOffset[0], (-36 * 64) & 1023);
    if (channels == 2) {
        EXPECT_EQ(out.cursor[1] - f.samples(), 1 + 36 * 64);
        EXPECT_EQ(f.synthesis().ringOffset[1], (-36 * 64) & 1023);
    } else {
        EXPECT_EQ(out.cursor[1], nullptr);
        EXPECT_EQ(f.synthesis().ringOffset[1], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, LayerIIZeroFrameTest, ::testing::ValuesIn(kFrameBits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayerII, LoweredBoundCodesEverySubbandSeparately) {
    // Set c, joint stereo with bound 16: subbands 0..7 carry one allocation per channel.
    BitWriter w;
    for (int sb = 0; sb < 8; sb++)
        for (int ch = 0; ch < 2; ch++)
            w.Put(sb == 0 && ch == 0 ? 1 : sb == 1 && ch == 1 ? 2 : 0, Nbal(kSetC, sb));
    w.Put(2, 2); // scfsi sb 0 ch 0
    w.Put(2, 2); // scfsi sb 1 ch 1
    w.Put(40, 6);
    w.Put(41, 6);
    for (int g = 0; g < 12; g++) {
        w.Put(13, 5); // sb 0 ch 0: 3 levels, grouped
        w.Put(62, 7); // sb 1 ch 1: 5 levels, grouped
    }
    const size_t bits = w.BitCount();
    ASSERT_EQ(bits, 52u + 4 + 12 + 12 * 12);
    w.PadToByte();
    LayerFrameFixture f;
    EXPECT_EQ(f.Decode(LayerIIHeader(3, 4, 1, 1, 3), w.Take()), int32_t(bits));
    const LayerIIState& s = f.layer2();
    EXPECT_EQ(s.allocation[0][0], 1);
    EXPECT_EQ(s.allocation[1][0], 0);
    EXPECT_EQ(s.allocation[0][1], 0);
    EXPECT_EQ(s.allocation[1][1], 2);
    EXPECT_EQ(s.scaleIndex[2][0][0], 40);
    EXPECT_EQ(s.scaleIndex[2][1][1], 41);
}

struct ScfsiCase {
    const char* name;
    int selection;
    std::vector<int> fields; // 6-bit fields as transmitted
    int f0, f1, f2;
};
void PrintTo(const ScfsiCase& c, std::ostream* os) {
    *os << c.name;
}

class ScfsiTest : public ::testing::TestWithParam<ScfsiCase> {};

TEST_P(ScfsiTest, SelectionSpreadsTheTransmittedFields) {
    const ScfsiCase& c = GetParam();
    // Set a, one channel: subband 0 allocated (3 levels), all others 0.
    BitWriter w;
    w.Put(1, 4);
    for (int sb = 1; sb < 27; sb++) w.Put(0, Nbal(kSetA, sb));
    w.Put(uint32_t(c.selection), 2);
    for (int field : c.fields) w.Put(uint32_t(field), 6);
    for (int g = 0; g < 12; g++) w.Put(13, 5);
    const size_t bits = w.BitCount();
    w.PadToByte();
    LayerFrameFixture f;
    EXPECT_EQ(f.Decode(LayerIIHeader(3, 4, 1, 3), w.Take()), int32_t(bits));
    const LayerIIState& s = f.layer2();
    EXPECT_EQ(s.selection[0][0], c.selection);
    EXPECT_EQ(s.scaleIndex[0][0][0], c.f0);
    EXPECT_EQ(s.scaleIndex[1][0][0], c.f1);
    EXPECT_EQ(s.scaleIndex[2][0][0], c.f2);
}

// The fields 000011 and 000101 are 3 and 5.
INSTANTIATE_TEST_SUITE_P(Patterns, ScfsiTest,
                         ::testing::Values(ScfsiCase{"Three", 0, {3, 5, 7}, 3, 5, 7},
                                           ScfsiCase{"FirstTwoShared", 1, {3, 5}, 3, 3, 5},
                                           ScfsiCase{"OneForAll", 2, {3}, 3, 3, 3},
                                           ScfsiCase{"LastTwoShared", 3, {3, 5}, 3, 5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// One channel, set a, subband 0 with allocation code `code` and scale factor
// index `scale` for the whole frame (selection 2); then each group's codes.
std::vector<uint8_t> SubbandZeroFrame(int code, int scale, const std::vector<uint32_t>& groupCodes,
                                      int bitsPerCode) {
    BitWriter w;
    w.Put(uint32_t(code), 4);
    for (int sb = 1; sb < 27; sb++) w.Put(0, Nbal(kSetA, sb));
    w.Put(2, 2);
    w.Put(uint32_t(scale), 6);
    for (int g = 0; g < 12; g++)
        for (uint32_t v : groupCodes) w.Put(v, bitsPerCode);
    w.PadToByte();
    return w.Take();
}

// 36 blocks of one channel whose subband 0 repeats the three given samples.
std::vector<std::vector<std::vector<float>>> RepeatedTriple(const float triple[3]) {
    std::vector<std::vector<std::vector<float>>> blocks(1, std::vector<std::vector<float>>(36));
    for (size_t k = 0; k < 36; k++) {
        blocks[0][k].assign(32, 0.0f);
        blocks[0][k][0] = triple[k % 3];
    }
    return blocks;
}

struct GroupedCase {
    const char* name;
    uint32_t codeword;
    int steps[3]; // samples in units of the step m / 3, first sample first
};
void PrintTo(const GroupedCase& c, std::ostream* os) {
    *os << c.name;
}

class GroupedCodewordTest : public ::testing::TestWithParam<GroupedCase> {};

TEST_P(GroupedCodewordTest, ThreeLevelDigitsLeastSignificantFirst) {
    const GroupedCase& c = GetParam();
    const int scale = 30;
    LayerFrameFixture f;
    f.Decode(LayerIIHeader(3, 4, 1, 3), SubbandZeroFrame(1, scale, {c.codeword}, 5));
    const float step = float(double(ScaleFactorTable[scale]) / 3);
    float triple[3];
    for (int b = 0; b < 3; b++) triple[b] = float(c.steps[b] * double(step));
    std::vector<int16_t> want = SynthesizeReference(RepeatedTriple(triple), 27);
    EXPECT_EQ(f.Pcm(), want);
}

// 26 = 2 + 2 x 3 + 2 x 9; 31 = 1 + 1 x 3 + 0 x 9 + 1 x 27 (reduced).
INSTANTIATE_TEST_SUITE_P(Codewords, GroupedCodewordTest,
                         ::testing::Values(GroupedCase{"TwentySix", 26, {2, 2, 2}},
                                           GroupedCase{"Zero", 0, {-2, -2, -2}},
                                           GroupedCase{"ThirtyOne", 31, {0, 0, -2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A set-a mono frame whose only allocated subband is sb, with allocation
// code `code`, one scale factor (selection 2) and the given codewords, one
// group after the other (each codeword repeated three times when ungrouped).
std::vector<uint8_t> OneSubbandFrame(int sb, int code, int scale,
                                     const std::vector<uint32_t>& codewords, int bits,
                                     bool grouped) {
    BitWriter w;
    for (int b = 0; b < 27; b++) w.Put(b == sb ? uint32_t(code) : 0u, Nbal(kSetA, b));
    w.Put(2, 2);
    w.Put(uint32_t(scale), 6);
    for (uint32_t v : codewords)
        for (int k = 0; k < (grouped ? 1 : 3); k++) w.Put(v, bits);
    w.PadToByte();
    return w.Take();
}

// 36 blocks of one channel, subband sb taking the given samples in turn.
std::vector<std::vector<std::vector<float>>> SubbandBlocks(int sb,
                                                           const std::vector<float>& samples) {
    std::vector<std::vector<std::vector<float>>> blocks(1, std::vector<std::vector<float>>(36));
    for (size_t k = 0; k < 36; k++) {
        blocks[0][k].assign(32, 0.0f);
        blocks[0][k][size_t(sb)] = samples[k];
    }
    return blocks;
}

// Every codeword of the three grouped classes (subband 3, row A2: codes 1, 2
// and 4 give 3, 5 and 9 levels), twelve per frame, against the digits worked
// out one by one.
TEST(LayerII, EveryGroupedCodewordGivesItsThreeDigits) {
    struct Class {
        int code, levels, bits;
    };
    const Class classes[] = {{1, 3, 5}, {2, 5, 7}, {4, 9, 10}};
    const int scale = 21;
    for (const Class& k : classes) {
        const float step = float(double(ScaleFactorTable[scale]) / k.levels);
        for (uint32_t first = 0; first < (1u << k.bits); first += 12) {
            std::vector<uint32_t> codewords;
            std::vector<float> samples;
            for (uint32_t c = first; c < first + 12; c++) {
                const uint32_t codeword = c % (1u << k.bits);
                codewords.push_back(codeword);
                uint32_t rest = codeword;
                for (int b = 0; b < 3; b++) {
                    const int digit = int(rest % uint32_t(k.levels));
                    rest /= uint32_t(k.levels);
                    samples.push_back(float(double(2 * digit + 1 - k.levels) * step));
                }
            }
            LayerFrameFixture f;
            f.Decode(LayerIIHeader(3, 4, 1, 3),
                     OneSubbandFrame(3, k.code, scale, codewords, k.bits, true));
            ASSERT_EQ(f.Pcm(), SynthesizeReference(SubbandBlocks(3, samples), 27))
                << k.levels << " levels from codeword " << first;
        }
    }
}

// The ungrouped classes of row A1 (subband 0, codes 2 to 15: 3 to 16 bits),
// with the lowest, the highest and middle codes.
TEST(LayerII, EveryUngroupedClassOfRowA1) {
    const int scale = 12;
    for (int code = 2; code <= 15; code++) {
        const uint32_t word = AllocationSets[kSetA].rows[0][code];
        ASSERT_FALSE(ClassGrouped(word));
        const int bits = ClassBits(word), k = ClassIndex(word);
        const uint32_t top = (1u << bits) - 1;
        const std::vector<uint32_t> codes = {
            0, top, 1, top - 1, top / 2, top / 3, top / 5, top / 7, top / 9, 3, top / 2 + 1, 2};
        const float q = float(double(ScaleFactorTable[scale]) * QuantClassC[k]);
        std::vector<float> samples;
        for (uint32_t v : codes)
            for (int b = 0; b < 3; b++)
                samples.push_back(
                    float((double(v) / double(1 << (bits - 1)) + QuantClassD[k]) * q));
        LayerFrameFixture f;
        f.Decode(LayerIIHeader(3, 4, 1, 3), OneSubbandFrame(0, code, scale, codes, bits, false));
        EXPECT_EQ(f.Pcm(), SynthesizeReference(SubbandBlocks(0, samples), 27)) << bits << " bits";
    }
}

TEST(LayerII, SevenLevelCodesUseTheClassConstants) {
    // Row A1, allocation code 2: 7 levels, 3 bits, C 1.14285714286, D - 1 = -0.75.
    const int scale = 24;
    LayerFrameFixture f;
    f.Decode(LayerIIHeader(3, 4, 1, 3), SubbandZeroFrame(2, scale, {0, 7, 4}, 3));
    const float q = float(double(ScaleFactorTable[scale]) * 1.14285714286);
    const float triple[3] = {float((0 * 0.25 - 0.75) * q), float((7 * 0.25 - 0.75) * q),
                             float((4 * 0.25 - 0.75) * q)};
    std::vector<int16_t> want = SynthesizeReference(RepeatedTriple(triple), 27);
    EXPECT_EQ(f.Pcm(), want);
    int peak = 0;
    for (int16_t s : want) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 100);
}

TEST(LayerII, IntensitySubbandsShareCodesButNotScaleFactors) {
    // Set a, joint stereo, bound 4: subband 10 shared with allocation code 3
    // (row A2: 7 levels, 3 bits); channel 0 scale index 20, channel 1 26.
    BitWriter w;
    for (int sb = 0; sb < 4; sb++) w.Put(0, 2 * Nbal(kSetA, sb));
    for (int sb = 4; sb < 27; sb++) w.Put(sb == 10 ? 3 : 0, Nbal(kSetA, sb));
    w.Put(2, 2);
    w.Put(2, 2);
    w.Put(20, 6);
    w.Put(26, 6);
    const uint32_t codes[3] = {1, 6, 3};
    for (int g = 0; g < 12; g++)
        for (uint32_t v : codes) w.Put(v, 3);
    const size_t bits = w.BitCount();
    w.PadToByte();
    LayerFrameFixture f;
    EXPECT_EQ(f.Decode(LayerIIHeader(3, 10, 1, 1, 0), w.Take()), int32_t(bits));

    std::vector<std::vector<std::vector<float>>> blocks(2, std::vector<std::vector<float>>(36));
    const int scales[2] = {20, 26};
    for (int ch = 0; ch < 2; ch++) {
        const float q = float(double(ScaleFactorTable[scales[ch]]) * 1.14285714286);
        for (size_t k = 0; k < 36; k++) {
            blocks[size_t(ch)][k].assign(32, 0.0f);
            blocks[size_t(ch)][k][10] = float((codes[k % 3] * 0.25 - 0.75) * q);
        }
    }
    EXPECT_EQ(f.Pcm(), SynthesizeReference(blocks, 27));
}

TEST(LayerII, ScaleFactorPartsChangeEveryFourGroups) {
    // Selection 0 with three different indices: groups 0-3, 4-7 and 8-11 each
    // use their own multiplier.
    BitWriter w;
    w.Put(1, 4);
    for (int sb = 1; sb < 27; sb++) w.Put(0, Nbal(kSetA, sb));
    w.Put(0, 2);
    const int scales[3] = {18, 24, 33};
    for (int s : scales) w.Put(uint32_t(s), 6);
    for (int g = 0; g < 12; g++) w.Put(26, 5);
    w.PadToByte();
    LayerFrameFixture f;
    f.Decode(LayerIIHeader(3, 4, 1, 3), w.Take());

    std::vector<std::vector<std::vector<float>>> blocks(1, std::vector<std::vector<float>>(36));
    for (size_t k = 0; k < 36; k++) {
        const float step = float(double(ScaleFactorTable[scales[k / 12]]) / 3);
        blocks[0][k].assign(32, 0.0f);
        blocks[0][k][0] = float(2 * double(step));
    }
    EXPECT_EQ(f.Pcm(), SynthesizeReference(blocks, 27));
}

} // namespace
