// SPDX-License-Identifier: BSD-2-Clause
// The two information records describe the last header parsed; the source's
// own description is handed through zavTestAudioStream.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_stream.h"

namespace {

constexpr int kBitRate192Layer2 = 10; // index of 192 kbit/s in the MPEG-1 Layer II table

TEST(StreamInfo, BeforeTheFirstHeaderRecord2IsZeroAndRecord1SaysMpeg1) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, kBitRate192Layer2), 2));
    ASSERT_EQ(t.Create(), 0);
    AudioStreamInfo2 info2;
    std::memset(&info2, 0x5A, sizeof info2);
    EXPECT_EQ(zavGetAudioStreamInfo2(t.stream, &info2), 0);
    const AudioStreamInfo2 zero2{};
    EXPECT_EQ(std::memcmp(&info2, &zero2, sizeof info2), 0);

    AudioStreamInfo info;
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(zavGetAudioStreamInfo(t.stream, &info), 0);
    AudioStreamInfo expected{};
    expected.version = 1;
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);
}

// Both records after the first header of a stream, whole, by their fields.
struct InfoCase {
    const char* name;
    HeaderFields header;
    AudioStreamInfo2 info2;
    AudioStreamInfo info;
};

HeaderFields JointStereoWithFlags() {
    HeaderFields h = Mpeg1Layer2(0, kBitRate192Layer2, 1, 2);
    h.copyright = 1;
    h.emphasis = 1;
    h.privateBit = 1;
    return h;
}

HeaderFields Mpeg2Layer3MonoPadded() {
    HeaderFields h = Mpeg2Layer3Mono22050();
    h.original = 1;
    h.padding = 1;
    return h;
}

// clang-format off
const InfoCase kInfoCases[] = {
    // AudioStreamInfo2: version channels bitRate sampleRate copyright original protection
    //                   layerCode mode modeExtension emphasis padding privateBit
    // AudioStreamInfo:  version layerCode channels bitRate sampleRate padding privateBit
    //                   mode modeExtension copyright original emphasis reserved
    {"Mpeg1Layer2JointStereo44100At192000", JointStereoWithFlags(),
     {0, 2, 192000, 44100, 1, 0, 1, 2, 1, 2, 1, 0, 1},
     {1, 2, 2, 192000, 44100, 0, 1, 1, 2, 1, 0, 1, 0}},
    {"Mpeg2Layer3Mono22050At64000", Mpeg2Layer3MonoPadded(),
     {1, 1, 64000, 22050, 0, 1, 1, 1, 3, 0, 0, 1, 0},
     {2, 1, 1, 64000, 22050, 1, 0, 3, 0, 0, 1, 0, 0}},
};
// clang-format on

// The fields by name, so that a difference names the field.
std::vector<std::pair<std::string, int32_t>> Fields(const AudioStreamInfo2& r) {
    return {{"version", r.version},
            {"channels", r.channels},
            {"bitRate", r.bitRate},
            {"sampleRate", r.sampleRate},
            {"copyright", r.copyright},
            {"original", r.original},
            {"protection", r.protection},
            {"layerCode", r.layerCode},
            {"mode", r.mode},
            {"modeExtension", r.modeExtension},
            {"emphasis", r.emphasis},
            {"padding", r.padding},
            {"privateBit", r.privateBit}};
}
std::vector<std::pair<std::string, int32_t>> Fields(const AudioStreamInfo& r) {
    return {{"version", r.version},
            {"layerCode", r.layerCode},
            {"channels", r.channels},
            {"bitRate", r.bitRate},
            {"sampleRate", r.sampleRate},
            {"padding", r.padding},
            {"privateBit", r.privateBit},
            {"mode", r.mode},
            {"modeExtension", r.modeExtension},
            {"copyright", r.copyright},
            {"original", r.original},
            {"emphasis", r.emphasis},
            {"reserved", r.reserved}};
}

class StreamInfoRecords : public testing::TestWithParam<InfoCase> {};

TEST_P(StreamInfoRecords, DescribeTheHeader) {
    const InfoCase& c = GetParam();
    TestStream t(SilentFrames(c.header, 3));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_NE(t.Next(), nullptr);

    AudioStreamInfo2 info2;
    std::memset(&info2, 0x5A, sizeof info2);
    ASSERT_EQ(zavGetAudioStreamInfo2(t.stream, &info2), 0);
    EXPECT_EQ(Fields(info2), Fields(c.info2));

    AudioStreamInfo info;
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(zavGetAudioStreamInfo(t.stream, &info), 0);
    EXPECT_EQ(Fields(info), Fields(c.info));
}

INSTANTIATE_TEST_SUITE_P(Interface, StreamInfoRecords, testing::ValuesIn(kInfoCases),
                         [](const testing::TestParamInfo<InfoCase>& i) {
                             return std::string(i.param.name);
                         });

// The records follow the header of every decode call, also one that fails
// after parsing a header: two words with a reserved value after a good frame
// unlock the template, and the second is split into the header before it is
// refused, while the sample rate of the good frame stays.
struct RefusedHeaderCase {
    const char* name;
    int version;
    int layerCode;
};

class RefusedHeader : public testing::TestWithParam<RefusedHeaderCase> {};

TEST_P(RefusedHeader, GivesUnsupportedStreamAndAZeroRecord) {
    std::vector<uint8_t> bytes = SilentFrames(Mpeg1Layer2(0, kBitRate192Layer2), 1);
    HeaderFields bad = Mpeg1Layer2(0, kBitRate192Layer2);
    bad.version = GetParam().version;
    bad.layerCode = GetParam().layerCode;
    AppendHeader(bytes, bad);
    AppendHeader(bytes, bad);
    TestStream t(bytes);
    ASSERT_EQ(t.Create(), 0);
    ASSERT_NE(t.Next(), nullptr);
    int32_t status = 0;
    EXPECT_EQ(t.Next(&status), nullptr);
    EXPECT_EQ(status, ZAV_STATUS_END_OF_STREAM);

    AudioStreamInfo2 info2;
    std::memset(&info2, 0x5A, sizeof info2);
    EXPECT_EQ(zavGetAudioStreamInfo2(t.stream, &info2), ZAV_STATUS_UNSUPPORTED_STREAM);
    const AudioStreamInfo2 zero2{};
    EXPECT_EQ(std::memcmp(&info2, &zero2, sizeof info2), 0);

    AudioStreamInfo info;
    std::memset(&info, 0x5A, sizeof info);
    AudioStreamInfo untouched = info;
    EXPECT_EQ(zavGetAudioStreamInfo(t.stream, &info), ZAV_STATUS_UNSUPPORTED_STREAM);
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0);
    // The header is judged first, so even a caller without a record hears of it.
    EXPECT_EQ(zavGetAudioStreamInfo(t.stream, nullptr), ZAV_STATUS_UNSUPPORTED_STREAM);
}

INSTANTIATE_TEST_SUITE_P(Interface, RefusedHeader,
                         testing::Values(RefusedHeaderCase{"ReservedVersion", 1, 0},
                                         RefusedHeaderCase{"ReservedLayer", 3, 0}),
                         [](const testing::TestParamInfo<RefusedHeaderCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(StreamInfo, NullRecordsAreRefused) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, kBitRate192Layer2), 2));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_NE(t.Next(), nullptr);
    EXPECT_EQ(zavGetAudioStreamInfo2(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavGetAudioStreamInfo(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavTestAudioStream(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
}

struct TestAnswerCase {
    int32_t answer;
    int32_t expected;
};

class TestAudioStreamAnswer : public testing::TestWithParam<TestAnswerCase> {};

TEST_P(TestAudioStreamAnswer, IsPassedOnThroughItsList) {
    TestStream t;
    ASSERT_EQ(t.Create(), 0);
    t.source.infoAnswer = GetParam().answer;
    t.source.streams = {{0x1C3, 0, 2}, {0x1BD, 0, 1}};
    int callsBefore = t.source.calls.information;

    AudioSourceStreamEntry entries[4] = {};
    AudioSourceInfo record{};
    record.entryCount = record.capacity = 4;
    record.entries = entries;
    EXPECT_EQ(zavTestAudioStream(t.stream, &record), GetParam().expected);
    EXPECT_EQ(t.source.calls.information, callsBefore + 1);
    // The caller's own record went to the source.
    EXPECT_EQ(record.streamType, 1);
    EXPECT_EQ(record.entryCount, 2);
    EXPECT_EQ(entries[0].identifier, 0x1C3);
    EXPECT_EQ(entries[1].identifier, 0x1BD);
}

INSTANTIATE_TEST_SUITE_P(Interface, TestAudioStreamAnswer,
                         testing::Values(TestAnswerCase{0, 0},
                                         TestAnswerCase{ZAV_STATUS_INFO_INCOMPLETE,
                                                        ZAV_STATUS_INFO_INCOMPLETE},
                                         TestAnswerCase{-5, ZAV_STATUS_FAILED},
                                         TestAnswerCase{ZAV_STATUS_NOT_READY, ZAV_STATUS_FAILED}));

} // namespace
