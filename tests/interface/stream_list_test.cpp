// SPDX-License-Identifier: BSD-2-Clause
// The initial stream: the first list entry of kind 2, else 448, sent to the
// source with request 9 and kept as the source left it.
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "audio/interface/stream.h"
#include "tests/support/fake_source.h"

namespace {

// Checks which stream identifier zavCreateAudioStream selects from the list its source reports.
// Each ListCase loads a FakeSource with entries, creates a stream, and compares both the selection
// request the source logged and the selectedStream field with the expected identifier. A second
// suite lets the source overwrite the identifier during the request and varies its answer, to show
// that the overwritten value is kept and creation still succeeds.
struct ListCase {
    const char* name;
    std::vector<AudioSourceStreamEntry> entries;
    int32_t selected;
};
// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

// The position counts from 0 and identifiers rise from 0x1C0, so (31, 32) puts kind 2 on the last
// entry, 0x1DF, and (32, 40) puts it on the 33rd. Every other entry has kind 1.
std::vector<AudioSourceStreamEntry> KindTwoOnlyAt(size_t position, size_t count) {
    std::vector<AudioSourceStreamEntry> list;
    for (size_t i = 0; i < count; i++)
        list.push_back({int32_t(0x1C0 + i), 0, i == position ? 2 : 1});
    return list;
}

// clang-format off
const ListCase kCases[] = {
    {"EmptyList", {}, 448},
    {"KindsOneTwoTwo", {{0x1C5, 0, 1}, {0x1C3, 0, 2}, {0x1C7, 0, 2}}, 0x1C3},
    {"OnlyKindOne", {{0x1BD, 0, 1}, {0x1C2, 0, 1}}, 448},
    {"KindTwoFirst", {{0x1DF, 0, 2}}, 0x1DF},
    {"OtherKindsIgnored", {{0x1C1, 0, 0}, {0x1C2, 0, 3}, {0x1BD, 0, 2}}, 0x1BD},
    {"KindTwoLastOfThirtyTwo", KindTwoOnlyAt(31, 32), 0x1C0 + 31},
    // The source fills at most 32 entries: a 33rd is never seen.
    {"KindTwoThirtyThird", KindTwoOnlyAt(32, 40), 448},
};
// clang-format on

class StreamListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(StreamListTest, SelectsTheFirstAudioEntry) {
    const ListCase& c = GetParam();
    FakeSource source;
    source.streams = c.entries;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    // One selection request; the position refresh adds bit-rate requests.
    std::vector<int32_t> selections;
    // Codes and values are logged in step, so one index reads both halves of a request.
    for (size_t i = 0; i < source.requestCodes.size(); i++)
        if (source.requestCodes[i] == ZAV_REQUEST_SELECT_STREAM)
            selections.push_back(source.requestValues[i]);
    // Comparing the whole list checks the number of selections as well as the identifier.
    EXPECT_EQ(selections, std::vector<int32_t>{c.selected});
    EXPECT_EQ(stream->selectedStream, c.selected);
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, StreamListTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SelectionAnswerTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(SelectionAnswerTest, IdentifierIsKeptAsTheSourceLeftItWhateverItAnswers) {
    FakeSource source;
    source.streams = {{0x1C4, 0, 2}};
    source.onRequest = [&](int32_t code, void* value) {
        // Only the selection's value is overwritten, but the answer under test is given to every
        // request.
        if (code == ZAV_REQUEST_SELECT_STREAM) *static_cast<int32_t*>(value) = 0x1C9;
        return GetParam();
    };
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    ASSERT_FALSE(source.requestCodes.empty());
    EXPECT_EQ(source.requestCodes[0], ZAV_REQUEST_SELECT_STREAM);
    // The log holds the identifier as it was sent, 0x1C4, while the stream must hold the 0x1C9
    // written over it.
    EXPECT_EQ(source.requestValues[0], 0x1C4);
    EXPECT_EQ(stream->selectedStream, 0x1C9);
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
}

// One success and two negative answers; creation must return 0 for each of them.
INSTANTIATE_TEST_SUITE_P(Answers, SelectionAnswerTest, ::testing::Values(0, -19, -5));

} // namespace
