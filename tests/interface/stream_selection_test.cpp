// SPDX-License-Identifier: BSD-2-Clause
// Selecting the audio stream the source feeds, and asking which one it feeds.
#include <gtest/gtest.h>

#include "tests/support/test_stream.h"

namespace {

// Checks zavSetActiveAudioLayer and zavGetActiveAudioLayer against a fake source that counts its
// calls and logs its requests. The tests snapshot those counters after the setup, make one call
// and compare the differences, which shows how far the call got: refused before the source was
// asked, refused by the source, or accepted and followed by a reset of the decoder. Hooks
// installed as onRequest stand for the source's side of a selection, so they have to be set after
// creation, which sends a selection of its own.
int CountRequests(const FakeSource& source, int32_t code) {
    int n = 0;
    for (int32_t c : source.requestCodes) n += c == code;
    return n;
}

struct IdentifierCase {
    int32_t identifier;
    bool accepted;
};

class SelectionIdentifier : public testing::TestWithParam<IdentifierCase> {};

// An accepted identifier must cause a selection request, one read and one refresh of the rate
// position. A rejected one must leave all the counters where they were.
TEST_P(SelectionIdentifier, OnlyAcceptedIdentifiersReachTheSource) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10), 4));
    ASSERT_EQ(t.Create(), 0);
    // Creation has already made requests and reads, so only the growth from here on belongs to the
    // call under test.
    size_t requestsBefore = t.source.requestCodes.size();
    int readsBefore = t.source.calls.read;
    int rateGetsBefore = t.source.calls.getRate;

    int32_t status = zavSetActiveAudioLayer(t.stream, GetParam().identifier);
    if (GetParam().accepted) {
        EXPECT_EQ(status, 0);
        // Stops the test before the next two lines index an entry that was not logged.
        ASSERT_GT(t.source.requestCodes.size(), requestsBefore);
        EXPECT_EQ(t.source.requestCodes[requestsBefore], ZAV_REQUEST_SELECT_STREAM);
        EXPECT_EQ(t.source.requestValues[requestsBefore], GetParam().identifier);
        EXPECT_EQ(CountRequests(t.source, ZAV_REQUEST_SELECT_STREAM), 2); // creation's and this one
        EXPECT_EQ(t.source.calls.read, readsBefore + 1);                  // the reset's pre-read
        EXPECT_EQ(t.source.calls.getRate, rateGetsBefore + 1);
    } else {
        EXPECT_EQ(status, ZAV_STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(t.source.requestCodes.size(), requestsBefore); // not even request 12
        EXPECT_EQ(t.source.calls.read, readsBefore);
        EXPECT_EQ(t.source.calls.getRate, rateGetsBefore);
    }
}

// Accepted are 445 and the range 448 to 479. The cases take both ends and the middle of the range
// and the neighbours 444, 446, 447 and 480, so a limit moved by one fails.
INSTANTIATE_TEST_SUITE_P(Interface, SelectionIdentifier,
                         testing::Values(IdentifierCase{444, false}, IdentifierCase{445, true},
                                         IdentifierCase{446, false}, IdentifierCase{447, false},
                                         IdentifierCase{448, true}, IdentifierCase{463, true},
                                         IdentifierCase{479, true}, IdentifierCase{480, false},
                                         IdentifierCase{0, false}, IdentifierCase{-448, false}));

// The two streams differ in layer, sample rate and channel count, so the frame and the information
// record each show which bytes they came from.
TEST(StreamSelection, DecodingStartsOverOnTheBytesOfTheNewStream) {
    std::vector<uint8_t> first = SilentFrames(Mpeg1Layer2(0, 10), 6); // 44100 Hz, Layer II
    HeaderFields other;
    other.version = 3;
    other.layerCode = 3; // Layer I
    other.samplingIndex = 2;
    other.bitRateIndex = 4;
    other.mode = 3;
    std::vector<uint8_t> second = SilentFrames(other, 6);

    TestStream t(first);
    ASSERT_EQ(t.Create(), 0);
    ASSERT_NE(t.Next(), nullptr);
    // Swaps the source's bytes while the selection request is being answered. The read of the
    // reset comes after the request and therefore already gets the new stream.
    t.source.onRequest = [&](int32_t code, void* value) -> int32_t {
        if (code != ZAV_REQUEST_SELECT_STREAM) return 0;
        *static_cast<int32_t*>(value) = 0x1C5; // the source picks a stream of its own
        t.source.data = second;
        t.source.position = 0;
        return 0;
    };
    ASSERT_EQ(zavSetActiveAudioLayer(t.stream, 0x1C2), 0);

    // The information still describes the old stream's last header ...
    AudioStreamInfo2 info;
    ASSERT_EQ(zavGetAudioStreamInfo2(t.stream, &info), 0);
    EXPECT_EQ(info.layerCode, 2);
    EXPECT_EQ(info.sampleRate, 44100);
    // ... until the next frame, which comes from the new bytes.
    AudioFrame* frame = t.Next();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->samplesPerChannel, 384);
    EXPECT_EQ(frame->channels, 1);
    ASSERT_EQ(zavGetAudioStreamInfo2(t.stream, &info), 0);
    EXPECT_EQ(info.layerCode, 3);
    EXPECT_EQ(info.sampleRate, 32000);

    // The active stream is what the source answers to the query.
    t.source.queriedStream = 0x1C7;
    // The query is answered with 0x1C7, which is neither the 0x1C2 asked for nor the 0x1C5 the
    // source put in its place, so a remembered value cannot pass.
    int32_t active = 0;
    EXPECT_EQ(zavGetActiveAudioLayer(t.stream, &active), 0);
    EXPECT_EQ(active, 0x1C7);
}

struct RefusalCase {
    int32_t answer;
    int32_t expected;
};

class SelectionRefused : public testing::TestWithParam<RefusalCase> {};

// A refusal by the source must not cause a read, yet the rate and time positions are each fetched
// once more.
TEST_P(SelectionRefused, LeavesTheDecoderAloneButRefreshesThePositions) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10), 6));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_NE(t.Next(), nullptr);
    // Only the selection is refused; request 12 of the time refresh is answered.
    const int32_t refusal = GetParam().answer;
    // The refusal is captured by value, so the hook does not depend on the test parameter later.
    t.source.onRequest = [refusal](int32_t code, void*) {
        return code == ZAV_REQUEST_SELECT_STREAM ? refusal : 0;
    };
    int readsBefore = t.source.calls.read;
    int rateGetsBefore = t.source.calls.getRate;
    int timeGetsBefore = t.source.calls.getTime;

    EXPECT_EQ(zavSetActiveAudioLayer(t.stream, 0x1C1), GetParam().expected);
    EXPECT_EQ(t.source.calls.read, readsBefore);
    EXPECT_EQ(t.source.calls.getRate, rateGetsBefore + 1);
    EXPECT_EQ(t.source.calls.getTime, timeGetsBefore + 1);

    // Not reset: the next frame follows on from the previous one.
    AudioFrame* frame = t.Next();
    ASSERT_NE(frame, nullptr);
    // The frame came without a new read, so the bytes buffered before the refused selection are
    // still in use.
    EXPECT_EQ(t.source.calls.read, readsBefore);
}

// ZAV_STATUS_NOT_READY is passed on as it is. The other answers, among them the positive 1, become
// ZAV_STATUS_FAILED, so any test for negative values alone would miss a case.
INSTANTIATE_TEST_SUITE_P(Interface, SelectionRefused,
                         testing::Values(RefusalCase{ZAV_STATUS_NOT_READY, ZAV_STATUS_NOT_READY},
                                         RefusalCase{-5, ZAV_STATUS_FAILED},
                                         RefusalCase{ZAV_STATUS_SET_POSITION_REFUSED,
                                                     ZAV_STATUS_FAILED},
                                         RefusalCase{1, ZAV_STATUS_FAILED}));

struct QueryCase {
    int32_t answer;
    int32_t expected;
};

class ActiveLayerQuery : public testing::TestWithParam<QueryCase> {};

// The identifier the source wrote reaches the caller even when the answer is a failure. The -1 set
// beforehand shows that it was written.
TEST_P(ActiveLayerQuery, PassesTheSourcesAnswerOn) {
    TestStream t;
    ASSERT_EQ(t.Create(), 0);
    t.source.queryAnswer = GetParam().answer;
    t.source.queriedStream = 0x1BD;
    int32_t active = -1;
    EXPECT_EQ(zavGetActiveAudioLayer(t.stream, &active), GetParam().expected);
    EXPECT_EQ(active, 0x1BD);
    EXPECT_EQ(t.source.calls.query, 1);
}

// Here ZAV_STATUS_INVALID_ARGUMENT is the failure that passes unchanged, and ZAV_STATUS_NOT_READY
// turns into ZAV_STATUS_FAILED, unlike in the selection above.
INSTANTIATE_TEST_SUITE_P(Interface, ActiveLayerQuery,
                         testing::Values(QueryCase{0, 0}, QueryCase{-5, ZAV_STATUS_FAILED},
                                         QueryCase{ZAV_STATUS_NOT_READY, ZAV_STATUS_FAILED},
                                         QueryCase{ZAV_STATUS_INVALID_ARGUMENT,
                                                   ZAV_STATUS_INVALID_ARGUMENT}));

TEST(StreamSelection, NullOutIsRefusedWithoutAQuery) {
    TestStream t;
    ASSERT_EQ(t.Create(), 0);
    EXPECT_EQ(zavGetActiveAudioLayer(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    // A count of 0 shows that the pointer is checked before the source is called.
    EXPECT_EQ(t.source.calls.query, 0);
}

} // namespace
