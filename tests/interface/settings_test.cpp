// SPDX-License-Identifier: BSD-2-Clause
// The sound-processing settings: two kept and reported, two not implemented;
// none of them changes the PCM.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_stream.h"
#include "tests/support/test_data.h"

namespace {

// The -1 is no valid answer, so a getter that returned 0 without writing would be caught. The
// second getter has to replace the 0 left by the first.
TEST(Settings, StartWithNoCompressionAndSystemTwo) {
    TestStream t;
    ASSERT_EQ(t.Create(), 0);
    int32_t value = -1;
    EXPECT_EQ(zavGetAudioSP_DynRangeCompression(t.stream, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(zavGetAudioSP_System(t.stream, &value), 0);
    EXPECT_EQ(value, 2);
}

struct StoredCase {
    const char* setting;
    int32_t value;
    bool accepted;
};

class StoredSetting : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredSetting, AcceptedValuesAreKeptAndOthersChangeNothing) {
    TestStream t;
    ASSERT_EQ(t.Create(), 0);
    // The name picks a setter and getter pair of the same signature; whatever is not
    // "DynRangeCompression" goes to the System pair.
    const bool compression = std::string(GetParam().setting) == "DynRangeCompression";
    auto set = compression ? zavSetAudioSP_DynRangeCompression : zavSetAudioSP_System;
    auto get = compression ? zavGetAudioSP_DynRangeCompression : zavGetAudioSP_System;
    // Read from the stream rather than assumed, since a refused value has to leave exactly this
    // behind. For System with -2, the setter returns ZAV_STATUS_INVALID_ARGUMENT and the getter
    // still gives the 2 it gave before.
    int32_t before = -1;
    ASSERT_EQ(get(t.stream, &before), 0);

    EXPECT_EQ(set(t.stream, GetParam().value),
              GetParam().accepted ? 0 : ZAV_STATUS_INVALID_ARGUMENT);
    int32_t after = -1;
    ASSERT_EQ(get(t.stream, &after), 0);
    EXPECT_EQ(after, GetParam().accepted ? GetParam().value : before);
}

// Compression takes 0 to 2. System takes 1, 2, 3 and 5, so its range has a hole at 4 and a plain
// bounds check would not do.
INSTANTIATE_TEST_SUITE_P(
    Interface, StoredSetting,
    testing::Values(
        StoredCase{"DynRangeCompression", 0, true}, StoredCase{"DynRangeCompression", 1, true},
        StoredCase{"DynRangeCompression", 2, true}, StoredCase{"DynRangeCompression", 3, false},
        StoredCase{"DynRangeCompression", -1, false}, StoredCase{"System", 1, true},
        StoredCase{"System", 2, true}, StoredCase{"System", 3, true}, StoredCase{"System", 5, true},
        StoredCase{"System", 0, false}, StoredCase{"System", 4, false},
        StoredCase{"System", 6, false}, StoredCase{"System", -2, false}),
    [](const testing::TestParamInfo<StoredCase>& i) {
        // Test names may hold only letters, digits and underscores, and must be unique. System
        // with -2 becomes "SystemMinus2"; dropping the sign alone would make it collide with
        // "System2".
        return std::string(i.param.setting) + (i.param.value < 0 ? "Minus" : "") +
               std::to_string(std::abs(i.param.value));
    });

// The status expected from the pseudo surround setter for this value; the surround type setter
// answers alike for every value.
struct SurroundCase {
    int32_t value;
    int32_t pseudo;
};

class Surround : public testing::TestWithParam<SurroundCase> {};

TEST_P(Surround, IsNotImplemented) {
    TestStream t;
    ASSERT_EQ(t.Create(), 0);
    EXPECT_EQ(zavSetAudioSP_PseudoSurround(t.stream, GetParam().value), GetParam().pseudo);
    EXPECT_EQ(zavSetAudioSP_SurroundType(t.stream, GetParam().value), ZAV_STATUS_NOT_IMPLEMENTED);
}

// The pseudo surround setter tells 0 and 1 (-8) from values outside that range (-7), even though
// it stores neither.
INSTANTIATE_TEST_SUITE_P(Interface, Surround,
                         testing::Values(SurroundCase{0, -8}, SurroundCase{1, -8},
                                         SurroundCase{2, -7}, SurroundCase{-1, -7},
                                         SurroundCase{1000, -7}));

TEST(Settings, TheSurroundGettersReportNotImplementedAndWriteNothing) {
    TestStream t;
    ASSERT_EQ(t.Create(), 0);
    // A marker that must survive both calls.
    int32_t value = 0x1234;
    EXPECT_EQ(zavGetAudioSP_PseudoSurround(t.stream, &value), ZAV_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(zavGetAudioSP_SurroundType(t.stream, &value), ZAV_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(value, 0x1234);
}

// For the two surround getters this also fixes the order of the checks: a null pointer is refused
// before the answer that they are not implemented.
TEST(Settings, GettersRefuseANullOut) {
    TestStream t;
    ASSERT_EQ(t.Create(), 0);
    EXPECT_EQ(zavGetAudioSP_DynRangeCompression(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavGetAudioSP_System(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavGetAudioSP_PseudoSurround(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavGetAudioSP_SurroundType(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
}

// Decodes a conformance stream with the given settings applied first.
std::vector<int16_t> DecodeWith(const std::vector<uint8_t>& bytes, int32_t compression,
                                int32_t system) {
    // A new stream for each call, with the settings made before the first frame, so they hold for
    // the whole decode and nothing carries over between runs. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    TestStream t(bytes);
    EXPECT_EQ(t.Create(), 0);
    EXPECT_EQ(zavSetAudioSP_DynRangeCompression(t.stream, compression), 0);
    EXPECT_EQ(zavSetAudioSP_System(t.stream, system), 0);
    std::vector<int16_t> pcm;
    while (AudioFrame* frame = t.Next())
        pcm.insert(pcm.end(), frame->samples,
                   frame->samples + frame->channels * frame->samplesPerChannel);
    return pcm;
}

TEST(Settings, ThePcmIsTheSameWhateverTheyHold) {
    std::string dir = SharedDir();
    if (dir.empty()) GTEST_SKIP() << "conformance vectors (../shared/vectors) are not present";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFile(dir + "/vectors/l2-fl11.bit", &bytes));
    // The baseline uses the values a new stream starts with.
    const std::vector<int16_t> plain = DecodeWith(bytes, 0, 2);
    ASSERT_GT(plain.size(), size_t(10000));
    // Empty or silent output would compare equal whatever the settings did, so the baseline must
    // be long and more than half of its samples nonzero.
    size_t nonzero = 0;
    for (int16_t v : plain) nonzero += v != 0;
    ASSERT_GT(nonzero, plain.size() / 2);
    // Together with the baseline, these four runs use each accepted value of both settings at
    // least once, though not each pairing.
    EXPECT_EQ(DecodeWith(bytes, 1, 2), plain);
    EXPECT_EQ(DecodeWith(bytes, 2, 1), plain);
    EXPECT_EQ(DecodeWith(bytes, 2, 5), plain);
    EXPECT_EQ(DecodeWith(bytes, 1, 3), plain);
}

} // namespace
