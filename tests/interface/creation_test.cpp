// SPDX-License-Identifier: BSD-2-Clause
// zavCreateAudioStream: the answers of the source's two information requests
// and of the open request, what each creation returns, and that a failed
// creation leaves *out null and the source closed again.
#include <ostream>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "audio/interface/stream.h"
#include "tests/support/fake_source.h"

namespace {

// Drives zavCreateAudioStream against scripted sources and checks its return code, the stream
// pointer and how often the source was called. The parameterized cases feed FakeSource one answer
// and one stream type per information request; the single tests use the same fake to look at the
// requests' contents, the stored handle and the stream record. A hand-written source at the end
// fails its second information request and then throws while being closed. A test that gets a
// stream destroys it, while a failed creation must leave null.
struct CreationCase {
    const char* name;
    std::vector<int32_t> infoAnswers; // per request
    std::vector<int32_t> types;       // stream type per request
    int32_t openAnswer;
    int32_t status;
    // Expected call counts, which show how far creation got: 1, 0, 0 stops before the open
    // request, 1, 1, 0 at a refused open, and 2, 1, 1 after an accepted one.
    int infoRequests, opens, closes;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of the struct's bytes.
void PrintTo(const CreationCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const CreationCase kCases[] = {
    {"Accepted",                    {0, 0},         {1, 1}, 0,  0,   2, 1, 0},
    {"IncompleteFirstAnswer",       {-1009, 0},     {1, 1}, 0,  0,   2, 1, 0},
    {"IncompleteBothAnswers",       {-1009, -1009}, {1, 1}, 0,  0,   2, 1, 0},
    // The first answer is returned unchanged, whatever it is.
    {"FirstAnswerMinus5",           {-5},           {1},    0,  -5,  1, 0, 0},
    {"FirstAnswerMinus1002",        {-1002},        {1},    0,  -1002, 1, 0, 0},
    {"FirstAnswerPositive",         {3},            {1},    0,  3,   1, 0, 0},
    {"TypeNotYetKnown",             {0},            {0},    0,  -19, 1, 0, 0},
    {"TypeTwo",                     {0},            {2},    0,  -14, 1, 0, 0},
    {"TypeSeven",                   {-1009},        {7},    0,  -14, 1, 0, 0},
    // The open answer goes through the creation list; never connected, never closed.
    {"OpenRefusedMinus6",           {0},            {1},    -6, -6,  1, 1, 0},
    {"OpenRefusedMinus2",           {0},            {1},    -2, -2,  1, 1, 0},
    {"OpenRefusedMinus19",          {0},            {1},    -19, -19, 1, 1, 0},
    {"OpenRefusedMinus5",           {0},            {1},    -5, -1,  1, 1, 0},
    {"OpenRefusedMinus1004",        {0},            {1},    -1004, -1, 1, 1, 0},
    // After the source accepted the open request, a failure closes it again.
    {"SecondAnswerMinus5",          {0, -5},        {1, 1}, 0,  -1,  2, 1, 1},
    {"SecondAnswerMinus3",          {0, -3},        {1, 1}, 0,  -3,  2, 1, 1},
    {"SecondAnswerTypeNotYetKnown", {0, 0},         {1, 0}, 0,  -14, 2, 1, 1},
};
// clang-format on

class CreationTest : public ::testing::TestWithParam<CreationCase> {};

TEST_P(CreationTest, AnswersDecideTheResult) {
    const CreationCase& c = GetParam();
    FakeSource source;
    source.infoAnswers = c.infoAnswers;
    source.openAnswer = c.openAnswer;
    // Counts the information requests so that each picks its own entry: in SecondAnswerMinus5
    // request 0 gets answer 0 and type 1, then request 1 gets -5. Requests past the end of a list
    // get type 1 and answer 0, so an unexpected extra call shows up in the count and not as an
    // out-of-range read.
    size_t request = 0;
    source.onInformation = [&](AudioSourceInfo* info) {
        size_t i = request++;
        info->streamType = i < c.types.size() ? c.types[i] : 1;
        info->entryCount = 0;
        return i < c.infoAnswers.size() ? c.infoAnswers[i] : 0;
    };
    // A non-null marker that is compared but never dereferenced. Starting from it proves that
    // creation itself wrote the pointer: null on failure, a different address on success.
    AudioStream* const kUntouched = reinterpret_cast<AudioStream*>(uintptr_t(0x1000));
    AudioStream* stream = kUntouched;

    EXPECT_EQ(zavCreateAudioStream(&stream, source.table()), c.status);
    EXPECT_EQ(source.calls.information, c.infoRequests);
    EXPECT_EQ(source.calls.open, c.opens);
    EXPECT_EQ(source.calls.close, c.closes);
    if (c.status == 0) {
        ASSERT_NE(stream, nullptr);
        EXPECT_NE(stream, kUntouched);
        EXPECT_EQ(stream->streamType, 1);
        EXPECT_EQ(stream->connected, 1);
        EXPECT_EQ(stream->state, kStateReady);
        EXPECT_EQ(zavDestroyAudioStream(stream), 0);
    } else {
        EXPECT_EQ(stream, nullptr);
    }
}

// The case name becomes the last part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Answers, CreationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Creation, NullArgumentsAreRefused) {
    FakeSource source;
    AudioStream* stream = nullptr;
    EXPECT_EQ(zavCreateAudioStream(nullptr, source.table()), -7);
    EXPECT_EQ(zavCreateAudioStream(&stream, nullptr), -7);
    // Both refusals have to come before the source is asked anything.
    EXPECT_EQ(source.calls.information, 0);
}

TEST(Creation, InformationRequestsCarryNoListThenThirtyTwoEntries) {
    FakeSource source;
    struct Seen {
        int32_t count, capacity;
        bool list;
    };
    std::vector<Seen> seen;
    source.onInformation = [&](AudioSourceInfo* info) {
        // The request's fields are copied before entryCount is overwritten with the answer; the
        // other way round the second request would be recorded with a count of 0 and not 32.
        seen.push_back({info->entryCount, info->capacity, info->entries != nullptr});
        info->streamType = 1;
        info->entryCount = 0;
        return 0;
    };
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].count, 0);
    EXPECT_EQ(seen[0].capacity, 0);
    EXPECT_FALSE(seen[0].list);
    EXPECT_EQ(seen[1].count, 32);
    EXPECT_EQ(seen[1].capacity, 32);
    EXPECT_TRUE(seen[1].list);
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
}

TEST(Creation, OpenRequestGetsTheHandleCellAndLaterCallsTheStoredHandle) {
    FakeSource source;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    // The handle that the open request put in the cell must be the one kept in the input, next to
    // the source's own table pointer.
    EXPECT_EQ(stream->decoder.input->sourceHandle, source.kHandle);
    EXPECT_EQ(stream->decoder.input->source, source.table());
    // The selection request after the open went to the stored handle.
    EXPECT_EQ(source.handleGiven, source.kHandle);
    EXPECT_EQ(sizeof stream->decoder.input->sourceHandle, sizeof(void*));
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
}

TEST(Creation, StreamRecordIsAlignedAndTagged) {
    FakeSource source;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stream) % 512, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stream->frame.samples) % 512, 0u);
    // The tag is compared byte by byte in memory order, so the check does not depend on the
    // processor's endianness.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(stream);
    EXPECT_EQ(bytes[0], 'z');
    EXPECT_EQ(bytes[1], 'a');
    EXPECT_EQ(bytes[2], 'v');
    EXPECT_EQ(bytes[3], '2');
    EXPECT_EQ(stream->soundSystem, 2);
    EXPECT_EQ(stream->decoder.header.frameCount, 0);
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
}

TEST(Creation, ThrowingSourceEndsCreationWithFailed) {
    FakeSource source;
    int requests = 0;
    source.onInformation = [&](AudioSourceInfo* info) -> int32_t {
        // The first request succeeds, so the source is already open when the second one throws;
        // that is why one close is expected below. An int is thrown, which a handler for
        // std::exception alone would not catch.
        if (++requests == 2) throw 42;
        info->streamType = 1;
        return 0;
    };
    AudioStream* stream = reinterpret_cast<AudioStream*>(uintptr_t(0x1000));
    EXPECT_EQ(zavCreateAudioStream(&stream, source.table()), -1);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(source.calls.close, 1);
}

// A source whose second information answer fails creation and whose close
// request then throws.
struct ThrowingCloseSource {
    // Must stay the first member, because the callbacks receive only the table's address and Of
    // casts it back to the whole record.
    AudioSource table{};
    int informationCalls = 0;
    int closeCalls = 0;

    static ThrowingCloseSource* Of(const AudioSource* t) {
        return reinterpret_cast<ThrowingCloseSource*>(const_cast<AudioSource*>(t));
    }
    static int32_t ZAV_CALL Information(const AudioSource* t, AudioSourceInfo* info) {
        info->streamType = 1;
        info->entryCount = 0;
        // The first request returns 0 and lets creation go on to the open request; every later one
        // returns -5, which fails creation with the source open.
        return ++Of(t)->informationCalls == 1 ? 0 : -5;
    }
    static int32_t ZAV_CALL OpenClose(const AudioSource* t, void** cell, int32_t mode) {
        // Opening hands out the record's own address as the handle. Any other mode is taken as a
        // close.
        if (mode == ZAV_SOURCE_OPEN) {
            *cell = Of(t);
            return 0;
        }
        // Counted before the throw, otherwise the test could not tell that the close request
        // arrived.
        Of(t)->closeCalls++;
        throw std::runtime_error("close failed");
    }
    // The slots this creation never reaches; a source must have them all
    // the same.
    static int32_t ZAV_CALL Read(const AudioSource*, void*, void*, int32_t* count) {
        *count = 0;
        return 0;
    }
    static int32_t ZAV_CALL GetAbs(const AudioSource*, void*, int32_t, AudioAbsPosition*) {
        return -5;
    }
    static int32_t ZAV_CALL SetAbs(const AudioSource*, void*, const AudioAbsPosition*) {
        return -5;
    }
    static int32_t ZAV_CALL GetDouble(const AudioSource*, void*, int32_t, double*) { return -5; }
    static int32_t ZAV_CALL SetDouble(const AudioSource*, void*, const double*) { return -5; }
    static int32_t ZAV_CALL Request(const AudioSource*, void*, int32_t, void*) { return -5; }
    ThrowingCloseSource() {
        table.read = Read;
        table.information = Information;
        table.getAbsPosition = GetAbs;
        table.setAbsPosition = SetAbs;
        table.getRatePosition = GetDouble;
        table.setRatePosition = SetDouble;
        // The query and request slots share one function, which refuses whatever it is asked.
        table.query = Request;
        table.request = Request;
        table.openClose = OpenClose;
    }
};
// Of's cast is valid only at offset 0; a member placed before the table would make it yield a
// wrong address, and this stops the build instead.
static_assert(offsetof(ThrowingCloseSource, table) == 0, "the table opens the record");

TEST(Creation, CloseThatThrowsDuringAFailedCreationStillReleasesEverything) {
    ThrowingCloseSource source;
    AudioStream* stream = reinterpret_cast<AudioStream*>(uintptr_t(0x1000));
    // The exception from the close request must not leave zavCreateAudioStream: the caller sees -1
    // and a null pointer, as after an ordinary failure with answer -5.
    EXPECT_EQ(zavCreateAudioStream(&stream, &source.table), -1);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(source.informationCalls, 2);
    // A lower bound, since the test requires that closing was attempted but not that it was
    // attempted just once.
    EXPECT_GE(source.closeCalls, 1);
}

} // namespace
